/*
 * Feeds a grid of catalogue titles page by page and decides when the next page is due. A new path,
 * genre or query restarts at page 1 through fetchPage, which hands the source to CatalogueItems
 * and reloads it. Further pages come from two rules run from the event loop: one reacts to
 * scrolling near the end, the other to a view that the loaded rows do not fill. Changes in the
 * list are passed on as stateChanged, and each applied page schedules the fill rule again.
 */
#include "PagedGridController.h"

#include "Navigation.h"
#include "QuickInfo.h"
#include "api/CatalogueClient.h"
#include "ui/CardGrid.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcGrid, "zorvane.grid")

CatalogueItems::CatalogueItems(QObject *parent) : PagedList(Paging::Paged, parent)
{
    setViewsFetch(false);
}

// Merely stores the source; it takes effect with the next page request, so a reload has to follow
// for the rows to match it.
void CatalogueItems::setSource(const std::optional<QString> &path, const QString &query)
{
    m_path = path;
    m_query = query;
}

Future<QList<AnimeCard>> CatalogueItems::fetchPage(int page)
{
    if (!m_path)
        return readyFuture<QList<AnimeCard>>(Failure::plain(QStringLiteral("No catalogue path to load")));
    return CatalogueClient::cataloguePage(*m_path, page, m_query);
}

QVariant CatalogueItems::roleData(const AnimeCard &row, int role) const
{
    switch (role) {
    case AnimeIdRole:
        // A title without an id reports 0, so OpenableRole is what tells whether it can be opened.
        return row.id.value_or(0);
    case OpenableRole:
        return row.id.has_value();
    case TitleRole:
        return row.title.value_or(QString());
    case PosterUrlRole:
        return row.posterUrl.value_or(QString());
    case RatingLineRole:
        return row.ratingLine();
    }
    return {};
}

int PagedGridController::columnsFor(qreal width, int least)
{
    return CardGrid::columns(width, least);
}

QVariantList PagedGridController::quickInfoOf(const AnimeCard &title)
{
    const QString unknown = QStringLiteral("نامشخص");
    return quickInfoRows(title.titleAsWritten.value_or(unknown), title.releaseYear.value_or(unknown),
                         title.rating.value_or(QStringLiteral("N/A")));
}

PagedGridController::PagedGridController(QObject *parent) : QObject(parent)
{
    // One signal covers whatever is derived from the list's state, so a change in any of these
    // makes bindings read it again.
    for (auto signal : { &PagedListModel::loadingChanged, &PagedListModel::firstLoadPendingChanged,
                         &PagedListModel::reachedEndChanged, &PagedListModel::pageChanged, &PagedListModel::countChanged })
        connect(&m_items, signal, this, &PagedGridController::stateChanged);
    connect(&m_items, &PagedListModel::pageApplied, this, &PagedGridController::scheduleFillRule);
    connect(&m_items, &PagedListModel::failureTextChanged, this, [this] {
        // Nobody waits for a next page; its failure is only written down.
        if (!m_items.failureText().isEmpty())
            qCDebug(lcGrid).noquote() << "Could not load page" << m_items.page() + 1 << "of"
                                      << path().value_or(QStringLiteral("(no path)")) << "-" << m_items.failureText();
    });
}

// Until now the setters just store their values. Waiting for the component to be complete gives
// one first load with the path and genre both in place, instead of one for each property set.
void PagedGridController::componentComplete()
{
    m_complete = true;
    fetchPage();
}

void PagedGridController::setCataloguePath(const QString &path)
{
    if (path == m_cataloguePath)
        return;
    m_cataloguePath = path;
    emit inputChanged();
    if (m_complete)
        fetchPage();
}

void PagedGridController::setGenreSlug(const QString &slug)
{
    if (slug == m_genreSlug)
        return;
    m_genreSlug = slug;
    emit inputChanged();
    if (m_complete)
        fetchPage();
}

// A genre wins over a catalogue path when both are set. With neither there is no path, and
// CatalogueItems answers the load with a failure instead of a request.
std::optional<QString> PagedGridController::path() const
{
    if (!m_genreSlug.isEmpty())
        return CatalogueClient::genrePath(m_genreSlug);
    if (m_cataloguePath.isEmpty())
        return std::nullopt;
    return m_cataloguePath;
}

// A change of geometry may leave room below the loaded rows, so this and the three setters after
// it schedule the fill rule. Several changes in one go lead to a single run.
void PagedGridController::setViewWidth(qreal width)
{
    if (qFuzzyCompare(width, m_viewWidth))
        return;
    m_viewWidth = width;
    emit geometryChanged();
    scheduleFillRule();
}

