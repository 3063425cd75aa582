/*
 * Loads one title and answers for what its screen shows and does. reload() gets the record by id
 * or by a title lookup, hold() stores it with the maps built from it, and checkLists() then tells
 * the history and reads the watchlist. Loading ends when both this chain and the minimum time are
 * done, and stateChanged then makes the view read the new record. A counter raised by each
 * reload() lets answers of older loads be recognised and dropped. The press handlers end in a
 * message, a question to the view, a pushed screen or the browser.
 */
#include "TitleScreenModel.h"

#include "Clock.h"
#include "Durations.h"
#include "FileChoice.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "api/CatalogueClient.h"
#include "api/ListsClient.h"
#include "platform/Launcher.h"
#include "ui/CardGrid.h"

#include <QLoggingCategory>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcTitle, "zorvane.title")

namespace {

bool loggedIn()
{
    return SessionStore::instance()->isLoggedIn();
}

QVariantList relatedCards(const QList<AnimeDetail::Related> &related)
{
    QVariantList cards;
    cards.reserve(related.size());
    for (const AnimeDetail::Related &entry : related)
        cards.append(QVariantMap { { QStringLiteral("title"), entry.title }, { QStringLiteral("posterUrl"), entry.posterUrl } });
    return cards;
}

// A group with two seasons of 12 files each and 3 plain links becomes one map with two season
// maps, each with count 12, and linkCount 3. The order is kept, because filesOf() finds a group
// and a season by these same positions.
QVariantList groupMaps(const QList<AnimeDetail::FileGroup> &groups)
{
    QVariantList maps;
    maps.reserve(groups.size());
    for (const AnimeDetail::FileGroup &group : groups) {
        QVariantList seasons;
        seasons.reserve(group.seasons.size());
        for (const AnimeDetail::Season &season : group.seasons)
            seasons.append(QVariantMap { { QStringLiteral("name"), season.name }, { QStringLiteral("count"), int(season.files.size()) } });
        maps.append(QVariantMap { { QStringLiteral("title"), group.title },
                                  { QStringLiteral("seasons"), seasons },
                                  { QStringLiteral("linkCount"), int(group.files.size()) } });
    }
    return maps;
}

// Both the deadline and the list calls may try to end the same load, and the first one wins. The
// deadline removes the calls with deleteLater(), so an answer can still arrive before they are
// gone; it must not finish the promise a second time.
template<typename T>
void finish(QPromise<Result<T>> &promise, Result<T> result)
{
    if (promise.future().isFinished())
        return; // the lists' deadline came first
    promise.addResult(std::move(result));
    promise.finish();
}

} // namespace

TitleScreenModel::TitleScreenModel(QObject *parent) : QObject(parent)
{
    connect(SessionStore::instance(), &SessionStore::changed, this, &TitleScreenModel::updateHeart);
    // The starting value is set without a signal; updateHeart() then reports only changes from it.
    m_heartShown = loggedIn();
}

QList<AnimeDetail::File> TitleScreenModel::filesOf(int group, int season) const
{
    const QList<AnimeDetail::FileGroup> &groups = shown().fileGroups;
    if (group < 0 || group >= groups.size())
        return {};
    const AnimeDetail::FileGroup &chosen = groups.at(group);
    // Tested before the range check, which would turn -1 away as a season that does not exist.
    if (season == -1)
        return chosen.files;
    if (season < 0 || season >= chosen.seasons.size())
        return {};
    return chosen.seasons.at(season).files;
}

ResumePositions::Mark TitleScreenModel::markOf(const QString &url) const
{
    // A URL without a stored mark gives a default one. The lookup must go through key(), since the
    // marks are filed under that and not under the plain URL.
    return m_marks.value(ResumePositions::key(url));
}

void TitleScreenModel::refreshMarks()
{
    // The whole set is compared, so coming back from the player with nothing changed does not make
    // the open lists read their rows again.
    QHash<QString, ResumePositions::Mark> marks = ResumePositions().marks();
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    emit marksChanged();
}

