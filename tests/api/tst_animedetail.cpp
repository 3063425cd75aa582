/*
 * Checks how a catalogue's JSON object is turned into an AnimeDetail record, above all when
 * members are missing, null or of the wrong type. Each table row pairs an input, written as short
 * JSON text, with an expected record built by changing only the members that differ from a default
 * one. The single test reads the input and compares whole records with ==, so a side effect on an
 * unrelated member fails too. On a mismatch the describe() overloads turn both records into text.
 */
#include "api/AnimeDetail.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {

using File = AnimeDetail::File;
using Kind = AnimeDetail::File::Kind;

// JSON written with single quotes, to keep the table readable.
QJsonObject object(const char *text)
{
    // Every single quote becomes a double one, so a text in a row can contain neither an
    // apostrophe nor an unescaped double quote.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error);
    // A typing mistake in a row must stop the run: an unparsed document gives an empty object,
    // which would match every row that expects the default record.
    if (error.error != QJsonParseError::NoError)
        qFatal("Bad JSON in a row: %s", qPrintable(error.errorString()));
    return document.object();
}

// The quotes tell an empty text from no text: "" is printed for the first and none for the second.
QString describe(const std::optional<QString> &text)
{
    return text ? u'"' + *text + u'"' : QStringLiteral("none");
}

QString describe(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("none");
}

// The kind is printed as its number, so two files that differ only in kind still look different in
// a failure message.
QString describe(const QList<File> &files)
{
    QStringList out;
    for (const File &f : files)
        out << QStringLiteral("(%1|%2|%3|%4)").arg(f.label, f.pressLabel, f.url).arg(int(f.kind));
    return u'[' + out.join(u',') + u']';
}

// Every member, so that a row that fails says what came out.
QString describe(const AnimeDetail &d)
{
    // A member added to AnimeDetail should be added here as well, or a row can fail on it while
    // both printed records look the same.
    QStringList out { QStringLiteral("id=") + describe(d.id),
                      QStringLiteral("title=") + describe(d.title),
                      QStringLiteral("poster=") + describe(d.posterUrl),
                      QStringLiteral("year=") + d.releaseYear,
                      QStringLiteral("rating=") + d.malRating,
                      QStringLiteral("air=") + d.airStatus,
                      QStringLiteral("story=") + d.story,
                      QStringLiteral("genres=") + d.genres.join(u'/') };
    for (const auto &r : d.related)
        out << QStringLiteral("related=(%1|%2|%3)").arg(r.title, r.posterUrl, describe(r.id));
    // A group's own files and those of its seasons are printed separately, so links that were
    // wrongly kept beside seasons can be seen.
    for (const auto &g : d.fileGroups) {
        out << QStringLiteral("group=") + g.title + QStringLiteral(" files=") + describe(g.files);
        for (const auto &s : g.seasons)
            out << QStringLiteral("  season=") + s.name + QStringLiteral(" files=") + describe(s.files);
    }
    return out.join(u'\n');
}

// Starts from a default record and applies `change`, so a row states only what its input should
// alter.
AnimeDetail with(const std::function<void(AnimeDetail &)> &change)
{
    AnimeDetail d;
    change(d);
    return d;
}

} // namespace

// Placed outside the anonymous namespace, as the macro requires. It lets whole records be stored
// in a table column.
Q_DECLARE_METATYPE(AnimeDetail)

// The title's record read from whatever the catalogue sent: a member of the wrong type takes the
// member's fallback and never costs the rest of the record.
class TestAnimeDetail : public QObject
{
    Q_OBJECT

private slots:
    void fromJson_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<AnimeDetail>("expected");
        const QString noStory = QStringLiteral("داستان موجود نیست.");
        const QString unknownYear = QStringLiteral("ناشناخته");
        const QString noSeasonName = QStringLiteral("فصل");
        const QString noGroupTitle = QStringLiteral("فایل‌های دانلود");
        const QString noEpisodeName = QStringLiteral("فایل");

        // The shown texts of a record without members, spelt out once; the rows below compare with
        // a default record, which is that.
        QTest::newRow("empty object: every fallback") << object("{}") << with([&](AnimeDetail &d) {
            // Fills all ten members by position instead of changing some, so the default record is
            // itself checked once. Reordering the struct's members means reordering this list.
            d = AnimeDetail { std::nullopt, std::nullopt, std::nullopt, unknownYear, QStringLiteral("N/A"), QString(), noStory,
                              {}, {}, {} };
        });

