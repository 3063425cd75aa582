/*
 * Builds an in-memory catalogue of sample titles and answers path, page, slider, section, search
 * and title lookups from it as JSON. The seed resource is parsed on first use. The constructor
 * then runs one generation pass that turns seed entries and random draws into drafts, links the
 * generated drafts to each other, and converts the drafts into finished titles. One random
 * generator runs through that whole pass, so the order of draws is part of the result. The lookup
 * methods only read the finished list, and the pointers some of them return point into it.
 */
#include "DevCatalogue.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace devserver {

namespace {

// splitmix64: small, fast and the same on every platform and Qt version, which keeps the
// generated catalogue identical everywhere.
struct Rng
{
    // Each draw advances this by a fixed step, so a result depends on how many draws came before
    // it.
    quint64 state;

    quint64 next()
    {
        // Unsigned arithmetic wraps on overflow, and the mixing relies on that.
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Both ends are included: range(1, 3) takes the remainder by 3, giving 0 to 2, and adds 1. hi
    // must not be below lo, since hi = lo - 1 would divide by zero.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // always below 1. That makes chance(0) never true and chance(1) always true.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }
    // An empty list (a seed file edited down too far) gives an empty value instead of a crash.
    template<typename T>
    T pick(const QList<T> &list) { return list.isEmpty() ? T() : list.at(range(0, int(list.size()) - 1)); }
};

// A value that is not an array reads as an empty one, and entries that are not strings are
// dropped, so the result can be shorter than the array.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray()) {
        if (v.isString())
            list << v.toString();
    }
    return list;
}

// An empty string in the seed still counts as present and is later written out as an empty member.
// A missing key, a null or a number gives nullopt, and the member is left out.
std::optional<QString> optionalText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// The literal part of the sample catalogue: genres, home-page sections, the hand-made titles and
// the words the generated ones are made of, from seed/catalogue.json (compiled in as a resource).
// Read once, leniently: a member that is missing or of another type reads as empty, so an
// edited file gives a smaller catalogue rather than a server that will not start.
struct Seed
{
    QStringList genres;
    QList<DevCatalogue::Section> sections;
    // Index 0 belongs to season 1; see seasonName().
    QStringList seasonOrdinals;
    QStringList airStatuses;
    QStringList coreGenres;
    QStringList stories;
    QStringList latinAdjectives, latinNouns, latinSuffixes;
    QStringList persianPrefixes, persianNouns, persianAdjectives;
    // Kept as raw JSON because the links inside need the base URL, which is known only once a
    // DevCatalogue is generated.
    QJsonArray titles;
};

// The function-local static is initialised on the first call, and C++ guarantees that happens once
// even with several threads. The reference stays valid until the program's static objects are
// destroyed.
const Seed &seed()
{
    static const Seed loaded = [] {
        Seed s;
        QFile file(QStringLiteral(":/devserver/seed/catalogue.json"));
        QJsonParseError error {};
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        // Only warns and carries on: the root below is then an empty object, so each list reads as
        // empty. The message comes from the parser if the file opened and from the file otherwise.
        if (!document.isObject())
            qWarning("zorvane-devserver: the catalogue seed could not be read (%s); serving a catalogue without it",
                     qPrintable(file.isOpen() ? error.errorString() : file.errorString()));
        const QJsonObject root = document.object();
        s.genres = strings(root.value(QStringLiteral("genres")));
        for (const QJsonValue &v : root.value(QStringLiteral("sections")).toArray()) {
            const QJsonObject o = v.toObject();
            s.sections << DevCatalogue::Section { o.value(QStringLiteral("title")).toString(),
                                                  o.value(QStringLiteral("path")).toString() };
        }
        s.seasonOrdinals = strings(root.value(QStringLiteral("season_ordinals")));
        s.airStatuses = strings(root.value(QStringLiteral("air_statuses")));
        s.coreGenres = strings(root.value(QStringLiteral("core_genres")));
        s.stories = strings(root.value(QStringLiteral("story_sentences")));
        const QJsonObject words = root.value(QStringLiteral("words")).toObject();
        s.latinAdjectives = strings(words.value(QStringLiteral("latin_adjectives")));
        s.latinNouns = strings(words.value(QStringLiteral("latin_nouns")));
        s.latinSuffixes = strings(words.value(QStringLiteral("latin_suffixes")));
        s.persianPrefixes = strings(words.value(QStringLiteral("persian_prefixes")));
        s.persianNouns = strings(words.value(QStringLiteral("persian_nouns")));
        s.persianAdjectives = strings(words.value(QStringLiteral("persian_adjectives")));
        s.titles = root.value(QStringLiteral("titles")).toArray();
        return s;
    }();
    return loaded;
}