// Only stores the id: a change made after the first load takes effect at the next reload().
void TitleScreenModel::setAnimeId(qint64 id)
{
    if (id == m_animeId)
        return;
    m_animeId = id;
    emit inputChanged();
}

void TitleScreenModel::setAnimeTitle(const QString &title)
{
    if (title == m_animeTitle)
        return;
    m_animeTitle = title;
    emit inputChanged();
    emit stateChanged(); // the title bar falls back on it
}

QString TitleScreenModel::barTitle() const
{
    // Until a record with a title is held, the bar shows the title the screen was opened with,
    // while name() stays empty.
    return shown().title.value_or(m_animeTitle);
}

QString TitleScreenModel::name() const
{
    return shown().title.value_or(QString());
}

QString TitleScreenModel::posterUrl() const
{
    return shown().posterUrl.value_or(QString());
}

QString TitleScreenModel::yearText() const
{
    return shown().releaseYear;
}

QString TitleScreenModel::airStatus() const
{
    return shown().airStatus;
}

QString TitleScreenModel::ratingText() const
{
    return shown().malRating;
}

QString TitleScreenModel::story() const
{
    return shown().story;
}

QStringList TitleScreenModel::genres() const
{
    return shown().genres;
}

const AnimeDetail &TitleScreenModel::shown() const
{
    // Static, so the reference outlives the call. A reference to the held record is good only
    // until hold() replaces it, so use it within one call and do not keep it across a load.
    static const AnimeDetail none;
    return m_detail ? *m_detail : none;
}

void TitleScreenModel::hold(std::optional<AnimeDetail> detail)
{
    // The maps are rebuilt together with the record because the view's positions in them are used
    // on the record's own lists. Only the file groups are announced here; the other properties
    // wait for the stateChanged at the end of the load.
    m_detail = std::move(detail);
    m_related = m_detail ? relatedCards(m_detail->related) : QVariantList();
    m_fileGroups = m_detail ? groupMaps(m_detail->fileGroups) : QVariantList();
    emit fileGroupsChanged();
    refreshMarks();
}

int TitleScreenModel::relatedColumns(qreal width)
{
    // A width of 1000 gives 5 columns (5.55 rounded down), 300 is raised from 1 to 2, and 2000 is
    // cut from 11 to 10.
    return CardGrid::columns(width);
}

