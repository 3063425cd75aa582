/*
 * Holds one list of titles that is fetched whole through a supplied function and then edited in
 * place. load() goes through the base class's reload, fetchPage starts the read, and the same
 * future serves the rows and the caller.
 */
#include "ListEntries.h"

#include <algorithm>

ListEntries::ListEntries(Fetch fetch, const QSet<qint64> *watchlistIds, QObject *parent)
    : PagedList(Paging::Unpaged, parent), m_fetch(std::move(fetch)), m_watchlistIds(watchlistIds)
{
}

Future<QList<ListEntry>> ListEntries::load()
{
    reload(); // asks for page 1, which fetchPage hands out and keeps
    return m_current;
}

Future<QList<ListEntry>> ListEntries::fetchPage(int)
{
    m_current = m_fetch();
    return m_current;
}

// The pointer leads into the model's own rows, so it must not be kept across a change to them.
const ListEntry *ListEntries::entry(int row) const
{
    return row >= 0 && row < rows().size() ? &rows().at(row) : nullptr;
}

bool ListEntries::contains(qint64 animeId) const
{
    return std::any_of(rows().begin(), rows().end(), [animeId](const ListEntry &e) { return e.animeId == animeId; });
}

qsizetype ListEntries::removeAnime(qint64 animeId)
{
    return removeRowsWhere([animeId](const ListEntry &e) { return e.animeId == animeId; });
}

void ListEntries::watchlistIdsChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), { InWatchlistRole });
}

QVariant ListEntries::roleData(const ListEntry &row, int role) const
{
    switch (role) {
    case AnimeIdRole:
        return row.animeId;
    case AnimeTitleRole:
        return row.animeTitle.value_or(QString());
    case AnimePosterUrlRole:
        return row.animePosterUrl.value_or(QString());
    case InfoTitleRole:
        return row.animeTitle.value_or(QStringLiteral("نامشخص"));
    case InWatchlistRole:
        // Looked up at each call in a set owned elsewhere, so a change to that set needs
        // watchlistIdsChanged(); without a set the answer is false.
        return m_watchlistIds && m_watchlistIds->contains(row.animeId);
    }
    return {};
}
