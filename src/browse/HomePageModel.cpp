/*
 * Loads the slides, the sections and the watchlist ids side by side and joins them with a minimum
 * delay before the content is applied. Each reload() takes a new number, and a result that carries
 * an older number is dropped. Sections pass through layOutRows() into m_rows, which is filled
 * again when the content or the column count changes. A heart tap changes m_watchlistIds first and
 * undoes that if the call fails. The carousel runs on a chain of single delays, which a reload or
 * hiding the page stops.
 */
#include "HomePageModel.h"

#include "Clock.h"
#include "Durations.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "api/ListsClient.h"
#include "ui/TitleAlignment.h"

#include <QLoggingCategory>
#include <QPromise>

#include <memory>

Q_LOGGING_CATEGORY(lcHome, "zorvane.home")

namespace {

using Slides = QList<AnimeCard>;
using Sections = QList<HomeSection>;

bool loggedIn()
{
    return SessionStore::instance()->isLoggedIn();
}

} // namespace

std::optional<QString> HomePageModel::categoryPath(const QString &sectionTitle)
{
    // In this order: a title naming two categories takes the earlier one.
    static const std::pair<QString, QString> table[] = {
        { QStringLiteral("جدیدترین"), QStringLiteral("/archive/latest") },
        { QStringLiteral("برترین"), QStringLiteral("/archive/top-rated") },
        { QStringLiteral("اکشن"), QStringLiteral("/genre/action") },
        { QStringLiteral("کمدی"), QStringLiteral("/genre/comedy") },
        { QStringLiteral("فانتزی"), QStringLiteral("/genre/fantasy") },
    };
    const QString lower = sectionTitle.toLower();
    // For example, a title with both "اکشن" and "کمدی" gives /genre/action, wherever the two words
    // stand in it.
    for (const auto &[keyword, path] : table) {
        if (lower.contains(keyword))
            return path;
    }
    return std::nullopt;
}

HomePageModel::HomePageModel(QObject *parent) : QObject(parent)
{
    connect(SessionStore::instance(), &SessionStore::changed, this, &HomePageModel::updateHearts);
    // Set directly before the first reload(), whose updateHearts() then finds no difference and
    // emits nothing.
    m_heartsShown = loggedIn();
    reload();
}

QVariantList HomePageModel::slides() const
{
    QVariantList list;
    for (int i = 0; i < m_slides.size(); ++i) {
        const AnimeCard &slide = m_slides.at(i);
        const QString title = slide.title.value_or(QString());
        // A slide without an id carries animeId 0; "openable" is what tells that case apart.
        list.append(QVariantMap { { QStringLiteral("index"), i },
                                  { QStringLiteral("animeId"), slide.finalId.value_or(0) },
                                  { QStringLiteral("openable"), slide.finalId.has_value() },
                                  { QStringLiteral("title"), title },
                                  { QStringLiteral("posterUrl"), slide.posterUrl.value_or(QString()) },
                                  { QStringLiteral("titleAlignment"), TitleAlignment::horizontal(title) } });
    }
    return list;
}

void HomePageModel::setColumns(int columns)
{
    // A count below 1 becomes 1, so setColumns(0) on a new model, which starts at 1, changes
    // nothing.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // The rows are laid out before the signal, so its listeners find them already matching the new
    // count.
    layOutRows();
    emit columnsChanged();
}

void HomePageModel::setCarouselIndex(int index)
{
    if (index == m_carouselIndex)
        return;
    m_carouselIndex = index;
    emit carouselIndexChanged();
}

QVariantList HomePageModel::watchlistIdList() const
{
    QVariantList ids;
    for (qint64 id : m_watchlistIds)
        ids.append(id);
    return ids;
}

int HomePageModel::carouselAdvanceInterval()
{
    return Durations::CarouselAdvance;
}

