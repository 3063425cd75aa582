#include "AccountClient.h"

#include "HttpClient.h"
#include "SessionStore.h"

#include <QLoggingCategory>
#include <QPointer>

#include <optional>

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

}

Future<QJsonObject> AccountClient::fetchAccount(const QString &token)
{
    return HttpClient::get(HttpClient::endpoint(QStringLiteral("/auth/me")), HttpClient::bearerHeaders(token))
            .then([](Result<HttpResponse> response) -> Result<QJsonObject> {
                if (!response)
                    return response.failed<QJsonObject>();
                const int status = response.value().status;
                if (status == 401 || status == 404)
                    return Failure::token(kInvalidTokenMessage);
                if (status != 200)
                    return Failure::plain(QStringLiteral("Failed to load user data with status code: %1").arg(status));
                return HttpBody::object(HttpBody::byByteRule(response.value().body));
            });
}

Future<bool> AccountClient::verifyWithServer(SessionStore *session)
{
    if (!session->isLoggedIn())
        return readyFuture<bool>(true);
    const QString token = *session->token();
    const std::optional<QString> identifier = session->email();
    QPointer<SessionStore> held(session);
    return fetchAccount(token).then([held, token, identifier](Result<QJsonObject> account) -> Result<bool> {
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
