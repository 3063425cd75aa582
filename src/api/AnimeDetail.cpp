/*
 * Reads the server's nested title object into one detail record without ever reporting a failure:
 * what is missing or of the wrong type becomes an empty value, a placeholder or the record's own
 * default. Small member readers at the top absorb the type checks, so the functions above them can
 * walk the arrays without testing each level. Download data is read from the outside in, from
 * groups to seasons to episodes, with plain links as the other form a group can take.
 */
#include "AnimeDetail.h"

#include "AnimeSummary.h"

#include <QJsonArray>

namespace {

// A member that is a string, else nothing (absent, null or another type).
std::optional<QString> stringMember(const QJsonObject &object, QLatin1String member)
{
    return AnimeSummary::stringValue(object.value(member));
}

// A member shown in whatever JSON form it came, or `fallback` when absent or null.
QString shownMember(const QJsonObject &object, QLatin1String member, const QString &fallback)
{
    return AnimeSummary::shownForm(object.value(member)).value_or(fallback);
}

// toArray() gives an empty array for an absent member or any other type, so callers can loop over
// the result unchecked.
QJsonArray arrayMember(const QJsonObject &object, QLatin1String member)
{
    return object.value(member).toArray();
}

// An empty object stands for an absent or mistyped one, which lets lookups be chained through
// several levels.
QJsonObject objectMember(const QJsonObject &object, QLatin1String member)
{
    return object.value(member).toObject();
}

// Gives exactly one file per array entry, in the server's order. An entry that is not an object
// still counts, as an episode without a name.
QList<AnimeDetail::File> episodesOf(const QJsonObject &season)
{
    const QJsonArray episodes = arrayMember(season, QLatin1String("episodes"));
    QList<AnimeDetail::File> files;
    files.reserve(episodes.size());
    for (const QJsonValue &value : episodes) {
        const QJsonObject episode = value.toObject();
        const auto name = stringMember(episode, QLatin1String("episodes_name"));
        // The first two texts differ only when the name is missing or not a string: the first then
        // gets the placeholder and the second stays empty. A name sent as "" is kept as it is in
        // both.
        files.append({ name.value_or(QStringLiteral("فایل")), name.value_or(QString()),
                       AnimeSummary::text(episode, QStringLiteral("file_url")), AnimeDetail::File::Kind::Episode });
    }
    return files;
}

QList<AnimeDetail::File> linksOf(const QJsonObject &links)
{
    QList<AnimeDetail::File> files;
    for (const QJsonValue &value : arrayMember(links, QLatin1String("download_links"))) {
        const QJsonObject link = value.toObject();
        const QString label = AnimeSummary::text(link, QStringLiteral("label"));
        // Only the label tells subtitles from other downloads: the word may stand anywhere in it,
        // and a link with an empty label counts as a download.
        const auto kind = label.contains(QStringLiteral("زیرنویس")) ? AnimeDetail::File::Kind::Subtitles
                                                                    : AnimeDetail::File::Kind::Download;
        files.append({ label, label, AnimeSummary::text(link, QStringLiteral("download_url")), kind });
    }
    return files;
}

// Each entry of "seasons_meta" gives a group, even one that ends up with neither seasons nor
// files.
QList<AnimeDetail::FileGroup> fileGroupsOf(const QJsonObject &object)
{
    const QJsonObject downloadData = objectMember(object, QLatin1String("download_data"));
    QList<AnimeDetail::FileGroup> groups;
    for (const QJsonValue &metaValue : arrayMember(downloadData, QLatin1String("seasons_meta"))) {
        const QJsonObject meta = metaValue.toObject();
        const QJsonObject links = objectMember(meta, QLatin1String("links"));
        AnimeDetail::FileGroup group;
        group.title = stringMember(meta, QLatin1String("title")).value_or(QStringLiteral("فایل‌های دانلود"));
        for (const QJsonValue &seasonValue : arrayMember(links, QLatin1String("season"))) {
            const QJsonObject season = seasonValue.toObject();
            // A season is kept even when it has no episodes, and that alone is enough to keep the
            // group's plain links from being read.
            group.seasons.append({ stringMember(season, QLatin1String("seasons_name")).value_or(QStringLiteral("فصل")),
                                   episodesOf(season) });
        }
        // Seasons, when there are any, stand in for the group's plain links.
        if (group.seasons.isEmpty())
            group.files = linksOf(links);
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace

AnimeDetail AnimeDetail::fromJson(const QJsonObject &object)
{
    AnimeDetail detail;
    detail.id = AnimeSummary::integerId(object.value(QLatin1String("id")));
    detail.title = stringMember(object, QLatin1String("title"));
    detail.posterUrl = stringMember(object, QLatin1String("poster_url"));
    // The field's present value is passed as the fallback, so an absent or null member leaves the
    // record's default in place.
    detail.releaseYear = shownMember(object, QLatin1String("release_year"), detail.releaseYear);
    detail.malRating = shownMember(object, QLatin1String("mal_rating"), detail.malRating);
    detail.airStatus = AnimeSummary::text(object, QStringLiteral("air_status"));
    detail.story = stringMember(object, QLatin1String("story")).value_or(detail.story);

    // A genre that is not an object, or whose name is not a string, is a chip without a name.
    for (const QJsonValue &genre : arrayMember(object, QLatin1String("genre")))
        detail.genres.append(genre.toObject().value(QLatin1String("name")).toString());

    for (const QJsonValue &value : arrayMember(object, QLatin1String("related_movie"))) {
        const QJsonObject entry = value.toObject();
        Related related;
        related.title = AnimeSummary::text(entry, QStringLiteral("title"));
        // The thumbnail steps in only when "poster_url" is absent or not a string; an empty string
        // there is still a string and does not bring it in.
        related.posterUrl = stringMember(entry, QLatin1String("poster_url")).value_or(AnimeSummary::text(entry, QStringLiteral("thumbnail_url")));
        related.id = AnimeSummary::integerId(entry.value(QLatin1String("id")));
        // Here an "id" that is present but not an integer also falls through: "id" of "5" with
        // "videos_id" of 9 gives 9. With neither usable, the entry is still listed, without an id.
        if (!related.id)
            related.id = AnimeSummary::integerId(entry.value(QLatin1String("videos_id")));
        detail.related.append(std::move(related));
    }

    detail.fileGroups = fileGroupsOf(object);
    return detail;
}
