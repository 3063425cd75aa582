// The account calls against a hostile server. The anonymous POSTs never fail: every case ends in
// an outcome with one of the client's own texts (or the server's words from a readable body), and
// only a readable token is ever handed on or stored. /auth/me fails with the client's own failure.

#include "Durations.h"
#include "Hostile.h"
#include "ProgramFixture.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "account/LoginFormModel.h"
#include "api/AccountClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using Hostile::Case;
using Hostile::Kind;
using Hostile::Transport;
using OutcomeKind = AccountOutcome::Kind;
using TestSupport::await;

namespace {

QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(TestSupport::j(text)).object();
}

const QString kConnection = QStringLiteral("خطا در ارتباط با سرور، اینترنت خود را بررسی کنید.");
const QString kInvalidAnswer = QStringLiteral("پاسخ دریافتی از سرور معتبر نیست.");
const QString kUnexpected = QStringLiteral("یک خطای پیش\u200Cبینی نشده رخ داد.");
const QString kBadCredentials = QStringLiteral("نام کاربری/ایمیل یا رمز عبور نامعتبر است.");
const QString kRegistered = QStringLiteral("ثبت\u200Cنام با موفقیت انجام شد. کد تایید به ایمیل شما ارسال شد.");
const QString kActivated = QStringLiteral("حساب کاربری شما با موفقیت فعال شد.");
const QString kCodeResent = QStringLiteral("کد جدید با موفقیت ارسال شد.");
const QString kCodeSent = QStringLiteral("کد با موفقیت ارسال شد.");
const QString kCodeAccepted = QStringLiteral("کد تایید شد.");
const QString kPasswordChanged = QStringLiteral("رمز عبور شما با موفقیت تغییر کرد. اکنون می\u200Cتوانید وارد شوید.");

const QString kEmail = QStringLiteral("reader@example.com");
const QString kToken = QStringLiteral("tok-hostile");

// One account call: where it goes, a well-formed answer, and what that answer must become.
struct Operation
{
    QByteArray path;
    Hostile::Sample sample;
    std::function<Future<AccountOutcome>()> start;
};

const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> ops = {
        { "login",
          { "/auth/login", { parse("{'token':'tok-hostile','user':{'email':'reader@example.com','roles':['reader']}}"), 200, "token", "user.roles" },
            [] { return AccountClient::login(kEmail, QStringLiteral("pw-1")); } } },
        { "login refused",
          { "/auth/login", { parse("{'error':'wrong password','codes':[1]}"), 401, "error", "codes" },
            [] { return AccountClient::login(kEmail, QStringLiteral("pw-1")); } } },
        { "register",
          { "/auth/register", { parse("{'message':'created','user_id':7,'notes':['a']}"), 201, "message", "notes" },
            [] { return AccountClient::registerAccount(kEmail, QStringLiteral("reader"), QStringLiteral("pw-1")); } } },
        { "register refused",
          { "/auth/register", { parse("{'error':'invalid','details':[{'message':'too short','path':['password']}]}"), 400,
                                "details[0].message", "details" },
            [] { return AccountClient::registerAccount(kEmail, QStringLiteral("reader"), QStringLiteral("pw-1")); } } },
        { "verifyEmail",
          { "/auth/verify-code", { parse("{'token':'tok-hostile','message':'verified','extra':[1]}"), 200, "token", "extra" },
            [] { return AccountClient::verifyEmail(kEmail, QStringLiteral("123456")); } } },
        { "resendVerification",
          { "/auth/resend-verification", { parse("{'message':'sent again','extra':[1]}"), 200, "message", "extra" },
            [] { return AccountClient::resendVerification(kEmail); } } },
        { "requestPasswordReset",
          { "/auth/password/request-reset", { parse("{'message':'code sent','extra':[1]}"), 200, "message", "extra" },
            [] { return AccountClient::requestPasswordReset(kEmail); } } },
        { "requestPasswordReset refused",
          { "/auth/password/request-reset", { parse("{'error':'slow down','details':[{'message':'wait'}]}"), 400,
                                              "error", "details" },
            [] { return AccountClient::requestPasswordReset(kEmail); } } },
        { "verifyResetCode",
          { "/auth/password/verify-code", { parse("{'message':'code ok','resetToken':'rt-1','extra':[1]}"), 200,
                                            "resetToken", "extra" },
            [] { return AccountClient::verifyResetCode(kEmail, QStringLiteral("123456")); } } },
        { "setNewPassword",
          { "/auth/password/set-new", { parse("{'message':'changed','extra':[1]}"), 200, "message", "extra" },
            [] { return AccountClient::setNewPassword(QStringLiteral("rt-1"), QStringLiteral("pw-2")); } } },
    };
    return ops;
}

