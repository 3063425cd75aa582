#include "AccountClient.h"

#include "Durations.h"
#include "HttpClient.h"
#include "JsonText.h"
#include "SessionStore.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// Never a token in these lines, nor an identifier: the user's e-mail address stays out of logs too.
Q_LOGGING_CATEGORY(lcAccount, "zorvane.account")

namespace {

const QString kInvalidTokenMessage = QString::fromUtf8("توکن نامعتبر است یا منبع درخواستی یافت نشد.");

// A member the account may leave out or set to null; any other type than text is an error.
Result<std::optional<QString>> optionalText(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return Failure::decoding(QStringLiteral("Expected \"%1\" to be a string but found %2")
                                         .arg(name, HttpBody::jsonTypeName(value)));
    return std::optional<QString>(value.toString());
}

using Outcome = AccountOutcome;
using Kind = AccountOutcome::Kind;

// The texts the account calls show. Written with their zero-width non-joiners (U+200C).
const QString kConnectionFailed = QStringLiteral("خطا در ارتباط با سرور، اینترنت خود را بررسی کنید.");
const QString kInvalidAnswer = QStringLiteral("پاسخ دریافتی از سرور معتبر نیست.");
const QString kUnexpected = QStringLiteral("یک خطای پیش\u200Cبینی نشده رخ داد.");
const QString kBadCredentials = QStringLiteral("نام کاربری/ایمیل یا رمز عبور نامعتبر است.");
const QString kNotActivated = QStringLiteral("حساب کاربری شما تایید نشده است.");
const QString kServerTrouble = QStringLiteral("مشکلی در ارتباط با سرور پیش آمده است.");
const QString kActivateFirst = QStringLiteral(" لطفاً ابتدا آن را فعال کنید."); // follows another text
const QString kRegistered = QStringLiteral("ثبت\u200Cنام با موفقیت انجام شد. کد تایید به ایمیل شما ارسال شد.");
const QString kInvalidInput = QStringLiteral("اطلاعات ورودی نامعتبر است.");
const QString kRegisterFailed = QStringLiteral("ثبت‌نام با مشکل مواجه شد.");
const QString kAlreadyUsed = QStringLiteral("این ایمیل یا نام کاربری قبلاً استفاده شده است.");
const QString kInvalidEntries = QStringLiteral("اطلاعات وارد شده نامعتبر است.");
const QString kRegisterFailedRetry = QStringLiteral("ثبت‌نام با مشکل مواجه شد. لطفاً دوباره تلاش کنید.");
const QString kActivated = QStringLiteral("حساب کاربری شما با موفقیت فعال شد.");
const QString kCodeInvalid = QStringLiteral("کد تایید نامعتبر یا منقضی شده است.");
const QString kCodeResent = QStringLiteral("کد جدید با موفقیت ارسال شد.");
const QString kResendFailed = QStringLiteral("ارسال مجدد کد ناموفق بود.");
const QString kCodeSent = QStringLiteral("کد با موفقیت ارسال شد.");
const QString kCodeAccepted = QStringLiteral("کد تایید شد.");
const QString kPasswordChanged = QStringLiteral("رمز عبور شما با موفقیت تغییر کرد. اکنون می\u200Cتوانید وارد شوید.");
const QString kResetExpired = QStringLiteral("فرآیند منقضی شده است. لطفاً دوباره تلاش کنید.");
const QString kNoSuchUser = QStringLiteral("کاربری با این ایمیل ثبت\u200Cنام نکرده است.");
const QString kTooManyRequests =
        QStringLiteral("تعداد درخواست\u200Cهای شما بیش از حد مجاز است. لطفاً چند دقیقه صبر کنید.");
const QString kServerErrorLead = QStringLiteral("خطای سرور: ");
// An "error" text holding this word means the reset token itself was refused.
const QString kTokenWord = QStringLiteral("توکن");

Outcome success(Kind kind, const QString &message)
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.succeeded = true;
    outcome.message = message;
    return outcome;
}

Outcome refusal(const QString &message, Kind kind = Kind::Refused)
{
    Outcome outcome;
    outcome.kind = kind;
    // A refusal that says nothing would leave the user pressing a button that seems to do nothing.
    outcome.message = message.trimmed().isEmpty() ? kUnexpected : message;
    return outcome;
}