        // The rating is a JSON number but is expected as the text "9.1".
        QTest::newRow("all present") << object("{'id': 5, 'title': 'T', 'poster_url': 'p', 'release_year': '2023', "
                                               "'mal_rating': 9.1, 'air_status': 'Airing', 'story': 'S', "
                                               "'genre': [{'name': 'Drama'}]}")
                                     << with([](AnimeDetail &d) {
                                            d.id = 5;
                                            d.title = "T";
                                            d.posterUrl = "p";
                                            d.releaseYear = "2023";
                                            d.malRating = "9.1";
                                            d.airStatus = "Airing";
                                            d.story = "S";
                                            d.genres = { "Drama" };
                                        });
        // An explicit null is expected to count the same as a missing member.
        QTest::newRow("nulls") << object("{'id': null, 'title': null, 'poster_url': null, 'release_year': null, "
                                         "'mal_rating': null, 'air_status': null, 'story': null, 'genre': null, "
                                         "'related_movie': null, 'download_data': null}")
                               << AnimeDetail();
        // Numbers, booleans and arrays are not converted for these members: a title of 5 means no
        // title, not "5". Year and rating, further down, behave differently.
        QTest::newRow("strings of another type") << object("{'title': 5, 'poster_url': true, 'air_status': 3, 'story': ['x']}")
                                                 << AnimeDetail();
        // An empty string is a value, not a gap: the title is present and empty, and story and
        // year do not take their fallback texts.
        QTest::newRow("empty strings are present") << object("{'title': '', 'poster_url': '', 'story': '', 'release_year': ''}")
                                                   << with([](AnimeDetail &d) {
                                                          d.title = "";
                                                          d.posterUrl = "";
                                                          d.story = "";
                                                          d.releaseYear = "";
                                                      });
        // Text is not parsed as an id, and the next row shows that a fraction is not rounded: 5.5
        // gives no id rather than 5 or 6.
        QTest::newRow("id not an integer: text") << object("{'id': '5'}") << AnimeDetail();
        QTest::newRow("id not an integer: fraction") << object("{'id': 5.5}") << AnimeDetail();
        // These two accept any JSON value except null and show it as compact JSON, so [1, 2] loses
        // its space and becomes "[1,2]".
        QTest::newRow("year and rating shown in any JSON form")
                << object("{'release_year': true, 'mal_rating': [1, 2]}") << with([](AnimeDetail &d) {
                       d.releaseYear = "true";
                       d.malRating = "[1,2]";
                   });
        // A whole number is shown without a decimal point, as "8" and not "8.0".
        QTest::newRow("year an object, rating a whole number")
                << object("{'release_year': {'a': 1}, 'mal_rating': 8}") << with([](AnimeDetail &d) {
                       d.releaseYear = "{\"a\":1}";
                       d.malRating = "8";
                   });
        // Four elements in, four genres out: an element without a usable name stays as an empty
        // text and is not dropped.
        QTest::newRow("genres of odd shapes: nameless chips")
                << object("{'genre': [{'name': 'A'}, 5, {'name': 7}, {}]}")
                << with([](AnimeDetail &d) { d.genres = { "A", "", "", "" }; });
        QTest::newRow("genre not an array") << object("{'genre': {'name': 'A'}}") << AnimeDetail();

        // The first entry's id is text, so videos_id 9 is used, and its poster is a number, so the
        // thumbnail "t" is. The third has usable values for both and keeps 4 and "p". The last has
        // only 1.5 and a number to fall back on, which leaves no id and no picture. The bare 'x'
        // still gives an empty entry.
        QTest::newRow("related: ids and pictures fall back")
                << object("{'related_movie': [{'title': 5, 'poster_url': 7, 'thumbnail_url': 't', 'id': '3', 'videos_id': 9},"
                          " 'x', {'id': 4, 'videos_id': 9, 'title': 'R', 'poster_url': 'p', 'thumbnail_url': 't'},"
                          " {'videos_id': 1.5, 'thumbnail_url': 2}]}")
                << with([](AnimeDetail &d) {
                       d.related = { { "", "t", 9 }, { "", "", std::nullopt }, { "R", "p", 4 }, { "", "", std::nullopt } };
                   });
        QTest::newRow("related not an array") << object("{'related_movie': {'title': 'x'}}") << AnimeDetail();

