/*
 * Exercises UpdateScreenModel without a view, through its calls and its two signals: stateChanged
 * for the bar and the buttons, message for the text shown to the user. Installers come from a
 * shared test server, or from a RawHttpServer where the response must lack a length or break off,
 * and land in a temporary folder that init() installs through the Downloads locator. Retries wait
 * on a manual clock, so a test whose transfer may break has to wait with downloadAndWait(), which
 * moves it. Several tests compare the folder's whole listing, so that a leftover partial file is
 * noticed too.
 */
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ProgramFixture.h"
#include "platform/DownloadsFolder.h"
#include "startup/UpdateScreenModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;

namespace {
// The texts are spelled out here instead of being taken from the model, so a change of wording
// there makes these tests fail.
const QString kFolderNotFound = QStringLiteral("پوشه دانلود یافت نشد.");
const QString kDownloaded = QStringLiteral("دانلود با موفقیت انجام شد.");
const QString kDownloadFailed = QStringLiteral("خطا در دانلود. لطفاً اتصال اینترنت خود را بررسی کرده و دوباره تلاش کنید.");
const QString kChecksumMismatch = QStringLiteral("فایل دانلودشده سالم نیست و حذف شد. لطفاً دوباره تلاش کنید.");
const QString kRunFailed = QStringLiteral("خطا در اجرای فایل نصب.");
const QString kInitialProgressText = QStringLiteral("0 MB / 0 MB");

// Without the second term the pattern would repeat every 256 bytes, and swapped or repeated blocks
// could pass unnoticed. The term adds one every 4093 bytes: byte 1 is 7, while byte 4097 is (28679
// + 1) & 0xFF = 8, so blocks 4096 bytes apart differ.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4093) & 0xFF);
    return bytes;
}

// A file that cannot be opened reads as empty, so QTRY_COMPARE can poll this before the file
// exists. An empty result therefore does not prove that there is a file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a temporary file left by a transfer cannot escape
// the comparison. Sorting by name keeps the order fixed.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What the view would show after each state change.
struct Snapshot
{
    bool downloading;
    bool downloaded;
    double progress;
    QString progressText;
};

// Leaves the status at Reply's default, which serves as success; failure() overrides it for its
// error pages.
Reply installer(const QByteArray &body)
{
    Reply reply;
    reply.contentType = "application/vnd.microsoft.portable-executable";
    reply.body = body;
    return reply;
}
}

class TestUpdateScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_downloads;
    // A broken transfer's retries wait on the program's clock, which downloadAndWait() moves.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    QString inDownloads(const QString &name) const { return QDir(m_downloads->path()).filePath(name); }

    static QList<Snapshot> record(UpdateScreenModel &model, QList<Snapshot> *into)
    {
        // The values are read inside the signal handler, so each Snapshot holds the state at that
        // very change and not the one the model has reached when the test looks. Connect before
        // download(), whose first change comes during the call.
        QObject::connect(&model, &UpdateScreenModel::stateChanged, &model, [&model, into] {
            into->append({ model.downloading(), model.downloaded(), model.progress(), model.progressText() });
        });
        return {};
    }

    // Presses "دانلود" and waits until the download has ended one way or the other.
    void downloadAndWait(UpdateScreenModel &model)
    {
        // The clock advances by the last retry delay at a time, so waits between attempts cost
        // little real time; 20000 ms is the limit for the whole wait. A QVERIFY that fails here
        // returns only from this helper and the calling test runs on, which is why callers check
        // downloaded() or the messages themselves.
        model.download();
        QVERIFY(TestSupport::waitMovingClock(m_program->clock(), [&] { return !model.downloading(); },
                                             Download::retryDelaysMs().constLast(), 20000));
    }