// {"name":"value",...} in the order given; a member without a value is null.
QByteArray bodyOf(const QList<std::pair<QString, std::optional<QString>>> &members)
{
    QString text = QStringLiteral("{");
    for (const auto &[name, value] : members) {
        if (text.size() > 1)
            text += u',';
        text += JsonText::string(name) + u':' + (value ? JsonText::string(*value) : QStringLiteral("null"));
    }
    text += u'}';
    return text.toUtf8();
}

// Every body the account calls read, success or not, is UTF-8 JSON whatever its Content-Type.
Result<QJsonObject> objectOf(const HttpResponse &response)
{
    return HttpBody::object(HttpBody::byByteRule(response.body));
}

// A text member with a text to use when it is absent, null or blank (a message of nothing is no
// message); another type fails.
Result<QString> textOr(const QJsonObject &object, const QString &name, const QString &fallback)
{
    const Result<std::optional<QString>> text = optionalText(object, name);
    if (!text)
        return text.failed<QString>();
    if (!text.value() || text.value()->trimmed().isEmpty())
        return fallback;
    return *text.value();
}

// A success whose message is the server's "message", or `fallback` when it sent none.
Result<Outcome> successWithMessage(Kind kind, const QJsonObject &body, const QString &fallback)
{
    const Result<QString> text = textOr(body, QStringLiteral("message"), fallback);
    if (!text)
        return text.failed<Outcome>();
    return success(kind, text.value());
}

// A refusal whose message is the server's "error", or `fallback` when it sent none.
Result<Outcome> refusalWithError(const QJsonObject &body, const QString &fallback)
{
    const Result<QString> text = textOr(body, QStringLiteral("error"), fallback);
    if (!text)
        return text.failed<Outcome>();
    return refusal(text.value());
}

// The message of the first of a non-empty "details" list, or nothing when the list is empty.
// Anything but a list of objects whose "message" is text or null fails.
Result<std::optional<QString>> firstDetail(const QJsonValue &details)
{
    if (!details.isArray())
        return Failure::decoding(QStringLiteral("Expected \"details\" to be an array but found %1")
                                         .arg(HttpBody::jsonTypeName(details)));
    const QJsonArray list = details.toArray();
    if (list.isEmpty())
        return std::optional<QString>();
    if (!list.first().isObject())
        return Failure::decoding(QStringLiteral("Expected the first of \"details\" to be an object but found %1")
                                         .arg(HttpBody::jsonTypeName(list.first())));
    const Result<QString> message = textOr(list.first().toObject(), QStringLiteral("message"), kInvalidInput);
    if (!message)
        return message.failed<std::optional<QString>>();
    return std::optional<QString>(message.value());
}

using SuccessHandler = std::function<Result<Outcome>(const QJsonObject &body)>;
using ErrorMapping = std::function<Result<Outcome>(const HttpResponse &response)>;

// How one of the seven reads its answer: the statuses that count as success, what a success's
// body (a JSON object) becomes, and what any other status becomes.
struct Decision
{
    const char *operation;
    StatusRange successStatuses;
    SuccessHandler onSuccess;
    ErrorMapping onError;
};

Decision decisionFor(AccountClient::Call call, const QString &identifier);

// The procedure all seven share: one POST with the 15-second deadline, then the answer read by
// AccountClient::outcomeOf.
Future<AccountOutcome> post(AccountClient::Call call, const QString &path, const QByteArray &body,
    const QString &identifier = QString())
{
    return HttpClient::post(
        HttpClient::endpoint(path), HttpClient::accountHeaders(), body, Durations::AccountCallTimeout)
        .then([call, identifier](Result<HttpResponse> response) -> Result<Outcome> {
            return AccountClient::outcomeOf(call, response, identifier);
        });
}

// The longest session token taken; far above any token a server issues, far below what would
// make every later request carry megabytes in its Authorization header.
constexpr qsizetype kMaxTokenLength = 16 * 1024;

