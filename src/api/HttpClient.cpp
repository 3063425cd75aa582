/*
 * Runs single HTTP requests as futures and turns their answers into text or JSON. The verb
 * functions go through send(), which creates an HttpCall that feeds a CurlTransfer, collects head
 * and body in one response, and deletes itself once settled or abandoned. An answer of any status
 * arrives as a response, so callers pass it through expectStatus() before reading the body. From
 * there a body takes the byte rule or the text rule, both ending in parseJson(), and then object()
 * or array(). Each step hands a failure on unchanged, so a chain can be written without checks in
 * between.
 */
#include "HttpClient.h"

#include "Clock.h"
#include "Config.h"
#include "SessionStore.h"

#include "CurlTransfer.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonParseError>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcApi, "zorvane.api")

namespace {

// Paths only: queries can hold what the user searched for, and headers and bodies of
// authenticated calls hold the token.
QString forLog(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Unpacking stops being an answer and becomes an attack past this size at this ratio: a small
// compressed body that would fill memory.
constexpr qint64 kBombSize = 10 * 1024 * 1024;
constexpr qint64 kBombRatio = 40;

// One call in flight. It settles its future exactly once: with the answer, with the transport's
// failure, or with a time-out; and it ends its transfer as soon as nobody waits for the result
// (its future was cancelled), so an abandoned call holds no connection.
class HttpCall : public QObject
{
public:
    // The call has no owner among its callers: it belongs to the application object until settle()
    // or abandon() schedules its deletion. The promise is started and watched before the transfer
    // exists, so a cancellation is noticed from the start.
    HttpCall(const QByteArray &verb, const QUrl &url, const HttpHeaders &headers, const QByteArray &body, int timeoutMs)
        : QObject(QCoreApplication::instance()), m_verb(verb), m_url(url)
    {
        m_promise.start();
        // Cancelling the future is how a caller says it no longer waits.
        m_watcher.setFuture(m_promise.future());
        connect(&m_watcher, &QFutureWatcherBase::canceled, this, [this] { abandon(); });

        CurlTransfer::Request request;
        request.method = verb;
        request.url = url;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.headers.append({ it.key().toUtf8(), it.value().toUtf8() });
        // Decided by the verb and not by the body's size, so a POST with an empty body still
        // counts as sending one.
        request.sendsBody = verb == "POST";
        request.body = body;
        qCDebug(lcApi).noquote() << verb << forLog(url);

        // Zero (NoTimeout) or a negative value sets no deadline, and the call then ends only by an
        // answer, a transport failure or cancellation. The pointer is cleared first in the
        // callback because settle() deletes whatever m_deadline still points to.
        if (timeoutMs > 0) {
            m_deadline = Clock::instance()->schedule(timeoutMs, this, [this, timeoutMs] {
                m_deadline = nullptr; // the clock disposes of its own timer
                qCDebug(lcApi).noquote() << m_verb << forLog(m_url) << "timed out after" << timeoutMs << "ms";
                settle(Failure::timeout(HttpClient::timeoutText(timeoutMs)));
            });
        }

        CurlTransfer::Handlers handlers;
        handlers.head = [this](const CurlTransfer::Head &head) {
            m_response.status = head.status;
            m_response.reasonPhrase = QString::fromLatin1(head.reasonPhrase);
            m_response.headers = head.headers;
            // "gzip" marks the body as compressed; a header that is absent, blank or "identity" in
            // any case does not, and such a body has no size check here.
            m_compressed = !head.header("Content-Encoding").trimmed().isEmpty()
                    && head.header("Content-Encoding").trimmed().toLower() != "identity";
            return true;
        };
        handlers.data = [this](const char *data, qsizetype size) {
            m_response.body.append(data, size);
            // Both limits must be passed. With 12 MiB (12288 KiB) unpacked, 200 KiB on the wire
            // allows 8000 KiB, so the body is refused; 400 KiB allows 16000 KiB, so it goes on. A
            // small body may have any ratio. The check follows the append, so the body can pass
            // the limit by one block before it is stopped.
            if (m_compressed && m_response.body.size() > kBombSize
                && m_response.body.size() > kBombRatio * std::max<qint64>(m_transfer->bytesOnWire(), 1)) {
                m_refusal = QStringLiteral("Refused a compressed body that unpacks to over %1 times its size")
                                    .arg(kBombRatio);
                return false;
            }
            return true;
        };
        handlers.finished = [this](const QString &error) {
            if (!error.isEmpty()) {
                // When the data handler stopped the transfer itself, its reason is more use to the
                // caller than the transport's own error text.
                const QString text = m_refusal.isEmpty() ? error : m_refusal;
                qCDebug(lcApi).noquote() << m_verb << forLog(m_url) << "failed:" << text;
                settle(Failure::transport(text));
                return;
            }
            qCDebug(lcApi).noquote() << m_verb << forLog(m_url) << "answered" << m_response.status;
            // This must stay the last step: settle() destroys the transfer that was given this
            // handler, and the moved response is no longer usable.
            settle(std::move(m_response));
        };
        // The data handler reads m_transfer, which is set only once this construction has
        // returned, so body data has to arrive after that.
        m_transfer = std::make_unique<CurlTransfer>(request, std::move(handlers));
    }

    Future<HttpResponse> future() { return m_promise.future(); }

private:
    // Failures are stored as results too, so the future finishes normally and the caller looks
    // inside the Result. The flag is set before anything is torn down, which makes a second call
    // return at once. Deletion is deferred because this usually runs inside a callback of the
    // timer or the transfer.
    void settle(Result<HttpResponse> result)
    {
        if (m_settled)
            return;
        m_settled = true;
        delete m_deadline.data(); // answered in time: the deadline no longer matters
        m_transfer.reset();       // ends the transfer, if it still runs, and its connection
        m_watcher.disconnect(this);
        m_promise.addResult(std::move(result));
        m_promise.finish();
        deleteLater();
    }

    // Reached through the watcher's signal when the future is cancelled. It tears down as settle()
    // does but adds no result, since nobody is waiting for one; the promise is still finished so
    // that the future does not stay running.
    void abandon()
    {
        if (m_settled)
            return;
        qCDebug(lcApi).noquote() << m_verb << forLog(m_url) << "abandoned";
        m_settled = true;
        delete m_deadline.data();
        m_transfer.reset();
        m_watcher.disconnect(this);
        m_promise.finish();
        deleteLater();
    }

    QByteArray m_verb;
    QUrl m_url;
    QPromise<Result<HttpResponse>> m_promise;
    QFutureWatcher<Result<HttpResponse>> m_watcher;
    // A QPointer turns null if the timer is deleted elsewhere, and deleting null does nothing, so
    // both endings can delete it without a check.
    QPointer<QObject> m_deadline;
    std::unique_ptr<CurlTransfer> m_transfer;
    HttpResponse m_response;
    bool m_compressed = false;
    // Empty unless the data handler refused the body; finished then reports this text.
    QString m_refusal;
    bool m_settled = false;
};

Future<HttpResponse> send(const QByteArray &verb, const QUrl &url, const HttpHeaders &headers,
                          const QByteArray &body, int timeoutMs)
{
    // The bare new is deliberate, as the call deletes itself. That deletion waits for the event
    // loop, so the future can still be read here.
    return (new HttpCall(verb, url, headers, body, timeoutMs))->future();
}

Failure decodingFailure(const QString &text)
{
    return Failure::decoding(text);
}

// The media type and the charset parameter of a Content-Type value, both lower case.
std::pair<QByteArray, std::optional<QByteArray>> parseContentType(const QByteArray &value)
{
    // For example, text/html; Charset="UTF-8" gives text/html and utf-8. The first charset
    // parameter wins. A charset with nothing after the equals sign gives an empty name, not
    // nullopt, so callers do not apply their defaults for a missing charset.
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
    // An absent header and one with an empty value look the same here; hasHeader() tells them
    // apart.
    const QByteArray *value = CurlTransfer::findHeader(headers, name);
    return value ? *value : QByteArray();
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    return CurlTransfer::findHeader(headers, name) != nullptr;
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
    // Without a Config the result is only the path and query, a relative URL with no host. The two
    // parts are joined as they stand, with no slash added.
    return QUrl((config ? config->apiBaseUrl() : QString()) + pathAndQuery);
}

HttpHeaders HttpClient::catalogueHeaders()
{
    const Config *config = Config::instance();
    // Without a Config the header is still present, with an empty value.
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
    // Whole seconds are written plainly and others with three decimals: 15000 gives "15", 1500
    // gives "1.500".
    const QString amount = timeoutMs % 1000 == 0 ? QString::number(timeoutMs / 1000)
                                                 : QString::number(timeoutMs / 1000.0, 'f', 3);
    return QStringLiteral("The request timed out: no answer within %1 seconds").arg(amount);
}

Result<HttpResponse> expectStatus(const Result<HttpResponse> &response, const QString &message, StatusRange accepted)
{
    if (!response.ok())
        return response;
    // The default range holds 200 alone, so a 201 fails unless the caller widens it. The failure
    // carries only the message; the status and body of the rejected answer are dropped.
    if (!accepted.contains(response.value().status))
        return Failure::plain(message);
    return response;
}

namespace HttpBody {

Result<QString> decodeUtf8(const QByteArray &bytes)
{
    // Stateless tells the decoder that no more input follows, so a sequence cut off at the end is
    // an error instead of being held back for a next block.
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
        // Latin-1 gives every byte a character, so this branch cannot fail: byte E9 becomes é.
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

Result<QByteArray> checkedUtf8(const QByteArray &bytes)
{
    if (!QByteArrayView(bytes).isValidUtf8())
        return decodingFailure(QStringLiteral("Invalid UTF-8 data in the response body"));
    // The mark is itself valid UTF-8, so the check above lets it through. The bytes EF BB BF 7B 7D
    // come out as 7B 7D.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.sliced(3);
    return bytes;
}

Result<QByteArray> utf8ByContentType(const HttpResponse &response)
{
    const auto [mediaType, charset] = parseContentType(response.header("Content-Type"));
    // Comparing encodings instead of names lets spellings such as "utf8" take the short way. An
    // unknown name does not match and goes on to decodeByContentType(), which reports it as
    // unsupported.
    const bool utf8 = charset ? QStringConverter::encodingForName(charset->constData()) == QStringConverter::Utf8
                              : mediaType == "application/json";
    if (utf8)
        return checkedUtf8(response.body);
    const Result<QString> text = decodeByContentType(response);
    if (!text)
        return text.failed<QByteArray>();
    // The size can change here: a Latin-1 byte E9 becomes the two bytes C3 A9.
    return text.value().toUtf8();
}

Result<QJsonDocument> parseJson(const QByteArray &utf8)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // The offset counts bytes of the UTF-8 text passed in, which differs from the position in the
    // received body when that was converted or lost its byte-order mark.
    if (error.error != QJsonParseError::NoError)
        return decodingFailure(QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    return document;
}

// Stricter than byTextRule() for unlabelled text: a lone byte E9 in a text/plain body without a
// charset fails here but reads as é there.
Result<QJsonDocument> byByteRule(const QByteArray &body)
{
    const Result<QByteArray> text = checkedUtf8(body);
    if (!text)
        return text.failed<QJsonDocument>();
    return parseJson(text.value());
}

Result<QJsonDocument> byTextRule(const HttpResponse &response)
{
    const Result<QByteArray> text = utf8ByContentType(response);
    if (!text)
        return text.failed<QJsonDocument>();
    return parseJson(text.value());
}

Result<QJsonObject> object(const Result<QJsonDocument> &document)
{
    if (!document)
        return document.failed<QJsonObject>();
    // The message can name an array because a document from parseJson() is either an object or an
    // array.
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
    // Looking up a key that an object does not have gives Undefined, which is named "nothing" to
    // keep it apart from an explicit null.
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace HttpBody

Result<HttpHeaders> HttpClient::sessionHeaders(const SessionStore &session)
{
    // The token is tested before it is dereferenced, and a missing one fails before any request is
    // made.
    if (!session.token())
        return Failure::plain(QStringLiteral("User not authenticated"));
    return bearerHeaders(*session.token());
}

HttpHeaders HttpClient::bearerHeaders(const QString &token)
{
    return { { QStringLiteral("Content-Type"), QStringLiteral("application/json") },
             { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token } };
}
