#pragma once

#include "TestHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <mutex>

// The catalogue behind a test server as a suite meets it: an account's watchlist and history kept
// as the catalogue keeps them, any "METHOD path" answered otherwise (a refusal, a held answer, a
// body of the test's own), and whatever else the suite serves through its own handler. Answers
// come on the server's thread, so everything here is guarded.
//
// The lists: GET /auth/<list> gives {"<list>": [entries]}; POST /auth/<list> puts the posted
// entry first; DELETE /auth/<list> empties the list; DELETE /auth/<list>/<id> takes every entry
// with that id (none is no refusal). Each answers 200 with "{}" when it changes the list.
class FakeCatalogue
{
public:
    using Reply = TestHttpServer::Reply;
    using Request = TestHttpServer::Request;
    using Handler = TestHttpServer::Handler;

    // A list entry for title `id`: "Title <id>", poster https://img.test/<id>.png.
    static QJsonObject entry(qint64 id);
    static QJsonArray entries(const QList<qint64> &ids);
    // What anything unknown gets: 404 with "{}".
    static Reply notFound();

    // Answers every request the server has no route for; routes a test sets still come first.
    void install(TestHttpServer &server);

    // Answers `methodAndPath` ("POST /auth/watchlist") with `reply` until forgotten; the lists
    // stay as they are.
    void answer(const QByteArray &methodAndPath, const Reply &reply);
    void forget(const QByteArray &methodAndPath);
    // The suite's own content: asked for whatever is neither answered above nor a list call.
    // Without it, such a request is not found.
    void serveOthers(Handler handler);

    void setWatchlist(const QJsonArray &list);
    void setWatchlistIds(const QList<qint64> &ids);
    void setHistory(const QJsonArray &list);
    void setHistoryIds(const QList<qint64> &ids);
    QList<qint64> watchlistIds() const;
    QList<qint64> historyIds() const;

private:
    Reply handle(const Request &request);
    // The list call's answer, or false when `request` is not one.
    bool handleList(const Request &request, Reply &reply);

    mutable std::mutex m_mutex;
    QHash<QByteArray, Reply> m_overrides;
    QJsonArray m_watchlist;
    QJsonArray m_history;
    Handler m_others;
};