// Every text a case may end with: the client's own, and whatever string the server's body held.
bool isOwnOrServerText(const QString &message, const Case &c)
{
    static const QStringList own = { kConnection, kInvalidAnswer, kUnexpected, kBadCredentials, kRegistered,
                                     kActivated, kCodeResent, kCodeSent, kCodeAccepted, kPasswordChanged,
                                     QStringLiteral("حساب کاربری شما تایید نشده است."),
                                     QStringLiteral("مشکلی در ارتباط با سرور پیش آمده است."),
                                     QStringLiteral("اطلاعات ورودی نامعتبر است."),
                                     QStringLiteral("ثبت‌نام با مشکل مواجه شد."),
                                     QStringLiteral("این ایمیل یا نام کاربری قبلاً استفاده شده است."),
                                     QStringLiteral("اطلاعات وارد شده نامعتبر است."),
                                     QStringLiteral("ثبت‌نام با مشکل مواجه شد. لطفاً دوباره تلاش کنید."),
                                     QStringLiteral("کد تایید نامعتبر یا منقضی شده است."),
                                     QStringLiteral("ارسال مجدد کد ناموفق بود."),
                                     QStringLiteral("فرآیند منقضی شده است. لطفاً دوباره تلاش کنید."),
                                     QStringLiteral("کاربری با این ایمیل ثبت\u200Cنام نکرده است.") };
    if (own.contains(message))
        return true;
    // The server's words: any string somewhere in a body that could be read.
    const QByteArray body = c.plainBody();
    return !message.isEmpty() && (message == Hostile::hugeString() || body.contains(message.toUtf8()));
}

// Whether a case spoils what the successful answer of a token-carrying call must hold.
bool spoilsToken(const Case &c)
{
    return c.path == "token"
            && (c.kind == Kind::Absent || c.kind == Kind::Null || c.kind == Kind::WrongType || c.kind == Kind::InvalidUtf8
                || c.kind == Kind::HugeString);
}

// The body cannot be read as UTF-8 JSON at all, whatever its label says.
bool unreadable(const Case &c)
{
    switch (c.kind) {
    case Kind::NullDocument:
    case Kind::OtherDocument:
    case Kind::EmptyBody:
    case Kind::JsonCutOff:
    case Kind::DeepNesting: // past the parser's depth limit
    case Kind::InvalidUtf8:
    case Kind::Transport:
        return true;
    case Kind::HugeArray:
        return Hostile::refusedAsBomb(c);
    default:
        return false;
    }
}

} // namespace

