#include "PagedListModel.h"

PagedListModel::PagedListModel(Paging paging, QObject *parent) : QAbstractListModel(parent), m_paging(paging)
{
    // Subclasses may also remove rows of their own (a title taken off the watchlist), so the
    // count follows the model's own signals rather than the paging code.
    connect(this, &QAbstractItemModel::rowsInserted, this, &PagedListModel::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &PagedListModel::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &PagedListModel::updateCount);
}

QByteArray PagedListModel::roleName(const char *enumKey)
{
    QByteArray name(enumKey);
    if (name.endsWith("Role") && name.size() > 4)
        name.chop(4);
    name[0] = char(QChar::toLower(uchar(name[0])));
    return name;
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_viewsFetch && mayFetchNext();
}

void PagedListModel::fetchNext()
{
    if (mayFetchNext())
        request(m_page + 1);
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        request(m_page + 1);
}

void PagedListModel::reload()
{
    ++m_generation;
    // The pending flag goes up before the reset, so a view that asks for more when it sees the
    // reset finds page 1 already on its way instead of asking a second time.
    setLoading(false);
    setReachedEnd(false);
    setFirstLoadPending(true);
    beginResetModel();
    clearRows();
    endResetModel();
    setPage(0);
    request(1);
}

void PagedListModel::request(int page)
{
    setFailureText({});
    if (page == 1)
        setFirstLoadPending(true);
    else
        setLoading(true);
    startFetch({ m_generation, page });
}

void PagedListModel::pageArrived(Ticket ticket, qsizetype added, const std::function<void()> &append)
{
    if (!isCurrent(ticket))
        return;
    if (added > 0) {
        beginInsertRows({}, rowCount(), rowCount() + int(added) - 1);
        append();
        endInsertRows();
    }
    setPage(ticket.page);
    if (added == 0 || !paged())
        setReachedEnd(true);
    // Last, so that a view asking for more on this signal sees the list settled.
    setFirstLoadPending(false);
    setLoading(false);
    emit pageApplied();
}

void PagedListModel::pageFailed(Ticket ticket, const Failure &failure)
{
    if (!isCurrent(ticket))
        return;
    // The rows already shown stay; the same page is asked for again on the next fetchMore.
    setFailureText(failure.textForm());
    setFirstLoadPending(false);
    setLoading(false);
}

void PagedListModel::updateCount()
{
    const int now = rowCount();
    if (now == m_lastCount)
        return;
    m_lastCount = now;
    emit countChanged();
}

void PagedListModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PagedListModel::setFirstLoadPending(bool pending)
{
    if (m_firstLoadPending == pending)
        return;
    m_firstLoadPending = pending;
    emit firstLoadPendingChanged();
}

void PagedListModel::setReachedEnd(bool reachedEnd)
{
    if (m_reachedEnd == reachedEnd)
        return;
    m_reachedEnd = reachedEnd;
    emit reachedEndChanged();
}

void PagedListModel::setFailureText(const QString &text)
{
    if (m_failureText == text)
        return;
    m_failureText = text;
    emit failureTextChanged();
}

void PagedListModel::setPage(int page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}
