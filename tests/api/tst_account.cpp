// The seven anonymous account calls against an in-process server: the exact request each one
// sends, and how every answer (status × body) becomes the one message and outcome a screen acts on.

#include "Durations.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/AccountClient.h"

#include <QLoggingCategory>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using Request = TestHttpServer::Request;
using Kind = AccountOutcome::Kind;
using TestSupport::await;

// The macro has to stand at global scope, ahead of the anonymous namespace. It lets the enum be a
// column type, so that row() can stream a Kind and checkOutcome() can fetch it back.
Q_DECLARE_METATYPE(AccountOutcome::Kind)

namespace {

// Decodes the literal's bytes as UTF-8, so Persian texts survive whatever the local 8-bit encoding
// is. Plain ASCII server texts go through it too and come out unchanged.
QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The texts as a reader sees them, zero-width non-joiners (U+200C) included.
const QString kConnection = fa("خطا در ارتباط با سرور، اینترنت خود را بررسی کنید.");
// Expected when a success answer is a readable JSON object whose token is absent or null. A token
// of the wrong type, or a body that cannot be read, gives kConnection instead.
const QString kInvalidAnswer = fa("پاسخ دریافتی از سرور معتبر نیست.");
// For log-in, the text when the error body is a readable object without a usable error. For
// verifyEmail, the text for failures other than 400 with a readable object, even one that does
// hold an error.
const QString kUnexpected = fa("یک خطای پیش\u200cبینی نشده رخ داد.");
// Log-in's text for a 401 whose body cannot be used: not JSON, an array, malformed UTF-8, or an
// error that is not a string.
const QString kBadCredentials = fa("نام کاربری/ایمیل یا رمز عبور نامعتبر است.");
const QString kNotActivated = fa("حساب کاربری شما تایید نشده است.");
// Log-in's text for unusable bodies on statuses other than 401 and 403, such as a 500 with HTML or
// a 404 whose error is a boolean.
const QString kServerTrouble = fa("مشکلی در ارتباط با سرور پیش آمده است.");
// The leading space is part of the text: it is appended to another sentence, so "not active" is
// followed by a space and then this request.
const QString kActivateFirst = fa(" لطفاً ابتدا آن را فعال کنید.");
const QString kRegistered = fa("ثبت\u200cنام با موفقیت انجام شد. کد تایید به ایمیل شما ارسال شد.");
// Used when a 400 has a first detail but no usable message in it. The general error beside it is
// then not consulted.
const QString kInvalidInput = fa("اطلاعات ورودی نامعتبر است.");
// Registration's text for a readable object that offers nothing to show. kRegisterFailedRetry
// below begins with the same words but belongs to bodies that cannot be read, so a mix-up shows
// only in the second sentence.
const QString kRegisterFailed = fa("ثبت‌نام با مشکل مواجه شد.");
const QString kAlreadyUsed = fa("این ایمیل یا نام کاربری قبلاً استفاده شده است.");
// Registration's text for a 400 whose body is unreadable or has details of the wrong shape.
// Compare kInvalidInput, where the shape is right and only the message is missing.
const QString kInvalidEntries = fa("اطلاعات وارد شده نامعتبر است.");
const QString kRegisterFailedRetry = fa("ثبت‌نام با مشکل مواجه شد. لطفاً دوباره تلاش کنید.");
const QString kActivated = fa("حساب کاربری شما با موفقیت فعال شد.");
// Shared by verifyEmail and the three reset calls: a 400 with a readable object but no usable
// error text.
const QString kCodeInvalid = fa("کد تایید نامعتبر یا منقضی شده است.");
const QString kCodeResent = fa("کد جدید با موفقیت ارسال شد.");
const QString kResendFailed = fa("ارسال مجدد کد ناموفق بود.");
const QString kCodeSent = fa("کد با موفقیت ارسال شد.");
const QString kCodeAccepted = fa("کد تایید شد.");
const QString kPasswordChanged = fa("رمز عبور شما با موفقیت تغییر کرد. اکنون می\u200cتوانید وارد شوید.");
// Goes with Kind::ResetExpired. In the rows, a 400 whose error speaks of the token leads here,
// while one that speaks of the code is shown as the server wrote it.
const QString kResetExpired = fa("فرآیند منقضی شده است. لطفاً دوباره تلاش کنید.");
const QString kNoSuchUser = fa("کاربری با این ایمیل ثبت\u200cنام نکرده است.");
const QString kTooManyRequests = fa("تعداد درخواست\u200cهای شما بیش از حد مجاز است. لطفاً چند دقیقه صبر کنید.");

// The "@" matters: a 403 at log-in ends in VerificationNeeded for this identifier, but in Refused
// for a plain user name such as "reader".
const QString kEmail = QStringLiteral("reader@example.com");
const QString kUserName = QStringLiteral("reader");
const QString kPassword = QStringLiteral("s3cret-pass");
const QString kCode = QStringLiteral("123456");

// Drives the deadline and no-connection tables. A name added here also needs a path in pathOf()
// and a branch in start().
const QStringList kOperations = { "login",          "register",        "verifyEmail",   "resendVerification",
                                  "requestPasswordReset", "verifyResetCode", "setNewPassword" };
// The subset that resetErrors_data() loops over, so each error row there becomes three rows.
const QStringList kResetOperations = { "requestPasswordReset", "verifyResetCode", "setNewPassword" };

// Maps a test's operation name to the path its request must use. The two code checks differ only
// by "/password", so a swap between them is caught by the path check in answer().
QByteArray pathOf(const QString &operation)
{
    static const QHash<QString, QByteArray> paths = {
        { "login", "/auth/login" },
        { "register", "/auth/register" },
        { "verifyEmail", "/auth/verify-code" },
        { "resendVerification", "/auth/resend-verification" },
        { "requestPasswordReset", "/auth/password/request-reset" },
        { "verifyResetCode", "/auth/password/verify-code" },
        { "setNewPassword", "/auth/password/set-new" },
    };
    // An unknown name yields an empty path rather than an error; start() is where such a name
    // stops the run.
    return paths.value(operation);
}

// Starts `operation` the way its screen would, with the suite's usual field values; `identifier`
// stands in for the log-in field.
Future<AccountOutcome> start(const QString &operation, const QString &identifier = kEmail)
{
    // Only this branch uses `identifier`. Rows for the other operations have to keep the default
    // kEmail, because checkOutcome() compares the outcome's identifier with that column.
    if (operation == "login")
        return AccountClient::login(identifier, kPassword);
    if (operation == "register")
        return AccountClient::registerAccount(kEmail, kUserName, kPassword);
    if (operation == "verifyEmail")
        return AccountClient::verifyEmail(kEmail, kCode);
    if (operation == "resendVerification")
        return AccountClient::resendVerification(kEmail);
    if (operation == "requestPasswordReset")
        return AccountClient::requestPasswordReset(kEmail);
    if (operation == "verifyResetCode")
        return AccountClient::verifyResetCode(kEmail, kCode);
    // A reset token is always given here; the call without one is exercised by requestBytes().
    if (operation == "setNewPassword")
        return AccountClient::setNewPassword(QStringLiteral("reset-tok"), kPassword);
    // qFatal() ends the process, so the function needs no return value for this path.
    qFatal("unknown operation");
}

// Columns every mapping table shares.
void outcomeColumns()
{
    // The order and types of these columns must match the values streamed in row(). Call this once
    // at the top of a data function, before its first row.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Kind>("kind");
}

// The defaults describe a refusal, so a failing row gives only status, body and message. A success
// has to pass both its kind and `true`; passing the kind alone still expects `succeeded` to be
// false.
void row(const QString &operation, const QString &name, int status, const QByteArray &body, const QString &message,
         Kind kind = Kind::Refused, bool succeeded = false, const QString &identifier = kEmail)
{
    // The operation is put before the name to keep row names distinct where several operations
    // share a table, as in "verifyResetCode: 404 not JSON".
    QTest::addRow("%s: %s", qPrintable(operation), qPrintable(name))
            << operation << identifier << status << body << succeeded << message << kind;
}

// Begins with "<", so answer() sends it as text/html, the way a proxy's error page would arrive.
const QByteArray kNotJson = "<html>Bad Gateway</html>";
// The bytes FF and FE never occur in valid UTF-8. As the body still starts with "{", answer()
// sends it as JSON, and only the decoding can fail.
const QByteArray kBadUtf8 = "{\"error\":\"\xff\xfe\"}";

} // namespace

