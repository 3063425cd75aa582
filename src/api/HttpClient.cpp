#include "HttpClient.h"

#include "Clock.h"
#include "Config.h"
#include "SessionStore.h"

#include <QCoreApplication>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcApi, "zorvane.api")

namespace {

// Accepts no cookie and offers none: no call may carry state from an earlier one.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QNetworkAccessManager *manager()
{
    // One manager for the GUI thread; it lives as long as the application object.
    static QPointer<QNetworkAccessManager> s_manager;
    if (!s_manager) {
        s_manager = new QNetworkAccessManager(QCoreApplication::instance());
        s_manager->setCookieJar(new NoCookieJar(s_manager));
        s_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        s_manager->setAutoDeleteReplies(false);
    }
    return s_manager;
}

// Errors below 200 are the transport's own (connection refused or closed, host not found,
// proxy trouble, too many redirects); ProtocolFailure is an answer we could not parse. The rest
// are QNetworkReply's names for HTTP statuses, which are answers, not failures of the call.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// Paths only: queries can hold what the user searched for, and headers and bodies of
// authenticated calls hold the token.
QString forLog(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The body length the answer announced, when it is the length of the body as we read it: not
// for a compressed body, which Qt has unpacked.
std::optional<qint64> announcedLength(const HttpResponse &response)
{
    const QByteArray encoding = response.header("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return std::nullopt;
    if (!response.hasHeader("Content-Length"))
        return std::nullopt;
    bool ok = false;
    const qint64 length = response.header("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

struct PendingCall
{
    QPromise<Result<HttpResponse>> promise;
    bool settled = false;
    QPointer<QObject> deadline;

    void settle(Result<HttpResponse> result)
    {
        settled = true;
        promise.addResult(std::move(result));
        promise.finish();
    }
};

Future<HttpResponse> send(const QByteArray &verb, const QUrl &url, const HttpHeaders &headers,
                          const QByteArray &body, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The manager has no cache. (AlwaysNetwork would add Cache-Control and Pragma headers of ours.)
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    bool hasContentType = false;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        hasContentType = hasContentType || it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
    }

    QNetworkAccessManager *nam = manager();
    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = nam->get(request);
    else if (verb == "DELETE")
        reply = nam->deleteResource(request);
    else if (verb == "POST" && hasContentType)
        reply = nam->post(request, body);
    else // a POST without Content-Type: post() would invent one, a custom verb sends none
        reply = nam->sendCustomRequest(request, verb, body);

    auto call = std::make_shared<PendingCall>();
    call->promise.start();
    qCDebug(lcApi).noquote() << verb << forLog(url);

    if (timeoutMs > 0) {
        call->deadline = Clock::instance()->schedule(timeoutMs, reply, [call, reply, verb, url, timeoutMs] {
            if (call->settled)
                return;
            qCDebug(lcApi).noquote() << verb << forLog(url) << "timed out after" << timeoutMs << "ms";
            call->deadline = nullptr; // the clock disposes of its own timer
            call->settle(Failure::timeout(HttpClient::timeoutText(timeoutMs)));
            reply->abort(); // emits finished(), which sees the call settled and only cleans up
        });
    }

    QObject::connect(reply, &QNetworkReply::finished, reply, [call, reply, verb, url] {
        reply->deleteLater();
        delete call->deadline.data(); // answered in time: the deadline no longer matters
        if (call->settled)
            return; // the deadline passed first: this answer is ignored
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Qt gives a success status no error of its own; one that comes with it means the body
        // broke on the way (a compressed body it refused to unpack, for one), and what readAll()
        // would give is a fragment, not the answer.
        const bool brokenSuccess = reply->error() != QNetworkReply::NoError && status.toInt() >= 200
                && status.toInt() < 300;
        if (!status.isValid() || isTransportError(reply->error()) || brokenSuccess) {
            qCDebug(lcApi).noquote() << verb << forLog(url) << "failed:" << reply->errorString();
            call->settle(Failure::transport(reply->errorString()));
            return;
        }
        HttpResponse response;
        response.status = status.toInt();
        response.reasonPhrase =
                QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        // An error status hides a transfer that broke afterwards: Qt reports the status, and the
        // body is whatever arrived. Shorter than announced is a broken transfer, not an answer.
        if (const std::optional<qint64> announced = announcedLength(response); announced && response.body.size() < *announced) {
            qCDebug(lcApi).noquote() << verb << forLog(url) << "failed: body cut off";
            call->settle(Failure::transport(QStringLiteral("Connection closed after %1 of %2 bytes")
                                                    .arg(response.body.size())
                                                    .arg(*announced)));
            return;
        }
        qCDebug(lcApi).noquote() << verb << forLog(url) << "answered" << response.status;
        call->settle(std::move(response));
    });
    return call->promise.future();
}

Failure decodingFailure(const QString &text)
{
    return Failure::decoding(text);
}

// The media type and the charset parameter of a Content-Type value, both lower case.
std::pair<QByteArray, std::optional<QByteArray>> parseContentType(const QByteArray &value)
{
    const QList<QByteArray> parts = value.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = param.mid(eq + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        return { mediaType, charset.trimmed().toLower() };
    }
    return { mediaType, std::nullopt };
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Future<HttpResponse> HttpClient::get(const QUrl &url, const HttpHeaders &headers, int timeoutMs)
{
    return send("GET", url, headers, {}, timeoutMs);
}

Future<HttpResponse> HttpClient::post(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
                                      int timeoutMs)
{
    return send("POST", url, headers, body, timeoutMs);
}

Future<HttpResponse> HttpClient::deleteResource(const QUrl &url, const HttpHeaders &headers, int timeoutMs)
{
    return send("DELETE", url, headers, {}, timeoutMs);
}

QUrl HttpClient::endpoint(const QString &pathAndQuery)
{
    const Config *config = Config::instance();
    return QUrl((config ? config->apiBaseUrl() : QString()) + pathAndQuery);
}

HttpHeaders HttpClient::catalogueHeaders()
{
    const Config *config = Config::instance();
    return { { QStringLiteral("X-User-Email"), config ? config->catalogueUserEmail() : QString() } };
}

HttpHeaders HttpClient::accountHeaders()
{
    return { { QStringLiteral("Content-Type"), QStringLiteral("application/json") } };
}

HttpHeaders HttpClient::outsideHeaders()
{
    return {};
}

QString HttpClient::timeoutText(int timeoutMs)
{
    const QString amount = timeoutMs % 1000 == 0 ? QString::number(timeoutMs / 1000)
                                                 : QString::number(timeoutMs / 1000.0, 'f', 3);
    return QStringLiteral("The request timed out: no answer within %1 seconds").arg(amount);
}

Result<HttpResponse> expectStatus(const Result<HttpResponse> &response, const QString &message, StatusRange accepted)
{
    if (!response.ok())
        return response;
    if (!accepted.contains(response.value().status))
        return Failure::plain(message);
    return response;
}

namespace HttpBody {

Result<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return decodingFailure(QStringLiteral("Invalid UTF-8 data in the response body"));
    return text;
}

Result<QString> decodeByContentType(const HttpResponse &response)
{
    const auto [mediaType, charset] = parseContentType(response.header("Content-Type"));
    if (!charset) {
        if (mediaType == "application/json")
            return decodeUtf8(response.body);
        return QString::fromLatin1(response.body);
    }
    QStringDecoder decoder(charset->constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return decodingFailure(QStringLiteral("Unsupported charset in the response: %1").arg(QString::fromLatin1(*charset)));
    QString text = decoder.decode(response.body);
    if (decoder.hasError())
        return decodingFailure(QStringLiteral("Invalid %1 data in the response body").arg(QString::fromLatin1(*charset)));
    return text;
}

Result<QJsonDocument> parseJson(const QString &text)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return decodingFailure(QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    return document;
}

Result<QJsonDocument> byByteRule(const QByteArray &body)
{
    const Result<QString> text = decodeUtf8(body);
    if (!text)
        return text.failed<QJsonDocument>();
    return parseJson(text.value());
}

Result<QJsonDocument> byTextRule(const HttpResponse &response)
{
    const Result<QString> text = decodeByContentType(response);
    if (!text)
        return text.failed<QJsonDocument>();
    return parseJson(text.value());
}

Result<QJsonObject> object(const Result<QJsonDocument> &document)
{
    if (!document)
        return document.failed<QJsonObject>();
    if (!document.value().isObject())
        return decodingFailure(QStringLiteral("Expected a JSON object but found an array"));
    return document.value().object();
}

Result<QJsonArray> array(const Result<QJsonDocument> &document)
{
    if (!document)
        return document.failed<QJsonArray>();
    if (!document.value().isArray())
        return decodingFailure(QStringLiteral("Expected a JSON array but found an object"));
    return document.value().array();
}

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace HttpBody

Result<HttpHeaders> HttpClient::sessionHeaders(const SessionStore &session)
{
    if (!session.token())
        return Failure::plain(QStringLiteral("User not authenticated"));
    return bearerHeaders(*session.token());
}

HttpHeaders HttpClient::bearerHeaders(const QString &token)
{
    return { { QStringLiteral("Content-Type"), QStringLiteral("application/json") },
             { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token } };
}