// A token goes back in a header line on every authenticated call and is kept in the secure store:
// it must be non-empty, of a sane length, and visible ASCII only (no space, no line break that
// would end the header early, nothing a header cannot carry).
bool usableToken(const QString &token)
{
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

// After a session token arrives: the login it opens, or the invalid-answer message when the body
// holds no token, or none that can be used.
Result<Outcome> loggedIn(const QJsonObject &body, const QString &identifier, const QString &message)
{
    const Result<std::optional<QString>> token = optionalText(body, QStringLiteral("token"));
    if (!token)
        return token.failed<Outcome>();
    if (!token.value() || !usableToken(*token.value()))
        return refusal(kInvalidAnswer);
    Outcome outcome = success(Kind::LoggedIn, message);
    outcome.identifier = identifier;
    outcome.token = *token.value();
    return outcome;
}

// The mapping the three reset calls share.
Result<Outcome> resetError(const HttpResponse &response)
{
    const Result<QJsonObject> body = objectOf(response);
    if (!body)
        return body.failed<Outcome>();
    const QJsonObject &object = body.value();
    const QString error = QStringLiteral("error");
    switch (response.status) {
    case 400: {
        if (object.contains(QStringLiteral("details"))) {
            const QJsonValue details = object.value(QStringLiteral("details"));
            // Only a non-empty list speaks here; anything else is read as if it were not there.
            if (details.isArray() && !details.toArray().isEmpty()) {
                const Result<std::optional<QString>> first = firstDetail(details);
                if (!first)
                    return first.failed<Outcome>();
                return refusal(*first.value());
            }
        }
        const Result<std::optional<QString>> text = optionalText(object, error);
        if (!text)
            return text.failed<Outcome>();
        if (text.value() && text.value()->contains(kTokenWord))
            return refusal(kResetExpired, Kind::ResetExpired);
        if (!text.value() || text.value()->trimmed().isEmpty())
            return refusal(kCodeInvalid);
        return refusal(*text.value());
    }
    case 404:
        return refusal(kNoSuchUser);
    case 429:
        return refusal(kTooManyRequests);
    default:
        return refusalWithError(object, kServerErrorLead + QString::number(response.status));
    }
}

Decision decisionFor(AccountClient::Call call, const QString &identifier)
{
    switch (call) {
    case AccountClient::Call::Login:
        return { "login", StatusRange { 200, 299 },
            [identifier](const QJsonObject &body) {
                return loggedIn(body, identifier, QString());
            },
            [identifier](const HttpResponse &response) -> Result<Outcome> {
                const int status = response.status;
                // The server's own words when it sent an object whose "error" we can read; by
                // status when it sent anything else.
                std::optional<QString> text;
                const Result<QJsonObject> body = objectOf(response);
                if (body) {
                    const Result<QString> error = textOr(body.value(), QStringLiteral("error"), kUnexpected);
                    if (error)
                        text = error.value();
                }
                if (!text)
                    text = status == 401 ? kBadCredentials : status == 403 ? kNotActivated : kServerTrouble;
                if (status != 403)
                    return refusal(*text);
                // Not yet activated: an e-mail address can be activated right away.
                if (!identifier.contains(u'@'))
                    return refusal(*text + kActivateFirst);
                Outcome outcome = refusal(*text + kActivateFirst, Kind::VerificationNeeded);
                outcome.identifier = identifier;
                return outcome;
            } };
    case AccountClient::Call::Register:
        return { "register", StatusRange::only(201),
            [identifier](const QJsonObject &) -> Result<Outcome> {
                Outcome outcome = success(Kind::Registered, kRegistered);
                outcome.identifier = identifier;
                return outcome;
            },
            [](const HttpResponse &response) -> Result<Outcome> {
                // The server's words when its object holds them as it should; else by status.
                const auto fromBody = [&response]() -> std::optional<QString> {
                    const Result<QJsonObject> body = objectOf(response);
                    if (!body)
                        return std::nullopt;
                    const QJsonObject &object = body.value();
                    if (response.status == 400 && object.contains(QStringLiteral("details"))) {
                        const Result<std::optional<QString>> first
                            = firstDetail(object.value(QStringLiteral("details")));
                        if (!first)
                            return std::nullopt;
                        if (first.value())
                            return first.value();
                    }
                    const Result<QString> error = textOr(object, QStringLiteral("error"), kRegisterFailed);
                    if (!error)
                        return std::nullopt;
                    return error.value();
                };
                if (const std::optional<QString> text = fromBody())
                    return refusal(*text);
                switch (response.status) {
                case 409:
                    return refusal(kAlreadyUsed);
                case 400:
                    return refusal(kInvalidEntries);
                default:
                    return refusal(kRegisterFailedRetry);
                }
            } };
    case AccountClient::Call::VerifyEmail:
        return { "verifyEmail", StatusRange { 200, 299 },
            [identifier](const QJsonObject &body) {
                return loggedIn(body, identifier, kActivated);
            },
            [](const HttpResponse &response) -> Result<Outcome> {
                const Result<QJsonObject> body = objectOf(response);
                if (!body)
                    return body.failed<Outcome>();
                // Only a refused code has words of the server's worth showing.
                if (response.status != 400)
                    return refusal(kUnexpected);
                return refusalWithError(body.value(), kCodeInvalid);
            } };
    case AccountClient::Call::ResendVerification:
        return { "resendVerification", StatusRange { 200, 299 },
            [](const QJsonObject &body) -> Result<Outcome> {
                return successWithMessage(Kind::CodeSent, body, kCodeResent);
            },
            [](const HttpResponse &response) -> Result<Outcome> {
                const Result<QJsonObject> body = objectOf(response);
                if (!body)
                    return body.failed<Outcome>();
                return refusalWithError(body.value(), kResendFailed);
            } };
    case AccountClient::Call::RequestPasswordReset:
        return { "requestPasswordReset", StatusRange { 200, 299 },
            [](const QJsonObject &body) -> Result<Outcome> {
                return successWithMessage(Kind::CodeSent, body, kCodeSent);
            },
            resetError };
    case AccountClient::Call::VerifyResetCode:
        return { "verifyResetCode", StatusRange { 200, 299 },
            [](const QJsonObject &body) -> Result<Outcome> {
                Result<Outcome> outcome = successWithMessage(Kind::CodeAccepted, body, kCodeAccepted);
                if (!outcome)
                    return outcome;
                const Result<std::optional<QString>> resetToken
                    = optionalText(body, QStringLiteral("resetToken"));
                if (!resetToken)
                    return resetToken.failed<Outcome>();
                outcome.value().resetToken = resetToken.value();
                return outcome;
            },
            resetError };
    case AccountClient::Call::SetNewPassword:
        return { "setNewPassword", StatusRange { 200, 299 },
            [](const QJsonObject &) -> Result<Outcome> {
                return success(Kind::PasswordChanged, kPasswordChanged);
            },
            resetError };
    }
    Q_UNREACHABLE();
}

}

