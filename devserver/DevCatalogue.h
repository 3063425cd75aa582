#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devserver {

// One title of the sample catalogue: the list form (summary) and the full record (detail) are
// built once, with absolute URLs, when the catalogue is generated.
struct CatalogueTitle
{
    qint64 id = 0;
    QString title;
    QStringList genres;
    std::optional<double> rating;
    std::optional<int> year;
    QJsonObject summary;
    QJsonObject detail;
    bool hasPoster = true;
};

// The generated sample catalogue: the hand-made titles and word lists of seed/catalogue.json, and
// titles drawn from those words. Generation is seeded, so every run (and every test) sees the
// same titles, genres and files; only the base URL inside the links differs. Read-only once
// built, so request threads share it without locking.
class DevCatalogue
{
public:
    static constexpr int PageSize = 20;
    static constexpr int SectionSize = 12;

    explicit DevCatalogue(const QString &baseUrl);

    const QList<CatalogueTitle> &titles() const { return m_titles; }
    const CatalogueTitle *find(qint64 id) const;

    // The titles behind a catalogue path ("/archive/latest", "/archive/top-rated" or
    // "/genre/" + slug), in the path's order; nullopt for a path that does not exist.
    std::optional<QList<const CatalogueTitle *>> listForPath(const QString &path) const;

    // One page (1-based) of a list, filtered by a case-insensitive substring of the title.
    static QJsonArray page(const QList<const CatalogueTitle *> &list, int page, const QString &query);

    QJsonArray slider() const;
    QJsonArray sections() const;
    QStringList genreNames() const { return m_genres; }
    QJsonArray search(const QString &query) const;
    std::optional<qint64> findByTitle(const QString &title) const;

    static QString slugOf(const QString &genreName);

    // The section titles and the catalogue path that each one's keyword stands for.
    struct Section
    {
        QString title;
        QString path;
    };
    static QList<Section> sectionList();

private:
    void generate();

    QString m_base;
    QStringList m_genres;
    QList<CatalogueTitle> m_titles;
};

}
