#pragma once

#include "PagedListModel.h"
#include "Result.h"

#include <QList>
#include <QVariant>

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