// Runs each account call through the real client against one local server. The server lives for
// the whole suite, while the program around the client is rebuilt for every row, so no settings or
// clock time pass from one row to the next. Most tests are tables: a data function fills the
// shared columns, checkOutcome() fetches them, and answer() prepares the reply, makes the call and
// checks the request count. The remaining tests cover request bytes, carried values, the deadline,
// failed connections and what reaches the log.
class TestAccount : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Declared after the server, so it is also destroyed before it if the object goes away with
    // both still set.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Answers the operation's path with `status` and `body` (sent as JSON unless it is not), runs
    // it and checks it sent exactly one request there.
    AccountOutcome answer(const QString &operation, int status, const QByteArray &body, const QString &identifier = kEmail)
    {
        // An empty body, as in the 204 row, starts with neither bracket and is therefore sent as
        // text/html as well.
        Reply reply = Reply::json(status, body);
        if (!body.startsWith('{') && !body.startsWith('['))
            reply.contentType = "text/html";
        // The reply has to be in place before start() sends the request.
        m_server->reply("POST", pathOf(operation), reply);
        const auto result = await(start(operation, identifier));
        // A refusal by the server is still an ok() result holding an outcome. qFatal() is used
        // because QVERIFY and QCOMPARE return without a value, which a function returning an
        // outcome cannot do.
        if (!result.ok())
            qFatal("an account call failed instead of ending in an outcome");
        // The count covers everything since the server's last reset. A test that calls answer()
        // twice must reset the server in between, as carriedValues() does.
        if (m_server->requestCount() != 1 || m_server->requests().first().path != pathOf(operation))
            qFatal("expected exactly one request to the operation's path");
        return result.value();
    }

    // The shared body of the table tests. A failed check returns only from this function, so the
    // slots that call it do nothing afterwards.
    void checkOutcome()
    {
        QFETCH(QString, operation);
        QFETCH(QString, identifier);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeded);
        QFETCH(QString, message);
        QFETCH(Kind, kind);

        const AccountOutcome outcome = answer(operation, status, body, identifier);
        // Compared first, so a wrong mapping is reported with both texts before the kind and flag
        // are looked at.
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.succeeded, succeeded);
        // Only the outcomes that are about a login or an address carry one.
        const bool carriesIdentifier = kind == Kind::VerificationNeeded || kind == Kind::Registered
                || kind == Kind::LoggedIn;
        // For example, a 403 for kEmail is VerificationNeeded and must carry the address, while a
        // 403 for "reader" is Refused and must carry an empty identifier.
        QCOMPARE(outcome.identifier, carriesIdentifier ? identifier : QString());
        // Failures must leave nothing behind to log in or reset with. Successes are not checked
        // here, since which token they hold depends on the operation; carriedValues() covers them.
        if (!succeeded) {
            QVERIFY(outcome.token.isEmpty());
            QVERIFY(!outcome.resetToken);
        }
    }

