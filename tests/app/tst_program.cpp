#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

// The program itself, started as a user would: options, configuration errors and start-up with
// or without a reachable secure store.
class TestProgram : public QObject
{
    Q_OBJECT

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Local addresses nobody answers on: the start screen's checks fail at once and quietly.
    static QStringList quietUrls()
    {
        return { "--api-base-url", "http://127.0.0.1:9", "--website-url", "http://127.0.0.1:9/",
                 "--update-manifest-url", "http://127.0.0.1:9/u", "--download-page-url", "http://127.0.0.1:9/d" };
    }

    static Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {},
                   const char *quitSwitch = "ZORVANE_QUIT_AFTER_FIRST_FRAME")
    {
        QProcess process;
        QProcessEnvironment environment = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
        environment.insert(quitSwitch, "1");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Run result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private slots:
    void helpListsEverySetting()
    {
        const Run r = run(ZORVANE_PROGRAM, { "--help" });
        QCOMPARE(r.exitCode, 0);
        for (const char *name : { "--api-base-url", "--catalogue-user-email", "--website-url", "--update-manifest-url",
                                  "--download-page-url", "--mpv-library", "--config", "ZORVANE_API_BASE_URL",
                                  "ZORVANE_MPV_LIBRARY", "ZORVANE_CONFIG" })
            QVERIFY2(r.out.contains(QLatin1String(name)), name);
    }

    void refusesPlainHttpElsewhere()
    {
        const Run r = run(ZORVANE_PROGRAM, { "--api-base-url", "http://catalogue.example.org" });
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("ApiBaseUrl") && r.err.contains("https"), qPrintable(r.err));
    }

    void startsAndDrawsWithTheKeyring()
    {
        const Run r = run(ZORVANE_PROGRAM, quietUrls());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("first-frame"));
        QVERIFY2(!r.err.contains("Secure store unreachable"), qPrintable(r.err));
    }

    // No session bus at all, or one whose secret service never comes up: the program still
    // starts (within its limit, not D-Bus's 25 seconds), keeps everything in memory and says so
    // once in its log.
    void startsWithoutASecureStore_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::newRow("no session bus") << "none";
        QTest::newRow("secret service fails to start") << "broken";
    }
    void startsWithoutASecureStore()
    {
        QFETCH(QString, bus);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        Run r;
        if (bus == "none") {
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorvane-test-bus");
            r = run(ZORVANE_PROGRAM, quietUrls(), env);
        } else {
            // A fresh bus that can only try to activate the keyring, which cannot unlock there.
            r = run("dbus-run-session", QStringList { "--", ZORVANE_PROGRAM } + quietUrls(), env);
        }
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("first-frame"));
        QCOMPARE(r.err.count("Secure store unreachable"), 1);
    }

    // The whole of start-up, libmpv's loading after the first frame included, again and again
    // while every core is busy: libmpv's many libraries start up beside the drawing window, the
    // secure store's read and the fonts' registration, and a race among them shows only under
    // load and only now and then. Every start must reach its end and exit normally.
    void startsAgainAndAgainUnderLoad_data()
    {
        QTest::addColumn<bool>("accessibilityBus");
        QTest::newRow("plain") << false;
        QTest::newRow("with the accessibility bridge") << true;
    }
    void startsAgainAndAgainUnderLoad()
    {
        QFETCH(bool, accessibilityBus);
        constexpr int Starts = 3;
        // One busy loop per core, for this test only (and never past two minutes).
        std::vector<std::unique_ptr<QProcess>> load;
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto busy = std::make_unique<QProcess>();
            busy->start("timeout", { "120", "sh", "-c", "while :; do :; done" });
            QVERIFY(busy->waitForStarted());
            load.push_back(std::move(busy));
        }
        const auto stopLoad = qScopeGuard([&load] {
            for (auto &busy : load) {
                busy->terminate(); // timeout passes it on to its loop
                busy->waitForFinished();
            }
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (accessibilityBus)
            env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        for (int i = 0; i < Starts; ++i) {
            const Run r = run(ZORVANE_PROGRAM, quietUrls(), env, "ZORVANE_QUIT_AFTER_VIDEO_LIBRARY");
            QVERIFY2(r.exitCode == 0 && r.out.contains("video-library-loaded"),
                     qPrintable(QStringLiteral("start %1 of %2 ended with %3: %4").arg(i + 1).arg(Starts).arg(r.exitCode).arg(r.err)));
        }
    }

    // A video library that cannot be loaded is found after the first frame. The program does not
    // vanish: it says so (the message itself is checked in tst_startupviews) and waits for the user.
    void staysToReportAMissingVideoLibrary()
    {
        QProcess process;
        process.start(ZORVANE_PROGRAM, quietUrls() + QStringList { "--mpv-library", "/nonexistent/libmpv.so.2" });
        QVERIFY(process.waitForStarted());
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(process.readAllStandardError()),
                                  err.contains("Video playback library could not be loaded")),
                                 30000);
        QVERIFY2(err.contains("/nonexistent/libmpv.so.2"), qPrintable(err));
        QVERIFY(!process.waitForFinished(1000));
        process.kill();
        process.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
