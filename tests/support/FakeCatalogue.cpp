/*
 * Plays an account's catalogue for a TestHttpServer by acting as its fallback handler. A request
 * goes first to the fixed answers, then to the watchlist and history calls, then to the suite's
 * own handler, and ends as a 404 when none of them takes it. The test sets and reads the same
 * lists that requests change on the server's side, so one mutex guards them. install() has to be
 * called again after the server's reset(), which drops the fallback.
 */
#include "FakeCatalogue.h"

#include <QJsonDocument>

namespace {

// Keeps the list's order and duplicates; an entry without a numeric anime_id comes out as 0.
QList<qint64> idsOf(const QJsonArray &list)
{
    QList<qint64> ids;
    for (const QJsonValue &value : list)
        ids.append(value.toObject().value(QStringLiteral("anime_id")).toInteger());
    return ids;
}

TestHttpServer::Reply ok()
{
    return TestHttpServer::Reply::json(200, "{}");
}

} // namespace

QJsonObject FakeCatalogue::entry(qint64 id)
{
    return { { "anime_id", id },
             { "anime_title", QStringLiteral("Title %1").arg(id) },
             { "anime_poster_url", QStringLiteral("https://img.test/%1.png").arg(id) } };
}

QJsonArray FakeCatalogue::entries(const QList<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(entry(id));
    return list;
}

FakeCatalogue::Reply FakeCatalogue::notFound()
{
    return Reply::json(404, "{}");
}

// The server keeps a handler that points at this object, so the object must outlive the requests
// the server may still pass on.
void FakeCatalogue::install(TestHttpServer &server)
{
    server.fallback([this](const Request &request) { return handle(request); });
}

void FakeCatalogue::answer(const QByteArray &methodAndPath, const Reply &reply)
{
    std::lock_guard lock(m_mutex);
    m_overrides.insert(methodAndPath, reply);
}

void FakeCatalogue::forget(const QByteArray &methodAndPath)
{
    std::lock_guard lock(m_mutex);
    m_overrides.remove(methodAndPath);
}

void FakeCatalogue::serveOthers(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_others = std::move(handler);
}

void FakeCatalogue::setWatchlist(const QJsonArray &list)
{
    std::lock_guard lock(m_mutex);
    m_watchlist = list;
}

void FakeCatalogue::setWatchlistIds(const QList<qint64> &ids)
{
    setWatchlist(entries(ids));
}

void FakeCatalogue::setHistory(const QJsonArray &list)
{
    std::lock_guard lock(m_mutex);
    m_history = list;
}

void FakeCatalogue::setHistoryIds(const QList<qint64> &ids)
{
    setHistory(entries(ids));
}

QList<qint64> FakeCatalogue::watchlistIds() const
{
    std::lock_guard lock(m_mutex);
    return idsOf(m_watchlist);
}

QList<qint64> FakeCatalogue::historyIds() const
{
    std::lock_guard lock(m_mutex);
    return idsOf(m_history);
}

FakeCatalogue::Reply FakeCatalogue::handle(const Request &request)
{
    Handler others;
    {
        std::lock_guard lock(m_mutex);
        // The path carries no query, so a fixed answer for "GET /auth/history" also catches
        // /auth/history?page=2.
        const QByteArray key = request.method + ' ' + request.path;
        const auto fixed = m_overrides.constFind(key);
        if (fixed != m_overrides.cend())
            return *fixed;
        Reply reply;
        if (handleList(request, reply))
            return reply;
        others = m_others;
    }
    // Outside the lock: the suite's handler may take its time without holding up the lists.
    return others ? others(request) : notFound();
}

// Expects handle() to hold the mutex already, since it works on the lists directly.
bool FakeCatalogue::handleList(const Request &request, Reply &reply)
{
    for (auto [name, list] : { std::pair { QByteArray("watchlist"), &m_watchlist },
                               std::pair { QByteArray("history"), &m_history } }) {
        const QByteArray path = "/auth/" + name;
        if (request.path == path) {
            if (request.method == "GET") {
                reply = Reply::json(200, QJsonDocument(QJsonObject { { QString::fromLatin1(name), *list } })
                                                 .toJson(QJsonDocument::Compact));
                return true;
            }
            if (request.method == "POST") {
                // Nothing is checked for duplicates: posting id 7 to [7, 9] gives [7, 7, 9].
                list->prepend(QJsonDocument::fromJson(request.body).object());
                reply = ok();
                return true;
            }
            if (request.method == "DELETE") {
                *list = QJsonArray();
                reply = ok();
                return true;
            }
        } else if (request.method == "DELETE" && request.path.startsWith(path + '/')) {
            // For "/auth/history/42" the prefix is 13 characters long, so the id starts at 14 and
            // reads as 42.
            const qint64 id = request.path.mid(path.size() + 1).toLongLong();
            // Runs from the back so that a removal never shifts an entry still to be looked at.
            for (qsizetype i = list->size() - 1; i >= 0; --i) {
                if (list->at(i).toObject().value(QStringLiteral("anime_id")).toInteger() == id)
                    list->removeAt(i);
            }
            reply = ok();
            return true;
        }
    }
    // A PUT to a list path also ends here and goes on to the suite's handler.
    return false;
}
