#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One title as GET /animes/<id> returns it, read once into what the title screen shows. The
// reading is lenient, member by member: a member that is absent, null or of another type takes
// its fallback and the rest of the record still shows, since a title with one odd member is
// better shown than refused.
struct AnimeDetail
{
    // One row of the file tab: an episode of a season, or a plain download link of a group.
    struct File
    {
        enum class Kind {
            Episode,
            Download,
            Subtitles, // a download link whose label speaks of subtitles ("زیرنویس")
        };
        QString label;      // shown; an episode without a name shows "فایل"
        QString pressLabel; // what a press is judged by: the name as sent, "" when there is none
        QString url;
        Kind kind = Kind::Download;

        bool operator==(const File &) const = default;
    };
    struct Season
    {
        QString name; // "فصل" when it has none
        QList<File> files;

        bool operator==(const Season &) const = default;
    };
    // A quality or source: its seasons, or, only when it has none, its plain links.
    struct FileGroup
    {
        QString title; // "فایل‌های دانلود" when it has none
        QList<Season> seasons;
        QList<File> files;

        bool operator==(const FileGroup &) const = default;
    };
    struct Related
    {
        QString title;
        QString posterUrl; // "poster_url", else "thumbnail_url"
        // "id", else "videos_id"; without either the title is looked up by its name.
        std::optional<qint64> id;

        bool operator==(const Related &) const = default;
    };

    // Only a JSON integer, as AnimeSummary::integerId reads it.
    std::optional<qint64> id;
    // Nothing when the member is not a string: the screen then keeps the title it was opened with,
    // and the title cannot enter the lists.
    std::optional<QString> title;
    std::optional<QString> posterUrl;
    // Whatever JSON value came, in its text form; these fallbacks when absent or null.
    QString releaseYear = QStringLiteral("ناشناخته");
    QString malRating = QStringLiteral("N/A");
    QString airStatus; // "" when there is none: the line is left out
    QString story = QStringLiteral("داستان موجود نیست.");
    QStringList genres;
    QList<Related> related;
    QList<FileGroup> fileGroups;

    bool operator==(const AnimeDetail &) const = default;

    // A default record is one whose every member was missing: what a screen without a record shows.
    // Never fails: see above for each member's fallback. Arrays of another type are empty; an
    // element that is not an object reads as an empty object.
    static AnimeDetail fromJson(const QJsonObject &object);
};