Future<std::optional<QJsonObject>> AccountClient::fetchAccountOrNothing(const QString &token)
{
    using Answer = std::optional<QJsonObject>;
    return Futures::then(
            HttpClient::get(HttpClient::endpoint(QStringLiteral("/auth/me")), HttpClient::bearerHeaders(token)),
            [](Result<HttpResponse> response) -> Result<Answer> {
                if (!response)
                    return response.failed<Answer>();
                const int status = response.value().status;
                if (status == 401 || status == 404)
                    return Failure::token(kInvalidTokenMessage);
                if (status != 200)
                    return Failure::plain(QStringLiteral("Failed to load user data with status code: %1").arg(status));
                const Result<QString> text = HttpBody::decodeUtf8(response.value().body);
                if (!text)
                    return text.failed<Answer>();
                if (text.value().trimmed() == QLatin1String("null"))
                    return Answer();
                const Result<QJsonObject> account = HttpBody::object(HttpBody::parseJson(text.value().toUtf8()));
                if (!account)
                    return account.failed<Answer>();
                return Answer(account.value());
            });
}

Future<std::optional<AccountProfile>> AccountClient::fetchProfile(const QString &token)
{
    using Answer = std::optional<AccountProfile>;
    return Futures::then(fetchAccountOrNothing(token), [](Result<std::optional<QJsonObject>> account) -> Result<Answer> {
        if (!account)
            return account.failed<Answer>();
        if (!account.value())
            return Answer();
        Result<AccountProfile> profile = AccountProfile::fromJson(*account.value());
        if (!profile)
            return profile.failed<Answer>();
        return Answer(std::move(profile).value());
    });
}

Future<QJsonObject> AccountClient::fetchAccount(const QString &token)
{
    return Futures::then(fetchAccountOrNothing(token), [](Result<std::optional<QJsonObject>> account) -> Result<QJsonObject> {
        if (!account)
            return account.failed<QJsonObject>();
        if (!account.value())
            return Failure::decoding(QStringLiteral("Expected a JSON object but found null"));
        return *account.value();
    });
}

