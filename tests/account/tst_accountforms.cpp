// The account screens' models against an in-process server: what each form checks before it sends,
// what it sends, and what it does with the answer (session, navigation, messages, stages, countdown).
// How each answer maps to its message is tst_account's business; here only what the screens add.

#include "EmailVerificationScreenModel.h"
#include "LoginFormModel.h"
#include "PasswordResetScreenModel.h"
#include "ProfileScreenModel.h"
#include "ProgramFixture.h"
#include "RegistrationFormModel.h"
#include "SessionStore.h"
#include "StageText.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using Move = Navigation::Move;

// Lets a stage be a column of the data tables, where addColumn() and QFETCH carry it by its meta
// type.
Q_DECLARE_METATYPE(PasswordResetStage)


namespace {

// Holds an "@", which the log-in tests rely on: it tells an address apart from a user name.
const QString kEmail = QStringLiteral("reader@example.com");
// The canned answers below spell this token out in their JSON text, so a change here must be made
// there too.
const QString kToken = QStringLiteral("tok-1f2e3d");

// The messages are compared character by character with what the models give, so digits, spaces
// and invisible joiners count.
const QString kEnterLogin = QStringLiteral("لطفا ایمیل یا نام کاربری را وارد کنید.");
const QString kEnterPassword = QStringLiteral("لطفا رمز عبور را وارد کنید.");
const QString kBadEmail = QStringLiteral("لطفا یک ایمیل معتبر وارد کنید.");
const QString kShortUsername = QStringLiteral("نام کاربری باید حداقل 3 حرف باشد.");
// Written with a Latin 6, while the password reset's message on the next line has the Persian
// digit. They are two different strings, and each belongs to its own screen.
const QString kShortPassword = QStringLiteral("رمز عبور باید حداقل 6 حرف باشد.");
const QString kShortNewPassword = QStringLiteral("رمز عبور باید حداقل ۶ حرف باشد.");
const QString kCodeLength = QStringLiteral("کد باید ۶ رقمی باشد.");
const QString kRegistered = QStringLiteral("ثبت\u200cنام با موفقیت انجام شد. کد تایید به ایمیل شما ارسال شد.");
const QString kActivated = QStringLiteral("حساب کاربری شما با موفقیت فعال شد.");
const QString kCodeResent = QStringLiteral("کد جدید با موفقیت ارسال شد.");
const QString kResendFailed = QStringLiteral("ارسال مجدد کد ناموفق بود.");
const QString kResetExpired = QStringLiteral("فرآیند منقضی شده است. لطفاً دوباره تلاش کنید.");
const QString kNoSuchUser = QStringLiteral("کاربری با این ایمیل ثبت\u200cنام نکرده است.");
const QString kPasswordChanged
        = QStringLiteral("رمز عبور شما با موفقیت تغییر کرد. اکنون می\u200cتوانید وارد شوید.");
// Begins with a space because it is appended to the server's own error: an error "x" gives "x", a
// space and this sentence.
const QString kActivateFirst = QStringLiteral(" لطفاً ابتدا آن را فعال کنید.");

QJsonObject bodyOf(const TestHttpServer::Request &request)
{
    // A body that is not a JSON object becomes an empty object, so a later comparison of its
    // fields fails instead of the parsing.
    return QJsonDocument::fromJson(request.body).object();
}

// Snack-bar messages as a model asked for them: (text, stays after the screen moves on).
QList<std::pair<QString, bool>> messages(const QSignalSpy &spy)
{
    // A spy is a list of emissions, each a list of arguments, so the result keeps the order in
    // which the messages were sent.
    QList<std::pair<QString, bool>> shown;
    for (const QList<QVariant> &args : spy)
        shown.append({ args.at(0).toString(), args.at(1).toBool() });
    return shown;
}

}

