#pragma once

#include "PagedList.h"
#include "api/AnimeSummary.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The results of the last search, typed records in server order. Searches start only when the
// page submits a query; a search replaced before it answers is dropped.
class SearchResults : public PagedList<AnimeSummary>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search page's model makes its results")

public:
    enum Role {
        AnimeIdRole = Qt::UserRole + 1,
        TitleRole,
        PosterUrlRole,
        RatingLineRole,     // "IMDB: 8.0 | 2021": the rating in real-number form
        TitleAlignmentRole, // TitleAlignment::horizontal of the title
        InWatchlistRole,
    };
    Q_ENUM(Role)

    SearchResults(const QSet<qint64> *watchlistIds, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    // Searches for `query` in place of whatever was searched before.
    void search(const QString &query);
    // The watchlist changed: every heart is drawn again.
    void watchlistChanged();

protected:
    Future<QList<AnimeSummary>> fetchPage(int page) override;
    QVariant roleData(const AnimeSummary &row, int role) const override;

private:
    const QSet<qint64> *m_watchlistIds;
    QString m_query;
};

// The page "جستجو" of the main shell: a Latin name is searched when the user submits it, and the
// results show as search cards with hearts. It lives as long as the shell, so the field's text,
// the last query and its results survive page switches. It keeps its own copy of the watchlist's
// ids, read when the page is first shown and again whenever the user comes back from a title
// opened here.
class SearchScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The last submitted query, trimmed; "" before the first.
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(SearchResults *results READ results CONSTANT)

public:
    enum class State {
        Idle,      // nothing searched yet: the invitation
        Searching, // the pending view quoting the query
        Results,
        NoResults, // the message quoting the query
        Failed,
    };
    Q_ENUM(State)

    static inline const QString WatchlistFailedText = QStringLiteral("خطا در بروزرسانی لیست تماشا");

    // What the field keeps of an edit: ASCII letters, decimal digits and white space.
    Q_INVOKABLE static QString filterInput(const QString &text);
    // One column per 180 of `width`, from 1 to 10.
    Q_INVOKABLE static int columnsFor(qreal width);
    static QVariantList quickInfoOf(const AnimeSummary &title);

    explicit SearchScreenModel(QObject *parent = nullptr);

    State state() const;
    QString query() const { return m_query; }
    SearchResults *results() { return &m_results; }
    const QSet<qint64> &watchlistIds() const { return m_watchlistIds; }

    // The field was submitted: its text trimmed is searched; only white space does nothing.
    Q_INVOKABLE void submit(const QString &fieldText);
    // A card's tap, long press and heart.
    Q_INVOKABLE void openResult(int index);
    Q_INVOKABLE QVariantList quickInfo(int index) const;
    Q_INVOKABLE void toggleWatchlist(int index);

    // The page came into view: the first time, the watchlist is read.
    Q_INVOKABLE void pageShown();
    // The page is on screen again after a screen over it closed: when that was a title opened
    // here, the watchlist is read again, since the title may have changed it.
    Q_INVOKABLE void pageUncovered();

signals:
    void stateChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    void refreshWatchlistIds();
    void watchlistChanged();

    QSet<qint64> m_watchlistIds;
    SearchResults m_results;
    QString m_query;
    bool m_shownOnce = false;
    bool m_titleOpened = false;
};