private slots:
    // Starts the one server used by all rows; only its replies and counts are cleared between
    // them.
    void initTestCase()
    {
        qRegisterMetaType<AccountOutcome::Kind>();
        m_server = std::make_unique<TestHttpServer>();
    }
    // Runs before every row. The server is cleared first, so the new program starts with no
    // replies or requests from the row before. With manual time, the program's timeouts pass only
    // when a test advances the clock.
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
    }
    // Also runs after a failed row, so a program never lives on into the next init() and its
    // server reset.
    void cleanup() { m_program.reset(); }
    void cleanupTestCase() { m_server.reset(); }

    // Path, exactly one header of ours, members in order, values exactly as typed, a missing
    // reset token as null.
    void requestBytes_data()
    {
        // The path is written out in each row instead of taken from pathOf(), so the two lists
        // check each other.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const QByteArray awkwardJson = "\"p \\\"\xc3\xa4\\\" \\\\ \xd8\xb1\xd9\x85\xd8\xb2\\t\"";

        // The outer spaces and capitals must arrive untouched: the client may neither trim the
        // identifier nor change its case.
        QTest::newRow("login") << "login" << QByteArray("/auth/login")
                               << QByteArray("{\"identifier\":\" Reader@Example.COM \",\"password\":" + awkwardJson + "}");
        QTest::newRow("register") << "register" << QByteArray("/auth/register")
                                  << QByteArray("{\"email\":\" Reader@Example.COM \",\"username\":\" Reader@Example.COM \","
                                                "\"password\":" + awkwardJson + "}");
        // The code keeps its inner space as well as the outer ones, so " 12 34 " must not be
        // reduced to digits.
        QTest::newRow("verifyEmail") << "verifyEmail" << QByteArray("/auth/verify-code")
                                     << QByteArray("{\"email\":\" Reader@Example.COM \",\"code\":\" 12 34 \"}");
        QTest::newRow("resendVerification") << "resendVerification" << QByteArray("/auth/resend-verification")
                                            << QByteArray("{\"email\":\" Reader@Example.COM \"}");
        QTest::newRow("requestPasswordReset") << "requestPasswordReset" << QByteArray("/auth/password/request-reset")
                                              << QByteArray("{\"email\":\" Reader@Example.COM \"}");
        QTest::newRow("verifyResetCode") << "verifyResetCode" << QByteArray("/auth/password/verify-code")
                                         << QByteArray("{\"email\":\" Reader@Example.COM \",\"code\":\" 12 34 \"}");
        QTest::newRow("setNewPassword with a reset token")
                << "setNewPassword" << QByteArray("/auth/password/set-new")
                << QByteArray("{\"resetToken\":\"rt-1\",\"password\":" + awkwardJson + "}");
        // "setNewPassword-null" is a name for this table only. It matches no branch in
        // requestBytes() and so reaches the last else, which passes std::nullopt.
        QTest::newRow("setNewPassword without one: null")
                << "setNewPassword-null" << QByteArray("/auth/password/set-new")
                << QByteArray("{\"resetToken\":null,\"password\":" + awkwardJson + "}");
    }
    void requestBytes()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        const QString spaced = QStringLiteral(" Reader@Example.COM ");
        const QString awkward = fa("p \"ä\" \\ رمز\t");
        const QString code = QStringLiteral(" 12 34 ");
        // An empty object is enough for every call: log-in will report a missing token, but that
        // is still an outcome, and only the request is examined here.
        m_server->reply("POST", path, Reply::json(200, "{}"));

        // Repeats the choice made in start(), but with values that would show any trimming, case
        // change or wrong escaping.
        Future<AccountOutcome> future;
        if (operation == "login")
            future = AccountClient::login(spaced, awkward);
        else if (operation == "register")
            future = AccountClient::registerAccount(spaced, spaced, awkward);
        else if (operation == "verifyEmail")
            future = AccountClient::verifyEmail(spaced, code);
        else if (operation == "resendVerification")
            future = AccountClient::resendVerification(spaced);
        else if (operation == "requestPasswordReset")
            future = AccountClient::requestPasswordReset(spaced);
        else if (operation == "verifyResetCode")
            future = AccountClient::verifyResetCode(spaced, code);
        else if (operation == "setNewPassword")
            future = AccountClient::setNewPassword(QStringLiteral("rt-1"), awkward);
        else
            future = AccountClient::setNewPassword(std::nullopt, awkward);
        // Waiting for the outcome guarantees that the request has reached the server before its
        // bytes are read below.
        QVERIFY(await(future).ok());

        QCOMPARE(m_server->requestCount(), 1);
        const Request request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, QByteArray());
        // A comparison of raw bytes, so member order, spacing and escaping all count, not just
        // equal JSON values.
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Ours is Content-Type alone; the rest is what the network stack adds to every POST.
        QCOMPARE(request.headerNames(), (QList<QByteArray> { "accept-encoding", "content-length", "content-type", "host",
                                                              "user-agent" }));
    }

    void loginOutcomes_data()
    {
        outcomeColumns();
        const QString op = "login";
        const QString name = QStringLiteral("reader");
        // A successful log-in has no text to show, hence the empty message. Kind and flag carry
        // the result.
        row(op, "200 with a token", 200, R"({"token":"tok-1"})", QString(), Kind::LoggedIn, true);
        // The top of the 2xx range: log-in accepts any of these statuses, unlike registration,
        // which needs exactly 201.
        row(op, "299 with a token", 299, R"({"token":"tok-1"})", QString(), Kind::LoggedIn, true);
        row(op, "user name saved as typed", 200, R"({"token":"tok-1"})", QString(),
            Kind::LoggedIn, true, name);
        // Three near neighbours: a missing or null token makes the answer invalid, while a token
        // of the wrong type, in the third row, counts as an unreadable answer and gives the
        // connection message.
        row(op, "200 without a token", 200, "{}", kInvalidAnswer);
        row(op, "200 with a null token", 200, R"({"token":null})", kInvalidAnswer);
        row(op, "200 with a number for a token", 200, R"({"token":5})", kConnection);
        row(op, "200 not JSON", 200, kNotJson, kConnection);
        row(op, "200 an array", 200, "[]", kConnection);
        row(op, "200 malformed UTF-8", 200, kBadUtf8, kConnection);
        // The server's own text wins when it can be read. The 401 rows below separate a readable
        // object without text (kUnexpected) from a body that cannot be used (kBadCredentials).
        row(op, "401 with an error", 401, R"({"error":"wrong password"})", fa("wrong password"));
        row(op, "401 empty object", 401, "{}", kUnexpected);
        row(op, "401 null error", 401, R"({"error":null})", kUnexpected);
        row(op, "401 not JSON", 401, kNotJson, kBadCredentials);
        row(op, "401 an array", 401, "[]", kBadCredentials);
        row(op, "401 malformed UTF-8", 401, kBadUtf8, kBadCredentials);
        row(op, "401 error of the wrong type", 401, R"({"error":42})", kBadCredentials);
        // The same answer gives two kinds. An e-mail address can lead on to verification, while a
        // user name gives no address to verify and stays Refused, though the message is identical.
        row(op, "403 with an error, e-mail", 403, R"({"error":"not active"})", fa("not active") + kActivateFirst,
            Kind::VerificationNeeded);
        row(op, "403 with an error, user name", 403, R"({"error":"not active"})", fa("not active") + kActivateFirst,
            Kind::Refused, false, name);
        row(op, "403 not JSON, e-mail", 403, kNotJson, kNotActivated + kActivateFirst, Kind::VerificationNeeded);
        row(op, "403 error of the wrong type, user name", 403, R"({"error":{}})", kNotActivated + kActivateFirst,
            Kind::Refused, false, name);
        // The request to activate is added to whatever text was chosen, even the general one for
        // an empty object.
        row(op, "403 empty object", 403, "{}", kUnexpected + kActivateFirst, Kind::VerificationNeeded);
        row(op, "500 not JSON", 500, kNotJson, kServerTrouble);
        row(op, "500 with an error", 500, R"({"error":"down"})", fa("down"));
        row(op, "404 error of the wrong type", 404, R"({"error":true})", kServerTrouble);
        row(op, "429 empty object", 429, "{}", kUnexpected);
        // A text of nothing is no text: the built-in one is shown instead of an empty message.
        row(op, "401 empty error", 401, R"({"error":""})", kUnexpected);
        // In this raw string the \n is a JSON escape, so the error decodes to a space and a line
        // break: white space alone also counts as no text.
        row(op, "401 blank error", 401, R"({"error":" \n"})", kUnexpected);
    }
    void loginOutcomes() { checkOutcome(); }

    void registerOutcomes_data()
    {
        outcomeColumns();
        const QString op = "register";
        // Registration needs no particular member in the answer, only a JSON object with status
        // 201.
        row(op, "201", 201, "{}", kRegistered, Kind::Registered, true);
        row(op, "201 whatever the object holds", 201, R"({"error":"x"})", kRegistered, Kind::Registered, true);
        row(op, "201 not JSON", 201, kNotJson, kConnection);
        row(op, "201 an array", 201, "[]", kConnection);
        // A 200 is treated as a failure here, so its error member is read like that of any
        // refusal, as the next row shows.
        row(op, "200 is not success", 200, "{}", kRegisterFailed);
        row(op, "200 with an error", 200, R"({"error":"taken"})", fa("taken"));
        // The empty body cannot be parsed, which selects the retry text rather than
        // kRegisterFailed.
        row(op, "204 not JSON", 204, "", kRegisterFailedRetry);
        row(op, "400 first detail", 400, R"({"details":[{"message":"bad email"},{"message":"short"}],"error":"e"})",
            fa("bad email"));
        // Once a first detail exists it decides the message: its null gives kInvalidInput, and the
        // error "e" beside it is not used.
        row(op, "400 first detail null", 400, R"({"details":[{"message":null}],"error":"e"})", kInvalidInput);
        row(op, "400 first detail without a message", 400, R"({"details":[{}]})", kInvalidInput);
        // With an empty list there is no first detail, so the error member is used, and after that
        // the built-in text.
        row(op, "400 empty details, error", 400, R"({"details":[],"error":"e2"})", fa("e2"));
        row(op, "400 empty details, no error", 400, R"({"details":[]})", kRegisterFailed);
        // Wrong shapes inside details spoil the whole body, even with a usable error beside them.
        // An explicit null counts as a wrong shape here, unlike a missing member.
        row(op, "400 details not a list", 400, R"({"details":"oops","error":"e"})", kInvalidEntries);
        row(op, "400 details null", 400, R"({"details":null,"error":"e"})", kInvalidEntries);
        row(op, "400 detail message of the wrong type", 400, R"({"details":[{"message":5}]})", kInvalidEntries);
        row(op, "400 detail not an object", 400, R"({"details":["x"]})", kInvalidEntries);
        row(op, "400 error only", 400, R"({"error":"e3"})", fa("e3"));
        row(op, "400 not JSON", 400, kNotJson, kInvalidEntries);
        // The same body on a 400 would show "m".
        row(op, "409 details are only read on 400", 409, R"({"details":[{"message":"m"}],"error":"e"})", fa("e"));
        row(op, "409 empty object", 409, "{}", kRegisterFailed);
        // On 409 an unusable body gets the text about a name or address already taken, while a
        // readable object without an error gets only kRegisterFailed.
        row(op, "409 not JSON", 409, kNotJson, kAlreadyUsed);
        row(op, "409 error of the wrong type", 409, R"({"error":7})", kAlreadyUsed);
        row(op, "500 not JSON", 500, kNotJson, kRegisterFailedRetry);
        row(op, "500 malformed UTF-8", 500, kBadUtf8, kRegisterFailedRetry);
        row(op, "400 first detail empty", 400, R"({"details":[{"message":""}]})", kInvalidInput);
        row(op, "409 empty error", 409, R"({"error":""})", kRegisterFailed);
    }
    void registerOutcomes() { checkOutcome(); }

    void verifyEmailOutcomes_data()
    {
        outcomeColumns();
        const QString op = "verifyEmail";
        // Unlike log-in, this success has a message, yet it ends in the same LoggedIn kind and
        // carries a token.
        row(op, "200 with a token", 200, R"({"token":"tok-2"})", kActivated, Kind::LoggedIn, true);
        row(op, "200 without a token", 200, R"({"message":"ok"})", kInvalidAnswer);
        row(op, "200 null token", 200, R"({"token":null})", kInvalidAnswer);
        row(op, "200 not JSON", 200, kNotJson, kConnection);
        row(op, "400 with an error", 400, R"({"error":"wrong code"})", fa("wrong code"));
        row(op, "400 empty object", 400, "{}", kCodeInvalid);
        row(op, "400 null error", 400, R"({"error":null})", kCodeInvalid);
        // The type of the error matters more than the status here: a number makes the answer
        // unreadable and gives kConnection, where log-in would fall back to a text chosen by
        // status.
        row(op, "400 error of the wrong type", 400, R"({"error":3})", kConnection);
        row(op, "400 not JSON", 400, kNotJson, kConnection);
        // Only a 400 may show the server's text for this call.
        row(op, "401 with an error is not shown", 401, R"({"error":"expired"})", kUnexpected);
        row(op, "500 empty object", 500, "{}", kUnexpected);
        row(op, "500 not JSON", 500, kNotJson, kConnection);
    }
    void verifyEmailOutcomes() { checkOutcome(); }

    void resendVerificationOutcomes_data()
    {
        outcomeColumns();
        const QString op = "resendVerification";
        // The one success text a server may choose for this call; a null, missing or empty message
        // falls back to kCodeResent in the rows below.
        row(op, "200 with a message", 200, R"({"message":"sent again"})", fa("sent again"),
            Kind::CodeSent, true);
        row(op, "200 empty object", 200, "{}", kCodeResent, Kind::CodeSent, true);
        row(op, "201 null message", 201, R"({"message":null})", kCodeResent, Kind::CodeSent, true);
        // A 200 alone does not make a success: a message of the wrong type turns it into a refusal
        // with the connection text.
        row(op, "200 message of the wrong type", 200, R"({"message":1})", kConnection);
        row(op, "200 empty message", 200, R"({"message":""})", kCodeResent, Kind::CodeSent, true);
        row(op, "200 not JSON", 200, kNotJson, kConnection);
        // Any failing status may show its error for this call, in contrast to the reset calls,
        // where 429 has a fixed text.
        row(op, "429 with an error", 429, R"({"error":"slow down"})", fa("slow down"));
        row(op, "400 empty object", 400, "{}", kResendFailed);
        row(op, "500 null error", 500, R"({"error":null})", kResendFailed);
        row(op, "400 error of the wrong type", 400, R"({"error":[]})", kConnection);
        row(op, "500 not JSON", 500, kNotJson, kConnection);
        row(op, "500 an array", 500, "[]", kConnection);
    }
    void resendVerificationOutcomes() { checkOutcome(); }

    // The three reset calls share one mapping; every row runs against each of them.
    void resetErrors_data()
    {
        outcomeColumns();
        // Reused with two statuses: on 400 it means an expired reset, on 500 it is just a text to
        // show.
        const QString tokenError = fa("{\"error\":\"توکن بازنشانی نامعتبر است\"}");
        for (const QString &op : kResetOperations) {
            row(op, "400 first detail", 400, R"({"details":[{"message":"weak"},{"message":"short"}],"error":"e"})", fa("weak"));
            row(op, "400 first detail null", 400, R"({"details":[{"message":null}]})", kInvalidInput);
            row(op, "400 empty details, error", 400, R"({"details":[],"error":"e"})", fa("e"));
            // Differs from registration: details that are not a list are passed over here and the
            // error is shown. A list with a bad first element, further down, still makes the
            // answer unreadable.
            row(op, "400 details not a list, error", 400, R"({"details":"x","error":"e"})", fa("e"));
            row(op, "400 token refused", 400, tokenError.toUtf8(), kResetExpired, Kind::ResetExpired);
            // Kept apart from the row before: an empty details list must not stop the error from
            // being examined for the token word.
            row(op, "400 empty details, token refused", 400,
                fa("{\"details\":[],\"error\":\"توکن منقضی شد\"}").toUtf8(), kResetExpired, Kind::ResetExpired);
            row(op, "400 another error", 400, fa("{\"error\":\"کد اشتباه است\"}").toUtf8(), fa("کد اشتباه است"));
            row(op, "400 empty object", 400, "{}", kCodeInvalid);
            row(op, "400 null error", 400, R"({"error":null})", kCodeInvalid);
            row(op, "400 empty error", 400, R"({"error":""})", kCodeInvalid);
            // Outside 400 and the statuses with a fixed text, an answer without an error names its
            // status, so 500 ends in "500" and 403 in "403".
            row(op, "500 empty error", 500, R"({"error":""})", fa("خطای سرور: 500"));
            row(op, "400 error of the wrong type", 400, R"({"error":1})", kConnection);
            row(op, "400 detail not an object", 400, R"({"details":[5]})", kConnection);
            // The fixed text still needs a readable body: the same 404 with HTML gives the
            // connection message in the next row.
            row(op, "404 error not used", 404, R"({"error":"x"})", kNoSuchUser);
            row(op, "404 not JSON", 404, kNotJson, kConnection);
            row(op, "429 error not used", 429, R"({"error":"x"})", kTooManyRequests);
            row(op, "401 with an error", 401, R"({"error":"nope"})", fa("nope"));
            row(op, "403 empty object", 403, "{}", fa("خطای سرور: 403"));
            row(op, "500 empty object", 500, "{}", fa("خطای سرور: 500"));
            row(op, "500 not JSON", 500, kNotJson, kConnection);
            row(op, "500 malformed UTF-8", 500, kBadUtf8, kConnection);
            row(op, "500 token word outside 400", 500, tokenError.toUtf8(), fa("توکن بازنشانی نامعتبر است"));
            row(op, "200 not JSON", 200, kNotJson, kConnection);
        }
    }
    void resetErrors() { checkOutcome(); }

    void resetSuccesses_data()
    {
        outcomeColumns();
        row("requestPasswordReset", "server message", 200, R"({"message":"check your mail"})", fa("check your mail"),
            Kind::CodeSent, true);
        row("requestPasswordReset", "built-in", 200, "{}", kCodeSent, Kind::CodeSent, true);
        row("verifyResetCode", "server message", 200, R"({"message":"ok","resetToken":"rt"})", fa("ok"),
            Kind::CodeAccepted, true);
        // A 202 shows that statuses other than 200 are accepted as success.
        row("verifyResetCode", "built-in", 202, R"({"resetToken":"rt"})", kCodeAccepted, Kind::CodeAccepted, true);
        // The reset token may be absent or null, as carriedValues() shows, but a number in its
        // place makes the whole answer unreadable.
        row("verifyResetCode", "reset token of the wrong type", 200, R"({"resetToken":7})", kConnection);
        row("setNewPassword", "server message not used", 200, R"({"message":"done"})", kPasswordChanged,
            Kind::PasswordChanged, true);
    }
    void resetSuccesses() { checkOutcome(); }

    // What the screens are handed to keep: the session token, the login it belongs to, the reset token.
    void carriedValues()
    {
        // The answer's own "username" is a decoy: the outcome must carry the typed " Reader ",
        // spaces included.
        AccountOutcome loggedIn = answer("login", 200, R"({"token":"tok-1","username":"x"})", QStringLiteral(" Reader "));
        QVERIFY(loggedIn.token == QStringLiteral("tok-1"));
        QCOMPARE(loggedIn.identifier, QStringLiteral(" Reader "));
        // Needed between the calls, as answer() accepts exactly one recorded request.
        m_server->reset();

        AccountOutcome verified = answer("verifyEmail", 200, R"({"token":"tok-2"})");
        QVERIFY(verified.token == QStringLiteral("tok-2"));
        QCOMPARE(verified.identifier, kEmail);
        m_server->reset();

        const AccountOutcome withToken = answer("verifyResetCode", 200, R"({"resetToken":"rt-9"})");
        QVERIFY(withToken.resetToken == std::optional<QString>(QStringLiteral("rt-9")));
        m_server->reset();
        // Without a reset token the code still counts as accepted; the outcome then simply holds
        // no value.
        const AccountOutcome absent = answer("verifyResetCode", 200, "{}");
        QVERIFY(!absent.resetToken);
        QCOMPARE(absent.kind, Kind::CodeAccepted);
        m_server->reset();
        const AccountOutcome nulled = answer("verifyResetCode", 200, R"({"resetToken":null})");
        QVERIFY(!nulled.resetToken);
    }

    // An answer after 16 s: the connection message at 15 s, and the late answer changes nothing.
    void deadline_data()
    {
        QTest::addColumn<QString>("operation");
        for (const QString &op : kOperations)
            QTest::newRow(qPrintable(op)) << op;
    }
    void deadline()
    {
        QFETCH(QString, operation);
        ManualClock &clock = m_program->clock();
        // The held reply would be a success for every operation: registration needs its 201, and
        // the token satisfies log-in and verifyEmail. If it got through late, the checks at the
        // end would notice.
        Reply reply = Reply::json(operation == "register" ? 201 : 200, R"({"token":"late","resetToken":"late"})");
        reply.hold = true;
        m_server->reply("POST", pathOf(operation), reply);

        const Future<AccountOutcome> future = start(operation);
        // The request must be waiting at the server before the clock moves; otherwise the jump
        // could come before the call is under way.
        QVERIFY(m_server->waitForHeld(1));
        // One millisecond short of the limit. With a limit of 15,000 the clock stands at 14,999
        // here, and the second step of 1,001 brings it to 16,000.
        clock.advance(Durations::AccountCallTimeout - 1);
        // Lets pending events run, so a call that gave up too early would show as finished in the
        // next check.
        QCoreApplication::processEvents();
        QVERIFY(!future.isFinished());
        clock.advance(16'000 - (Durations::AccountCallTimeout - 1));
        // Polls in real time while events are processed, because the finished state may need a
        // turn of the event loop after the clock has moved.
        QTRY_VERIFY(future.isFinished());
        const auto outcome = await(future);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value().message, kConnection);
        QCOMPARE(outcome.value().kind, Kind::Refused);
        QVERIFY(!outcome.value().succeeded);

        // Only now does the server send its success, after the outcome has already been read.
        m_server->releaseHeld();
        QTest::qWait(50); // negative check: the late answer changes nothing
        QCOMPARE(future.resultCount(), 1);
        QCOMPARE(future.result().value().message, kConnection);
        QVERIFY(future.result().value().token.isEmpty());
        QCOMPARE(m_server->requestCount(), 1); // not tried again
    }

    // Reuses the list of operations, so each call is also tried without a server.
    void noConnection_data() { deadline_data(); }
    void noConnection()
    {
        QFETCH(QString, operation);
        // Points this row's program away from the test server. init() builds a new program for the
        // next row, so the change needs no undoing.
        m_program->setConfig(
                TestSupport::ProgramFixture::configFor(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort())));
        const auto outcome = await(start(operation));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value().message, kConnection);
        QCOMPARE(outcome.value().kind, Kind::Refused);
    }

    // Status and body would be a valid log-in, so what is tested is that a transfer cut short
    // gives neither success nor a token.
    void brokenTransfer()
    {
        Reply reply = Reply::json(200, R"({"token":"tok"})");
        reply.breakTransfer = true;
        m_server->reply("POST", "/auth/login", reply);
        const auto outcome = await(AccountClient::login(kEmail, kPassword));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value().message, kConnection);
        QVERIFY(outcome.value().token.isEmpty());
    }

    // With every debug line on, no password, code or token reaches the log, whatever the answer.
    void secretsStayOutOfTheLog()
    {
        // Static so that the handler below can reach it without a capture: only a lambda that
        // captures nothing converts to the plain function pointer Qt expects. It outlives the
        // call, hence the clear().
        static QStringList lines;
        lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zorvane.*=true"));
        // While this handler is installed, messages are collected instead of printed. The previous
        // one is kept so that it can be put back.
        const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); });

        // Each secret, including the token in the server's reply, contains "SECRET", so a single
        // search finds any of them.
        const QString password = QStringLiteral("pw-SECRET-1");
        const QString code = QStringLiteral("code-SECRET-2");
        const QString resetToken = QStringLiteral("reset-SECRET-3");
        // Gives the calls three kinds of answer: a success with a token, an error of the wrong
        // type and a body that cannot be parsed. "/verify-code" matches both the e-mail and the
        // reset path.
        m_server->fallback([](const Request &request) {
            if (request.path.endsWith("/login"))
                return Reply::json(200, R"({"token":"tok-SECRET-4"})");
            if (request.path.endsWith("/verify-code"))
                return Reply::json(400, R"({"error":5})");
            return Reply::json(500, "not json");
        });
        // The outcomes do not matter here. Waiting for each call makes sure its lines are written
        // before the handler is removed.
        await(AccountClient::login(kEmail, password));
        await(AccountClient::registerAccount(kEmail, kUserName, password));
        await(AccountClient::verifyEmail(kEmail, code));
        await(AccountClient::verifyResetCode(kEmail, code));
        await(AccountClient::setNewPassword(resetToken, password));

        // Restored before the checks, because a failing QVERIFY returns at once and would
        // otherwise leave the handler in place for the rest of the run.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!lines.isEmpty()); // the calls were logged at all
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(QStringLiteral("SECRET")), "a secret reached the log");
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop the network calls need
// without a display. The moc file is included after it because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