void PagedGridController::setViewHeight(qreal height)
{
    if (qFuzzyCompare(height, m_viewHeight))
        return;
    m_viewHeight = height;
    emit geometryChanged();
    scheduleFillRule();
}

void PagedGridController::setRowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_rowHeight))
        return;
    m_rowHeight = height;
    emit geometryChanged();
    scheduleFillRule();
}

void PagedGridController::setVerticalPadding(qreal padding)
{
    if (qFuzzyCompare(padding, m_verticalPadding))
        return;
    m_verticalPadding = padding;
    emit geometryChanged();
    scheduleFillRule();
}

void PagedGridController::setScrollPosition(qreal position)
{
    if (position == m_scrollPosition)
        return;
    m_scrollPosition = position;
    emit scrollPositionChanged();
    // Once the event loop is back: the rule changes what the view lays out (the row of grey
    // cards), which must not happen inside the view's own scrolling.
    if (!m_scrollScheduled) {
        // Further movements before the queued call runs add no second one; the rule reads the
        // latest position when it runs.
        m_scrollScheduled = true;
        QMetaObject::invokeMethod(this, &PagedGridController::applyScrollRule, Qt::QueuedConnection);
    }
}

qreal PagedGridController::largestScrollPosition() const
{
    // Rounds up, so a partly filled row counts in full: 13 titles in 6 columns give (13 + 5) / 6 =
    // 3 rows. With rows of 300, padding 40 and a view of 700, the largest position is 40 + 900 -
    // 700 = 240.
    const int rows = (m_items.count() + columns() - 1) / columns();
    return std::max<qreal>(0, m_verticalPadding + rows * m_rowHeight - m_viewHeight);
}

void PagedGridController::fetchPage(int page, bool append, const std::optional<QString> &newQuery)
{
    // One page at a time. The check comes first, so a refused call leaves the query, position and
    // rows as they were.
    if (m_items.loading())
        return;
    if (newQuery && *newQuery != m_query) {
        m_query = *newQuery;
        emit stateChanged();
    }
    if (append) {
        // The list numbers its pages itself: the one after the last applied.
        Q_ASSERT(page == m_items.page() + 1);
        // The source is not set again here, so later pages keep the path and query of the first.
        m_items.fetchNext();
        return;
    }
    Q_ASSERT(page == 1);
    // A new first page shows from the top.
    if (m_scrollPosition != 0) {
        m_scrollPosition = 0;
        emit scrollPositionChanged();
    }
    m_items.setSource(path(), m_query);
    m_items.reload();
}

void PagedGridController::submitQuery(const QString &text)
{
    fetchPage(1, false, text);
}

void PagedGridController::applyScrollRule()
{
    // Lowered before the fetch, so that movements from here on can schedule the rule anew.
    m_scrollScheduled = false;
    // LookAhead moves the threshold up from the end, so the next page can be on its way before the
    // user gets there.
    if (m_scrollPosition >= largestScrollPosition() - LookAhead && !isLoading() && !reachedEnd() && gridShown())
        fetchPage(page() + 1, true);
}

void PagedGridController::scheduleFillRule()
{
    if (m_fillScheduled)
        return;
    m_fillScheduled = true;
    QMetaObject::invokeMethod(this, &PagedGridController::applyFillRule, Qt::QueuedConnection);
}

void PagedGridController::applyFillRule()
{
    m_fillScheduled = false;
    // Without a laid-out view there is nothing to fill yet.
    if (m_viewHeight <= 0 || m_rowHeight <= 0)
        return;
    if (!gridShown() || reachedEnd() || isLoading())
        return;
    const qreal largest = largestScrollPosition();
    // A page that added no row leaves a grid scrolled to its end where it was: without a change of
    // position the scroll rule would wait for the user to scroll away and back.
    if (largest <= 0 || m_scrollPosition >= largest)
        fetchPage(page() + 1, true);
}

void PagedGridController::openItem(int index)
{
    if (index < 0 || index >= m_items.count())
        return;
    // A title without an id has no screen to open, so the press does nothing.
    if (const auto id = m_items.rows().at(index).id)
        Navigation::instance()->push(Screens::title(*id));
}

QVariantList PagedGridController::quickInfo(int index) const
{
    if (index < 0 || index >= m_items.rows().size())
        return {};
    return quickInfoOf(m_items.rows().at(index));
}