void HomePageModel::reload()
{
    // The callback below keeps this number. If load 1 is still running when a second reload()
    // raises the counter to 2, load 1 compares 1 with 2 and leaves the page alone.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_errorText.clear();
    stopCarouselTimer();
    updateHearts();
    emit stateChanged();

    // The three requests run side by side; the watchlist's part never fails the load.
    const Future<Slides> slider = CatalogueClient::slider();
    const Future<Sections> sections = CatalogueClient::homeSections();
    // Stands for the watchlist step in the join below, so each branch has to finish it or the page
    // would stay loading. It is shared because a QPromise cannot be copied into the callback.
    auto watchlistDone = std::make_shared<QPromise<Result<Done>>>();
    watchlistDone->start();
    if (loggedIn()) {
        ListsClient::refreshWatchlistIds(
                this, &m_watchlistIds,
                [this, watchlistDone](bool refreshed) {
                    if (refreshed)
                        emit watchlistChanged();
                    watchlistDone->addResult(Done {});
                    watchlistDone->finish();
                },
                QStringLiteral("Could not fetch watchlist status on home page (win)"));
    } else {
        watchlistDone->addResult(Done {});
        watchlistDone->finish();
    }
    const auto fetched = whenBoth(whenBoth(slider, sections), watchlistDone->future());
    // However fast the server answers, the placeholder stays for the minimum loading time.
    const Future<Done> minimum = Clock::instance()->delay(Durations::HomeMinimumLoading).then([] { return Result<Done>(Done {}); });

    onReady(whenBoth(fetched, minimum), this, [this, generation](const auto &both) {
        if (generation != m_loadGeneration)
            return; // a newer load took over
        // The joins nest as ((slider, sections), watchlist) with the minimum delay, so first.first
        // is the slider and sections pair.
        const auto &[slideResult, sectionResult] = both.first.first;
        // Content is applied only when both requests succeeded, so slides and sections on the page
        // come from the same load.
        if (slideResult.ok() && sectionResult.ok()) {
            applyContent(slideResult.value(), sectionResult.value());
        } else {
            // When both failed, the slider's failure is the one logged; the user sees the same
            // text either way.
            const Failure &failure = slideResult.ok() ? sectionResult.failure() : slideResult.failure();
            qCDebug(lcHome).noquote() << "Home page could not load:" << failure.textForm();
            m_errorText = ConnectionErrorText;
        }
        // Cleared before stateChanged is emitted, since listeners read loading() in response.
        m_loading = false;
        updateHearts();
        emit stateChanged();
        if (m_errorText.isEmpty())
            restartCarouselTimer();
    });
}

void HomePageModel::applyContent(const QList<AnimeCard> &slides, const QList<HomeSection> &sections)
{
    m_slides = slides;
    m_sections = sections;
    // A shorter list can leave the index past its end: with 3 slides, index 4 goes back to 0,
    // while index 2 is kept.
    if (m_carouselIndex >= m_slides.size()) {
        m_carouselIndex = 0;
        emit carouselIndexChanged();
    }
    layOutRows();
}

void HomePageModel::layOutRows()
{
    // Only sections with titles to show; a section without any is left out, header and all.
    QList<HomeRows::Section> shown;
    for (const HomeSection &section : m_sections) {
        if (!section.animes.isEmpty())
            shown.append({ section.title, categoryPath(section.title), section.animes });
    }
    // Positions in `shown` can differ from those in m_sections: with sections A, B and C and B
    // empty, C is at 1, not 2. Card lookups therefore go through m_rows.sections().
    m_rows.setContent(shown, m_columns);
}

void HomePageModel::updateHearts()
{
    const bool shown = loggedIn();
    if (shown == m_heartsShown)
        return;
    m_heartsShown = shown;
    emit heartsShownChanged();
}