// One server lives for the whole run, while each test and each data row gets a fresh program
// around it. A test first registers the server's answers, then drives a model and waits for it to
// settle, and last looks at three places: the requests the server received, the session, and the
// moves asked of the navigation. Time stands still unless a test moves it, so countdowns take no
// real seconds.
class TestAccountForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Holds the session, navigation and clock the models work with. It is replaced for each test,
    // so no login or move carries over.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    QList<TestHttpServer::Request> sentTo(const QByteArray &path) const
    {
        // Matches the whole path exactly. It serves tests whose model has already sent other
        // requests on its way to the stage under test.
        QList<TestHttpServer::Request> sent;
        for (const auto &request : m_server->requests())
            if (request.path == path)
                sent.append(request);
        return sent;
    }

    // Runs the event loop until `model` is no longer busy.
    static bool settle(const AccountFormModel &model)
    {
        // Gives up after 10 seconds and returns false, so callers wrap it in QVERIFY. For a form
        // that refused to send it returns at once.
        return QTest::qWaitFor([&] { return !model.busy(); }, 10000);
    }

    // Moves an e-mail verification model's countdown on by `seconds`, one tick at a time.
    void tickSeconds(int seconds)
    {
        // Steps of 1000 ms let a once-a-second timer run between them; 300 seconds are 300 steps
        // and not one jump.
        for (int i = 0; i < seconds; ++i)
            m_program->clock().advance(1000);
    }

    // A reset model brought to `stage` through real answers; the code answer carries `resetToken`
    // unless it is empty.
    void bringTo(PasswordResetScreenModel &model, PasswordResetStage stage, const QString &resetToken = "rt-1")
    {
        // The answers are registered even when the model stays at the first stage, so a submit
        // made later by the test finds one.
        m_server->reply("POST", "/auth/password/request-reset", Reply::json(200, "{}"));
        // With the default token the answer reads {"resetToken":"rt-1"}; with an empty one it is
        // {} and carries no token at all.
        const QByteArray codeAnswer
                = resetToken.isEmpty() ? QByteArray("{}") : "{\"resetToken\":\"" + resetToken.toUtf8() + "\"}";
        m_server->reply("POST", "/auth/password/verify-code", Reply::json(200, codeAnswer));
        if (stage == PasswordResetStage::enterEmail)
            return;
        model.setEmail(kEmail);
        // QVERIFY and QCOMPARE leave a function with a plain return, which is why this helper
        // returns nothing.
        QVERIFY(model.submit());
        QVERIFY(settle(model));
        QCOMPARE(model.stage(), PasswordResetStage::enterCode);
        if (stage == PasswordResetStage::enterCode)
            return;
        model.setCode(QStringLiteral("123456"));
        // The same submit() sends whatever the current stage asks for: the address the first time,
        // the code this time.
        QVERIFY(model.submit());
        QVERIFY(settle(model));
        QCOMPARE(model.stage(), PasswordResetStage::enterNewPassword);
    }

