#pragma once

#include "PagedList.h"
#include "api/AnimeCard.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The titles of one catalogue path loaded so far, for a grid of cards. Pages come only when the
// grid's controller asks (its scroll and fill rules), never because a view built its last card.
class CatalogueItems : public PagedList<AnimeCard>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A grid's controller makes its items")

public:
    enum Role {
        AnimeIdRole = Qt::UserRole + 1, // 0 when the title has no integer id
        OpenableRole,                   // it has one
        TitleRole,                      // "" when absent
        PosterUrlRole,
        RatingLineRole, // "IMDB: 7.9 | 2021", "N/A" and "????" for what is missing
    };
    Q_ENUM(Role)

    explicit CatalogueItems(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    // Where the pages come from; takes effect at the next reload(). Nothing: the path cannot be
    // asked for, and every load fails.
    void setSource(const std::optional<QString> &path, const QString &query);

protected:
    Future<QList<AnimeCard>> fetchPage(int page) override;
    QVariant roleData(const AnimeCard &row, int role) const override;

private:
    std::optional<QString> m_path;
    QString m_query;
};

// A paged, filterable grid of one catalogue path: the section grids and the genre grids.
//
// The first page loads at creation, and again for every filter submitted; the next page is asked
// for by two rules only: the scroll rule (the view is scrolled to within LookAhead of its end) and
// the fill rule (after a page has been applied, or the view has changed size, the grid's content
// is not taller than the view, or the view still sits at its very end). One next page is on its way at a time; a filter submitted while
// one is on its way is not applied. Of two filters submitted in quick succession the later one
// wins: the earlier answer is dropped whenever it arrives.
//
// The view tells the controller its geometry (width, height, row height, padding) and scroll
// position; the controller works out the columns and where the end is, so both rules run here.
class PagedGridController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // What to show: a catalogue path ("/archive/latest"), or a genre's slug, which names the path
    // "/genre/<slug>" and wins when both are set. The first load starts once both are set.
    Q_PROPERTY(QString cataloguePath READ cataloguePath WRITE setCataloguePath NOTIFY inputChanged)
    Q_PROPERTY(QString genreSlug READ genreSlug WRITE setGenreSlug NOTIFY inputChanged)

    Q_PROPERTY(CatalogueItems *items READ items CONSTANT)
    // The filter last applied; "" shows the whole path.
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    // The first page (of the path, or of a new filter) is on its way: the view shows placeholders.
    Q_PROPERTY(bool firstLoadPending READ firstLoadPending NOTIFY stateChanged)
    // A next page is on its way: the view shows a row of plain grey cards after the last title.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool reachedEnd READ reachedEnd NOTIFY stateChanged)
    Q_PROPERTY(int page READ page NOTIFY stateChanged)
    // The first load has completed with titles to show, or with none.
    Q_PROPERTY(bool gridShown READ gridShown NOTIFY stateChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY stateChanged)

    // The view's geometry: its width and height, the height of one row of cards with the gap
    // below it, and the padding above and below the rows.
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY geometryChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight WRITE setRowHeight NOTIFY geometryChanged)
    Q_PROPERTY(qreal verticalPadding READ verticalPadding WRITE setVerticalPadding NOTIFY geometryChanged)
    // How many cards a row holds, from the width.
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged)
    // How far the grid is scrolled from its top; every change runs the scroll rule.
    Q_PROPERTY(qreal scrollPosition READ scrollPosition WRITE setScrollPosition NOTIFY scrollPositionChanged)

public:
    // The next page is asked for this close to the end.
    static constexpr qreal LookAhead = 300;

    // The card grids' column rule (CardGrid::columns), from `least` to 10.
    static int columnsFor(qreal width, int least = 2);
    // The quick information of a grid card: name, year and rating as the server wrote them.
    static QVariantList quickInfoOf(const AnimeCard &title);

    explicit PagedGridController(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    QString cataloguePath() const { return m_cataloguePath; }
    void setCataloguePath(const QString &path);
    QString genreSlug() const { return m_genreSlug; }
    void setGenreSlug(const QString &slug);
    // The path asked for: the genre's when a slug is set; nothing when neither names one.
    std::optional<QString> path() const;

    CatalogueItems *items() { return &m_items; }
    QString query() const { return m_query; }
    bool firstLoadPending() const { return m_items.firstLoadPending(); }
    bool isLoading() const { return m_items.loading(); }
    bool reachedEnd() const { return m_items.reachedEnd(); }
    int page() const { return m_items.page(); }
    bool gridShown() const { return !firstLoadPending() && m_items.count() > 0; }
    bool showsEmpty() const { return !firstLoadPending() && m_items.count() == 0; }

    qreal viewWidth() const { return m_viewWidth; }
    void setViewWidth(qreal width);
    qreal viewHeight() const { return m_viewHeight; }
    void setViewHeight(qreal height);
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal verticalPadding() const { return m_verticalPadding; }
    void setVerticalPadding(qreal padding);
    int columns() const { return columnsFor(m_viewWidth); }
    qreal scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(qreal position);
    // The largest scroll position of the rows loaded so far; 0 when they fit in the view.
    qreal largestScrollPosition() const;

    // Page `page` (1, or the page after the last one applied with `append`): with `append` off
    // the items are emptied and page 1 is asked for again, under `newQuery` when one is given.
    // Nothing happens while a next page is on its way.
    void fetchPage(int page = 1, bool append = false, const std::optional<QString> &newQuery = std::nullopt);
    // The filter field's text, exactly as typed; "" shows the whole path again.
    Q_INVOKABLE void submitQuery(const QString &text);

    // A card's tap and long press.
    Q_INVOKABLE void openItem(int index);
    Q_INVOKABLE QVariantList quickInfo(int index) const;

signals:
    void inputChanged();
    void stateChanged();
    void geometryChanged();
    void scrollPositionChanged();

private:
    void applyScrollRule();
    // Runs the fill rule once the event loop is back, so the view has laid the new rows out
    // and several geometry changes in a row count once.
    void scheduleFillRule();
    void applyFillRule();

    CatalogueItems m_items;
    QString m_cataloguePath;
    QString m_genreSlug;
    QString m_query;
    bool m_complete = false;
    bool m_fillScheduled = false;
    bool m_scrollScheduled = false;
    qreal m_viewWidth = 0;
    qreal m_viewHeight = 0;
    qreal m_rowHeight = 0;
    qreal m_verticalPadding = 0;
    qreal m_scrollPosition = 0;
};