class TestHostileAccount : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<RawHttpServer> m_raw;

    void serve(const Case &c, const QByteArray &method, const QByteArray &path)
    {
        m_raw = Hostile::serve(c, *m_server, method, path, [this](const QString &base) {
            m_program->setConfig(TestSupport::ProgramFixture::configFor(base));
        });
    }

    // `keep` (optional) picks the cases a table takes.
    void addOperationRows(const QStringList &names, const std::function<bool(const Case &)> &keep = {})
    {
        QList<std::pair<QString, Hostile::Sample>> samples;
        for (const QString &name : names)
            samples.append({ name, operations().value(name).sample });
        Hostile::addRows("operation", samples, keep);
    }

    // Runs the operation against the case; a trickle runs into the 15-second deadline.
    AccountOutcome outcomeOf(const Operation &op, const Case &c)
    {
        serve(c, "POST", op.path);
        const auto future = op.start();
        if (c.transport == Transport::Trickle) {
            if (!Hostile::waitForTrickle(*m_raw))
                qFatal("the trickle never started");
            m_program->clock().advance(Durations::AccountCallTimeout - 1);
            if (!Hostile::eventLoopRuns() || future.isFinished())
                qFatal("an account call ended before its deadline");
            m_program->clock().advance(1);
        }
        const auto result = await(future);
        if (!result.ok())
            qFatal("an account call failed instead of ending in an outcome");
        return result.value();
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("hostileaccount"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        m_raw.reset();
        m_program.reset();
    }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // The seven anonymous POSTs, with a success answer (and the refusals that carry the
    // server's words) as the sample.
    void anonymousCalls_data() { addOperationRows(operations().keys()); }
    void anonymousCalls()
    {
        QFETCH(QString, operation);
        const Case c = Hostile::fetchCase();
        const Operation &op = operations().value(operation);
        const AccountOutcome outcome = outcomeOf(op, c);

        QVERIFY2(isOwnOrServerText(outcome.message, c) || (outcome.message.isEmpty() && operation == "login"),
                 qPrintable(outcome.message.left(200)));
        const bool successStatus = op.sample.status < 300;
        const bool carriesToken = operation == "login" || operation == "verifyEmail";
        if (!successStatus) {
            QVERIFY(!outcome.succeeded);
            QVERIFY(outcome.token.isEmpty());
            return;
        }
        if (unreadable(c) || (carriesToken && spoilsToken(c))) {
            // Nothing usable came: the call is refused with the connection or invalid-answer text.
            QVERIFY(!outcome.succeeded);
            QVERIFY(outcome.token.isEmpty());
            QCOMPARE(outcome.kind, OutcomeKind::Refused);
            const bool noToken = c.path == "token" && (c.kind == Kind::Absent || c.kind == Kind::Null || c.kind == Kind::HugeString);
            QCOMPARE(outcome.message, noToken ? kInvalidAnswer : kConnection);
            return;
        }
        // A readable body: "message" and "resetToken" must be text when present.
        const bool wrongText = c.kind == Kind::WrongType && (c.path == "message" || c.path == "resetToken")
                && operation != "register" && operation != "setNewPassword" && operation != "verifyEmail";
        if (wrongText) {
            QVERIFY(!outcome.succeeded);
            QCOMPARE(outcome.message, kConnection);
            return;
        }
        QVERIFY2(outcome.succeeded, qPrintable(outcome.message));
        if (carriesToken) {
            QCOMPARE(outcome.token, kToken);
        } else {
            QVERIFY(outcome.token.isEmpty());
        }
        if (operation == "verifyResetCode") {
            const bool kept = !(c.path == "resetToken" && (c.kind == Kind::Absent || c.kind == Kind::Null));
            QCOMPARE(outcome.resetToken.has_value(), kept);
            if (kept)
                QCOMPARE(*outcome.resetToken, c.kind == Kind::HugeString ? Hostile::hugeString() : QStringLiteral("rt-1"));
        }
    }

    // The log-in form carries the outcome out: only a readable token reaches the session and the
    // secure store.
    void loginStoresOnlyAReadableToken_data() { addOperationRows({ "login" }); }
    void loginStoresOnlyAReadableToken()
    {
        const Case c = Hostile::fetchCase();
        TestSupport::wipeSecureStore();
        serve(c, "POST", "/auth/login");
        LoginFormModel form;
        form.setIdentifier(kEmail);
        form.setPassword(QStringLiteral("pw-1"));
        QVERIFY(form.submit());
        QVERIFY(form.busy());
        if (c.transport == Transport::Trickle) {
            QVERIFY(Hostile::waitForTrickle(*m_raw));
            m_program->clock().advance(Durations::AccountCallTimeout);
        }
        QVERIFY(QTest::qWaitFor([&] { return !form.busy(); }, 10000));
        const bool stored = c.kind == Kind::Sample || c.kind == Kind::UnknownCharset || c.kind == Kind::WrongCharset
                || c.kind == Kind::Utf16Charset || (c.kind == Kind::HugeArray && !Hostile::refusedAsBomb(c))
                || (c.isMemberChange() && c.path != "token");
        const auto token = await(SecureStore::read(SessionStore::TokenKey));
        QVERIFY(token.ok());
        QCOMPARE(token.value(), stored ? std::optional<QString>(kToken) : std::nullopt);
        QCOMPARE(m_program->session().token(), stored ? std::optional<QString>(kToken) : std::nullopt);
        const auto email = await(SecureStore::read(SessionStore::EmailKey));
        QCOMPARE(email.value().has_value(), stored);
    }

    // A token goes back in a header on every call and into the secure store: only one a header
    // line can carry, of a sane length, is taken, from the log-in and from the e-mail verification.
    void tokenShapes_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("usable");
        QTest::newRow("base64url") << QStringLiteral("q0-Zx_9Lm3") << true;
        QTest::newRow("a JWT") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl") << true;
        QTest::newRow("16 KiB") << QString(16 * 1024, u'a') << true;
        QTest::newRow("16 KiB and one") << QString(16 * 1024 + 1, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a line break and a header") << QStringLiteral("tok\r\nX-Injected: 1") << false;
        QTest::newRow("a space") << QStringLiteral("tok en") << false;
        QTest::newRow("a tab") << QStringLiteral("tok\ten") << false;
        QTest::newRow("a NUL") << (QStringLiteral("tok") + QChar(0) + QStringLiteral("en")) << false;
        QTest::newRow("Persian letters") << QStringLiteral("توکن") << false;
    }
    void tokenShapes()
    {
        QFETCH(QString, token);
        QFETCH(bool, usable);
        TestSupport::wipeSecureStore();
        const QByteArray body = QJsonDocument(QJsonObject { { "token", token } }).toJson(QJsonDocument::Compact);
        m_server->reply("POST", "/auth/login", TestHttpServer::Reply::json(200, body));
        m_server->reply("POST", "/auth/verify-code", TestHttpServer::Reply::json(200, body));

        for (const AccountOutcome &outcome : { await(AccountClient::login(kEmail, QStringLiteral("pw-1"))).value(),
                                               await(AccountClient::verifyEmail(kEmail, QStringLiteral("123456"))).value() }) {
            QCOMPARE(outcome.succeeded, usable);
            QCOMPARE(outcome.token, usable ? token : QString());
            if (!usable)
                QCOMPARE(outcome.message, kInvalidAnswer);
        }

        LoginFormModel form;
        form.setIdentifier(kEmail);
        form.setPassword(QStringLiteral("pw-1"));
        QVERIFY(form.submit());
        QVERIFY(QTest::qWaitFor([&] { return !form.busy(); }, 10000));
        const auto stored = await(SecureStore::read(SessionStore::TokenKey));
        QCOMPARE(stored.value(), usable ? std::optional<QString>(token) : std::nullopt);
        QCOMPARE(m_program->session().token(), usable ? std::optional<QString>(token) : std::nullopt);
    }

    // GET /auth/me, as the profile page and the session check read it.
    void me_data()
    {
        Hostile::addRows({ parse("{'email':'reader@example.com','username':'reader','created_at':'2024-01-01',"
                                 "'badges':['early']}"),
                           200, "username", "badges" });
    }
    void me()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "GET", "/auth/me");
        QVERIFY(await(m_program->session().saveLogin(kEmail, kToken)).ok());
        const auto account = AccountClient::fetchAccount(kToken);
        const auto check = AccountClient::verifyWithServer(&m_program->session());
        if (c.transport == Transport::Trickle) {
            // No deadline: both wait, the loop runs, and a dropped connection ends them.
            QVERIFY(Hostile::waitForTrickle(*m_raw));
            m_program->clock().advance(24LL * 60 * 60 * 1000);
            QVERIFY(Hostile::eventLoopRuns());
            QVERIFY(!account.isFinished());
            QVERIFY(!check.isFinished());
            m_raw.reset();
            QCOMPARE(await(account).failure().kind(), Failure::Kind::Transport);
            QCOMPARE(await(check).value(), false);
            return;
        }
        const auto result = await(account);
        const bool readable = !unreadable(c) && c.kind != Kind::NullDocument;
        QCOMPARE(result.ok(), readable);
        if (!readable) {
            const Failure::Kind kind = c.kind == Kind::Transport || Hostile::refusedAsBomb(c)
                    ? Failure::Kind::Transport
                    : Failure::Kind::Decoding;
            QCOMPARE(result.failure().kind(), kind);
            QVERIFY(!result.failure().message().isEmpty());
        }
        // The session holds only when the server names this account by the e-mail it was saved with.
        const bool emailIntact = !(c.path == "email" && c.isMemberChange());
        const bool usernameBroken = c.path == "username" && c.kind == Kind::WrongType;
        QCOMPARE(await(check).value(), readable && emailIntact && !usernameBroken);
        // Checking never changes the stored login.
        QCOMPARE(await(SecureStore::read(SessionStore::TokenKey)).value(), std::optional<QString>(kToken));
    }
};

QTEST_GUILESS_MAIN(TestHostileAccount)
#include "tst_hostileaccount.moc"
