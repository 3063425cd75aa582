#pragma once

#include "PagedList.h"
#include "api/ListsClient.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One of the two lists of the lists page, the watchlist or the history, as cards in a grid. It is
// read in one piece (the server does not page it) and only when the page says so; afterwards the
// page edits it in place as the server confirms each change.
class ListEntries : public PagedList<ListEntry>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the lists page")

public:
    enum Role {
        AnimeIdRole = Qt::UserRole + 1,
        AnimeTitleRole, // "" when the server sent none
        AnimePosterUrlRole,
        // The quick information's one row: the title, or "نامشخص" when the server sent none.
        InfoTitleRole,
        // Whether the title is in the page's copy of the watchlist's ids (the history's hearts).
        InWatchlistRole,
    };
    Q_ENUM(Role)

    using Fetch = std::function<Future<QList<ListEntry>>()>;

    // `fetch` reads the whole list; `watchlistIds` is the page's set, read for InWatchlistRole.
    ListEntries(Fetch fetch, const QSet<qint64> *watchlistIds, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    // The list fetches only when the page reloads it, never because a view asks for more.
    bool canFetchMore(const QModelIndex &) const override { return false; }

    // Starts reading the list again in place of what it held; the returned future is that read,
    // so the page can wait for both lists and its minimum loading time together.
    Future<QList<ListEntry>> load();

    const ListEntry *entry(int row) const;
    bool contains(qint64 animeId) const;

    qsizetype removeAnime(qint64 animeId);
    void prepend(const ListEntry &entry) { insertRow(0, entry); }
    void removeAll() { removeAllRows(); }
    // The watchlist's ids changed: the hearts are drawn again.
    void watchlistIdsChanged();

protected:
    Future<QList<ListEntry>> fetchPage(int page) override;
    QVariant roleData(const ListEntry &row, int role) const override;

private:
    Fetch m_fetch;
    const QSet<qint64> *m_watchlistIds;
    Future<QList<ListEntry>> m_current;
};