void HomePageModel::toggleWatchlist(const AnimeCard &title)
{
    if (!loggedIn()) {
        // The login state was read afresh above, so hearts still drawn from an earlier check are
        // brought up to date before the message.
        updateHearts();
        emit message(LoginFirstText);
        return;
    }
    // Marking goes by markedId, whereas openSlide() reads finalId and openCard() reads id.
    const auto id = title.markedId;
    if (!id)
        return; // a title without an id cannot be marked
    const qint64 animeId = *id;
    // Taken before the flip, because it selects the server call and tells the callback which way
    // to undo.
    const bool wasIn = m_watchlistIds.contains(animeId);
    if (wasIn)
        m_watchlistIds.remove(animeId);
    else
        m_watchlistIds.insert(animeId);
    emit watchlistChanged();

    Future<Done> call;
    if (wasIn) {
        call = ListsClient::removeFromWatchlist(animeId);
    } else {
        // Adding needs a poster and a title, removing only the id. A missing one becomes a ready
        // failure, so the callback below undoes the flip just as it does for a failed call.
        if (!title.posterUrl || !title.title)
            call = readyFuture<Done>(Failure::plain(QStringLiteral("A title without a poster URL or a title cannot be added")));
        else
            call = ListsClient::addToWatchlist(animeId, *title.posterUrl, *title.title);
    }
    onReady(call, this, [this, animeId, wasIn](const Result<Done> &done) {
        if (done)
            return;
        qCDebug(lcHome).noquote() << "Watchlist change failed:" << done.failure().textForm();
        // Only this id is put back, not a saved copy of the whole set, so changes made to other
        // titles in the meantime survive.
        if (wasIn)
            m_watchlistIds.insert(animeId);
        else
            m_watchlistIds.remove(animeId);
        emit watchlistChanged();
        emit message(WatchlistFailedText);
    });
}

void HomePageModel::toggleSlide(int index)
{
    if (index >= 0 && index < m_slides.size())
        toggleWatchlist(m_slides.at(index));
}

void HomePageModel::toggleCard(int section, int index)
{
    const auto &sections = m_rows.sections();
    if (section >= 0 && section < sections.size() && index >= 0 && index < sections.at(section).animes.size())
        toggleWatchlist(sections.at(section).animes.at(index));
}

void HomePageModel::openSlide(int index)
{
    if (index < 0 || index >= m_slides.size())
        return;
    const AnimeCard &slide = m_slides.at(index);
    if (slide.finalId)
        Navigation::instance()->push(Screens::title(*slide.finalId, slide.title.value_or(QString())));
}

void HomePageModel::openCard(int section, int index)
{
    const auto &sections = m_rows.sections();
    if (section < 0 || section >= sections.size() || index < 0 || index >= sections.at(section).animes.size())
        return;
    const auto id = sections.at(section).animes.at(index).id;
    if (id)
        Navigation::instance()->push(Screens::title(*id));
}

void HomePageModel::openSection(int section)
{
    const QString path = m_rows.sectionPath(section);
    if (!path.isEmpty())
        Navigation::instance()->push(Screens::sectionGrid(path, m_rows.sectionTitle(section)));
}

void HomePageModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    // A page shown again during a load or after an error starts no timer here; the next successful
    // load does that.
    if (!m_shown)
        stopCarouselTimer();
    else if (!m_loading && m_errorText.isEmpty())
        restartCarouselTimer();
}

void HomePageModel::restartCarouselTimer()
{
    // Stopping first keeps at most one timer pending, however often this is called, and leaves
    // none when the page is hidden.
    stopCarouselTimer();
    if (!m_shown)
        return;
    m_advanceTimer = Clock::instance()->schedule(Durations::CarouselAdvance, this, [this] {
        // Cleared first, because restartCarouselTimer() below calls stopCarouselTimer(), which
        // would otherwise delete the timer object from within its own callback.
        m_advanceTimer = nullptr;
        // With one slide or none there is nowhere to move, but the next wait is still scheduled.
        if (m_slides.size() > 1)
            emit carouselAdvance();
        restartCarouselTimer();
    });
}

void HomePageModel::stopCarouselTimer()
{
    // The QPointer turns null once its object is gone, and deleting null does nothing, so repeated
    // calls are harmless.
    delete m_advanceTimer.data();
}
