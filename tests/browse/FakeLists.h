/*
 * Answers requests from two JSON arrays held in memory, through the server's fallback handler. A
 * request is first looked up as "METHOD path" among the replies a test has set, and only without
 * one does it read or change a list; a path that matches neither gets 404. The test's setters and
 * readers share one mutex with the handler, so a list is never seen half changed.
 */
#pragma once

#include "TestHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

// An account's watchlist and history as the catalogue keeps them, behind a test server: reads,
// adds, single deletions (of every entry with that id) and clearing, each answerable otherwise
// ("POST /auth/watchlist" → a refusal, a held answer, ...).
class FakeLists
{
public:
    using Reply = TestHttpServer::Reply;
    using Request = TestHttpServer::Request;

    static QJsonObject entry(qint64 id)
    {
        return { { "anime_id", id }, { "anime_title", QStringLiteral("Title %1").arg(id) },
                 { "anime_poster_url", QStringLiteral("https://img.test/%1.png").arg(id) } };
    }
    static QJsonArray entries(const QList<qint64> &ids)
    {
        QJsonArray list;
        for (qint64 id : ids)
            list.append(entry(id));
        return list;
    }

    void install(TestHttpServer &server)
    {
        // The handler holds a bare pointer to this object, which must therefore outlive the
        // requests the server hands to it.
        server.fallback([this](const Request &request) { return handle(request); });
    }
    void answer(const QByteArray &methodAndPath, const Reply &reply)
    {
        std::lock_guard lock(m_mutex);
        // A second reply under the same key replaces the first. While it stands, the request
        // leaves the lists as they are.
        m_overrides.insert(methodAndPath, reply);
    }
    void forget(const QByteArray &methodAndPath)
    {
        std::lock_guard lock(m_mutex);
        m_overrides.remove(methodAndPath);
    }
    void setWatchlist(const QJsonArray &list)
    {
        std::lock_guard lock(m_mutex);
        m_watchlist = list;
    }
    void setHistory(const QJsonArray &list)
    {
        std::lock_guard lock(m_mutex);
        m_history = list;
    }
    QList<qint64> watchlistIds() const
    {
        std::lock_guard lock(m_mutex);
        return idsOf(m_watchlist);
    }
    QList<qint64> historyIds() const
    {
        std::lock_guard lock(m_mutex);
        return idsOf(m_history);
    }

private:
    static QList<qint64> idsOf(const QJsonArray &list)
    {
        QList<qint64> ids;
        // An entry without a numeric "anime_id" is reported as 0.
        for (const QJsonValue &v : list)
            ids.append(v.toObject().value("anime_id").toInteger());
        return ids;
    }
    static Reply ok() { return Reply::json(200, "{}"); }

    Reply handle(const Request &request)
    {
        std::lock_guard lock(m_mutex);
        const QByteArray key = request.method + ' ' + request.path;
        // The match is exact: a reply for "DELETE /auth/history" does not cover "DELETE
        // /auth/history/7".
        if (m_overrides.contains(key))
            return m_overrides.value(key);
        // The pairs carry pointers, so the branches below change the members themselves and not
        // copies.
        for (auto [name, list] : { std::pair { QByteArray("watchlist"), &m_watchlist },
                                   std::pair { QByteArray("history"), &m_history } }) {
            const QByteArray path = "/auth/" + name;
            if (key == "GET " + path)
                return Reply::json(200, QJsonDocument(QJsonObject { { QString::fromLatin1(name), *list } })
                                                .toJson(QJsonDocument::Compact));
            if (key == "POST " + path) {
                // The newest entry goes first, and an id already listed is added again.
                list->prepend(QJsonDocument::fromJson(request.body).object());
                return ok();
            }
            if (key == "DELETE " + path) {
                *list = QJsonArray();
                return ok();
            }
            if (request.method == "DELETE" && request.path.startsWith(path + '/')) {
                const qint64 id = request.path.mid(path.size() + 1).toLongLong();
                // Walking backwards keeps the indexes still to visit valid after a removal.
                for (qsizetype i = list->size() - 1; i >= 0; --i)
                    if (list->at(i).toObject().value("anime_id").toInteger() == id)
                        list->removeAt(i);
                return ok();
            }
        }
        return Reply::json(404, "{}");
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QHash<QByteArray, Reply> m_overrides;
    QJsonArray m_watchlist;
    QJsonArray m_history;
};
