#pragma once

#include "PagedList.h"
#include "api/AnimeCard.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One row of the home page's sections: a section's header, or one row of its grid of cards.
struct HomeRow
{
    enum class Kind { Header, Cards };
    Kind kind = Kind::Header;
    int section = 0;
    int first = 0; // Cards: the section's index of the row's first title
    int count = 0; // Cards: how many titles the row holds
};

// The home page's sections laid out as rows for one list view, so that the view builds only the
// rows in sight (a section of thousands of titles costs nothing until it is reached) and can pin
// each section's header while its rows scroll beneath it. The rows follow the number of columns.
class HomeRows : public PagedList<HomeRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page's model makes its rows")

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header" or "cards"
        SectionRole,
        TitleRole,          // the section's title
        CataloguePathRole,  // the section's catalogue path; "" when its title names no category
        FirstRole,
        SectionSizeRole,    // how many titles the row's section holds
        CardsRole,          // Cards: one map per title (see card())
    };
    Q_ENUM(Role)

    struct Section
    {
        QString title;
        std::optional<QString> cataloguePath;
        QList<AnimeCard> animes;
    };

    explicit HomeRows(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    // Lays `sections` out in rows of `columns` cards; the rows arrive as a fresh list.
    void setContent(const QList<Section> &sections, int columns);
    const QList<Section> &sections() const { return m_sections; }
    int columns() const { return m_columns; }

    Q_INVOKABLE QString sectionTitle(int section) const;
    Q_INVOKABLE QString sectionPath(int section) const;
    // The row of the header of `row`'s section; -1 when there is no such row.
    Q_INVOKABLE int headerRowOf(int row) const;
    // The row that holds title `index` of `section`; -1 when there is none.
    Q_INVOKABLE int rowOfCard(int section, int index) const;
    Q_INVOKABLE int sectionOfRow(int row) const;
    // The first header row after `row`; -1 when none follows.
    Q_INVOKABLE int nextHeaderRow(int row) const;
    // The card next to card `index` of `section` for the arrow keys, over all sections in reading
    // order: "next", "previous", or the same column one grid row "down" or "up" (the nearest card
    // when that row is shorter). A map with "section" and "index"; empty at either end.
    Q_INVOKABLE QVariantMap neighbour(int section, int index, const QString &direction) const;

    // What a card shows and does: "section", "index", "animeId" (0 when the title has no integer
    // id), "openable" (it has one), "title", "posterUrl", "titleAlignment"
    // (TitleAlignment::horizontal of the title).
    static QVariantMap card(const AnimeCard &anime, int section, int index);

protected:
    Future<QList<HomeRow>> fetchPage(int page) override;
    QVariant roleData(const HomeRow &row, int role) const override;

private:
    QList<Section> m_sections;
    int m_columns = 1;
};