void TitleScreenModel::reload()
{
    // Each callback below keeps this number and compares it with the member, which has moved on if
    // another load began meanwhile.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_errorText.clear();
    emit stateChanged();

    Future<Fetched> fetch;
    // Fits a record's answer to Fetched: a failure passes through with only its value type
    // changed, and a null record stays an answer without a record, not a title that was not found.
    const auto answered = [](const Result<std::optional<AnimeDetail>> &detail) -> Result<Fetched> {
        if (!detail)
            return detail.failed<Fetched>();
        return Fetched { detail.value() };
    };
    if (m_animeId > 0) {
        fetch = Futures::then(CatalogueClient::getAnimeRecord(m_animeId), answered);
    } else if (!m_animeTitle.isEmpty()) {
        fetch = Futures::thenStart(CatalogueClient::findAnimeIdByTitle(m_animeTitle), [answered](std::optional<qint64> id) {
            if (!id)
                return readyFuture<Fetched>(Fetched { std::nullopt, true });
            return Futures::then(CatalogueClient::getAnimeRecord(*id), answered);
        });
    } else {
        // With neither id nor title there is nothing to ask, so the load ends with no record and
        // no error.
        fetch = readyFuture<Fetched>(Fetched());
    }

    // The fetch counts as done once the lists have been told, so the heart is right when the
    // content shows.
    auto fetched = std::make_shared<QPromise<Result<LoadEnd>>>();
    fetched->start();
    delete m_listCalls.data(); // a newer load: the older one's list calls are abandoned
    const QDateTime started = Clock::instance()->now();
    // An older load stops here before hold(), or its record could replace the newer one's.
    onReady(fetch, this, [this, generation, fetched, started](const Result<Fetched> &result) {
        if (generation != m_loadGeneration)
            return;
        if (!result || result.value().noSuchTitle) {
            if (!result)
                qCDebug(lcTitle).noquote() << "Title could not load:" << result.failure().textForm();
            else
                qCDebug(lcTitle) << "No title goes by the name the screen was opened with";
            // The message goes out at once, while the error view waits for the minimum time.
            // hold() is not reached, so a record from an earlier load stays held.
            emit message(LoadFailedMessage);
            finish(*fetched, result ? Result<LoadEnd>(LoadEnd::NoSuchTitle) : result.failed<LoadEnd>());
            return;
        }
        hold(result.value().detail);
        if (!m_detail || !loggedIn()) {
            finish(*fetched, Result<LoadEnd>(LoadEnd::Answered));
            return;
        }
        // The history and watchlist calls have no deadline of their own; they get what is left
        // of the title's: once it has passed, the detail shows and whatever of them still runs
        // is abandoned (their failures never show anyway).
        const qint64 left = Durations::TitleRequestTimeout - started.msecsTo(Clock::instance()->now());
        m_listCalls = new QObject(this);
        // The timer hangs on the same object as the list calls, so deleting that object when the
        // load ends also stops the deadline.
        Clock::instance()->schedule(std::max<qint64>(left, 0), m_listCalls, [this, fetched] {
            qCDebug(lcTitle) << "Watchlist and history calls abandoned at the title's deadline";
            m_listCalls->deleteLater(); // its own timer is running this
            m_listCalls = nullptr;
            finish(*fetched, Result<LoadEnd>(LoadEnd::Answered));
        });
        checkLists(generation, [fetched] { finish(*fetched, Result<LoadEnd>(LoadEnd::Answered)); });
    });
    // Runs beside the fetch, not after it: with a minimum of 500 ms, a load done at 200 shows at
    // 500 and one done at 800 shows at 800.
    const Future<Done> minimum = Clock::instance()->delay(Durations::TitleMinimumLoading).then([] { return Result<Done>(Done {}); });

    onReady(whenBoth(fetched->future(), minimum), this, [this, generation](const auto &both) {
        if (generation != m_loadGeneration)
            return; // a newer load took over
        delete m_listCalls.data(); // done with, and so is its deadline
        const Result<LoadEnd> &end = both.first;
        // Decided by what the load ended in, never by a failure's text: whatever a server or the
        // transfer says, only a lookup that found no title is "not found".
        if (!end)
            m_errorText = LoadErrorText;
        else if (end.value() == LoadEnd::NoSuchTitle)
            m_errorText = NotFoundText;
        m_loading = false;
        updateHeart();
        emit stateChanged();
    });
}

void TitleScreenModel::checkLists(quint64 generation, const std::function<void()> &after)
{
    // The history entry first, then whether the heart is filled; neither failure shows.
    const auto id = m_detail->id;
    // If one of the three is lacking, a ready failure takes the place of the call, so the chain
    // still goes on to the watchlist.
    const Future<Done> history
            = id && m_detail->posterUrl && m_detail->title
            ? ListsClient::addToHistory(*id, *m_detail->posterUrl, *m_detail->title)
            : readyFuture<Done>(Failure::plain(QStringLiteral("A title without an id, poster URL or title cannot enter the history")));
    // Kept in a local because the deadline clears m_listCalls while the object itself lives a
    // little longer; the second call must hang on the same object as the first.
    QObject *scope = m_listCalls;
    onReady(history, scope, [this, scope, generation, id, after](const Result<Done> &added) {
        if (!added)
            qCDebug(lcTitle).noquote() << "Could not add to history:" << added.failure().textForm();
        onReady(ListsClient::getWatchlist(), scope, [this, generation, id, after](const Result<QList<ListEntry>> &entries) {
            if (!entries) {
                qCDebug(lcTitle).noquote() << "Could not fetch watchlist status:" << entries.failure().textForm();
            } else if (generation == m_loadGeneration) {
                // A title without an id counts as not in the watchlist. After a failed fetch this
                // is skipped and the heart keeps its last state.
                const bool in = id && ListsClient::idsOf(entries.value()).contains(*id);
                if (in != m_inWatchlist) {
                    m_inWatchlist = in;
                    emit watchlistChanged();
                }
            }
            // Runs after a failure too; otherwise the load would stay open until the deadline.
            after();
        });
    });
}

