// The account screens in a real window: the keyboard path through each form, hidden passwords, a
// pasted code, the reset stages fading into each other, and a new user's whole way against the
// local catalogue (register, verify, log out, log in, reset the password).

#include "DevServer.h"
#include "EmailVerificationScreenModel.h"
#include "PasswordResetScreenModel.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "StageText.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace UiTestSupport;
using Reply = TestHttpServer::Reply;


namespace {

const QString kEmail = QStringLiteral("reader@example.com");
// Steps that wait on the secure store and a whole catalogue, on a machine that may be busy: longer
// than D-Bus gives a keyring call (25 s), so that even a call that times out lets the step end.
constexpr int kSlow = 40000;

QString nameOf(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

}

class TestAccountViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("accountviews"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        prepareProgram();
    }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
    }
    void cleanup() { m_program.reset(); }
    void cleanupTestCase()
    {
        m_server.reset();
        TestSupport::wipeSecureStore();
    }

    // The log-in form sits on the right, takes the keyboard first, and Tab walks both forms top to
    // bottom, the right one first.
    void tabFollowsTheForms()
    {
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        auto *login = findItem(currentScreen(*engine), "loginForm");
        auto *registration = findItem(currentScreen(*engine), "registrationForm");
        QVERIFY(login && registration);
        QVERIFY(login->mapToScene({}).x() > registration->mapToScene({}).x());
        QTRY_COMPARE(w->activeFocusItem(), fieldInput(login, "identifierField"));

        const QStringList expected = { "رمز عبور",   "نمایش رمز عبور", "ورود",         "فراموشی رمز عبور؟",
                                       "ایمیل",      "نام کاربری",     "رمز عبور",     "نمایش رمز عبور",
                                       "ثبت‌نام",    "ایمیل یا نام کاربری" };
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            visited.append(nameOf(w->activeFocusItem()));
        }
        QCOMPARE(visited, expected);
    }

    // Enter walks the log-in form but never sends it; in the registration form the last field sends.
    void enterInTheForms()
    {
        m_server->reply("POST", "/auth/login", Reply::json(401, "{}"));
        m_server->reply("POST", "/auth/register", Reply::json(409, "{}"));
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *login = findItem(currentScreen(*engine), "loginForm");
        QQuickItem *registration = findItem(currentScreen(*engine), "registrationForm");

        typeInto(w, fieldInput(login, "identifierField"), "reader");
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(w->activeFocusItem(), fieldInput(login, "passwordField"));
        typeText(w, "secret");
        QTest::keyClick(w, Qt::Key_Return);
        QTest::qWait(200); // negative check: Return on the incomplete form sends nothing
        QCOMPARE(m_server->requestCount(), 0);

        typeInto(w, fieldInput(registration, "emailField"), kEmail);
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(w->activeFocusItem(), fieldInput(registration, "usernameField"));
        typeText(w, "reader");
        QTest::keyClick(w, Qt::Key_Enter);
        QCOMPARE(w->activeFocusItem(), fieldInput(registration, "passwordField"));
        typeText(w, "secret");
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(m_server->waitForRequests(1));
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests().first().body).object();
        QCOMPARE(body, (QJsonObject { { "email", kEmail }, { "username", "reader" }, { "password", "secret" } }));
    }

    // A refused form says why under each field, to the eye and to a screen reader, and the keyboard
    // lands on the first field to mend.
    void fieldMessages()
    {
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *registration = findItem(currentScreen(*engine), "registrationForm");
        typeInto(w, fieldInput(registration, "emailField"), kEmail);
        QVERIFY(pressAccessible(w, "ثبت‌نام"));
        QTRY_VERIFY(findAccessible(w, "نام کاربری باید حداقل 3 حرف باشد."));
        QVERIFY(findAccessible(w, "رمز عبور باید حداقل 6 حرف باشد."));
        QVERIFY(!findAccessible(w, "لطفا یک ایمیل معتبر وارد کنید."));
        QQuickItem *username = fieldInput(registration, "usernameField");
        QCOMPARE(w->activeFocusItem(), username);
        QCOMPARE(QAccessible::queryAccessibleInterface(username)->text(QAccessible::Description),
                 QStringLiteral("نام کاربری باید حداقل 3 حرف باشد."));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Password fields hide what is typed until the eye is pressed, and hide it again.
    void passwordsAreHidden()
    {
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *password = fieldInput(findItem(currentScreen(*engine), "loginForm"), "passwordField");
        typeInto(w, password, "hunter22");
        QVERIFY(!password->property("displayText").toString().contains("hunter22"));
        QVERIFY(QAccessible::queryAccessibleInterface(password)->state().passwordEdit);

        QVERIFY(pressAccessible(w, "نمایش رمز عبور"));
        QCOMPARE(password->property("displayText").toString(), QStringLiteral("hunter22"));
        QVERIFY(pressAccessible(w, "پنهان کردن رمز عبور"));
        QVERIFY(!password->property("displayText").toString().contains("hunter22"));
    }

    // A code copied from the e-mail is pasted whole and sent with Enter.
    void pastedCode()
    {
        m_server->reply("POST", "/auth/verify-code", Reply::json(400, "{}"));
        // Time stands still, so the countdown shows its first label however slow the machine is.
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
        auto engine = loadRoot(Screens::emailVerification(kEmail));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(findAccessible(w, "کد تأیید به ایمیل شما (" + kEmail + ") ارسال شد."));
        QAccessibleInterface *resend = findAccessible(w, "ارسال مجدد کد در 05:00");
        QVERIFY(resend);
        QVERIFY(!qobject_cast<QQuickItem *>(resend->object())->isEnabled());

        QQuickItem *code = fieldInput(w->contentItem(), "codeField");
        QTRY_COMPARE(w->activeFocusItem(), code);
        QGuiApplication::clipboard()->setText(QStringLiteral("482913"));
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->property("text").toString(), QStringLiteral("482913"));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(m_server->waitForRequests(1));
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests().first().body).object();
        QCOMPARE(body, (QJsonObject { { "email", kEmail }, { "code", "482913" } }));
    }

    // One stage's form fades into the next: for a moment both show, then only the new one, which has
    // the keyboard. The way back starts over with the e-mail kept.
    void resetStagesFade()
    {
        m_server->reply("POST", "/auth/password/request-reset", Reply::json(200, "{}"));
        m_server->reply("POST", "/auth/password/verify-code",
                        Reply::json(400, QStringLiteral("{\"error\":\"توکن منقضی شده\"}").toUtf8()));
        auto engine = loadRoot(Screens::passwordReset());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        auto *model = currentScreen(*engine)->property("model").value<PasswordResetScreenModel *>();
        QVERIFY(model);
        QQuickItem *emailStage = findItem(currentScreen(*engine), "emailStage");
        QQuickItem *codeStage = findItem(currentScreen(*engine), "codeStage");
        QVERIFY(emailStage && codeStage);
        QVERIFY(emailStage->isVisible() && !codeStage->isVisible());

        // The fade is short and a loaded machine may not poll inside it: every step of it is
        // looked at as it happens instead.
        bool bothShown = false;
        const auto look = [&] {
            if (emailStage->isVisible() && codeStage->isVisible() && emailStage->opacity() < 1 && codeStage->opacity() > 0)
                bothShown = true;
        };
        QObject watcher;
        for (QQuickItem *stage : { emailStage, codeStage }) {
            connect(stage, &QQuickItem::opacityChanged, &watcher, look);
            connect(stage, &QQuickItem::visibleChanged, &watcher, look);
        }
        typeText(w, kEmail);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(model->stage(), PasswordResetStage::enterCode);
        QTRY_VERIFY(bothShown);
        QTRY_VERIFY(!emailStage->isVisible());
        QCOMPARE(codeStage->opacity(), 1.0);
        QCOMPARE(nameOf(w->activeFocusItem()), QStringLiteral("کد تایید"));
        QVERIFY(findAccessible(w, "کد ۶ رقمی ارسال شده به " + kEmail + " را وارد کنید."));

        typeText(w, "123456");
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(model->stage(), PasswordResetStage::enterEmail);
        QTRY_VERIFY(!codeStage->isVisible());
        QCOMPARE(nameOf(w->activeFocusItem()), QStringLiteral("ایمیل"));
        QCOMPARE(w->activeFocusItem()->property("text").toString(), kEmail);
    }

    // A new user's whole way through the account screens against the local catalogue.
    void newUserAgainstTheCatalogue()
    {
        QTemporaryDir data;
        devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = data.path();
        options.generateMedia = false;
        options.log = [](const QString &) {};
        devserver::DevServer catalogue(options);
        QString error;
        QVERIFY2(catalogue.start(&error), qPrintable(error));
        m_program->setConfig(TestSupport::ProgramFixture::configFor(catalogue.baseUrl()));
        const QString email = QStringLiteral("new.reader@example.com");

        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        auto form = [&](const char *name) { return findItem(currentScreen(*engine), QString::fromLatin1(name)); };

        // Register, and verify with the code the catalogue mailed.
        typeInto(w, fieldInput(form("registrationForm"), "emailField"), email);
        typeInto(w, fieldInput(form("registrationForm"), "usernameField"), "newreader");
        typeInto(w, fieldInput(form("registrationForm"), "passwordField"), "first-pass");
        QVERIFY(pressAccessible(w, "ثبت‌نام"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "EmailVerificationScreen"), kSlow);
        const std::optional<QString> code = catalogue.verificationCode(email);
        QVERIFY(code);
        typeInto(w, fieldInput(currentScreen(*engine), "codeField"), *code);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
        QCOMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);
        QCOMPARE(m_program->session().email().value_or(QString()), email);

        // Log out from the profile page, once it has read the account.
        QVERIFY(pressAccessible(w, "حساب کاربری"));
        const auto logOutReady = [&] {
            QQuickItem *button = findItem(currentScreen(*engine), "logOutButton");
            return button && button->isEnabled() && findAccessible(w, "خروج از حساب");
        };
        QTRY_VERIFY_WITH_TIMEOUT(logOutReady(), kSlow);
        QVERIFY(pressAccessible(w, "خروج از حساب"));
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, "خروج از حساب کاربری"), kSlow);
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "WelcomeScreen"), kSlow);
        QVERIFY(!m_program->session().hasToken());

        // Log in again with the user name.
        typeInto(w, fieldInput(form("loginForm"), "identifierField"), "newreader");
        typeInto(w, fieldInput(form("loginForm"), "passwordField"), "first-pass");
        QVERIFY(pressAccessible(w, "ورود"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
        QCOMPARE(m_program->session().email().value_or(QString()), QStringLiteral("newreader"));

        // Forget the password: out, reset, and in with the new one.
        QTRY_VERIFY(!window(*engine)->property("stack").value<QQuickItem *>()->property("busy").toBool());
        QVERIFY(pressAccessible(w, "حساب کاربری"));
        QTRY_VERIFY_WITH_TIMEOUT(logOutReady(), kSlow);
        QVERIFY(pressAccessible(w, "خروج از حساب"));
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, "بله"), kSlow);
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "WelcomeScreen"), kSlow);
        QVERIFY(pressAccessible(w, "فراموشی رمز عبور؟"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "PasswordResetScreen"), kSlow);
        auto *reset = currentScreen(*engine)->property("model").value<PasswordResetScreenModel *>();
        QTRY_COMPARE_WITH_TIMEOUT(nameOf(w->activeFocusItem()), QStringLiteral("ایمیل"), kSlow);
        typeText(w, email);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(reset->stage(), PasswordResetStage::enterCode, kSlow);
        const std::optional<QString> resetCode = catalogue.resetCode(email);
        QVERIFY(resetCode);
        QTRY_COMPARE_WITH_TIMEOUT(nameOf(w->activeFocusItem()), QStringLiteral("کد تایید"), kSlow);
        typeText(w, *resetCode);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(reset->stage(), PasswordResetStage::enterNewPassword, kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(nameOf(w->activeFocusItem()), QStringLiteral("رمز عبور جدید"), kSlow);
        typeText(w, "second-pass");
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "WelcomeScreen"), kSlow);
        QCOMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);

        typeInto(w, fieldInput(form("loginForm"), "identifierField"), email);
        typeInto(w, fieldInput(form("loginForm"), "passwordField"), "second-pass");
        QVERIFY(pressAccessible(w, "ورود"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*engine, "MainShell"), kSlow);
        QVERIFY(m_program->session().isLoggedIn());
        engine.reset();
        catalogue.stop();
    }
};

QTEST_MAIN(TestAccountViews)
#include "tst_accountviews.moc"