private slots:
    void initTestCase()
    {
        // The store is chosen before it is wiped, and both come before the first program is built,
        // so that no test starts with a login left by an earlier run.
        TestSupport::useIsolatedSecureStore(QStringLiteral("accountforms"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        // Clears the server before the new program starts, since the tests compare absolute
        // request counts, such as 0 or 1.
        m_server->reset();
        // With manual time the resend countdown moves only through tickSeconds().
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
    }
    // Ends the program while the server still exists.
    void cleanup() { m_program.reset(); }
    void cleanupTestCase()
    {
        // Destroys the server, unlike the call through the arrow in init(), which only clears it.
        m_server.reset();
        TestSupport::wipeSecureStore();
    }

    // Both fields are checked together, only when asked, and sent exactly as typed.
    void loginChecksItsFields_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("identifierError");
        QTest::addColumn<QString>("passwordError");
        // An empty error column means the field is accepted. A row with both columns empty is thus
        // one that must be sent.
        QTest::newRow("both empty") << "" << "" << kEnterLogin << kEnterPassword;
        QTest::newRow("no password") << "reader" << "" << "" << kEnterPassword;
        QTest::newRow("no identifier") << "" << "pw" << kEnterLogin << "";
        // Were the identifier trimmed before the check, this row would be refused as empty.
        QTest::newRow("a single space is an identifier") << " " << "pw" << "" << "";
        // Capitals and outer spaces in both fields must reach the server unchanged, which the body
        // comparison at the end of the test proves.
        QTest::newRow("spaces kept") << "  Reader@Example.com " << " p w " << "" << "";
    }
    void loginChecksItsFields()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, identifierError);
        QFETCH(QString, passwordError);
        // A refusal keeps the rows that do send simple: no login is saved and no screen opens.
        m_server->reply("POST", "/auth/login", Reply::json(401, "{\"error\":\"no\"}"));
        LoginFormModel form;
        form.setIdentifier(identifier);
        form.setPassword(password);
        QVERIFY(form.identifierError().isEmpty()); // nothing is judged while typing
        const bool sent = identifierError.isEmpty() && passwordError.isEmpty();
        // submit() tells whether a request was started, and the request count below checks that it
        // told the truth.
        QCOMPARE(form.submit(), sent);
        QCOMPARE(form.identifierError(), identifierError);
        QCOMPARE(form.passwordError(), passwordError);
        QVERIFY(settle(form));
        QCOMPARE(m_server->requestCount(), sent ? 1 : 0);
        if (sent) {
            const QJsonObject body = bodyOf(m_server->requests().first());
            QCOMPARE(body.value("identifier").toString(), identifier);
            QCOMPARE(body.value("password").toString(), password);
        }
    }

    // What the form does with a log-in's answer beyond its message.
    void loginCarriesOutTheAnswer_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("saved");
        // An int and not a Move, so that -1 can stand for no move at all.
        QTest::addColumn<int>("move"); // -1: none
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << "reader" << 200 << QByteArray("{\"token\":\"tok-1f2e3d\"}") << true
                                  << int(Move::Replace) << "MainShell" << "";
        // Status 200 is not enough: without a token nothing is saved and the form stays where it
        // is.
        QTest::newRow("accepted without a token")
                << "reader" << 200 << QByteArray("{}") << false << -1 << ""
                << QStringLiteral("پاسخ دریافتی از سرور معتبر نیست.");
        // The verification screen needs an address, and here the identifier is one, so the form
        // can open it.
        QTest::newRow("not verified, an e-mail") << kEmail << 403 << QByteArray("{\"error\":\"x\"}") << false
                                                 << int(Move::Push) << "EmailVerificationScreen" << "x" + kActivateFirst;
        // A user name gives no address to pass on, so the same answer brings only the message.
        QTest::newRow("not verified, a user name") << "reader" << 403 << QByteArray("{\"error\":\"x\"}") << false << -1
                                                   << "" << "x" + kActivateFirst;
        QTest::newRow("refused") << kEmail << 401 << QByteArray("{\"error\":\"x\"}") << false << -1 << "" << "x";
    }
    void loginCarriesOutTheAnswer()
    {
        QFETCH(QString, identifier);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, saved);
        QFETCH(int, move);
        QFETCH(QString, view);
        QFETCH(QString, message);
        m_server->reply("POST", "/auth/login", Reply::json(status, body));
        LoginFormModel form;
        QSignalSpy shown(&form, &AccountFormModel::message);
        form.setIdentifier(identifier);
        form.setPassword("pw");
        QVERIFY(form.submit());
        // Already busy when submit() returns, without a turn of the event loop, so a second press
        // straight after it finds the form occupied.
        QVERIFY(form.busy());
        QVERIFY(settle(form));
        // What the answer leads to follows the end of the work: the session saved, the move asked.
        QTRY_COMPARE(m_program->session().hasToken(), saved);
        // QTRY_COMPARE keeps the event loop running until the values match, as the save and the
        // move may come after busy has ended.
        QTRY_COMPARE(m_program->navigation().requests().size(), move < 0 ? 0 : 1);

        SessionStore &session = m_program->session();
        QCOMPARE(session.hasToken(), saved);
        if (saved) {
            // The session keeps the identifier as typed in its e-mail field, so for the accepted
            // row this is "reader".
            QCOMPARE(session.email().value(), identifier);
            QCOMPARE(session.token().value(), kToken);
            QVERIFY(session.isLoggedIn());
        }
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.size(), move < 0 ? 0 : 1);
        if (move >= 0) {
            // Compared as int because the expected value comes from the int column.
            QCOMPARE(int(moves.first().move), move);
            QCOMPARE(moves.first().view, view);
            if (view == "EmailVerificationScreen")
                QCOMPARE(moves.first().properties.value("email").toString(), identifier);
        }
        if (message.isEmpty()) {
            QCOMPARE(shown.count(), 0);
        } else {
            // A message that goes along with a move stays on after the form is covered.
            QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { message, move >= 0 } }));
        }
    }

    // While a log-in runs, a second one cannot start, and the forgotten-password link still works.
    void loginWhileBusy()
    {
        // A held reply leaves the request unanswered until releaseHeld(), which keeps the form
        // busy for as long as the test needs.
        Reply held = Reply::json(401, "{}");
        held.hold = true;
        m_server->reply("POST", "/auth/login", held);
        LoginFormModel form;
        form.setIdentifier("reader");
        form.setPassword("pw");
        QVERIFY(form.submit());
        // Makes sure the first request has reached the server before the second press, so the
        // count at the end is about that press alone.
        QVERIFY(m_server->waitForHeld(1));
        QVERIFY(form.busy());
        // The result is not looked at here; the final count of one request shows that this press
        // sent nothing.
        form.submit();
        form.openPasswordReset();
        // The link is followed at once, while the log-in is still unanswered.
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("PasswordResetScreen"));
        m_server->releaseHeld();
        QVERIFY(settle(form));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Lengths are counted in UTF-16 code units of the text as typed.
    void registrationChecksItsFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        // The three fields are judged together, so one press shows all three errors.
        QTest::newRow("all empty") << "" << "" << "" << kBadEmail << kShortUsername << kShortPassword;
        QTest::newRow("no @") << "reader.example.com" << "abc" << "123456" << kBadEmail << "" << "";
        // The check for an address asks for no more than an "@"; the server has to judge the rest.
        QTest::newRow("a lone @ passes") << "@" << "abc" << "123456" << "" << "" << "";
        // Each is one short of its limit: 2 of 3 characters, 5 of 6.
        QTest::newRow("two characters") << kEmail << "ab" << "12345" << "" << kShortUsername << kShortPassword;
        QTest::newRow("exactly 3 and 6") << kEmail << "abc" << "123456" << "" << "" << "";
        // Spaces are counted: " a " has 3 characters and "  12  " has 6, so both just pass.
        QTest::newRow("spaces count") << kEmail << " a " << "  12  " << "" << "" << "";
        // The emoji lies outside the basic plane and takes two code units. The user name is 2 + 1
        // = 3 units and the password 3 * 2 = 6, so both just reach their limits.
        QTest::newRow("a surrogate pair counts twice") << kEmail << "\U0001F600a" << "\U0001F600\U0001F600\U0001F600"
                                                       << "" << "" << "";
    }
    void registrationChecksItsFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        // A refusal, so the rows that send do not go on to open the verification screen.
        m_server->reply("POST", "/auth/register", Reply::json(409, "{}"));
        RegistrationFormModel form;
        form.setEmail(email);
        form.setUsername(username);
        form.setPassword(password);
        const bool sent = emailError.isEmpty() && usernameError.isEmpty() && passwordError.isEmpty();
        QCOMPARE(form.submit(), sent);
        QCOMPARE(form.emailError(), emailError);
        QCOMPARE(form.usernameError(), usernameError);
        QCOMPARE(form.passwordError(), passwordError);
        QVERIFY(settle(form));
        // A form with any error sends nothing, even when its other fields are fine.
        QCOMPARE(m_server->requestCount(), sent ? 1 : 0);
        if (sent) {
            const QJsonObject body = bodyOf(m_server->requests().first());
            QCOMPARE(body.value("email").toString(), email);
            QCOMPARE(body.value("username").toString(), username);
            QCOMPARE(body.value("password").toString(), password);
        }
    }

    // Only 201 registers: the message, then the verification screen for the address as typed.
    void registrationOpensVerification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        // The message stays on after the form is covered, because the verification screen opens
        // over it.
        QTest::newRow("201") << 201 << true << kRegistered;
        QTest::newRow("200 is a refusal") << 200 << false << QStringLiteral("ثبت‌نام با مشکل مواجه شد.");
    }
    void registrationOpensVerification()
    {
        QFETCH(int, status);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        m_server->reply("POST", "/auth/register", Reply::json(status, "{}"));
        RegistrationFormModel form;
        QSignalSpy shown(&form, &AccountFormModel::message);
        // The leading space and the capitals would show any trimming or lower-casing on the way to
        // the next screen.
        form.setEmail(" New@Example.com");
        form.setUsername("newbie");
        form.setPassword("123456");
        QVERIFY(form.submit());
        QVERIFY(settle(form));
        // The second value follows `opened`: a message stays on only when a move goes with it.
        QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { message, opened } }));
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(moves.first().move, Move::Push);
            QCOMPARE(moves.first().view, QStringLiteral("EmailVerificationScreen"));
            QCOMPARE(moves.first().properties.value("email").toString(), QStringLiteral(" New@Example.com"));
        }
        // Registering does not log in, not even with 201; that takes the code from the e-mail.
        QVERIFY(!m_program->session().hasToken());
    }

    // Only the length is judged; any six characters are sent.
    void verificationChecksTheCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sent");
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("seven digits") << "1234567" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("six digits") << "123456" << true;
        QTest::newRow("six letters") << "abcdef" << true;
        // Each Persian digit is one code unit, so the length is 6. The code goes out as typed and
        // is not turned into Latin digits.
        QTest::newRow("six Persian digits") << QStringLiteral("۱۲۳۴۵۶") << true;
        // Seven characters with the space: the code is not trimmed, so it is refused as too long.
        QTest::newRow("a pasted code with a space") << "123456 " << false;
    }
    void verificationChecksTheCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        // A refused code keeps the screen where it is, so the test needs to look only at the
        // request.
        m_server->reply("POST", "/auth/verify-code", Reply::json(400, "{}"));
        EmailVerificationScreenModel screen;
        screen.setEmail(kEmail);
        screen.setCode(code);
        QCOMPARE(screen.verify(), sent);
        // An accepted code leaves the error empty, and the server's later refusal does not fill it
        // either, as the test compares it before settling only for what the check itself said.
        QCOMPARE(screen.codeError(), sent ? QString() : kCodeLength);
        QVERIFY(settle(screen));
        QCOMPARE(m_server->requestCount(), sent ? 1 : 0);
        if (sent) {
            const QJsonObject body = bodyOf(m_server->requests().first());
            QCOMPARE(body.value("email").toString(), kEmail);
            QCOMPARE(body.value("code").toString(), code);
        }
    }

    // An accepted code logs in as the screen's address and leaves the shell alone on the stack; the
    // message follows the saved login.
    void verificationLogsIn()
    {
        m_server->reply("POST", "/auth/verify-code", Reply::json(200, "{\"token\":\"tok-1f2e3d\"}"));
        EmailVerificationScreenModel screen;
        QSignalSpy shown(&screen, &AccountFormModel::message);
        screen.setEmail(kEmail);
        screen.setCode("654321");
        QVERIFY(screen.verify());
        QVERIFY(settle(screen));
        // value_or() turns a missing login into a failed comparison, where value() would throw.
        QCOMPARE(m_program->session().email().value_or(QString()), kEmail);
        QCOMPARE(m_program->session().token().value_or(QString()), kToken);
        QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { kActivated, true } }));
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.size(), 1);
        // Clear and not Push: going back from the shell must not lead to the code screen again.
        QCOMPARE(moves.first().move, Move::Clear);
        QCOMPARE(moves.first().view, QStringLiteral("MainShell"));
    }

    void resendLabels_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        // Minutes and seconds both have two digits: 300 seconds are 05:00.
        QTest::newRow("300") << 300 << QStringLiteral("ارسال مجدد کد در 05:00");
        // 299 = 4 * 60 + 59, the first label after the countdown has started.
        QTest::newRow("299") << 299 << QStringLiteral("ارسال مجدد کد در 04:59");
        QTest::newRow("61") << 61 << QStringLiteral("ارسال مجدد کد در 01:01");
        QTest::newRow("60") << 60 << QStringLiteral("ارسال مجدد کد در 01:00");
        QTest::newRow("1") << 1 << QStringLiteral("ارسال مجدد کد در 00:01");
        // At zero the time drops out and only the name of the action is left.
        QTest::newRow("0") << 0 << QStringLiteral("ارسال مجدد کد");
    }
    void resendLabels()
    {
        QFETCH(int, seconds);
        QFETCH(QString, label);
        QCOMPARE(EmailVerificationScreenModel::resendLabelFor(seconds), label);
    }

    // The countdown runs on the clock from the screen's opening, and resend opens only at 0.
    void countdown()
    {
        m_server->reply("POST", "/auth/resend-verification", Reply::json(200, "{}"));
        EmailVerificationScreenModel screen;
        screen.setEmail(kEmail);
        // The countdown is full as soon as the model exists, before any tick.
        QCOMPARE(screen.secondsLeft(), 300);
        QCOMPARE(screen.resendLabel(), QStringLiteral("ارسال مجدد کد در 05:00"));
        QVERIFY(!screen.canResend());

        // 300 - 239 = 61 seconds, shown as 01:01.
        tickSeconds(239);
        QCOMPARE(screen.resendLabel(), QStringLiteral("ارسال مجدد کد در 01:01"));
        screen.resend();
        // 61 - 60 = 1: the last second, in which resending must still be closed.
        tickSeconds(60);
        QCOMPARE(screen.resendLabel(), QStringLiteral("ارسال مجدد کد در 00:01"));
        QVERIFY(!screen.canResend());
        screen.resend();
        QTest::qWait(50); // negative check: the press sends nothing
        QCOMPARE(m_server->requestCount(), 0); // nothing went out before the countdown ended

        // Set up only now, so that what it counts comes from the last second and not from the
        // opening of the screen.
        QSignalSpy opened(&screen, &EmailVerificationScreenModel::canResendChanged);
        tickSeconds(1);
        QCOMPARE(screen.secondsLeft(), 0);
        QCOMPARE(screen.resendLabel(), QStringLiteral("ارسال مجدد کد"));
        QVERIFY(screen.canResend());
        QVERIFY(opened.count() >= 1);
        // Further ticks must not take the count below zero.
        tickSeconds(5);
        QCOMPARE(screen.secondsLeft(), 0);
        QCOMPARE(m_program->clock().pendingTimers(), 0); // the timer ended with the countdown
    }

    // A sent code restarts the countdown; a failed resend leaves the control open.
    void resend_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("secondsAfter");
        // An empty answer brings the screen's own message and sets the countdown back to 300.
        QTest::newRow("sent") << 200 << QByteArray("{}") << kCodeResent << 300;
        // A message in the answer takes the place of the screen's own.
        QTest::newRow("sent, the server's words") << 200 << QByteArray("{\"message\":\"ok\"}") << "ok" << 300;
        // Staying at 0 lets the user try again at once.
        QTest::newRow("refused") << 429 << QByteArray("{}") << kResendFailed << 0;
    }
    void resend()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, secondsAfter);
        Reply held = Reply::json(status, body);
        held.hold = true;
        m_server->reply("POST", "/auth/resend-verification", held);
        EmailVerificationScreenModel screen;
        QSignalSpy shown(&screen, &AccountFormModel::message);
        screen.setEmail(kEmail);
        // The whole countdown has to pass before resend() does anything.
        tickSeconds(300);
        QVERIFY(screen.canResend());
        screen.resend();
        QVERIFY(m_server->waitForHeld(1));
        QVERIFY(screen.busy());
        QVERIFY(!screen.canResend()); // one request at a time
        // A second press while the first is unanswered; the count of one request below shows it
        // was ignored.
        screen.resend();
        m_server->releaseHeld();
        QVERIFY(settle(screen));
        QCOMPARE(m_server->requestCount(), 1);
        // The whole object is compared, so an extra field would fail the test too.
        QCOMPARE(bodyOf(m_server->requests().first()), (QJsonObject { { "email", kEmail } }));
        QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { message, false } }));
        QCOMPARE(screen.secondsLeft(), secondsAfter);
        // Resending is open again only where the countdown was not restarted.
        QCOMPARE(screen.canResend(), secondsAfter == 0);
        if (secondsAfter > 0) {
            tickSeconds(1);
            QCOMPARE(screen.secondsLeft(), secondsAfter - 1); // and it counts down again
        }
    }

    // The timer does not outlive the screen.
    void countdownEndsWithTheScreen()
    {
        // Held by pointer so that the test can end the screen at a moment of its choosing.
        auto screen = std::make_unique<EmailVerificationScreenModel>();
        tickSeconds(3);
        QCOMPARE(screen->secondsLeft(), 297);
        // Proves that there is a timer to lose, without which the zero at the end would say
        // nothing.
        QCOMPARE(m_program->clock().pendingTimers(), 1);
        screen.reset();
        // Moves time past the next tick after the model is gone: a timer left behind would now
        // fire into a deleted object.
        tickSeconds(1);
        QCOMPARE(m_program->clock().pendingTimers(), 0);
    }

    void stageTextForms_data()
    {
        QTest::addColumn<PasswordResetStage>("stage");
        QTest::addColumn<QString>("text");
        // These texts also appear in failed comparisons, as the toString() in StageText.h is built
        // on textForm().
        QTest::newRow("email") << PasswordResetStage::enterEmail << "PasswordResetStage.enterEmail";
        QTest::newRow("code") << PasswordResetStage::enterCode << "PasswordResetStage.enterCode";
        QTest::newRow("password") << PasswordResetStage::enterNewPassword << "PasswordResetStage.enterNewPassword";
    }
    void stageTextForms()
    {
        QFETCH(PasswordResetStage, stage);
        QFETCH(QString, text);
        QCOMPARE(textForm(stage), text);
    }

    // Each stage checks its own field only.
    void resetChecksTheStagesField_data()
    {
        QTest::addColumn<PasswordResetStage>("stage");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("no e-mail") << PasswordResetStage::enterEmail << "" << kBadEmail;
        QTest::newRow("e-mail without @") << PasswordResetStage::enterEmail << "reader" << kBadEmail;
        QTest::newRow("short code") << PasswordResetStage::enterCode << "12345" << kCodeLength;
        QTest::newRow("long code") << PasswordResetStage::enterCode << "1234567" << kCodeLength;
        // This screen gives the limit with a Persian digit, so it expects its own constant and not
        // the one for registration.
        QTest::newRow("short password") << PasswordResetStage::enterNewPassword << "12345" << kShortNewPassword;
        // The one row that passes the check and so sends a request.
        QTest::newRow("six characters") << PasswordResetStage::enterNewPassword << "123456" << "";
    }
    void resetChecksTheStagesField()
    {
        QFETCH(PasswordResetStage, stage);
        QFETCH(QString, value);
        QFETCH(QString, error);
        PasswordResetScreenModel reset;
        bringTo(reset, stage);
        // Reaching the stage has already sent requests, none for the e-mail, one for the code and
        // two for the new password, so the test counts from here.
        const int before = m_server->requestCount();
        // A server error keeps the last row at its stage; with a success the model would move on
        // to the welcome screen.
        m_server->reply("POST", "/auth/password/set-new", Reply::json(500, "{}"));
        switch (stage) {
        case PasswordResetStage::enterEmail: reset.setEmail(value); break;
        case PasswordResetStage::enterCode: reset.setCode(value); break;
        case PasswordResetStage::enterNewPassword: reset.setNewPassword(value); break;
        }
        QCOMPARE(reset.submit(), error.isEmpty());
        // Picks the error of the field that belongs to the stage.
        const QString shown = stage == PasswordResetStage::enterEmail ? reset.emailError()
                : stage == PasswordResetStage::enterCode              ? reset.codeError()
                                                                      : reset.newPasswordError();
        QCOMPARE(shown, error);
        QVERIFY(settle(reset));
        QCOMPARE(m_server->requestCount(), before + (error.isEmpty() ? 1 : 0));
        // Neither a refused field nor a failed request moves the model on.
        QCOMPARE(reset.stage(), stage);
    }

    // The whole way through: the address as typed in every request and in the code stage's words,
    // the reset token handed back, and the welcome screen alone at the end.
    void resetGoesThroughItsStages()
    {
        m_server->reply("POST", "/auth/password/request-reset", Reply::json(200, "{}"));
        m_server->reply("POST", "/auth/password/verify-code", Reply::json(200, "{\"message\":\"ok\",\"resetToken\":\"rt-9\"}"));
        m_server->reply("POST", "/auth/password/set-new", Reply::json(200, "{}"));
        PasswordResetScreenModel reset;
        QSignalSpy shown(&reset, &AccountFormModel::message);
        QSignalSpy stages(&reset, &PasswordResetScreenModel::stageChanged);
        // The outer spaces must come back in the instruction and in the first two requests.
        const QString typed = QStringLiteral("  reader@example.com ");
        reset.setEmail(typed);
        QVERIFY(reset.submit());
        QVERIFY(settle(reset));
        QCOMPARE(reset.stage(), PasswordResetStage::enterCode);
        QCOMPARE(reset.codeInstruction(), "کد ۶ رقمی ارسال شده به " + typed + " را وارد کنید.");

        reset.setCode("000111");
        QVERIFY(reset.submit());
        QVERIFY(settle(reset));
        QCOMPARE(reset.stage(), PasswordResetStage::enterNewPassword);
        // The token is taken from the code's answer and kept in the model until the last request.
        QCOMPARE(reset.resetToken(), std::optional<QString>("rt-9"));

        reset.setNewPassword("new-secret");
        QVERIFY(reset.submit());
        QVERIFY(settle(reset));

        const auto sent = m_server->requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(bodyOf(sent[0]), (QJsonObject { { "email", typed } }));
        QCOMPARE(bodyOf(sent[1]), (QJsonObject { { "email", typed }, { "code", "000111" } }));
        // The last request names the user by the token alone: address and code are no longer sent.
        QCOMPARE(bodyOf(sent[2]), (QJsonObject { { "resetToken", "rt-9" }, { "password", "new-secret" } }));
        // Only the last message outlives its screen, since it comes with the move to the welcome
        // screen.
        QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { QStringLiteral("کد با موفقیت ارسال شد."), false },
                                                                    { "ok", false },
                                                                    { kPasswordChanged, true } }));
        // Two changes for three stages: from e-mail to code and from code to new password. The
        // final success leaves the stage alone.
        QCOMPARE(stages.count(), 2);
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().move, Move::Clear);
        QCOMPARE(moves.first().view, QStringLiteral("WelcomeScreen"));
    }

    // A code answer without a token leaves none to send: the new password goes with null.
    void resetWithoutTokenSendsNull()
    {
        PasswordResetScreenModel reset;
        // The empty token makes the helper answer the code with {}, yet the model still goes on to
        // the new password.
        bringTo(reset, PasswordResetStage::enterNewPassword, QString());
        QCOMPARE(reset.resetToken(), std::nullopt);
        m_server->reply("POST", "/auth/password/set-new", Reply::json(200, "{}"));
        reset.setNewPassword("123456");
        QVERIFY(reset.submit());
        QVERIFY(settle(reset));
        // Leaves out the two requests that brought the model to this stage.
        const auto sent = sentTo("/auth/password/set-new");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        // The key has to be present with a JSON null; a missing key is a different body to the
        // server.
        QVERIFY(body.contains("resetToken"));
        QVERIFY(body.value("resetToken").isNull());
    }

    // A "توکن" refusal starts over from the first stage with only the e-mail kept; other refusals
    // leave the stage and the fields alone.
    void resetRefusals_data()
    {
        QTest::addColumn<PasswordResetStage>("stage");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("startsOver");
        const QByteArray expired = QStringLiteral("{\"error\":\"توکن نامعتبر است\"}").toUtf8();
        // The same refusal is tried at each of the three stages, since the start-over must not
        // depend on where it arrives.
        QTest::newRow("expired at the new password") << PasswordResetStage::enterNewPassword << 400 << expired
                                                     << kResetExpired << true;
        QTest::newRow("expired at the code") << PasswordResetStage::enterCode << 400 << expired << kResetExpired << true;
        QTest::newRow("expired at the e-mail") << PasswordResetStage::enterEmail << 400 << expired << kResetExpired << true;
        // At this stage 404 has a message of its own, and the user stays there to correct the
        // address.
        QTest::newRow("404 at the e-mail") << PasswordResetStage::enterEmail << 404 << QByteArray("{}") << kNoSuchUser
                                           << false;
        QTest::newRow("429 at the code")
                << PasswordResetStage::enterCode << 429 << QByteArray("{}")
                << QStringLiteral("تعداد درخواست\u200cهای شما بیش از حد مجاز است. لطفاً چند دقیقه صبر کنید.") << false;
        // A status with no message of its own is named by its number.
        QTest::newRow("500 at the new password")
                << PasswordResetStage::enterNewPassword << 500 << QByteArray("{}") << QStringLiteral("خطای سرور: 500")
                << false;
    }
    void resetRefusals()
    {
        QFETCH(PasswordResetStage, stage);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, startsOver);
        PasswordResetScreenModel reset;
        bringTo(reset, stage);
        // The three fields are filled after the stage is reached, so that whatever the refusal
        // clears or keeps can be seen.
        reset.setEmail(kEmail);
        reset.setCode("123456");
        reset.setNewPassword("abcdef");
        // Remembered before the refusal, for the comparison in the branch that must leave it
        // alone.
        const std::optional<QString> token = reset.resetToken();
        // Replaces the successful answers from bringTo(). The stage decides which of the three
        // paths is asked, so each gets the refusal.
        for (const char *path : { "/auth/password/request-reset", "/auth/password/verify-code", "/auth/password/set-new" })
            m_server->reply("POST", path, Reply::json(status, body));
        QSignalSpy shown(&reset, &AccountFormModel::message);
        QVERIFY(reset.submit());
        QVERIFY(settle(reset));
        QCOMPARE(messages(shown), (QList<std::pair<QString, bool>> { { message, false } }));
        QCOMPARE(reset.email(), kEmail);
        // Starting over clears the code, the new password and the token together, as they belong
        // to the process that expired. The address is kept so that it need not be typed again.
        if (startsOver) {
            QCOMPARE(reset.stage(), PasswordResetStage::enterEmail);
            QCOMPARE(reset.code(), QString());
            QCOMPARE(reset.newPassword(), QString());
            QCOMPARE(reset.resetToken(), std::nullopt);
        } else {
            QCOMPARE(reset.stage(), stage);
            QCOMPARE(reset.code(), QStringLiteral("123456"));
            QCOMPARE(reset.newPassword(), QStringLiteral("abcdef"));
            QCOMPARE(reset.resetToken(), token);
        }
        // Even a start-over happens within the same screen and asks for no move.
        QCOMPARE(m_program->navigation().requests().size(), 0);
    }

    // An answer to a screen that has been closed changes nothing and says nothing.
    void lateAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("log-in") << "login";
        QTest::newRow("verification") << "verification";
        QTest::newRow("reset") << "reset";
    }
    void lateAnswersAreDropped()
    {
        QFETCH(QString, screen);
        // One successful answer serves the three paths. Its token would log the user in if a
        // closed log-in or verification screen still acted on it.
        Reply held = Reply::json(200, "{\"token\":\"tok-1f2e3d\"}");
        held.hold = true;
        for (const char *path : { "/auth/login", "/auth/verify-code", "/auth/password/request-reset" })
            m_server->reply("POST", path, held);
        // The base type lets a single reset() below close whichever screen the row has built.
        std::unique_ptr<AccountFormModel> model;
        if (screen == "login") {
            auto form = std::make_unique<LoginFormModel>();
            form->setIdentifier("reader");
            form->setPassword("pw");
            QVERIFY(form->submit());
            model = std::move(form);
        } else if (screen == "verification") {
            auto form = std::make_unique<EmailVerificationScreenModel>();
            form->setEmail(kEmail);
            form->setCode("123456");
            QVERIFY(form->verify());
            model = std::move(form);
        } else {
            auto form = std::make_unique<PasswordResetScreenModel>();
            form->setEmail(kEmail);
            QVERIFY(form->submit());
            model = std::move(form);
        }
        // The request must have arrived before the screen closes, or there would be no late answer
        // to test.
        QVERIFY(m_server->waitForHeld(1));
        // Closes the screen while its request is still unanswered; the answer is released only
        // after that.
        model.reset();
        m_server->releaseHeld();
        QTest::qWait(200); // negative check: the late answer saves nothing and moves nowhere
        QVERIFY(!m_program->session().hasToken());
        QCOMPARE(m_program->navigation().requests().size(), 0);
    }

    // Log-out forgets the login, then the welcome screen takes the shell's place.
    void logOut()
    {
        // A saved login is needed first, or the checks after the log-out would pass without it
        // doing anything.
        QVERIFY(TestSupport::await(m_program->session().saveLogin("reader", kToken)).ok());
        ProfileScreenModel profile;
        profile.logOut();
        // The log-out finishes in the event loop, so the test waits for the move, which comes
        // after the login is forgotten.
        QVERIFY(m_program->navigation().wait());
        QVERIFY(!m_program->session().hasToken());
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.first().move, Move::Replace);
        QCOMPARE(moves.first().view, QStringLiteral("WelcomeScreen"));
        // A second session object starts without the first one's memory, so what it loads can come
        // only from the store.
        SessionStore fresh;
        QVERIFY(TestSupport::await(fresh.load()).ok());
        QVERIFY(!fresh.hasToken()); // and it is gone from the store too
    }
};

// The test class with its Q_OBJECT stands in this .cpp file, so the code moc makes for it has to
// be included here, after the class is complete.
QTEST_MAIN(TestAccountForms)
#include "tst_accountforms.moc"
