#pragma once

#include "Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QUrl>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

class SessionStore;

// Header name to value. A call sends exactly the headers of its kind and nothing else of ours;
// the network stack adds only its own (Host, User-Agent, Accept-Encoding, Content-Length, ...).
using HttpHeaders = QMap<QString, QString>;

struct HttpResponse
{
    int status = 0;
    QString reasonPhrase; // as the server sent it
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// The statuses an operation accepts as success; 200 alone unless the operation says otherwise.
struct StatusRange
{
    int first = 200;
    int last = 200;

    bool contains(int status) const { return status >= first && status <= last; }
    static constexpr StatusRange only(int status) { return { status, status }; }
};

// Single GET, POST and DELETE requests to the catalogue server and the few outside addresses.
// Every call runs on the GUI thread's event loop; no cookie, cache or credential is kept between
// calls. An HTTP answer of any status is a response; only a call that got no answer (refused,
// broken, timed out) fails here. Callers decide what counts as success with expectStatus().
class HttpClient
{
public:
    static constexpr int NoTimeout = 0;

    // `timeoutMs` is a deadline for the whole exchange, measured with Clock; when it passes the
    // call fails with a time-out, the request is aborted and a later answer is ignored.
    static Future<HttpResponse> get(const QUrl &url, const HttpHeaders &headers, int timeoutMs = NoTimeout);
    static Future<HttpResponse> post(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
                                     int timeoutMs = NoTimeout);
    static Future<HttpResponse> deleteResource(const QUrl &url, const HttpHeaders &headers,
                                               int timeoutMs = NoTimeout);

    // ApiBaseUrl followed directly by `pathAndQuery`, which starts with "/".
    static QUrl endpoint(const QString &pathAndQuery);

    // The header sets by kind of call.
    static HttpHeaders catalogueHeaders(); // GET of public catalogue data
    // Calls on behalf of the logged-in user: the plain failure "User not authenticated" when the
    // session holds no token. The session's age is not looked at here.
    static Result<HttpHeaders> sessionHeaders(const SessionStore &session);
    static HttpHeaders bearerHeaders(const QString &token);
    static HttpHeaders accountHeaders();   // anonymous account POSTs
    static HttpHeaders outsideHeaders();   // anything not on the catalogue server: none

    // The text of every time-out failure.
    static QString timeoutText(int timeoutMs);
};

// Passes a failed call on unchanged; turns an answer outside `accepted` into a plain failure
// with `message`.
Result<HttpResponse> expectStatus(const Result<HttpResponse> &response, const QString &message,
                                  StatusRange accepted = {});

// The two ways a body becomes JSON. Failures are of kind Decoding and carry the decoder's text.
namespace HttpBody {
// Strict UTF-8: a malformed or truncated sequence is a failure, never a replacement character.
Result<QString> decodeUtf8(const QByteArray &bytes);
// By the charset named in Content-Type; application/json without one is UTF-8, anything else
// without one (or no Content-Type at all) is Latin-1; a charset we cannot decode is a failure.
Result<QString> decodeByContentType(const HttpResponse &response);
// The same text as UTF-8 bytes, without a copy: the bytes themselves when they are strict UTF-8
// (checked as decodeUtf8 checks them; an initial byte-order mark is dropped, as it decodes).
Result<QByteArray> checkedUtf8(const QByteArray &bytes);
// decodeByContentType's text as UTF-8 bytes; a UTF-8 body is not decoded and encoded again.
Result<QByteArray> utf8ByContentType(const HttpResponse &response);
// An object or an array, from UTF-8 text; JSON's scalar documents are not bodies the catalogue sends.
Result<QJsonDocument> parseJson(const QByteArray &utf8);

// Byte rule: the bytes as strict UTF-8, then JSON, whatever the Content-Type says.
Result<QJsonDocument> byByteRule(const QByteArray &body);
// Text rule: decoded by Content-Type, then JSON.
Result<QJsonDocument> byTextRule(const HttpResponse &response);

// Type checks with a Decoding failure that says what was found instead.
Result<QJsonObject> object(const Result<QJsonDocument> &document);
Result<QJsonArray> array(const Result<QJsonDocument> &document);
// How a value's JSON type is named in those failures.
QString jsonTypeName(const QJsonValue &value);
}
