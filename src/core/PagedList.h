#pragma once

#include "PagedListModel.h"
#include "Result.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <utility>

// The base of every list and grid model: home sections, section and genre grids, search results,
// the genre list, the watchlist and the history. A screen's list is written like this:
//
//     class SectionGridModel : public PagedList<TitleCard>
//     {
//         Q_OBJECT
//         QML_ELEMENT
//     public:
//         enum Role { IdRole = Qt::UserRole + 1, TitleRole, PosterUrlRole }; // the one role list
//         Q_ENUM(Role)
//         SectionGridModel() : PagedList(Paging::Paged) { }
//         QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }
//         void setSection(const QString &s) { m_section = s; reload(); } // a new query starts over
//     protected:
//         Future<QList<TitleCard>> fetchPage(int page) override
//         { return CatalogueClient::sectionPage(m_section, page); }      // the API client's call
//         QVariant roleData(const TitleCard &row, int role) const override
//         {
//             switch (role) {
//             case IdRole: return row.id;
//             case TitleRole: return row.title;
//             case PosterUrlRole: return row.posterUrl;
//             }
//             return {};
//         }
//     };
//
// Rows are the records the API layer already decoded; the model never sees JSON. Answers are
// bound to the model, so one that arrives after the screen closed goes nowhere. Nothing is
// fetched until a view asks (a bound GridView does so at once) or the screen calls reload().
template<typename Row>
class PagedList : public PagedListModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.parent().isValid() || index.row() >= m_rows.size())
            return {};
        return roleData(m_rows.at(index.row()), role);
    }

    const QList<Row> &rows() const { return m_rows; }

protected:
    using PagedListModel::PagedListModel;

    // Page `page` (from 1) from the server; an empty page marks the end. Unpaged lists are
    // asked for page 1 only.
    virtual Future<QList<Row>> fetchPage(int page) = 0;
    // The value of `role` (one of the subclass's Role enum) for one row.
    virtual QVariant roleData(const Row &row, int role) const = 0;

    // Local edits, for lists a screen changes itself once the server has confirmed a change (a
    // title taken off the watchlist). Views follow through the model's usual signals.
    //
    // Removes every row for which `match(row)` is true; returns how many went.
    template<typename Match>
    qsizetype removeRowsWhere(Match match)
    {
        qsizetype removed = 0;
        // From the end, one run of neighbouring rows at a time, so indexes ahead stay valid.
        for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
            if (!match(std::as_const(m_rows).at(last)))
                continue;
            qsizetype first = last;
            while (first > 0 && match(std::as_const(m_rows).at(first - 1)))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            removed += last - first + 1;
            last = first;
        }
        return removed;
    }
    void insertRow(qsizetype at, Row row)
    {
        at = std::clamp<qsizetype>(at, 0, m_rows.size());
        beginInsertRows({}, int(at), int(at));
        m_rows.insert(at, std::move(row));
        endInsertRows();
    }
    void removeAllRows()
    {
        if (m_rows.isEmpty())
            return;
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }

private:
    void startFetch(Ticket ticket) final
    {
        onReady(fetchPage(ticket.page), this, [this, ticket](const Result<QList<Row>> &result) {
            if (!result.ok())
                return pageFailed(ticket, result.failure());
            const QList<Row> &rows = result.value();
            pageArrived(ticket, rows.size(), [this, &rows] { m_rows.append(rows); });
        });
    }

    void clearRows() final { m_rows.clear(); }

    QList<Row> m_rows;
};