Future<bool> AccountClient::verifyWithServer(SessionStore *session)
{
    if (!session->isLoggedIn())
        return readyFuture<bool>(true);
    const QString token = *session->token();
    const std::optional<QString> identifier = session->email();
    QPointer<SessionStore> held(session);
    return Futures::then(fetchAccount(token), [held, token, identifier](Result<QJsonObject> account) -> Result<bool> {
        if (held && held->token() != token) {
            qCDebug(lcAccount) << "The login changed while it was being checked; nothing to do";
            return true;
        }
        if (!account) {
            qCDebug(lcAccount).noquote() << "Session check failed:" << account.failure().textForm();
            return false;
        }
        const auto email = optionalText(account.value(), QStringLiteral("email"));
        const auto username = optionalText(account.value(), QStringLiteral("username"));
        if (!email || !username) {
            qCDebug(lcAccount).noquote() << "Session check failed:" << (!email ? email : username).failure().textForm();
            return false;
        }
        // Exactly as typed or verified: no case folding, no trimming.
        const bool matches = identifier
                && ((email.value() && *identifier == *email.value())
                    || (username.value() && *identifier == *username.value()));
        if (!matches)
            qCDebug(lcAccount) << "The server knows this token under another account";
        return matches;
    });
}

Future<AccountOutcome> AccountClient::login(const QString &identifier, const QString &password)
{
    return post(Call::Login, QStringLiteral("/auth/login"),
        bodyOf({ { QStringLiteral("identifier"), identifier }, { QStringLiteral("password"), password } }),
        identifier);
}

Future<AccountOutcome> AccountClient::registerAccount(
    const QString &email, const QString &username, const QString &password)
{
    return post(Call::Register, QStringLiteral("/auth/register"),
        bodyOf({ { QStringLiteral("email"), email }, { QStringLiteral("username"), username },
            { QStringLiteral("password"), password } }),
        email);
}

Future<AccountOutcome> AccountClient::verifyEmail(const QString &email, const QString &code)
{
    return post(Call::VerifyEmail, QStringLiteral("/auth/verify-code"),
        bodyOf({ { QStringLiteral("email"), email }, { QStringLiteral("code"), code } }), email);
}

Future<AccountOutcome> AccountClient::resendVerification(const QString &email)
{
    return post(Call::ResendVerification, QStringLiteral("/auth/resend-verification"),
        bodyOf({ { QStringLiteral("email"), email } }));
}

Future<AccountOutcome> AccountClient::requestPasswordReset(const QString &email)
{
    return post(Call::RequestPasswordReset, QStringLiteral("/auth/password/request-reset"),
        bodyOf({ { QStringLiteral("email"), email } }));
}

Future<AccountOutcome> AccountClient::verifyResetCode(const QString &email, const QString &code)
{
    return post(Call::VerifyResetCode, QStringLiteral("/auth/password/verify-code"),
        bodyOf({ { QStringLiteral("email"), email }, { QStringLiteral("code"), code } }));
}

Future<AccountOutcome> AccountClient::setNewPassword(
    const std::optional<QString> &resetToken, const QString &password)
{
    return post(Call::SetNewPassword, QStringLiteral("/auth/password/set-new"),
        bodyOf({ { QStringLiteral("resetToken"), resetToken }, { QStringLiteral("password"), password } }));
}

AccountOutcome AccountClient::outcomeOf(
    Call call, const Result<HttpResponse> &response, const QString &identifier)
{
    const Decision decision = decisionFor(call, identifier);
    Result<Outcome> outcome = response.failed<Outcome>();
    if (response) {
        if (decision.successStatuses.contains(response.value().status)) {
            const Result<QJsonObject> object = objectOf(response.value());
            outcome = object ? decision.onSuccess(object.value()) : object.failed<Outcome>();
        } else {
            outcome = decision.onError(response.value());
        }
    }
    if (!outcome) {
        qCDebug(lcAccount).noquote() << decision.operation << "failed:" << outcome.failure().textForm();
        return refusal(kConnectionFailed);
    }
    if (response)
        qCDebug(lcAccount) << decision.operation << "answered" << response.value().status;
    return outcome.value();
}
