/*
 * Reads and changes two per-account lists, the watchlist and the history, over HTTP and turns each
 * answer into a typed Result. Reads go through readList, which parses the body and builds entries
 * with ListEntry::fromJson; removals go through deleteCall, and additions through postEntry, which
 * sends what entryBody writes. Each of these helpers asks for the session's headers first and
 * returns an already finished, failed future when there are none. addToHistory alone chains
 * several requests: it reads, then deletes, then posts. Nothing is stored here;
 * refreshWatchlistIds writes into a set its caller passes in.
 */
#include "ListsClient.h"

#include "AnimeSummary.h"
#include "HttpClient.h"
#include "JsonText.h"
#include "SessionStore.h"

#include <QCborValue>

#include <algorithm>
#include <functional>

namespace {

using Entries = QList<ListEntry>;
// A short description of a value for type-check failures.
QString describe(const QJsonValue &value)
{
    // Numbers get 17 significant digits, enough to tell any two doubles apart: 1.5 stays "1.5",
    // while 0.1 shows as "0.10000000000000001". Null, arrays and objects give only what
    // jsonTypeName makes of them.
    switch (value.type()) {
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return JsonText::string(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return HttpBody::jsonTypeName(value);
    }
}

// Has three outcomes: a failure for a wrong type, a success holding nothing for absent or null,
// and a success holding text. An empty string counts as text, so test the Result first and the
// optional second.
Result<std::optional<QString>> optionalString(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return Failure::decoding(QStringLiteral("Expected \"%1\" to be a string but found %2").arg(name, describe(value)));
    return std::optional<QString>(value.toString());
}

Result<HttpHeaders> authHeaders()
{
    return HttpClient::sessionHeaders(*SessionStore::instance());
}

// All or nothing: a single entry that ListEntry::fromJson refuses fails the whole read, so callers
// never get a silently shortened list. `member` is the key of the array inside the answer.
Future<Entries> readList(const QString &path, const QString &member, const QString &failureMessage)
{
    const Result<HttpHeaders> headers = authHeaders();
    if (!headers)
        return readyFuture<Entries>(headers.failed<Entries>());
    // The continuation can run after readList has returned, so it captures copies of `member` and
    // `failureMessage`, not references.
    return Futures::then(
            HttpClient::get(HttpClient::endpoint(path), headers.value()),
            [member, failureMessage](Result<HttpResponse> response) -> Result<Entries> {
                const Result<HttpResponse> answered = expectStatus(response, failureMessage);
                if (!answered)
                    return answered.failed<Entries>();
                // Parsing comes before the id rewrite, so the rewrite only scans a body that has
                // already been read as a JSON object.
                Result<QJsonObject> body = HttpBody::object(HttpBody::byByteRule(answered.value().body));
                if (!body)
                    return body.failed<Entries>();
                // An id that a double cannot hold exactly must not name a neighbouring title: as
                // text it is no id.
                if (const auto rewritten = AnimeSummary::inexactIdsAsText(answered.value().body))
                    body = HttpBody::object(HttpBody::byByteRule(*rewritten));
                // Only a rewritten body can fail here, since a failed first parse has already
                // returned.
                if (!body)
                    return body.failed<Entries>();
                // An absent or null list is a success with no entries; addToHistory then has
                // nothing to delete and goes straight to its post.
                const QJsonValue list = body.value().value(member);
                if (list.isUndefined() || list.isNull())
                    return Entries();
                if (!list.isArray())
                    return Failure::decoding(QStringLiteral("Expected \"%1\" to be an array but found %2")
                                                     .arg(member, describe(list)));
                Entries entries;
                for (const QJsonValue &item : list.toArray()) {
                    Result<ListEntry> entry = ListEntry::fromJson(item);
                    if (!entry)
                        return entry.failed<Entries>();
                    entries.append(std::move(entry).value());
                }
                return entries;
            });
}

// Done carries nothing from the answer; it says only that expectStatus accepted it.
Future<Done> deleteCall(const QString &path, const QString &failureMessage)
{
    const Result<HttpHeaders> headers = authHeaders();
    if (!headers)
        return readyFuture<Done>(headers.failed<Done>());
    return HttpClient::deleteResource(HttpClient::endpoint(path), headers.value())
            .then([failureMessage](Result<HttpResponse> response) -> Result<Done> {
                const Result<HttpResponse> answered = expectStatus(response, failureMessage);
                if (!answered)
                    return answered.failed<Done>();
                return Done {};
            });
}

// What a refused POST says about itself: the body's "message" when it has one, else the
// reason phrase. A body that is not a JSON object fails with its own decoding error instead.
Result<QString> postErrorText(const HttpResponse &response)
{
    const Result<QJsonObject> body = HttpBody::object(HttpBody::byTextRule(response));
    if (!body)
        return body.failed<QString>();
    const QJsonValue message = body.value().value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        return response.reasonPhrase;
    if (message.isString())
        return message.toString();
    // A message of another type still yields text: {"message":42} gives "42".
    return describe(message);
}

// The poster URL comes before the title here, but entryBody takes the title first. Both are
// QString, so the compiler will not notice a swap.
Future<Done> postEntry(const QString &path, const QString &failurePrefix, qint64 animeId, const QString &posterUrl,
                       const QString &title)
{
    const Result<HttpHeaders> headers = authHeaders();
    if (!headers)
        return readyFuture<Done>(headers.failed<Done>());
    return HttpClient::post(HttpClient::endpoint(path), headers.value(), ListsClient::entryBody(animeId, title, posterUrl))
            .then([failurePrefix](Result<HttpResponse> response) -> Result<Done> {
                if (!response)
                    return response.failed<Done>();
                // Any other status is a failure, even another 2xx: a 201 with {"message":"ok"}
                // ends as the prefix followed by "ok".
                if (response.value().status == 200)
                    return Done {};
                const Result<QString> text = postErrorText(response.value());
                if (!text)
                    return text.failed<Done>();
                // The prefix goes only before text that was found; a decoding failure from
                // postErrorText is passed on above without it.
                return Failure::plain(failurePrefix + text.value());
            });
}

} // namespace

Result<ListEntry> ListEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Failure::decoding(QStringLiteral("Expected a list entry to be an object but found %1").arg(describe(value)));
    const QJsonObject object = value.toObject();
    // isDouble() holds for every JSON number, 1.5 included, so the conversion to a CBOR value is
    // what tells integers from fractions. An id that readList's rewrite turned into text fails at
    // isDouble().
    const QJsonValue id = object.value(QStringLiteral("anime_id"));
    // Integers only: 1.5, "3" and null are not ids.
    if (!id.isDouble() || !QCborValue::fromJsonValue(id).isInteger())
        return Failure::decoding(QStringLiteral("Expected \"anime_id\" to be an integer but found %1").arg(describe(id)));
    const Result<std::optional<QString>> title = optionalString(object, QStringLiteral("anime_title"));
    if (!title)
        return title.failed<ListEntry>();
    const Result<std::optional<QString>> poster = optionalString(object, QStringLiteral("anime_poster_url"));
    if (!poster)
        return poster.failed<ListEntry>();
    return ListEntry { id.toInteger(), title.value(), poster.value() };
}

