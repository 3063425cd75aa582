#include "DevServer.h"
#include "DownloadScreenModel.h"
#include "Navigation.h"
#include "PlayerModel.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace UiTestSupport;

// A known password, verification code and session token go through registration, logging in,
// browsing, playing and downloading; afterwards none of them may appear in any log line, anywhere
// in the home folder (the keyring's own encrypted files aside) or in the temporary folder.
namespace {

constexpr int kSlow = 40000;
const QString kEmail = QStringLiteral("secret.keeper@example.com");
const QString kUserName = QStringLiteral("secretkeeper");
const QString kPassword = QStringLiteral("Pw-7f3c91d2-zv");

QMutex s_logMutex;
QStringList s_log;
QtMessageHandler s_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&s_logMutex);
        s_log.append(qFormatLogMessage(type, context, message));
    }
    s_previousHandler(type, context, message);
}

// A secret and what it is; a report names the kind, never the secret.
struct Secret
{
    QString kind;
    QString value;
};

// Every file under `folder` (but those under `skip`) that holds one of `secrets`, as
// "path: kind".
QStringList filesHolding(const QString &folder, const QString &skip, const QList<Secret> &secrets)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skip.isEmpty() && path.startsWith(skip))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const Secret &secret : secrets) {
            // As UTF-8 and as UTF-16, the two ways a string reaches a file here.
            const QByteArray utf16(reinterpret_cast<const char *>(secret.value.utf16()), secret.value.size() * 2);
            if (bytes.contains(secret.value.toUtf8()) || bytes.contains(utf16))
                found.append(path + QStringLiteral(": ") + secret.kind);
        }
    }
    return found;
}

}

class TestSecrets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverData; // the catalogue's side: not the program's to keep clean
    std::unique_ptr<QTemporaryDir> m_temp;

private slots:
    void initTestCase()
    {
        QVERIFY(m_serverData.isValid());
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        // The program's temporary files go to a folder of this run alone, so all of it is scanned.
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
        QCOMPARE(QDir::tempPath(), QDir(m_temp->path()).canonicalPath());
        QLoggingCategory::setFilterRules(QStringLiteral("zorvane.*=true"));
        s_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(s_previousHandler);
        TestSupport::wipeSecureStore();
    }

    void nothingSecretIsLeftBehind()
    {
        devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = m_serverData.path();
        options.log = [](const QString &) {}; // the catalogue "mails" codes through its log
        devserver::DevServer catalogue(options);
        QString error;
        QVERIFY2(catalogue.start(&error), qPrintable(error));
        auto program = std::make_unique<TestSupport::ProgramFixture>(catalogue.baseUrl());

        QList<Secret> secrets { { QStringLiteral("the password"), kPassword } };
        {
            auto engine = loadRoot(Screens::welcome());
            QVERIFY(engine);
            QQuickWindow *w = window(*engine);
            auto form = [&](const char *name) { return findItem(currentScreen(*engine), QString::fromLatin1(name)); };

            // Register, and verify with the code the catalogue mailed.
            typeInto(w, fieldInput(form("registrationForm"), "emailField"), kEmail);
            typeInto(w, fieldInput(form("registrationForm"), "usernameField"), kUserName);
            typeInto(w, fieldInput(form("registrationForm"), "passwordField"), kPassword);
            QVERIFY(pressAccessible(w, "ثبت‌نام"));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "EmailVerificationScreen"), kSlow);
            const std::optional<QString> code = catalogue.verificationCode(kEmail);
            QVERIFY(code);
            secrets.append({ QStringLiteral("the verification code"), *code });
            typeInto(w, fieldInput(currentScreen(*engine), "codeField"), *code);
            QTest::keyClick(w, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
            QVERIFY(program->session().token());
            secrets.append({ QStringLiteral("the first session token"), *program->session().token() });

            // Out, and in again with the password.
            QVERIFY(pressAccessible(w, "حساب کاربری"));
            QTRY_VERIFY_WITH_TIMEOUT(findItem(currentScreen(*engine), "logOutButton")
                                             && findItem(currentScreen(*engine), "logOutButton")->isEnabled()
                                             && findAccessible(w, "خروج از حساب"),
                                     kSlow);
            QVERIFY(pressAccessible(w, "خروج از حساب"));
            QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, "بله"), kSlow);
            QVERIFY(pressAccessible(w, "بله"));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "WelcomeScreen"), kSlow);
            typeInto(w, fieldInput(form("loginForm"), "identifierField"), kEmail);
            typeInto(w, fieldInput(form("loginForm"), "passwordField"), kPassword);
            QVERIFY(pressAccessible(w, "ورود"));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
            QVERIFY(program->session().token());
            secrets.append({ QStringLiteral("the second session token"), *program->session().token() });

            // Browse: a title with its files, then back.
            Navigation::instance()->push(Screens::title(1001));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "TitleScreen"), kSlow);
            QObject *title = currentScreen(*engine)->property("model").value<QObject *>();
            QVERIFY(title);
            QTRY_VERIFY_WITH_TIMEOUT(title->property("hasDetail").toBool(), kSlow);
            Navigation::instance()->pop();
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);

            // Play until the picture moves.
            const QString video = catalogue.baseUrl() + QStringLiteral("/media/sample.mp4");
            Navigation::instance()->push(Screens::player(video));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "PlayerScreen"), kSlow);
            auto *player = currentScreen(*engine)->property("model").value<PlayerModel *>();
            QVERIFY(player);
            QTRY_VERIFY_WITH_TIMEOUT(player->state() == PlayerModel::State::Playing && player->position() > 1.0, kSlow);
            Navigation::instance()->pop();
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);

            // Download to the end.
            Navigation::instance()->push(Screens::download(video, QStringLiteral("sample.mp4")));
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "DownloadScreen"), kSlow);
            auto *download = currentScreen(*engine)->property("model").value<DownloadScreenModel *>();
            QVERIFY(download);
            download->start();
            QTRY_VERIFY_WITH_TIMEOUT(download->done(), kSlow);
            QVERIFY(QFile::exists(download->filePath()));
            Navigation::instance()->pop();
            QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
        }
        program.reset();
        catalogue.stop();

        QStringList leaks;
        {
            QMutexLocker lock(&s_logMutex);
            // The capture saw the account calls, so a clean log means something.
            const QString log = s_log.join(u'\n');
            QVERIFY(log.contains(QStringLiteral("verifyEmail answered 200")));
            QVERIFY(log.contains(QStringLiteral("login answered 200")));
            for (const QString &line : std::as_const(s_log))
                for (const Secret &secret : std::as_const(secrets))
                    if (line.contains(secret.value))
                        leaks.append(QStringLiteral("a log line: ") + secret.kind);
        }
        const QString keyrings = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/keyrings/");
        leaks += filesHolding(QDir::homePath(), keyrings, secrets);
        leaks += filesHolding(m_temp->path(), QString(), secrets);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
