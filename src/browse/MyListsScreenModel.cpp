/*
 * Loads the watchlist and the history together and applies the user's changes to them after the
 * server has confirmed. Both lists point at the one id set kept here, which decides the hearts, so
 * it is replaced through setWatchlistIds. Each load takes a new generation number; answers to
 * loads and edits compare theirs with the current one and leave the rows alone when a newer load
 * has begun. The clear button's state is derived from loading, error and row count, and is
 * recomputed whenever one of them changes.
 */
#include "MyListsScreenModel.h"

#include "Clock.h"
#include "Durations.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "ui/CardGrid.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcLists, "zorvane.lists")

namespace {
using Entries = QList<ListEntry>;
}

MyListsScreenModel::MyListsScreenModel(QObject *parent)
    : QObject(parent),
      m_watchlist(&ListsClient::getWatchlist, &m_watchlistIds, this),
      m_history(&ListsClient::getHistory, &m_watchlistIds, this)
{
    connect(&m_watchlist, &PagedListModel::countChanged, this, &MyListsScreenModel::updateClearEnabled);
    connect(&m_history, &PagedListModel::countChanged, this, &MyListsScreenModel::updateClearEnabled);
    reload();
}

// Recognised by wording: LoginFirstMessage contains this phrase, and so may a failure text from
// elsewhere. Rewording the message without this phrase would turn the log-in state into an
// ordinary error.
bool MyListsScreenModel::loginRequested() const
{
    return m_errorText.contains(QStringLiteral("وارد حساب کاربری"));
}

void MyListsScreenModel::setTabIndex(int index)
{
    const std::optional<ListType> type = typeOf(index);
    if (!type || *type == m_tab)
        return;
    m_tab = *type;
    emit tabChanged();
    updateClearEnabled();
}

int MyListsScreenModel::columnsFor(qreal width)
{
    return CardGrid::columns(width, 2, 8, 200);
}

void MyListsScreenModel::reload()
{
    // Also outdates edits still waiting for the server: one sent under generation 2 finds 3 here
    // and no longer touches the rows.
    const quint64 generation = ++m_loadGeneration;
    // Set before the lists start loading, so that row counts changing during the load cannot
    // enable the clear button.
    m_loading = true;
    m_errorText.clear();
    emit stateChanged();
    updateClearEnabled();

    // Asked at every load: the session may have lapsed while the program ran. Without one,
    // nothing is sent.
    using Both = std::pair<Result<Entries>, Result<Entries>>;
    QFuture<Both> fetched;
    if (SessionStore::instance()->isLoggedIn()) {
        fetched = whenBoth(m_watchlist.load(), m_history.load());
    } else {
        const Result<Entries> refused(Failure::plain(LoginFirstMessage));
        fetched = QtFuture::makeReadyFuture(Both(refused, refused));
    }
    // However fast the server answers, the placeholder stays for the minimum loading time.
    QFuture<void> minimum = Clock::instance()->delay(Durations::WatchlistMinimumLoading);
    // A void future has no value to pair, so the delay is turned into a Done; the page's answer is
    // then both.first.
    const auto done = whenBoth(fetched, minimum.then([] { return Done {}; }));

    onReady(done, this, [this, generation](const auto &both) {
        if (generation != m_loadGeneration)
            return; // a newer load took over
        const auto &[watchlist, history] = both.first;
        if (watchlist.ok() && history.ok()) {
            setWatchlistIds(ListsClient::idsOf(watchlist.value()));
        } else {
            // One failed list fails the whole page. When both failed, the watchlist's failure is
            // the one shown.
            const Failure &failure = watchlist.ok() ? history.failure() : watchlist.failure();
            m_errorText = failure.textForm();
            qCDebug(lcLists).noquote() << "Lists could not load:" << m_errorText;
        }
        m_loading = false;
        emit stateChanged();
        updateClearEnabled();
    });
}

// Compares instead of casting, because list() takes anything that is not the watchlist for the
// history; an unknown number has to be stopped here.
std::optional<ListType> MyListsScreenModel::typeOf(int listType)
{
    if (listType == int(ListType::watchlist))
        return ListType::watchlist;
    if (listType == int(ListType::history))
        return ListType::history;
    return std::nullopt;
}

void MyListsScreenModel::setWatchlistIds(QSet<qint64> ids)
{
    // Assigning into the member keeps its address, which both lists hold. The history must then be
    // told, as its rows themselves did not change.
    m_watchlistIds = std::move(ids);
    m_history.watchlistIdsChanged();
}

void MyListsScreenModel::updateClearEnabled()
{
    const bool enabled = !m_loading && m_errorText.isEmpty() && list(m_tab)->count() > 0;
    if (enabled == m_clearEnabled)
        return;
    m_clearEnabled = enabled;
    emit clearEnabledChanged();
}