Future<QList<ListEntry>> ListsClient::getWatchlist()
{
    return readList(QStringLiteral("/auth/watchlist"), QStringLiteral("watchlist"), QStringLiteral("Failed to load watchlist"));
}

Future<QList<ListEntry>> ListsClient::getHistory()
{
    return readList(QStringLiteral("/auth/history"), QStringLiteral("history"), QStringLiteral("Failed to load history"));
}

Future<Done> ListsClient::addToWatchlist(qint64 animeId, const QString &posterUrl, const QString &title)
{
    return postEntry(QStringLiteral("/auth/watchlist"), QStringLiteral("Failed to add to watchlist: "), animeId, posterUrl,
                     title);
}

// The id in the path is all that separates this call from clearWatchlist, which sends the same
// DELETE to the bare path.
Future<Done> ListsClient::removeFromWatchlist(qint64 animeId)
{
    return deleteCall(QStringLiteral("/auth/watchlist/%1").arg(animeId), QStringLiteral("Failed to delete item from watchlist"));
}

Future<Done> ListsClient::clearWatchlist()
{
    return deleteCall(QStringLiteral("/auth/watchlist"), QStringLiteral("Failed to clear watchlist"));
}

Future<Done> ListsClient::addToHistory(qint64 animeId, const QString &posterUrl, const QString &title)
{
    // These headers only decide whether to go on; the read, the deletions and the post each fetch
    // their own.
    const Result<HttpHeaders> headers = authHeaders();
    if (!headers)
        return readyFuture<Done>(headers.failed<Done>());
    return getHistory()
            .then([animeId, posterUrl, title](Result<Entries> history) -> Future<Done> {
                if (!history)
                    return readyFuture<Done>(history.failed<Done>());
                const Entries &entries = history.value();
                // Steps are functions, not futures, because calling removeFromHistory or postEntry
                // already starts the request. Collecting them sends nothing until inOrder calls
                // them.
                QList<Step> steps;
                const bool listed = std::any_of(entries.begin(), entries.end(),
                                                [animeId](const ListEntry &e) { return e.animeId == animeId; });
                if (listed)
                    steps.append([animeId] { return removeFromHistory(animeId); });
                // The size is the one read before any deletion. With 50 entries and a new title,
                // the last is deleted and the post brings the list back to 50; with 49, nothing is
                // deleted for length. last() needs a list that is not empty, which this bound
                // ensures.
                if (entries.size() >= HistoryLimit) {
                    // When the last entry is this very title, the step above already deleted it.
                    const qint64 last = entries.last().animeId;
                    if (last != animeId)
                        steps.append([last] { return removeFromHistory(last); });
                }
                // The post comes last, so the title's old entry is deleted before the new one is
                // added, and not the other way round.
                steps.append([animeId, posterUrl, title] {
                    return postEntry(QStringLiteral("/auth/history"), QStringLiteral("Failed to add to history: "), animeId,
                                     posterUrl, title);
                });
                // The continuation itself returns a future, so unwrap() below flattens the nested
                // result into one Future<Done>.
                return inOrder(steps);
            })
            .unwrap();
}