// The Persian digits are contiguous from U+06F0, so the distance from '0' carries over: '7'
// becomes U+06F7. A minus sign would pass through unchanged.
QString persianDigits(qint64 n)
{
    QString text = QString::number(n);
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return text;
}

// Seasons count from 1 and the list from 0. A season beyond the end of the list falls back to its
// number in Persian digits.
QString seasonName(int season)
{
    return QStringLiteral("فصل ") + seed().seasonOrdinals.value(season - 1, persianDigits(season));
}

QJsonObject linkObject(const QString &label, const QString &url)
{
    return QJsonObject { { QStringLiteral("label"), label }, { QStringLiteral("download_url"), url } };
}

// A null title leaves the member out, while an empty but non-null one would still be written.
QJsonObject group(const QString &title, const QJsonObject &links)
{
    QJsonObject g { { QStringLiteral("links"), links } };
    if (!title.isNull())
        g.insert(QStringLiteral("title"), title);
    return g;
}

}

// The base URL should not end in a slash, because paths that begin with one are appended to it.
// m_genres has to be filled before generate(), which draws genres from it.
DevCatalogue::DevCatalogue(const QString &baseUrl)
    : m_base(baseUrl)
    , m_genres(seed().genres)
{
    generate();
}

// "Slice of Life" becomes "slice-of-life". Only case and spaces change, and the step is not
// reversible, so listForPath() slugs each genre and compares instead of turning a slug back into a
// name.
QString DevCatalogue::slugOf(const QString &genreName)
{
    return genreName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QList<DevCatalogue::Section> DevCatalogue::sectionList()
{
    return seed().sections;
}

// A linear scan that gives the first match, or nullptr for an unknown id. The pointer refers to an
// element of m_titles and must not outlive the catalogue.
const CatalogueTitle *DevCatalogue::find(qint64 id) const
{
    for (const CatalogueTitle &t : m_titles) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// Works in passes: seed drafts, generated drafts, related links, then the final JSON. Adding,
// removing or moving a random draw changes whatever is drawn after it, and seed titles with
// generated series downloads take draws as well.
void DevCatalogue::generate()
{
    const Seed &words = seed();
    Rng rng { 0x5A0C0DE5ULL };
    const QString media = m_base + QStringLiteral("/media/");
    auto posterUrl = [this](qint64 id) { return m_base + QStringLiteral("/posters/%1.png").arg(id); };
    auto thumbUrl = [this](qint64 id) { return m_base + QStringLiteral("/posters/%1-thumb.png").arg(id); };

    // Gives the quoted title followed by two or three sentences. They are picked independently, so
    // a sentence can repeat.
    auto story = [&](const QString &title) {
        QString text = QStringLiteral("«%1» ").arg(title) + rng.pick(words.stories);
        const int more = rng.range(1, 2);
        for (int i = 0; i < more; ++i)
            text += QLatin1Char(' ') + rng.pick(words.stories);
        return text;
    };

    auto seriesData = [&](qint64 id) {
        QJsonArray groups;
        const QStringList qualities = rng.chance(0.5) ? QStringList { QStringLiteral("1080p"), QStringLiteral("720p") }
                                                      : QStringList { QStringLiteral("720p") };
        const int seasons = rng.range(1, 3);
        // Episode counts are drawn once, before the loop over qualities, so that 1080p and 720p
        // offer the same seasons and episodes.
        QList<int> episodes;
        for (int s = 0; s < seasons; ++s)
            episodes << rng.range(3, 12);
        for (const QString &q : qualities) {
            const QString ext = q == QLatin1String("1080p") ? QStringLiteral("mkv") : QStringLiteral("mp4");
            QJsonArray seasonList;
            for (int s = 1; s <= seasons; ++s) {
                QJsonArray eps;
                for (int e = 1; e <= episodes.at(s - 1); ++e) {
                    // For id 1010, 720p, season 1, episode 3 the path after the media prefix is
                    // 1010/720p/S01E03.mp4. The arg() calls bind to the literal before the prefix
                    // is added, so a percent sign in the base URL is left alone.
                    eps.append(QJsonObject {
                        { QStringLiteral("episodes_name"), QStringLiteral("قسمت ") + persianDigits(e) },
                        { QStringLiteral("file_url"), media + QStringLiteral("%1/%2/S%3E%4.%5")
                                                                  .arg(id)
                                                                  .arg(q)
                                                                  .arg(s, 2, 10, QLatin1Char('0'))
                                                                  .arg(e, 2, 10, QLatin1Char('0'))
                                                                  .arg(ext) },
                    });
                }
                seasonList.append(QJsonObject { { QStringLiteral("seasons_name"), seasonName(s) },
                                                { QStringLiteral("episodes"), eps } });
            }
            groups.append(group(QStringLiteral("کیفیت ") + q,
                                QJsonObject { { QStringLiteral("season"), seasonList } }));
        }
        // The subtitle group has to stay last, since seedDownloads() looks only at the last group
        // to see whether one was drawn.
        if (rng.chance(0.7)) {
            groups.append(group(QStringLiteral("زیرنویس‌ها"),
                                QJsonObject { { QStringLiteral("download_links"),
                                                QJsonArray {
                                                    linkObject(QStringLiteral("زیرنویس"),
                                                               media + QStringLiteral("%1/subs/%1-fa.srt").arg(id)),
                                                    linkObject(QStringLiteral("زیرنویس فارسی (فشرده)"),
                                                               media + QStringLiteral("%1/subs/%1-fa.zip").arg(id)),
                                                } } }));
        }
        return QJsonObject { { QStringLiteral("seasons_meta"), groups } };
    };

    // Uses the same "seasons_meta" wrapper as a series, but with a flat "download_links" list in
    // place of "season". It takes no random draws, so it does not shift the sequence.
    auto movieData = [&](qint64 id) {
        QJsonArray links {
            linkObject(QStringLiteral("کیفیت 1080p"), media + QStringLiteral("%1/movie-1080p.mkv").arg(id)),
            linkObject(QStringLiteral("کیفیت 720p"), media + QStringLiteral("%1/movie-720p.mp4").arg(id)),
            linkObject(QStringLiteral("زیرنویس"), media + QStringLiteral("%1/subs/%1-fa.srt").arg(id)),
        };
        return QJsonObject { { QStringLiteral("seasons_meta"),
                               QJsonArray { group(QStringLiteral("فیلم"),
                                                  QJsonObject { { QStringLiteral("download_links"), links } }) } } };
    };

    // The seed's hand-made titles first: together they carry every optional member present,
    // absent, empty and of each allowed type, so the client's edge cases can be shown on purpose.
    struct Draft
    {
        // Ids from 1010 up mark generated titles: the related pass and slider() tell the two kinds
        // apart by this number alone, so seed titles belong below it.
        qint64 id;
        QString title;
        QStringList genres;
        bool genresEmptyArray = false; // "genre": [] instead of leaving it out
        std::optional<double> rating;
        // Makes the rating go out as a whole number, such as 8, instead of a double.
        bool ratingInteger = false;
        std::optional<int> year;
        // The year is normally written as a string. When set, the detail record carries it as a
        // number while the summary keeps the string.
        bool yearAsNumberInDetail = false;
        // In the optional members nullopt means the JSON member is left out, and an empty value
        // means it is written empty.
        std::optional<QString> airStatus;
        std::optional<QString> story;
        // None leaves "poster_url" out; Broken writes a URL under /posters/missing/.
        enum class Poster { Normal, None, Broken } poster = Poster::Normal;
        std::optional<QString> postType;
        std::optional<QString> displayType;
        std::optional<QJsonArray> related;
        std::optional<QJsonObject> downloads;
    };
    QList<Draft> drafts;

    // Writes exactly one id member and one picture member, chosen by the two flags.
    auto related = [&](qint64 id, const QString &title, bool useVideosId, bool thumbOnly) {
        QJsonObject r { { QStringLiteral("title"), title } };
        r.insert(useVideosId ? QStringLiteral("videos_id") : QStringLiteral("id"), id);
        r.insert(thumbOnly ? QStringLiteral("thumbnail_url") : QStringLiteral("poster_url"),
                 thumbOnly ? thumbUrl(id) : posterUrl(id));
        return r;
    };

    // A download link in the seed names a file in the title's media folder; the server's address
    // is added here. An empty link stays empty and a full URL stays as it is.
    auto mediaUrls = [&](auto &&self, const QJsonValue &value, qint64 id) -> QJsonValue {
        // The lambda is handed itself as self because it cannot name itself while being defined.
        // Arrays are rebuilt element by element with the same title id.
        if (value.isArray()) {
            QJsonArray list;
            for (const QJsonValue &v : value.toArray())
                list.append(self(self, v, id));
            return list;
        }
        if (!value.isObject())
            return value;
        QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString name = it.value().toString();
            // With id 1001, "movie.mkv" becomes the media prefix plus 1001/movie.mkv. Members
            // under other keys are searched recursively, so links are found at whatever depth they
            // sit.
            if ((it.key() == QLatin1String("file_url") || it.key() == QLatin1String("download_url")) && it.value().isString()) {
                if (!name.isEmpty() && !name.contains(QLatin1String("://")))
                    it.value() = media + QString::number(id) + QLatin1Char('/') + name;
            } else {
                it.value() = self(self, it.value(), id);
            }
        }
        return o;
    };

    // A related entry in the seed: "id" or "videos_id" (or neither, so the client looks it up by
    // its title) and "picture": "poster" (the default), "thumbnail" or "none", of the title
    // itself or of "picture_of".
    auto seedRelated = [&](const QJsonObject &e) {
        QJsonObject r;
        if (e.value(QStringLiteral("title")).isString())
            r.insert(QStringLiteral("title"), e.value(QStringLiteral("title")));
        // Zero stands for no id. If an entry has both keys, both are written and "videos_id", read
        // last, decides the default picture.
        qint64 id = 0;
        for (const QString &key : { QStringLiteral("id"), QStringLiteral("videos_id") }) {
            if (e.value(key).isDouble()) {
                id = e.value(key).toInteger();
                r.insert(key, id);
            }
        }
        // Falls back to the entry's own id. With neither given this is 0, and no picture is
        // written.
        const qint64 pictureOf = e.value(QStringLiteral("picture_of")).toInteger(id);
        // A word other than "poster" or "thumbnail" matches neither branch below, which is how
        // "none" leaves the picture out.
        const QString picture = e.value(QStringLiteral("picture")).toString(QStringLiteral("poster"));
        if (pictureOf > 0 && picture == QLatin1String("poster"))
            r.insert(QStringLiteral("poster_url"), posterUrl(pictureOf));
        else if (pictureOf > 0 && picture == QLatin1String("thumbnail"))
            r.insert(QStringLiteral("thumbnail_url"), thumbUrl(pictureOf));
        return r;
    };

    // Downloads in the seed: {"generate": "series" | "movie"} draws them like a generated title's
    // (a series may name "subtitles_if_missing", added when the draw gave no subtitle group);
    // anything else is the "download_data" member as it is answered, with links made absolute.
    const QString subtitleGroup = QStringLiteral("زیرنویس‌ها");
    auto seedDownloads = [&](const QJsonObject &o, qint64 id) {
        const QString generate = o.value(QStringLiteral("generate")).toString();
        if (generate == QLatin1String("movie"))
            return movieData(id);
        if (generate != QLatin1String("series"))
            return mediaUrls(mediaUrls, o, id).toObject();
        QJsonObject dl = seriesData(id);
        const QJsonArray extra = o.value(QStringLiteral("subtitles_if_missing")).toArray();
        QJsonArray groups = dl.value(QStringLiteral("seasons_meta")).toArray();
        // Calling last() needs a non-empty array, which holds because seriesData() adds at least
        // the 720p group. The comparison works only while subtitleGroup matches the title used
        // there.
        if (!extra.isEmpty() && groups.last().toObject().value(QStringLiteral("title")).toString() != subtitleGroup) {
            groups.append(group(subtitleGroup,
                                QJsonObject { { QStringLiteral("download_links"), mediaUrls(mediaUrls, extra, id) } }));
            // groups is a copy of the array, so the extended version has to be written back.
            dl.insert(QStringLiteral("seasons_meta"), groups);
        }
        return dl;
    };

    for (const QJsonValue &value : words.titles) {
        const QJsonObject o = value.toObject();
        Draft d;
        d.id = o.value(QStringLiteral("id")).toInteger();
        // A missing or non-numeric id reads as 0, so such an entry is skipped here before it can
        // use any random draws.
        if (d.id <= 0)
            continue;
        d.title = o.value(QStringLiteral("title")).toString();
        const QJsonValue genres = o.value(QStringLiteral("genres"));
        d.genres = strings(genres);
        // An array holding no strings at all also counts as empty here, whereas a missing "genres"
        // leaves the member out.
        d.genresEmptyArray = genres.isArray() && d.genres.isEmpty();
        if (o.value(QStringLiteral("rating")).isDouble()) {
            d.rating = o.value(QStringLiteral("rating")).toDouble();
            // A whole value is treated as an integer, so 8.0 in the seed is written as 8.
            d.ratingInteger = std::floor(*d.rating) == *d.rating;
        }
        if (o.value(QStringLiteral("year")).isDouble())
            d.year = o.value(QStringLiteral("year")).toInt();
        d.yearAsNumberInDetail = o.value(QStringLiteral("year_as_number_in_detail")).toBool();
        d.airStatus = optionalText(o, QStringLiteral("air_status"));
        d.story = optionalText(o, QStringLiteral("story"));
        const QString poster = o.value(QStringLiteral("poster")).toString();
        if (poster == QLatin1String("none"))
            d.poster = Draft::Poster::None;
        else if (poster == QLatin1String("broken"))
            d.poster = Draft::Poster::Broken;
        d.postType = optionalText(o, QStringLiteral("post_type"));
        d.displayType = optionalText(o, QStringLiteral("display_type"));
        if (o.value(QStringLiteral("related")).isArray()) {
            QJsonArray list;
            for (const QJsonValue &e : o.value(QStringLiteral("related")).toArray())
                list.append(seedRelated(e.toObject()));
            d.related = list;
        }
        if (o.value(QStringLiteral("downloads")).isObject())
            d.downloads = seedDownloads(o.value(QStringLiteral("downloads")).toObject(), d.id);
        drafts << d;
    }

    // Titles are compared in lower case, so a generated name cannot differ from a seed or earlier
    // generated one by case alone.
    QSet<QString> usedTitles;
    for (const Draft &d : drafts)
        usedTitles.insert(d.title.toLower());

    // The rest is drawn from word lists: Latin and Persian names, each optional member present
    // most of the time and absent now and then.
    const QStringList &core = words.coreGenres;
    // An upper limit: a title for which no unused name turns up is skipped.
    const int generated = 151;
    for (int i = 0; i < generated; ++i) {
        Draft d;
        // Ids run from 1010 to 1160. They follow the loop counter, so a skipped title leaves a gap
        // and does not move the ids after it.
        d.id = 1010 + i;
        // Word lists cut down too far can run out of new names; the title is left out then.
        int tries = 0;
        do {
            if (rng.chance(0.6)) {
                d.title = rng.pick(words.latinAdjectives) + QLatin1Char(' ') + rng.pick(words.latinNouns) + rng.pick(words.latinSuffixes);
            } else {
                d.title = rng.pick(words.persianPrefixes) + rng.pick(words.persianNouns) + QLatin1Char(' ') + rng.pick(words.persianAdjectives);
            }
        } while (usedTitles.contains(d.title.toLower()) && ++tries < 1000);
        // The loop above ends either on a new name or after 1000 collisions, so the name has to be
        // checked again to tell which it was.
        if (usedTitles.contains(d.title.toLower()))
            continue;
        usedTitles.insert(d.title.toLower());

        // One draw splits the cases: 5% have no genre member, 3% an empty array and the remaining
        // 92% a list.
        const double g = rng.unit();
        if (g < 0.05) {
            // no "genre" member
        } else if (g < 0.08) {
            d.genresEmptyArray = true;
        } else {
            if (rng.chance(0.8))
                d.genres << rng.pick(core);
            // At least one extra is drawn if the core pick was skipped, so the list is not left
            // empty. Repeats are dropped rather than redrawn: a core genre and three extras give
            // at most four names, often fewer.
            const int extra = rng.range(d.genres.isEmpty() ? 1 : 0, 3);
            for (int k = 0; k < extra; ++k) {
                const QString genre = rng.pick(m_genres);
                if (!d.genres.contains(genre))
                    d.genres << genre;
            }
        }
        if (rng.chance(0.85)) {
            // One rating in ten is a whole number from 5 to 9. The others are drawn in tenths from
            // 5.0 to 9.3, so a draw of 85 gives 8.5.
            if (rng.chance(0.1)) {
                d.rating = rng.range(5, 9);
                d.ratingInteger = true;
            } else {
                d.rating = rng.range(50, 93) / 10.0;
            }
        }
        if (rng.chance(0.9))
            d.year = rng.range(1998, 2025);
        // About 65% get a status from the list, 5% an empty one and 30% none. The empty string
        // still fills the optional, so the member is written.
        const double a = rng.unit();
        if (a < 0.65)
            d.airStatus = rng.pick(words.airStatuses);
        else if (a < 0.7)
            d.airStatus = QString();
        if (rng.chance(0.85))
            d.story = story(d.title);
        // Drawn even when the type members below are left out, because it also decides which kind
        // of downloads the title gets.
        const bool movie = rng.chance(0.3);
        if (rng.chance(0.92)) {
            d.postType = movie ? QStringLiteral("movie") : QStringLiteral("series");
            d.displayType = movie ? QStringLiteral("فیلم سینمایی") : QStringLiteral("سریال");
        }
        // 8% have no download member, 4% have one with an empty group list, and 88% have real
        // links.
        const double dl = rng.unit();
        if (dl < 0.08) {
            // no "download_data"
        } else if (dl < 0.12) {
            d.downloads = QJsonObject { { QStringLiteral("seasons_meta"), QJsonArray {} } };
        } else {
            d.downloads = movie ? movieData(d.id) : seriesData(d.id);
        }
        drafts << d;
    }

    // Related titles point at other titles of the catalogue, so every card opens something.
    QHash<qint64, QString> titleOf;
    for (const Draft &d : drafts)
        titleOf.insert(d.id, d.title);
    for (Draft &d : drafts) {
        // Seed titles keep the related list they came with and take no draws here.
        if (d.id < 1010)
            continue;
        const double r = rng.unit();
        if (r < 0.2)
            continue; // no "related_movie"
        QJsonArray list;
        // Draws from 0.2 up to 0.25 skip this block and keep an empty array; from 0.25 up a list
        // is drawn.
        if (r >= 0.25) {
            const int count = rng.range(2, 6);
            // Starting with the title's own id keeps it from being related to itself. A repeated
            // pick is skipped, not replaced, so count is a maximum: four picks with one repeat
            // give three entries.
            QSet<qint64> used { d.id };
            for (int k = 0; k < count; ++k) {
                qint64 other = drafts.at(rng.range(0, int(drafts.size()) - 1)).id;
                if (used.contains(other))
                    continue;
                used.insert(other);
                const double kind = rng.unit();
                // Below 0.08 the entry has no id, only a title and poster. From there to 0.3 it
                // uses "videos_id", and above that "id".
                if (kind < 0.08) {
                    list.append(QJsonObject { { QStringLiteral("title"), titleOf.value(other) },
                                              { QStringLiteral("poster_url"), posterUrl(other) } });
                } else {
                    list.append(related(other, titleOf.value(other), kind < 0.3, rng.chance(0.15)));
                }
            }
        }
        d.related = list;
    }

    for (const Draft &d : drafts) {
        CatalogueTitle t;
        t.id = d.id;
        t.title = d.title;
        t.genres = d.genres;
        t.rating = d.rating;
        t.year = d.year;
        // False for a broken poster too, although its summary does contain a "poster_url".
        t.hasPoster = d.poster == Draft::Poster::Normal;

        QJsonObject s { { QStringLiteral("id"), d.id }, { QStringLiteral("title"), d.title } };
        if (d.poster == Draft::Poster::Normal)
            s.insert(QStringLiteral("poster_url"), posterUrl(d.id));
        else if (d.poster == Draft::Poster::Broken)
            s.insert(QStringLiteral("poster_url"), m_base + QStringLiteral("/posters/missing/%1.png").arg(d.id));
        if (d.rating) {
            if (d.ratingInteger)
                s.insert(QStringLiteral("mal_rating"), qint64(*d.rating));
            else
                s.insert(QStringLiteral("mal_rating"), *d.rating);
        }
        if (d.year)
            s.insert(QStringLiteral("release_year"), QString::number(*d.year));
        if (d.airStatus)
            s.insert(QStringLiteral("air_status"), *d.airStatus);
        if (d.postType)
            s.insert(QStringLiteral("post_type"), *d.postType);
        if (d.displayType)
            s.insert(QStringLiteral("display_type"), *d.displayType);
        t.summary = s;

        // Starts as a copy of the summary, so the detail record repeats its members. Inserts from
        // here on reach only the detail, and inserting the numeric year replaces the string one.
        QJsonObject detail = s;
        if (d.year && d.yearAsNumberInDetail)
            detail.insert(QStringLiteral("release_year"), *d.year);
        if (d.story)
            detail.insert(QStringLiteral("story"), *d.story);
        if (!d.genres.isEmpty() || d.genresEmptyArray) {
            QJsonArray genres;
            for (const QString &name : d.genres)
                genres.append(QJsonObject { { QStringLiteral("name"), name } });
            detail.insert(QStringLiteral("genre"), genres);
        }
        if (d.related)
            detail.insert(QStringLiteral("related_movie"), *d.related);
        if (d.downloads)
            detail.insert(QStringLiteral("download_data"), *d.downloads);
        t.detail = detail;
        // Appending may move the elements, so pointers into m_titles are only handed out once
        // generation has finished.
        m_titles << t;
    }
}

// An empty list and nullopt differ: a known genre without titles gives an empty list, while an
// unknown path or slug gives nullopt.
std::optional<QList<const CatalogueTitle *>> DevCatalogue::listForPath(const QString &path) const
{
    QList<const CatalogueTitle *> list;
    if (path == QLatin1String("/archive/latest")) {
        for (const CatalogueTitle &t : m_titles)
            list << &t;
        // Newest year first; titles without a year last; ties by id, newest id first.
        std::stable_sort(list.begin(), list.end(), [](const CatalogueTitle *a, const CatalogueTitle *b) {
            // A missing year counts as 0, which puts the title after those with a real year.
            const int ya = a->year.value_or(0), yb = b->year.value_or(0);
            if (ya != yb)
                return ya > yb;
            return a->id > b->id;
        });
        return list;
    }
    if (path == QLatin1String("/archive/top-rated")) {
        for (const CatalogueTitle &t : m_titles) {
            // Leaving out unrated titles is also what allows the comparison below to dereference
            // both ratings unchecked.
            if (t.rating)
                list << &t;
        }
        std::stable_sort(list.begin(), list.end(), [](const CatalogueTitle *a, const CatalogueTitle *b) {
            if (*a->rating != *b->rating)
                return *a->rating > *b->rating;
            return a->id < b->id;
        });
        return list;
    }
    const QString prefix = QStringLiteral("/genre/");
    if (path.startsWith(prefix)) {
        const QString slug = path.mid(prefix.size());
        for (const QString &genre : m_genres) {
            if (slugOf(genre) != slug)
                continue;
            for (const CatalogueTitle &t : m_titles) {
                // Matches the full name, case included, so a seed title's genre must be spelled as
                // in the genre list to appear here. Titles stay in catalogue order.
                if (t.genres.contains(genre))
                    list << &t;
            }
            return list;
        }
    }
    return std::nullopt;
}

// A page past the end, or a page number of 0 or less, gives an empty array. The query is not
// trimmed, so surrounding spaces must match too.
QJsonArray DevCatalogue::page(const QList<const CatalogueTitle *> &list, int page, const QString &query)
{
    QJsonArray results;
    // Page 2 starts at index 20 and covers 20 to 39. The product is computed in 64 bits so that a
    // huge page number does not overflow.
    const qint64 first = qint64(page - 1) * PageSize;
    qint64 index = 0;
    for (const CatalogueTitle *t : list) {
        if (!query.isEmpty() && !t->title.contains(query, Qt::CaseInsensitive))
            continue;
        if (index >= first && index < first + PageSize)
            results.append(t->summary);
        // Counts only titles that passed the filter, so pages are cut from the matches and not
        // from the whole list.
        ++index;
        if (index >= first + PageSize)
            break;
    }
    return results;
}

QJsonArray DevCatalogue::slider() const
{
    // The two hand-made showcase titles, then the best-rated generated titles with pictures.
    QList<const CatalogueTitle *> picks { find(1001), find(1002) };
    picks.removeAll(nullptr); // a seed without them
    QList<const CatalogueTitle *> rated;
    for (const CatalogueTitle &t : m_titles) {
        // The id limit leaves out seed titles, so neither showcase title can appear twice.
        if (t.id >= 1010 && t.rating && t.hasPoster)
            rated << &t;
    }
    // The stable sort keeps catalogue order among equal ratings, so the lower id comes first.
    std::stable_sort(rated.begin(), rated.end(),
                     [](const CatalogueTitle *a, const CatalogueTitle *b) { return *a->rating > *b->rating; });
    // mid() accepts a shorter list, so there are at most six slides and fewer with a small seed.
    picks << rated.mid(0, 4);

    QJsonArray slides;
    for (const CatalogueTitle *t : picks) {
        slides.append(QJsonObject {
            { QStringLiteral("final_id"), t->id },
            { QStringLiteral("title"), t->title },
            { QStringLiteral("poster_url"), t->summary.value(QStringLiteral("poster_url")) },
        });
    }
    return slides;
}

QJsonArray DevCatalogue::sections() const
{
    QJsonArray sections;
    for (const Section &section : sectionList()) {
        const auto list = listForPath(section.path);
        QJsonArray animes;
        // A section whose path does not exist is still listed, with an empty "animes" array.
        for (const CatalogueTitle *t : list.value_or(QList<const CatalogueTitle *> {}).mid(0, SectionSize))
            animes.append(t->summary);
        sections.append(QJsonObject { { QStringLiteral("title"), section.title }, { QStringLiteral("animes"), animes } });
    }
    return sections;
}

QJsonArray DevCatalogue::search(const QString &query) const
{
    QJsonArray results;
    const QString q = query.trimmed();
    // A blank query finds nothing here, whereas page() treats an empty query as no filter.
    if (q.isEmpty())
        return results;
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.contains(q, Qt::CaseInsensitive))
            results.append(t.summary);
        // Stops at 60 results. They come in catalogue order, so seed titles take precedence over
        // generated ones.
        if (results.size() >= 60)
            break;
    }
    return results;
}

std::optional<qint64> DevCatalogue::findByTitle(const QString &title) const
{
    const QString q = title.trimmed();
    if (q.isEmpty())
        return std::nullopt;
    // Exact matches are tried over the whole catalogue before partial ones. In a single pass,
    // "Moon" could return an earlier "Moon Garden" although a title named just "Moon" follows.
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.compare(q, Qt::CaseInsensitive) == 0)
            return t.id;
    }
    // If several titles contain the text, the first in catalogue order wins.
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.contains(q, Qt::CaseInsensitive))
            return t.id;
    }
    return std::nullopt;
}

}