private slots:
    void initTestCase() { m_server = std::make_unique<TestHttpServer>(); }
    void init()
    {
        m_server->reset();
        m_downloads = std::make_unique<QTemporaryDir>();
        QVERIFY(m_downloads->isValid());
        // With manual time a retry does not fall due by itself. A test that calls download()
        // directly and then merely waits must therefore expect the first attempt to succeed.
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
        const QString folder = m_downloads->path();
        DownloadsFolder::setLocator([folder] { return std::optional<QString>(folder); });
    }
    void cleanup()
    {
        // Held replies are released first, as a test that failed early may have left some. The
        // locator is cleared before the folder it names is deleted.
        m_server->releaseHeld();
        DownloadsFolder::setLocator({});
        m_downloads.reset();
        m_program.reset();
    }

    void initialState()
    {
        UpdateScreenModel model;
        QVERIFY(!model.downloading());
        QVERIFY(!model.downloaded());
        QCOMPARE(model.progress(), 0.0);
        // The initial text has no decimals and puts a space before the unit, unlike "0.0MB /
        // 10.0MB" after a report of zero bytes. Other tests use this difference to tell that no
        // report has been taken.
        QCOMPARE(model.progressText(), kInitialProgressText);
        QCOMPARE(model.installerPath(), QString());
    }

    // --- progress ---

    void progressArithmetic_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        // The text counts in units of 1048576 bytes with one decimal: 1572864 / 1048576 = 1.5 and
        // 10485760 / 1048576 = 10.0. The progress is the plain quotient of the byte counts, 0.15.
        QTest::newRow("1.5 of 10 MiB") << qint64(1572864) << qint64(10485760) << 0.15 << "1.5MB / 10.0MB";
        QTest::newRow("5 of 20 MiB") << qint64(5242880) << qint64(20971520) << 0.25 << "5.0MB / 20.0MB";
        // 1310720 / 1048576 is 1.25, which a double holds exactly, so this row separates rounding
        // halves up (1.3) from rounding them to even (1.2). One byte less, in the next row, must
        // give 1.2.
        QTest::newRow("exact half rounds up") << qint64(1310720) << qint64(10485760) << 0.125 << "1.3MB / 10.0MB";
        QTest::newRow("just under a half") << qint64(1310719) << qint64(10485760) << 1310719.0 / 10485760 << "1.2MB / 10.0MB";
        QTest::newRow("1 of 3 bytes") << qint64(1) << qint64(3) << 1.0 / 3 << "0.0MB / 0.0MB";
        QTest::newRow("nothing yet") << qint64(0) << qint64(10485760) << 0.0 << "0.0MB / 10.0MB";
        QTest::newRow("complete") << qint64(10485760) << qint64(10485760) << 1.0 << "10.0MB / 10.0MB";
        // 2097151 bytes are 1.999999 units and show as 2.0, but the progress stays just below one
        // half: rounding applies to the text alone.
        QTest::newRow("rounding up to the next unit") << qint64(1048576 * 2 - 1) << qint64(1048576 * 4) << (1048576 * 2 - 1) / 4194304.0
                                                      << "2.0MB / 4.0MB";
        // A 32-bit count would wrap 5368709120 to 1073741824 and show 1024.0MB. The unit also
        // stays MB at this size.
        QTest::newRow("over 4 GiB") << qint64(5368709120) << qint64(10737418240) << 0.5 << "5120.0MB / 10240.0MB";
    }
    void progressArithmetic()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, progress);
        QFETCH(QString, text);
        UpdateScreenModel model;
        QSignalSpy changed(&model, &UpdateScreenModel::stateChanged);
        model.reportProgress(received, total);
        // Progress and text change together under one signal, so a view never sees a new bar with
        // an old text.
        QCOMPARE(changed.count(), 1);
        // QCOMPARE allows doubles a small relative difference, so the expected value need not
        // match the quotient to the last bit.
        QCOMPARE(model.progress(), progress);
        QCOMPARE(model.progressText(), text);
    }

    void reportsWithoutTotalChangeNothing_data()
    {
        QTest::addColumn<qint64>("total");
        // Qt reports -1 as the total when a transfer's length is unknown; a total of zero would
        // make the quotient meaningless.
        QTest::newRow("no length") << qint64(-1);
        QTest::newRow("zero length") << qint64(0);
    }
    void reportsWithoutTotalChangeNothing()
    {
        QFETCH(qint64, total);
        UpdateScreenModel model;
        // A valid report comes first, so that both a reset to the start and an update from the
        // second report would show. The spy is attached afterwards and counts only the second one.
        model.reportProgress(1572864, 10485760);
        QSignalSpy changed(&model, &UpdateScreenModel::stateChanged);
        model.reportProgress(2000000, total);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.progress(), 0.15);
        QCOMPARE(model.progressText(), QStringLiteral("1.5MB / 10.0MB"));
    }

    // --- downloading ---

    void downloadsTheInstaller()
    {
        // 10 MiB is large enough to arrive in several pieces, so the list of states can be
        // expected to hold progress between the start and the end.
        const QByteArray body = patternBytes(10 * 1024 * 1024);
        m_server->reply("GET", "/releases/v1.3/ZorvaneSetup-1.3.0.exe", installer(body));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/releases/v1.3/ZorvaneSetup-1.3.0.exe")).toString());
        QList<Snapshot> states;
        record(model, &states);
        QSignalSpy messages(&model, &UpdateScreenModel::message);

        model.download();
        // download() returns while the transfer is still running; the result arrives later through
        // the event loop.
        QVERIFY(model.downloading());
        // The path is known from the start, and only the last segment of the URL names the file.
        QCOMPARE(model.installerPath(), inDownloads(QStringLiteral("ZorvaneSetup-1.3.0.exe")));
        QTRY_VERIFY_WITH_TIMEOUT(!model.downloading(), 20000);

        QVERIFY(model.downloaded());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), kDownloaded);
        QCOMPARE(readFile(model.installerPath()), body);
        // The listing must hold nothing but the installer, so a partial file under another name
        // would fail here.
        QCOMPARE(entries(m_downloads->path()), QStringList { QStringLiteral("ZorvaneSetup-1.3.0.exe") });
        QCOMPARE(model.progress(), 1.0);
        QCOMPARE(model.progressText(), QStringLiteral("10.0MB / 10.0MB"));

        // The first change shows the bar at its start; progress only moves forward; the end
        // turns the bar into the run button in one change.
        QVERIFY(states.size() >= 3);
        QVERIFY(states.first().downloading && states.first().progress == 0.0);
        QCOMPARE(states.first().progressText, kInitialProgressText);
        for (qsizetype i = 1; i < states.size(); ++i)
            QVERIFY(states[i].progress >= states[i - 1].progress);
        QVERIFY(!states.last().downloading && states.last().downloaded);
        // The state before the last is still downloading and not yet downloaded, so both flags
        // have switched in a single change and no state lies between bar and run button.
        QVERIFY(states[states.size() - 2].downloading && !states[states.size() - 2].downloaded);
    }

    void replacesAnExistingInstaller()
    {
        QFile old(inDownloads(QStringLiteral("ZorvaneSetup.exe")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is 18 bytes and the new one 17. Writing over the file without truncating
        // it would leave a final "r" behind and fail the comparison.
        old.write("an older installer");
        old.close();
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("the new installer"));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        downloadAndWait(model);
        QVERIFY(model.downloaded());
        QCOMPARE(readFile(inDownloads(QStringLiteral("ZorvaneSetup.exe"))), QByteArray("the new installer"));
    }

    // Without a length the bar and its text stay at their start until the end.
    void noLength_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no Content-Length") << "none";
        QTest::newRow("compressed body") << "gzip";
    }
    void noLength()
    {
        QFETCH(QString, kind);
        const QByteArray body = patternBytes(3 * 1024 * 1024);
        // Declared outside the branch because the raw server has to live until the download has
        // ended.
        std::unique_ptr<RawHttpServer> raw;
        QUrl url;
        if (kind == QLatin1String("none")) {
            // In HTTP/1.1 a response without Content-Length or chunked encoding ends when the
            // connection closes, so the client cannot know the total beforehand.
            raw = std::make_unique<RawHttpServer>("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body);
            url = raw->url(QStringLiteral("/ZorvaneSetup.exe"));
        } else {
            Reply reply = installer(body);
            // Only the header says gzip; the body is the plain pattern. The length of an encoded
            // body does not give the decoded size, so it must not be used as a total.
            reply.headers = { { "Content-Encoding", "gzip" } };
            m_server->reply("GET", "/ZorvaneSetup.exe", reply);
            url = m_server->url(QStringLiteral("/ZorvaneSetup.exe"));
        }
        UpdateScreenModel model;
        model.setInstallerUrl(url.toString());
        QList<Snapshot> states;
        record(model, &states);
        downloadAndWait(model);
        QVERIFY(model.downloaded());
        // The list includes the final state: even after success the progress stays 0.0 here,
        // whereas a download of known length ends at 1.0.
        for (const Snapshot &s : states) {
            QCOMPARE(s.progress, 0.0);
            QCOMPARE(s.progressText, kInitialProgressText);
        }
    }

    void failure_data()
    {
        QTest::addColumn<QString>("situation");
        // failure() turns the numeric rows into the reply's status with toInt(). A new row with a
        // word needs its own branch, or its status would become 0.
        QTest::newRow("404") << "404";
        QTest::newRow("500") << "500";
        QTest::newRow("dropped mid-transfer") << "dropped";
        QTest::newRow("connection refused") << "refused";
    }
    void failure()
    {
        QFETCH(QString, situation);
        std::unique_ptr<RawHttpServer> raw;
        QUrl url = m_server->url(QStringLiteral("/ZorvaneSetup.exe"));
        if (situation == QLatin1String("dropped")) {
            // The header promises 10485760 bytes but only 2097152 follow, so the body ends 8 MiB
            // short of its length.
            raw = std::make_unique<RawHttpServer>("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                                  "Content-Length: 10485760\r\n\r\n"
                                                  + patternBytes(2 * 1024 * 1024));
            url = raw->url(QStringLiteral("/ZorvaneSetup.exe"));
        } else if (situation == QLatin1String("refused")) {
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/ZorvaneSetup.exe").arg(closedLocalPort()));
        } else {
            Reply reply = installer("error page");
            reply.status = situation.toInt();
            m_server->reply("GET", "/ZorvaneSetup.exe", reply);
        }
        UpdateScreenModel model;
        model.setInstallerUrl(url.toString());
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        downloadAndWait(model);
        QVERIFY(!model.downloaded());
        // However many attempts were made, the user is told once, after the last of them.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), kDownloadFailed);
        QVERIFY(entries(m_downloads->path()).isEmpty());

        // The button is "دانلود" again and works.
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("fine"));
        // The same model is used again, so a failed download must leave nothing behind that blocks
        // the next. For the raw and refused cases this also switches the address to the working
        // server.
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        downloadAndWait(model);
        QVERIFY(model.downloaded());
    }

    void downloadsFolderNotFound()
    {
        // Takes the place of the locator from init() and reports that there is no folder.
        DownloadsFolder::setLocator([] { return std::optional<QString>(); });
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("x"));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        QList<Snapshot> states;
        record(model, &states);
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        model.download();
        QVERIFY(!model.downloading());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), kFolderNotFound);
        // The two changes are the start of the download and its withdrawal, both inside the
        // download() call. The folder is looked up before anything is sent, so the server sees no
        // request and no path is set.
        QCOMPARE(states.size(), 2);
        QVERIFY(states.first().downloading);
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(model.installerPath(), QString());
    }

    // The installer is a program: only https (or this computer) may deliver it.
    void refusesUnsafeInstallerUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http elsewhere") << "http://updates.zorvane.test/ZorvaneSetup.exe";
        QTest::newRow("file") << "file:///tmp/ZorvaneSetup.exe";
        QTest::newRow("empty") << "";
    }
    void refusesUnsafeInstallerUrls()
    {
        QFETCH(QString, url);
        UpdateScreenModel model;
        model.setInstallerUrl(url);
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        model.download();
        // Nothing is awaited here: the refusal has to happen within download() itself. The other
        // tests' plain http URLs are accepted because they point to this computer.
        QVERIFY(!model.downloading());
        QVERIFY(!model.downloaded());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), kDownloadFailed);
        QVERIFY(entries(m_downloads->path()).isEmpty());
    }

    // Whatever the URL's last segment holds, the installer lands directly in the Downloads folder.
    void hostileNamesStayInDownloads_data()
    {
        QTest::addColumn<QString>("urlPath");
        QTest::addColumn<QByteArray>("serverPath");
        QTest::addColumn<QString>("name");
        // %5C is an encoded backslash, a path separator on Windows. The last segment decodes to
        // ..\..\evil.exe and must become _.._evil.exe: underscores replace the backslashes and the
        // leading dots are gone. The server column holds the decoded path, under which the reply
        // is registered.
        QTest::newRow("encoded backslashes") << "/dl/..%5C..%5Cevil.exe" << QByteArray("/dl/..\\..\\evil.exe") << "_.._evil.exe";
        // With an empty last segment there is no name to take, so a fixed one is used.
        QTest::newRow("trailing slash") << "/dl/" << QByteArray("/dl/") << "ZorvaneSetup.exe";
        // Windows reserves NUL as a device name even with an extension; the leading underscore
        // makes it an ordinary file name.
        QTest::newRow("device name") << "/dl/NUL.exe" << QByteArray("/dl/NUL.exe") << "_NUL.exe";
        // %2F is an encoded slash. The name comes from the path alone, so nothing in the query can
        // reach it.
        QTest::newRow("query") << "/dl/ZorvaneSetup.exe?x=..%2F..%2Fa" << QByteArray("/dl/ZorvaneSetup.exe") << "ZorvaneSetup.exe";
    }
    void hostileNamesStayInDownloads()
    {
        QFETCH(QString, urlPath);
        QFETCH(QByteArray, serverPath);
        QFETCH(QString, name);
        m_server->reply("GET", serverPath, installer("payload"));
        UpdateScreenModel model;
        // Joined as text, so that the percent-encoding reaches the model just as the row has it.
        model.setInstallerUrl(m_server->baseUrl() + urlPath);
        downloadAndWait(model);
        QVERIFY(model.downloaded());
        QCOMPARE(model.installerPath(), inDownloads(name));
        QCOMPARE(entries(m_downloads->path()), QStringList { name });
    }

    // --- the digest ---

    void checksum_data()
    {
        QTest::addColumn<bool>("matches");
        QTest::newRow("match") << true;
        QTest::newRow("mismatch") << false;
    }
    void checksum()
    {
        QFETCH(bool, matches);
        const QByteArray body = patternBytes(2 * 1024 * 1024);
        m_server->reply("GET", "/ZorvaneSetup.exe", installer(body));
        // The server sends the same body in both rows and only the expected digest differs. The
        // transfer itself thus succeeds, and a mismatch can come from the comparison alone.
        const QByteArray expected = matches ? body : body + "tampered";
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        model.setSha256(QString::fromLatin1(QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex()));
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        downloadAndWait(model);
        QCOMPARE(model.downloaded(), matches);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), matches ? kDownloaded : kChecksumMismatch);
        // After a mismatch the folder is empty: the file has been removed, not merely left without
        // a run button.
        QCOMPARE(entries(m_downloads->path()),
                 matches ? QStringList { QStringLiteral("ZorvaneSetup.exe") } : QStringList());
        if (!matches) {
            // No run button after a mismatch, and the run action does nothing.
            model.runInstaller();
            QCOMPARE(messages.count(), 1);
        }
    }

    void malformedDigestRefusesTheDownload()
    {
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("x"));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        model.setSha256(QStringLiteral("not a digest"));
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        model.download();
        QVERIFY(!model.downloading());
        // A digest that cannot be parsed is not treated as if none had been given; the download is
        // refused before any request is sent.
        QCOMPARE(messages.first().first().toString(), kDownloadFailed);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // --- running it ---

    void runBeforeDownloadDoesNothing()
    {
        UpdateScreenModel model;
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        model.runInstaller();
        QCOMPARE(messages.count(), 0);
    }

    void runFailureIsReported()
    {
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("x"));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        downloadAndWait(model);
        QVERIFY(model.downloaded());
        // With the file gone the installer cannot be started. The spy below is created after the
        // download, so the success message is not among those counted.
        QVERIFY(QFile::remove(model.installerPath()));
        QSignalSpy messages(&model, &UpdateScreenModel::message);
        model.runInstaller();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), kRunFailed);
        model.runInstaller(); // the button stays and may be pressed again
        QCOMPARE(messages.count(), 2);
    }

    // --- leaving ---

    void checkAgainShowsAFreshStartScreen()
    {
        // The navigation request is read from this fixture, which is created before the model acts
        // and after the one from init().
        TestSupport::ProgramFixture program;
        UpdateScreenModel model;
        model.checkAgain();
        const auto &requests = program.navigation().requests();
        QCOMPARE(requests.size(), 1);
        // Replace puts the start screen in the update screen's place, so the old one is not kept
        // to go back to. Empty properties mean that it starts without anything carried over.
        QCOMPARE(requests.first().move, Navigation::Move::Replace);
        QCOMPARE(requests.first().view, QStringLiteral("StartScreen"));
        QVERIFY(requests.first().properties.isEmpty());
    }

    // Leaving while the installer downloads: the transfer ends unseen and the file is complete.
    void closedDuringDownload()
    {
        const QByteArray body = patternBytes(1024 * 1024);
        Reply reply = installer(body);
        reply.hold = true;
        m_server->reply("GET", "/ZorvaneSetup.exe", reply);
        // Allocated on the heap so that it can be deleted in the middle of the transfer.
        auto *model = new UpdateScreenModel;
        model->setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        model->download();
        // The model may go only once the request has arrived, otherwise the test could delete it
        // before the transfer had really begun.
        QTRY_COMPARE(m_server->heldCount(), 1);
        delete model;
        m_server->releaseHeld();
        // No model is left to signal the end, so the file itself is polled. The listing is polled
        // as well, since a temporary file may disappear a little later.
        QTRY_COMPARE(readFile(inDownloads(QStringLiteral("ZorvaneSetup.exe"))), body);
        QTRY_COMPARE(entries(m_downloads->path()), QStringList { QStringLiteral("ZorvaneSetup.exe") });
    }

    void secondPressWhileDownloadingIsIgnored()
    {
        Reply reply = installer("x");
        reply.hold = true;
        m_server->reply("GET", "/ZorvaneSetup.exe", reply);
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        model.download();
        QTRY_COMPARE(m_server->heldCount(), 1);
        model.download();
        m_server->releaseHeld();
        QTRY_VERIFY(model.downloaded());
        // Counted after the download has finished: the second press neither sent another request
        // nor disturbed the first.
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Without a replaced locator the system's Downloads folder is used; inside the test sandbox
    // that is a folder under its private HOME.
    void systemDownloadsFolder()
    {
        // Without a locator the files would go to the real Downloads folder of whoever runs the
        // tests, hence the skip outside the sandbox.
        if (qEnvironmentVariable("ZORVANE_IN_SANDBOX") != QLatin1String("1"))
            QSKIP("writes to the Downloads folder; run inside scripts/sandbox");
        DownloadsFolder::setLocator({});
        const auto folder = DownloadsFolder::locate();
        QVERIFY(folder.has_value());
        // Checked before anything is written, because a failure here ends the test.
        QVERIFY(folder->startsWith(QDir::homePath()));
        m_server->reply("GET", "/ZorvaneSetup.exe", installer("sandboxed"));
        UpdateScreenModel model;
        model.setInstallerUrl(m_server->url(QStringLiteral("/ZorvaneSetup.exe")).toString());
        downloadAndWait(model);
        QVERIFY(model.downloaded());
        QCOMPARE(model.installerPath(), QDir(*folder).filePath(QStringLiteral("ZorvaneSetup.exe")));
        QCOMPARE(readFile(model.installerPath()), QByteArray("sandboxed"));
        // cleanup() deletes only the temporary folder, so the installer written here has to be
        // removed by hand.
        QFile::remove(model.installerPath());
    }
};

QTEST_MAIN(TestUpdateScreen)
#include "tst_updatescreen.moc"
