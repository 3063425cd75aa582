#pragma once

#include "Failure.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMetaEnum>
#include <QString>

#include <functional>

// The state every list and grid of the program shares: which page comes next, whether one is on
// its way, whether the end was seen, and the last failure. Rows and the fetch itself live in the
// PagedList<Row> template (PagedList.h), which is what screens subclass; this half exists because
// a template cannot carry Q_PROPERTYs and signals.
//
// Pages are numbered from 1 and their size is the server's choice, so the end is only known when a
// page comes back empty. A list that is not paged gets everything from page 1 and ends there.
// One request is in flight at a time; reload() (or a new query, which a subclass sets before
// calling reload()) supersedes it, and the superseded answer is dropped when it arrives.
class PagedListModel : public QAbstractListModel
{
    Q_OBJECT
    // A next page (2 and on) is on its way.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Page 1 is on its way: the first load, or the first after reload() or a new query.
    Q_PROPERTY(bool firstLoadPending READ firstLoadPending NOTIFY firstLoadPendingChanged)
    Q_PROPERTY(bool reachedEnd READ reachedEnd NOTIFY reachedEndChanged)
    // Failure::textForm() of the last request when it failed; empty otherwise and while retrying.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The last page answered; 0 before the first answer. The next request asks for page + 1.
    Q_PROPERTY(int page READ page NOTIFY pageChanged)

public:
    enum class Paging {
        Paged,   // page after page until an empty one
        Unpaged, // page 1 holds everything (watchlist, genres)
    };

    bool loading() const { return m_loading; }
    bool firstLoadPending() const { return m_firstLoadPending; }
    bool reachedEnd() const { return m_reachedEnd; }
    QString failureText() const { return m_failureText; }
    int count() const { return rowCount(); }
    int page() const { return m_page; }
    bool paged() const { return m_paging == Paging::Paged; }

    // Views call these when their last delegate comes into sight; nothing is fetched while a
    // request is in flight or after the end.
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // The same, for a screen's own rule ("near the end → fetchNext()"); works whether or not
    // views may fetch.
    Q_INVOKABLE void fetchNext();
    // Whether views may ask for pages themselves (on by default). A screen that decides on its
    // own when the next page is due (a look-ahead, filling a tall window, a search that waits for
    // its query) turns it off, so a view building its last delegate fetches nothing.
    void setViewsFetch(bool viewsFetch) { m_viewsFetch = viewsFetch; }
    // Empties the list and asks for page 1 again; whatever was in flight is dropped on arrival.
    Q_INVOKABLE void reload();

    // Role names from the subclass's role enum: IdRole → "id", PosterUrlRole → "posterUrl".
    template<typename RoleEnum>
    static QHash<int, QByteArray> roleNamesOf()
    {
        const QMetaEnum roles = QMetaEnum::fromType<RoleEnum>();
        QHash<int, QByteArray> names;
        for (int i = 0; i < roles.keyCount(); ++i) {
            Q_ASSERT_X(roles.value(i) >= Qt::UserRole, "roleNamesOf", "roles start at Qt::UserRole");
            names.insert(roles.value(i), roleName(roles.key(i)));
        }
        return names;
    }
    static QByteArray roleName(const char *enumKey);

signals:
    void loadingChanged();
    void firstLoadPendingChanged();
    void reachedEndChanged();
    void failureTextChanged();
    void countChanged();
    void pageChanged();
    // A page was applied and the state above has settled: rows added (or none), page and
    // reachedEnd updated, nothing in flight.
    void pageApplied();

protected:
    explicit PagedListModel(Paging paging, QObject *parent = nullptr);

    // One request: the page asked for and the list generation it belongs to.
    struct Ticket
    {
        quint64 generation = 0;
        int page = 0;
    };

    // Implemented by PagedList: start fetching `ticket.page`, then report with pageArrived or
    // pageFailed, passing the ticket back.
    virtual void startFetch(Ticket ticket) = 0;
    // Implemented by PagedList: drop every row (called inside a model reset).
    virtual void clearRows() = 0;

    // `added` rows arrived for `ticket`; `append` puts them into the row list. Ignored when the
    // ticket was superseded.
    void pageArrived(Ticket ticket, qsizetype added, const std::function<void()> &append);
    void pageFailed(Ticket ticket, const Failure &failure);

private:
    void request(int page);
    bool isCurrent(Ticket ticket) const { return ticket.generation == m_generation; }
    bool mayFetchNext() const { return !m_loading && !m_firstLoadPending && !m_reachedEnd; }
    void updateCount();

    void setLoading(bool loading);
    void setFirstLoadPending(bool pending);
    void setReachedEnd(bool reachedEnd);
    void setFailureText(const QString &text);
    void setPage(int page);

    const Paging m_paging;
    bool m_viewsFetch = true;
    quint64 m_generation = 0; // bumped by reload(); answers carrying an older one are stale
    bool m_loading = false;
    bool m_firstLoadPending = false;
    bool m_reachedEnd = false;
    QString m_failureText;
    int m_page = 0;
    int m_lastCount = 0; // what countChanged last announced
};