void TitleScreenModel::updateHeart()
{
    const bool shown = loggedIn();
    if (shown == m_heartShown)
        return;
    m_heartShown = shown;
    emit heartShownChanged();
}

void TitleScreenModel::toggleWatchlist()
{
    if (!m_detail || m_watchlistBusy)
        return;
    // Set before the call starts, so a second press is turned away. It is cleared on success and
    // failure alike, or the heart would stay blocked.
    m_watchlistBusy = true;
    emit watchlistChanged();

    const auto id = m_detail->id;
    const auto poster = m_detail->posterUrl;
    const auto title = m_detail->title;
    // Kept from the moment of the press: the answer sets the opposite of this value and picks the
    // matching text, even if checkLists() changed the member meanwhile.
    const bool wasIn = m_inWatchlist;
    Future<Done> change;
    if (!id || !poster || !title)
        change = readyFuture<Done>(Failure::plain(QStringLiteral("A title without an id, poster URL or title cannot be marked")));
    else if (wasIn)
        change = ListsClient::removeFromWatchlist(*id);
    else
        change = ListsClient::addToWatchlist(*id, *poster, *title);

    onReady(change, this, [this, wasIn](const Result<Done> &done) {
        if (done) {
            m_inWatchlist = !wasIn;
            emit message(wasIn ? RemovedText : AddedText);
        } else {
            qCDebug(lcTitle).noquote() << "Watchlist change failed:" << done.failure().textForm();
            emit message(WatchlistFailedText);
        }
        m_watchlistBusy = false;
        emit watchlistChanged();
    });
}

void TitleScreenModel::openGenre(int index)
{
    const QStringList &names = shown().genres;
    if (index < 0 || index >= names.size())
        return;
    Navigation::instance()->push(Screens::genre(CatalogueClient::genreSlug(names.at(index)), names.at(index)));
}

void TitleScreenModel::openRelated(int index)
{
    const QList<AnimeDetail::Related> &entries = shown().related;
    if (index < 0 || index >= entries.size())
        return;
    // When there is no id, 0 is passed with the name, and a screen opened that way finds its
    // record by the title lookup in reload().
    const AnimeDetail::Related &entry = entries.at(index);
    // Only a title without either id is looked up by its name.
    if (entry.id)
        Navigation::instance()->push(Screens::title(*entry.id));
    else
        Navigation::instance()->push(Screens::title(0, entry.title));
}

void TitleScreenModel::pressFile(const QString &label, const QString &url)
{
    // The label and URL together decide. For the two questions nothing is opened yet: the view is
    // asked, and its choice comes back through playOnline() or download().
    switch (FileChoice::pressAction(label, url)) {
    case FileChoice::Press::InvalidLink:
        emit message(InvalidLinkText);
        return;
    case FileChoice::Press::AskPlayOrDownload:
        emit methodAsked(url, true);
        return;
    case FileChoice::Press::AskDownloadOnly:
        emit methodAsked(url, false);
        return;
    case FileChoice::Press::OpenOutside:
        if (!Launcher::openWebUrl(QUrl(url)))
            emit message(OpenFailedText + url);
        return;
    }
}

void TitleScreenModel::playOnline(const QString &url)
{
    // A format that cannot be played ends in a message, before any queue is built or player
    // pushed.
    if (!FileChoice::canPlay(url)) {
        emit message(UnsupportedFormatText);
        return;
    }
    // An episode plays on into the rest of its season.
    if (const auto queue = FileChoice::seasonQueue(shown().fileGroups, url))
        Navigation::instance()->push(Screens::player(*queue));
    else
        Navigation::instance()->push(Screens::player(url));
}

void TitleScreenModel::download(const QString &url)
{
    // The file name is derived from the URL here and handed over with it.
    Navigation::instance()->push(Screens::download(url, FileChoice::downloadFileName(url)));
}
