#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One title as the home page's slides and sections and the catalogue grids show it. These lists
// are read leniently: a member of the wrong type shows as missing and never fails the list, and
// the year and rating are shown as the server wrote them ("8.0", 2021). The search screen reads
// its results strictly, into AnimeSummary.
struct AnimeCard
{
    std::optional<qint64> id;      // "id" when a JSON integer: what a card opens
    std::optional<qint64> finalId; // "final_id" when a JSON integer: what a slide opens
    // What its heart marks: "id" unless that is absent or null, else "final_id".
    std::optional<qint64> markedId;
    std::optional<QString> title;     // "title" when a string
    std::optional<QString> posterUrl; // "poster_url" when a string
    // "title", "release_year" and "mal_rating" in their JSON text form (a number as written);
    // nothing when absent or null.
    std::optional<QString> titleAsWritten;
    std::optional<QString> releaseYear;
    std::optional<QString> rating;

    bool operator==(const AnimeCard &) const = default;

    static AnimeCard read(const QJsonObject &object);

    // "IMDB: 7.9 | 2021", with "N/A" and "????" for what is missing.
    QString ratingLine() const;
};
