/*
 * Flattens titled sections of cards into one list of rows, a header followed by grid rows, and
 * answers position questions about that list. setContent stores the sections and the column count
 * and reloads, which leads to fetchPage, where the rows are computed on the spot. A row carries
 * just indexes into m_sections, and roleData resolves texts and cards from them when asked, so
 * rows and sections have to stay in step. The lookups answer -1, an empty text or an empty map
 * when nothing matches.
 */
#include "HomeRows.h"

#include "ui/TitleAlignment.h"

#include <algorithm>

HomeRows::HomeRows(QObject *parent) : PagedList(Paging::Unpaged, parent) { }

void HomeRows::setContent(const QList<Section> &sections, int columns)
{
    m_sections = sections;
    // At least one column: fetchPage advances by m_columns, and a step of 0 would never get past a
    // section's first title. Both fields are set before reload() because the layout reads them.
    m_columns = std::max(1, columns);
    reload();
}

QString HomeRows::sectionTitle(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections.at(section).title : QString();
}

QString HomeRows::sectionPath(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections.at(section).cataloguePath.value_or(QString())
                                                       : QString();
}

// Walks upwards, since fetchPage puts a section's header before its cards. A header row answers
// itself; with a header at 0 and its cards at 1 to 3, row 3 leads back to 0.
int HomeRows::headerRowOf(int row) const
{
    const QList<HomeRow> &all = rows();
    if (row < 0 || row >= all.size())
        return -1;
    const int section = all.at(row).section;
    for (int r = row; r >= 0; --r) {
        if (all.at(r).kind == HomeRow::Kind::Header && all.at(r).section == section)
            return r;
    }
    return -1;
}

int HomeRows::rowOfCard(int section, int index) const
{
    const QList<HomeRow> &all = rows();
    for (int r = 0; r < all.size(); ++r) {
        const HomeRow &row = all.at(r);
        if (row.kind == HomeRow::Kind::Cards && row.section == section && index >= row.first
            && index < row.first + row.count)
            return r;
    }
    return -1;
}

int HomeRows::sectionOfRow(int row) const
{
    return row >= 0 && row < rows().size() ? rows().at(row).section : -1;
}

int HomeRows::nextHeaderRow(int row) const
{
    const QList<HomeRow> &all = rows();
    // A row of -1 starts the search at 0, so the first header can be found from before the list.
    for (int r = std::max(0, row + 1); r < all.size(); ++r) {
        if (all.at(r).kind == HomeRow::Kind::Header)
            return r;
    }
    return -1;
}

QVariantMap HomeRows::neighbour(int section, int index, const QString &direction) const
{
    const auto at = [](int s, int i) {
        return QVariantMap { { QStringLiteral("section"), s }, { QStringLiteral("index"), i } };
    };
    if (section < 0 || section >= m_sections.size() || index < 0 || index >= m_sections.at(section).animes.size())
        return {};
    const int size = int(m_sections.at(section).animes.size());
    if (direction == QLatin1String("next")) {
        if (index + 1 < size)
            return at(section, index + 1);
        return section + 1 < m_sections.size() ? at(section + 1, 0) : QVariantMap();
    }
    if (direction == QLatin1String("previous")) {
        if (index > 0)
            return at(section, index - 1);
        return section > 0 ? at(section - 1, int(m_sections.at(section - 1).animes.size()) - 1) : QVariantMap();
    }
    const int step = direction == QLatin1String("down") ? 1 : direction == QLatin1String("up") ? -1 : 0;
    const int from = rowOfCard(section, index);
    if (step == 0 || from < 0)
        return {};
    // Keeps the column, clamped to a shorter row, and passes over headers into adjoining sections.
    // With 5 columns and 7 titles, index 4 is in column 4; "down" reaches the row with first 5 and
    // count 2, so min(4, 1) gives index 6.
    const int column = index - rows().at(from).first;
    for (int r = from + step; r >= 0 && r < rows().size(); r += step) {
        const HomeRow &row = rows().at(r);
        if (row.kind == HomeRow::Kind::Cards)
            return at(row.section, row.first + std::min(column, row.count - 1));
    }
    return {};
}

QVariantMap HomeRows::card(const AnimeCard &anime, int section, int index)
{
    const QString title = anime.title.value_or(QString());
    return { { QStringLiteral("section"), section },
             { QStringLiteral("index"), index },
             { QStringLiteral("animeId"), anime.id.value_or(0) },
             { QStringLiteral("openable"), anime.id.has_value() },
             { QStringLiteral("title"), title },
             { QStringLiteral("posterUrl"), anime.posterUrl.value_or(QString()) },
             { QStringLiteral("titleAlignment"), TitleAlignment::horizontal(title) } };
}

Future<QList<HomeRow>> HomeRows::fetchPage(int)
{
    // The rows come from what the page already loaded; nothing is fetched.
    QList<HomeRow> laidOut;
    for (int s = 0; s < m_sections.size(); ++s) {
        laidOut.append({ HomeRow::Kind::Header, s, 0, 0 });
        const int size = int(m_sections.at(s).animes.size());
        // With 12 titles and 5 columns the rows are (0, 5), (5, 5) and (10, 2). A section without
        // titles gets its header alone.
        for (int first = 0; first < size; first += m_columns)
            laidOut.append({ HomeRow::Kind::Cards, s, first, std::min(m_columns, size - first) });
    }
    return readyFuture<QList<HomeRow>>(laidOut);
}

QVariant HomeRows::roleData(const HomeRow &row, int role) const
{
    const Section &section = m_sections.at(row.section);
    switch (role) {
    case KindRole:
        return row.kind == HomeRow::Kind::Header ? QStringLiteral("header") : QStringLiteral("cards");
    case SectionRole:
        return row.section;
    case TitleRole:
        return section.title;
    case CataloguePathRole:
        return section.cataloguePath.value_or(QString());
    case FirstRole:
        return row.first;
    case SectionSizeRole:
        return int(section.animes.size());
    case CardsRole: {
        // Built when a row comes into sight, not for every title up front.
        QVariantList cards;
        // i counts within the whole section, not the row, so the index in each map can be handed
        // back to rowOfCard or neighbour.
        for (int i = row.first; i < row.first + row.count; ++i)
            cards.append(card(section.animes.at(i), row.section, i));
        return cards;
    }
    }
    return {};
}