Future<Done> ListsClient::removeFromHistory(qint64 animeId)
{
    return deleteCall(QStringLiteral("/auth/history/%1").arg(animeId), QStringLiteral("Failed to delete item from history"));
}

Future<Done> ListsClient::clearHistory()
{
    return deleteCall(QStringLiteral("/auth/history"), QStringLiteral("Failed to clear history"));
}

QByteArray ListsClient::entryBody(qint64 animeId, const QString &title, const QString &posterUrl)
{
    // One arg() call with three strings fills all places in a single pass, so a title containing
    // "%3" stays as it is; chained calls would put the poster URL into it. The id is made a string
    // first to fit that overload. Id 7, title A and poster B give
    // {"anime_id":7,"anime_title":"A","anime_poster_url":"B"}.
    const QString text = QStringLiteral("{\"anime_id\":%1,\"anime_title\":%2,\"anime_poster_url\":%3}")
                                 .arg(QString::number(animeId), JsonText::string(title), JsonText::string(posterUrl));
    return text.toUtf8();
}

// Ids that occur more than once collapse into one, so the set can be smaller than the list.
QSet<qint64> ListsClient::idsOf(const QList<ListEntry> &entries)
{
    QSet<qint64> ids;
    for (const ListEntry &entry : entries)
        ids.insert(entry.animeId);
    return ids;
}

void ListsClient::refreshWatchlistIds(QObject *context, QSet<qint64> *ids, std::function<void(bool refreshed)> after,
                                      const QString &failureLine)
{
    // `ids` is a bare pointer written when the answer arrives, so the set must live at least as
    // long as `context`.
    onReady(getWatchlist(), context, [ids, after = std::move(after), failureLine](const Result<Entries> &watchlist) {
        if (!watchlist) {
            qCDebug(lcApi).noquote() << failureLine;
        } else {
            // Emptied and refilled, so ids removed on another screen disappear here too.
            ids->clear();
            ids->unite(idsOf(watchlist.value()));
        }
        // Runs after the set has been updated, and on failure too, with false. The test is needed
        // because calling an empty std::function throws.
        if (after)
            after(watchlist.ok());
    });
}