        QTest::newRow("download data of other types") << object("{'download_data': [1]}") << AnimeDetail();
        QTest::newRow("groups not an array") << object("{'download_data': {'seasons_meta': {}}}") << AnimeDetail();
        // Three elements give three groups: the number and the group with title 3 take the
        // fallback title, and "Q" keeps its own.
        QTest::newRow("groups of odd shapes: empty, with the fallback title")
                << object("{'download_data': {'seasons_meta': [5, {'title': 3, 'links': []}, {'title': 'Q'}]}}")
                << with([&](AnimeDetail &d) {
                       d.fileGroups = { { noGroupTitle, {}, {} }, { noGroupTitle, {}, {} }, { "Q", {}, {} } };
                   });
        // The link "L" must disappear because the season list is not empty, even though its first
        // element is only a number. That element becomes a season with the fallback name and no
        // files; "S" has an object for episodes and so has no files either.
        QTest::newRow("seasons of odd shapes; seasons hide the links")
                << object("{'download_data': {'seasons_meta': [{'title': 'G', 'links': {'season': [7, {'seasons_name': 1, "
                          "'episodes': [3, {'episodes_name': 2, 'file_url': 4}, {'episodes_name': 'E', 'file_url': 'u'}]}, "
                          "{'seasons_name': 'S', 'episodes': {}}], "
                          "'download_links': [{'label': 'L', 'download_url': 'd'}]}}]}}")
                << with([&](AnimeDetail &d) {
                       // Only the first text, the label, takes the fallback. The second stays
                       // empty unless the episode really had a name, as "E" does.
                       const QList<File> episodes = { { noEpisodeName, "", "", Kind::Episode },
                                                      { noEpisodeName, "", "", Kind::Episode },
                                                      { "E", "E", "u", Kind::Episode } };
                       d.fileGroups = { { "G", { { noSeasonName, {} }, { noSeasonName, episodes }, { "S", {} } }, {} } };
                   });
        // A season member that is not an array counts as no seasons, so the links are shown. A
        // link's bad label becomes empty, without the fallback an episode gets. The first link is
        // Subtitles because of its label; the others are Download.
        QTest::newRow("links when there is no season; subtitles by their label")
                << object("{'download_data': {'seasons_meta': [{'links': {'season': {}, 'download_links': ["
                          "{'label': 'زیرنویس فارسی', 'download_url': 'u'}, {'label': 5, 'download_url': 'v'}, 9,"
                          " {'label': '1080p', 'download_url': ['w']}]}}]}}")
                << with([&](AnimeDetail &d) {
                       const QList<File> links = { { "زیرنویس فارسی", "زیرنویس فارسی", "u", Kind::Subtitles },
                                                   { "", "", "v", Kind::Download },
                                                   { "", "", "", Kind::Download },
                                                   { "1080p", "1080p", "", Kind::Download } };
                       d.fileGroups = { { noGroupTitle, {}, links } };
                   });
        // An empty array must behave like the missing or mistyped season member: only a list with
        // elements hides the links.
        QTest::newRow("an empty season list shows the links")
                << object("{'download_data': {'seasons_meta': [{'links': {'season': [], 'download_links': "
                          "[{'label': 'L', 'download_url': 'd'}]}}]}}")
                << with([&](AnimeDetail &d) { d.fileGroups = { { noGroupTitle, {}, { { "L", "L", "d", Kind::Download } } } }; });
    }
    void fromJson()
    {
        QFETCH(QJsonObject, json);
        QFETCH(AnimeDetail, expected);
        const AnimeDetail read = AnimeDetail::fromJson(json);
        // QVERIFY2 is used to print both records in full. Both texts go into one arg() call, so a
        // percent sign inside a record is not taken for a placeholder.
        QVERIFY2(read == expected, qPrintable(QStringLiteral("read:\n%1\nexpected:\n%2").arg(describe(read), describe(expected))));
    }
};

// Reading JSON needs no display, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestAnimeDetail)
#include "tst_animedetail.moc"
