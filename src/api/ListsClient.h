#pragma once

#include "Result.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// One element of the watchlist or the history, as the server sends it; other members are ignored.
struct ListEntry
{
    qint64 animeId = 0;
    // Empty when the server sent none (absent or null): shown as "", but such an entry cannot be
    // put back on the watchlist, which needs both as text.
    std::optional<QString> animeTitle;
    std::optional<QString> animePosterUrl;

    bool operator==(const ListEntry &) const = default;

    // "anime_id" must be a JSON integer; the title and poster URL are strings, or absent or null.
    static Result<ListEntry> fromJson(const QJsonValue &value);
};

// The eight operations on the two lists each account keeps on the server. All are authenticated
// calls without a time-out: each takes SessionStore's headers first and fails with "User not
// authenticated", sending nothing, when no token is held. Success is 200 alone. Keeps no state.
class ListsClient
{
public:
    static constexpr int HistoryLimit = 50;

    static Future<QList<ListEntry>> getWatchlist();
    static Future<QList<ListEntry>> getHistory();
    static Future<Done> addToWatchlist(qint64 animeId, const QString &posterUrl, const QString &title);
    static Future<Done> removeFromWatchlist(qint64 animeId);
    static Future<Done> clearWatchlist();
    // Keeps each title once and the history at most HistoryLimit long: reads the history, deletes
    // the title's old entry, deletes the last entry when the list held HistoryLimit or more, then
    // posts. Stops at the first failure; what was deleted before it stays deleted.
    static Future<Done> addToHistory(qint64 animeId, const QString &posterUrl, const QString &title);
    static Future<Done> removeFromHistory(qint64 animeId);
    static Future<Done> clearHistory();

    // {"anime_id":…,"anime_title":…,"anime_poster_url":…} in exactly that order, UTF-8.
    static QByteArray entryBody(qint64 animeId, const QString &title, const QString &posterUrl);

    static QSet<qint64> idsOf(const QList<ListEntry> &entries);

    // The one way a screen refreshes its copy of the watchlist's ids. On success, and only while
    // `context` lives, `*ids` is emptied and refilled; on failure it keeps what it held and one
    // debug line is written. `after` (optional) runs on `context` afterwards with whether the set
    // was refreshed, so the screen can redraw. `failureLine` is the debug line a failure writes,
    // so each screen's line says where it came from.
    static void refreshWatchlistIds(QObject *context, QSet<qint64> *ids,
                                    std::function<void(bool refreshed)> after = {},
                                    const QString &failureLine = QStringLiteral("Could not fetch watchlist status"));
};
