/*
 * Turns submitted text into a catalogue search and keeps the hearts in step with a local set of
 * watchlist ids. submit() hands the query to the result list, whose reload() leads to fetchPage();
 * the list's signals come back as stateChanged, and state() is worked out afresh on each read. The
 * rows hold no heart of their own: roleData() looks the id up in the model's set, so a change to
 * that set must be followed by watchlistChanged().
 */
#include "SearchScreenModel.h"

#include "QuickInfo.h"
#include "Navigation.h"
#include "api/CatalogueClient.h"
#include "api/ListsClient.h"
#include "ui/TitleAlignment.h"
#include "ui/CardGrid.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSearch, "zorvane.search")

SearchResults::SearchResults(const QSet<qint64> *watchlistIds, QObject *parent)
    : PagedList(Paging::Unpaged, parent), m_watchlistIds(watchlistIds)
{
    // Nothing is searched before the user submits a query.
    setViewsFetch(false);
}

void SearchResults::search(const QString &query)
{
    // Set before reload(), since fetchPage() takes the query from here.
    m_query = query;
    reload();
}

void SearchResults::watchlistChanged()
{
    // An empty list has no last row to name. Only the heart's role is announced, so views need not
    // read the other roles again.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), { InWatchlistRole });
}

Future<QList<AnimeSummary>> SearchResults::fetchPage(int)
{
    return CatalogueClient::search(m_query);
}

QVariant SearchResults::roleData(const AnimeSummary &row, int role) const
{
    switch (role) {
    case AnimeIdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case PosterUrlRole:
        return row.posterUrl;
    case RatingLineRole:
        return row.ratingLine();
    case TitleAlignmentRole:
        return TitleAlignment::horizontal(row.title);
    case InWatchlistRole:
        return m_watchlistIds->contains(row.id);
    }
    return {};
}

QString SearchScreenModel::filterInput(const QString &text)
{
    // Explicit ranges, because QChar's own letter and digit tests would also let Persian ones
    // through: "Re:Zero 2" becomes "ReZero 2".
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || c.isSpace())
            kept.append(c);
    }
    return kept;
}

int SearchScreenModel::columnsFor(qreal width)
{
    return CardGrid::columns(width, 1);
}

QVariantList SearchScreenModel::quickInfoOf(const AnimeSummary &title)
{
    return quickInfoRows(title.title, title.releaseYear.value_or(QStringLiteral("نامشخص")),
                         title.ratingText().value_or(QStringLiteral("N/A")));
}

// The results keep a pointer to m_watchlistIds, which is declared before them and so outlives
// them.
SearchScreenModel::SearchScreenModel(QObject *parent) : QObject(parent), m_results(&m_watchlistIds)
{
    for (auto signal : { &PagedListModel::firstLoadPendingChanged, &PagedListModel::failureTextChanged,
                         &PagedListModel::countChanged })
        connect(&m_results, signal, this, &SearchScreenModel::stateChanged);
    connect(&m_results, &PagedListModel::failureTextChanged, this, [this] {
        if (!m_results.failureText().isEmpty())
            qCDebug(lcSearch).noquote() << "Search failed:" << m_results.failureText();
    });
}

SearchScreenModel::State SearchScreenModel::state() const
{
    // The order decides: a failed search with no rows must read as Failed, not NoResults, and a
    // pending one as Searching whatever the row count.
    if (m_query.isEmpty())
        return State::Idle;
    if (m_results.firstLoadPending())
        return State::Searching;
    if (!m_results.failureText().isEmpty())
        return State::Failed;
    return m_results.count() > 0 ? State::Results : State::NoResults;
}

void SearchScreenModel::submit(const QString &fieldText)
{
    const QString query = fieldText.trimmed();
    if (query.isEmpty())
        return;
    // Set first, so that a stateChanged raised inside search() already finds the new query; the
    // emit below covers the change of the query itself.
    m_query = query;
    m_results.search(query);
    emit stateChanged();
}

void SearchScreenModel::openResult(int index)
{
    if (index < 0 || index >= m_results.count())
        return;
    const AnimeSummary &title = m_results.rows().at(index);
    m_titleOpened = true;
    Navigation::instance()->push(Screens::title(title.id, title.title));
}

QVariantList SearchScreenModel::quickInfo(int index) const
{
    if (index < 0 || index >= m_results.rows().size())
        return {};
    return quickInfoOf(m_results.rows().at(index));
}

void SearchScreenModel::toggleWatchlist(int index)
{
    if (index < 0 || index >= m_results.count())
        return;
    const AnimeSummary &title = m_results.rows().at(index);
    // Copied, as the answer may come after a newer search has replaced the rows.
    const qint64 animeId = title.id;
    // Flips at once; the server's refusal (or the lack of a session) flips it back.
    const bool wasIn = m_watchlistIds.contains(animeId);
    if (wasIn)
        m_watchlistIds.remove(animeId);
    else
        m_watchlistIds.insert(animeId);
    watchlistChanged();

    const Future<Done> call = wasIn ? ListsClient::removeFromWatchlist(animeId)
                                    : ListsClient::addToWatchlist(animeId, title.posterUrl, title.title);
    onReady(call, this, [this, animeId, wasIn](const Result<Done> &done) {
        if (done)
            return;
        qCDebug(lcSearch).noquote() << "Watchlist change failed:" << done.failure().textForm();
        if (wasIn)
            m_watchlistIds.insert(animeId);
        else
            m_watchlistIds.remove(animeId);
        watchlistChanged();
        emit message(WatchlistFailedText);
    });
}

void SearchScreenModel::pageShown()
{
    if (m_shownOnce)
        return;
    // Set before the answer is known, so a failed read is not tried again by a later pageShown().
    m_shownOnce = true;
    refreshWatchlistIds();
}

void SearchScreenModel::pageUncovered()
{
    if (!m_titleOpened)
        return;
    // Cleared so that the next screen closed over the page causes no read unless a title was
    // opened again.
    m_titleOpened = false;
    refreshWatchlistIds();
}

void SearchScreenModel::refreshWatchlistIds()
{
    ListsClient::refreshWatchlistIds(this, &m_watchlistIds, [this](bool refreshed) {
        if (refreshed)
            watchlistChanged();
    });
}

void SearchScreenModel::watchlistChanged()
{
    m_results.watchlistChanged();
}