void MyListsScreenModel::toggleWatchlist(int listType, int row)
{
    const std::optional<ListType> type = typeOf(listType);
    const ListEntry *found = type ? list(*type)->entry(row) : nullptr;
    if (!found)
        return;
    // Copied, because the rows may be replaced or removed before the answer arrives, and the entry
    // may have to be prepended then.
    const ListEntry entry = *found;
    // One request per title at a time: a second press while the first is on its way does nothing.
    if (m_pendingToggles.contains(entry.animeId))
        return;
    // The direction is fixed at the press and captured, so the answer is applied as the request
    // was sent.
    const bool wasIn = m_watchlistIds.contains(entry.animeId);

    Future<Done> call;
    if (wasIn)
        call = ListsClient::removeFromWatchlist(entry.animeId);
    else if (!entry.animeTitle || !entry.animePosterUrl)
        call = readyFuture<Done>(Failure::plain(QStringLiteral("An entry without a title or a poster URL cannot be added")));
    else
        call = ListsClient::addToWatchlist(entry.animeId, *entry.animePosterUrl, *entry.animeTitle);
    // Entered before the callback is attached: the callback takes the id out again, and an id
    // added after that would block this heart for good.
    m_pendingToggles.insert(entry.animeId);

    const quint64 generation = m_loadGeneration;
    onReady(call, this, [this, entry, wasIn, generation](const Result<Done> &done) {
        // Taken out ahead of the early returns, so a failure or an outdated answer leaves the
        // heart usable.
        m_pendingToggles.remove(entry.animeId);
        if (!done) {
            qCDebug(lcLists).noquote() << "Watchlist change failed:" << done.failure().textForm();
            emit message(WatchlistFailedText);
            return;
        }
        // A load started since then shows the server's lists; they are not edited in the meantime.
        if (generation != m_loadGeneration)
            return;
        QSet<qint64> ids = m_watchlistIds;
        if (wasIn) {
            ids.remove(entry.animeId);
            m_watchlist.removeAnime(entry.animeId);
        } else {
            ids.insert(entry.animeId);
            if (!m_watchlist.contains(entry.animeId))
                m_watchlist.prepend(entry);
        }
        setWatchlistIds(std::move(ids));
    });
}

bool MyListsScreenModel::pickForHistoryRemoval(int row)
{
    const ListEntry *entry = m_history.entry(row);
    m_pickedForRemoval = entry ? std::optional<qint64>(entry->animeId) : std::nullopt;
    return entry != nullptr;
}

void MyListsScreenModel::removePickedFromHistory()
{
    // The pick is emptied before the request goes out, so a second confirmation finds nothing to
    // remove.
    if (const auto picked = std::exchange(m_pickedForRemoval, std::nullopt))
        removeFromHistory(*picked);
}

void MyListsScreenModel::removeFromHistory(qint64 animeId)
{
    const quint64 generation = m_loadGeneration;
    onReady(ListsClient::removeFromHistory(animeId), this, [this, animeId, generation](const Result<Done> &done) {
        if (!done) {
            qCDebug(lcLists).noquote() << "History entry not removed:" << done.failure().textForm();
            emit message(HistoryRemoveFailedText);
            return;
        }
        // Only the edit depends on the generation; the message is still shown, since the server
        // did remove the title.
        if (generation == m_loadGeneration)
            m_history.removeAnime(animeId); // every entry of the title, should it be listed twice
        emit message(HistoryRemovedText);
    });
}

void MyListsScreenModel::clearList(int listType)
{
    const std::optional<ListType> type = typeOf(listType);
    if (!type)
        return;
    const Future<Done> call = *type == ListType::watchlist ? ListsClient::clearWatchlist() : ListsClient::clearHistory();
    const quint64 generation = m_loadGeneration;
    // The type is captured because the user may switch tabs while the request runs.
    onReady(call, this, [this, type = *type, generation](const Result<Done> &done) {
        if (!done) {
            emit message(ClearFailedLead + done.failure().textForm());
            return;
        }
        if (generation == m_loadGeneration) {
            list(type)->removeAll();
            // Emptying the watchlist also puts out the hearts in the history, which are drawn from
            // the id set.
            if (type == ListType::watchlist)
                setWatchlistIds({});
        }
        emit message(ClearedText);
    });
}

void MyListsScreenModel::openEntry(int listType, int row)
{
    const std::optional<ListType> type = typeOf(listType);
    const ListEntry *entry = type ? list(*type)->entry(row) : nullptr;
    if (!entry)
        return;
    m_titleOpen = true;
    Navigation::instance()->push(Screens::title(entry->animeId, entry->animeTitle.value_or(QString())));
}

void MyListsScreenModel::shownAgain()
{
    // Watching or editing on the title screen may have changed both lists.
    if (!m_titleOpen)
        return;
    // Cleared so that one visit to a title causes one reload. The page's first showing finds the
    // flag unset and does not repeat the constructor's load.
    m_titleOpen = false;
    reload();
}
