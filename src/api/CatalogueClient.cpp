/*
 * Sends the catalogue's GET requests and turns the answers into cards, records and names. A
 * request method builds the path and hands the eventual response to its matching decoding step,
 * which needs no network and keeps no state. Decoding goes from status to JSON value to expected
 * shape, and the first failure is passed on under the new result type with failed<T>(). How strict
 * the shape check is varies: lists of cards check only containers, search checks the members of
 * its results too, and the lookup by title turns failures into "no id".
 */
#include "CatalogueClient.h"

#include "Durations.h"
#include "HttpClient.h"
#include "AnimeSummary.h"
#include "JsonText.h"

namespace {

// The members that titles shown as the server sent them display in their JSON text form.
const QStringList kShownAsWritten = { QStringLiteral("mal_rating"), QStringLiteral("release_year") };

// The one JSON value `utf8` holds, scalars included: the document parser takes only objects and
// arrays, so other text is read as the single element of an array. An object or an array is read
// as it stands, which spares a long answer a copy; should that fail, the wrapped reading gives the
// failure, so that it reads the same whatever the text began with.
Result<QJsonValue> wholeValue(const QByteArray &utf8)
{
    // A scalar is refused here, and read wrapped below.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // The document parser succeeds only for an object or an array, so whatever is not an object
    // here is an array.
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // The brackets let a scalar through: null becomes [null], whose single element is the answer.
    const Result<QJsonDocument> wrapped = HttpBody::parseJson('[' + utf8 + ']');
    if (!wrapped)
        return wrapped.failed<QJsonValue>();
    const QJsonArray array = wrapped.value().array();
    // Brackets also make valid arrays of text that is not one value: an empty body becomes [] with
    // no element, and 1,2 becomes [1,2] with two. Both are refused here.
    if (array.size() != 1)
        return Failure::decoding(QStringLiteral("Expected one JSON value in the response body"));
    return array.first();
}

// The body's JSON value. Members named in `asWritten` keep a whole real number's decimal form
// ("8.0") as text, which the parser would turn into an integer; an id that a double cannot hold
// exactly becomes text too, so it never names a neighbouring title.
Result<QJsonValue> parseValue(const HttpResponse &response, const QStringList &asWritten = {})
{
    // Read as UTF-8 bytes throughout: a title of many seasons is a megabyte of text, and a
    // decoded copy of it would be read again for each step below.
    const Result<QByteArray> text = HttpBody::utf8ByContentType(response);
    if (!text)
        return text.failed<QJsonValue>();
    // This first parse is kept, and it is the result when nothing needs rewriting.
    Result<QJsonValue> value = wholeValue(text.value());
    if (!value)
        return value;
    // Only text the parser accepted is rewritten, so its failures speak of what was sent.
    std::optional<QByteArray> rewritten = AnimeSummary::inexactIdsAsText(text.value());
    if (!asWritten.isEmpty()) {
        // The second rewriting starts from the output of the first, so that quoted ids survive it.
        // Nothing returned means no change was needed, and the earlier text, if there is one,
        // stays in place.
        if (auto reals = JsonText::wholeRealsAsText(rewritten ? QByteArrayView(*rewritten) : QByteArrayView(text.value()), asWritten))
            rewritten = std::move(reals);
    }
    // Rewritten text has to be parsed again, because the value read above still holds the rounded
    // numbers.
    return rewritten ? wholeValue(*rewritten) : value;
}

// The description goes into the message as given, so callers put quotes around member names
// themselves.
Failure wrongType(const QString &what, const char *expected, const QJsonValue &found)
{
    return Failure::decoding(
            QStringLiteral("Expected %1 to be %2 but found %3").arg(what, QLatin1String(expected), HttpBody::jsonTypeName(found)));
}

// An array of objects; absent and null are empty.
Result<QList<QJsonObject>> objects(const QJsonValue &value, const QString &what)
{
    // Leniency ends at the list itself: a null list is empty, but a null element inside a list
    // fails below.
    if (value.isUndefined() || value.isNull())
        return QList<QJsonObject>();
    if (!value.isArray())
        return wrongType(what, "an array", value);
    QList<QJsonObject> list;
    for (const QJsonValue &element : value.toArray()) {
        // One bad element refuses the whole list, so a caller does not get a shortened list
        // without knowing it.
        if (!element.isObject())
            return wrongType(QStringLiteral("each element of ") + what, "an object", element);
        list.append(element.toObject());
    }
    return list;
}

// An array of titles shown as cards; absent and null are empty.
Result<QList<AnimeCard>> cards(const QJsonValue &value, const QString &what)
{
    // Only the array and the type of its elements can fail here; the members of a title are left
    // to AnimeCard::read.
    const Result<QList<QJsonObject>> read = objects(value, what);
    if (!read)
        return read.failed<QList<AnimeCard>>();
    QList<AnimeCard> list;
    list.reserve(read.value().size());
    for (const QJsonObject &object : read.value())
        list.append(AnimeCard::read(object));
    return list;
}

} // namespace

Result<QList<AnimeCard>> CatalogueClient::sliderFrom(const Result<HttpResponse> &response)
{
    const Result<HttpResponse> answered = expectStatus(response, QStringLiteral("Failed to load slider"));
    if (!answered)
        return answered.failed<QList<AnimeCard>>();
    // No member is asked for as written, so a rating of 8.0 arrives as the integer 8, unlike on
    // the title and catalogue pages.
    const Result<QJsonValue> body = parseValue(answered.value());
    if (!body)
        return body.failed<QList<AnimeCard>>();
    return cards(body.value(), QStringLiteral("the slider"));
}

Result<QList<HomeSection>> CatalogueClient::sectionsFrom(const Result<HttpResponse> &response)
{
    const Result<HttpResponse> answered = expectStatus(response, QStringLiteral("Failed to load sections"));
    if (!answered)
        return answered.failed<QList<HomeSection>>();
    const Result<QJsonValue> body = parseValue(answered.value());
    if (!body)
        return body.failed<QList<HomeSection>>();
    // A JSON null body fails here, whereas the slider accepts one as an empty list; only the
    // "sections" member itself may be null.
    if (!body.value().isObject())
        return wrongType(QStringLiteral("the sections body"), "an object", body.value());
    const Result<QList<QJsonObject>> sections = objects(body.value().toObject().value(QStringLiteral("sections")),
                                                        QStringLiteral("\"sections\""));
    if (!sections)
        return sections.failed<QList<HomeSection>>();
    QList<HomeSection> result;
    for (const QJsonObject &section : sections.value()) {
        const QJsonValue title = section.value(QStringLiteral("title"));
        // Absent and null pass because toString turns both into "" below. A number would become ""
        // as well, which is why it is refused here first.
        if (!title.isUndefined() && !title.isNull() && !title.isString())
            return wrongType(QStringLiteral("a section's \"title\""), "a string", title);
        const Result<QList<AnimeCard>> animes = cards(section.value(QStringLiteral("animes")),
                                                      QStringLiteral("a section's \"animes\""));
        // A malformed list in one section fails the whole home page, including sections already
        // read.
        if (!animes)
            return animes.failed<QList<HomeSection>>();
        result.append({ title.toString(), animes.value() });
    }
    return result;
}

Future<QList<AnimeCard>> CatalogueClient::slider()
{
    // Returns at once; sliderFrom runs when the response has arrived, and a failed request reaches
    // it as a failed Result.
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/slider")), HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return sliderFrom(response); });
}

Future<QList<HomeSection>> CatalogueClient::homeSections()
{
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/homepage-sections")), HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return sectionsFrom(response); });
}

// There are three outcomes: a failure, a success holding nothing, and a success holding the
// object. Callers must test the Result before the optional inside it.
Result<std::optional<QJsonObject>> CatalogueClient::detailFrom(const Result<HttpResponse> &response)
{
    using Detail = std::optional<QJsonObject>;
    const Result<HttpResponse> answered = expectStatus(response, QStringLiteral("خطا در دریافت جزئیات انیمه."));
    if (!answered)
        return answered.failed<Detail>();
    const Result<QJsonValue> body = parseValue(answered.value(), kShownAsWritten);
    if (!body)
        return body.failed<Detail>();
    // Has to come before the object check, which would report null as a decoding failure.
    if (body.value().isNull())
        return Detail();
    if (!body.value().isObject())
        return wrongType(QStringLiteral("the title's body"), "an object", body.value());
    return Detail(body.value().toObject());
}

std::optional<qint64> CatalogueClient::foundIdFrom(const Result<HttpResponse> &response)
{
    // The message is empty because the failure is dropped, not shown. Passing this test also means
    // the response holds a value, which the next step reads.
    if (!expectStatus(response, QString()))
        return std::nullopt;
    const Result<QJsonValue> body = parseValue(response.value());
    if (!body || !body.value().isObject())
        return std::nullopt;
    // An id sent as "7" or 1.5 gives nothing. So does a large id written as a real number, since
    // parseValue has already made it a string.
    return AnimeSummary::integerId(body.value().toObject().value(QStringLiteral("id")));
}

Future<std::optional<QJsonObject>> CatalogueClient::getAnimeDetail(qint64 animeId)
{
    // The deadline is the third argument; the other requests here leave it out.
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/animes/%1").arg(animeId)), HttpClient::catalogueHeaders(),
                           Durations::TitleRequestTimeout),
                         [](Result<HttpResponse> response) { return detailFrom(response); });
}

Future<std::optional<AnimeDetail>> CatalogueClient::getAnimeRecord(qint64 animeId)
{
    // Builds on getAnimeDetail, so the path, deadline and failures are set in one place and only a
    // successful object is converted here.
    return Futures::then(getAnimeDetail(animeId), [](const Result<std::optional<QJsonObject>> &object) {
        using Record = std::optional<AnimeDetail>;
        if (!object)
            return object.failed<Record>();
        // Passes "no title" on as nothing. Reading an empty object instead would give a record
        // full of fallback texts that looks like a real title.
        if (!object.value())
            return Result<Record>(Record());
        return Result<Record>(Record(AnimeDetail::fromJson(*object.value())));
    });
}

// The future carries a bare optional instead of a Result, so a caller cannot tell a failed request
// from a title that was not found.
QFuture<std::optional<qint64>> CatalogueClient::findAnimeIdByTitle(const QString &title)
{
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/find-by-title?q=") + queryComponent(title)),
                           HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return foundIdFrom(response); });
}

// Encoding comes before the replacement, so a plus sign in the text is already %2B and cannot be
// confused with a space: "a b+c" becomes "a%20b%2Bc", then "a+b%2Bc".
QString CatalogueClient::queryComponent(const QString &text)
{
    // toPercentEncoding keeps exactly A-Z a-z 0-9 - . _ ~; a space comes out as %20.
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

// The dot count equals the length for ".." (2 and 2) and for an empty slug (0 and 0), so one test
// refuses both. "a.b" has one dot in three characters and passes. A slash in an accepted slug
// becomes %2F and stays inside the segment.
std::optional<QString> CatalogueClient::genrePath(const QString &slug)
{
    // QUrl decodes "%2E" back to ".", so no encoding keeps these from meaning "up one level".
    if (slug.count(QLatin1Char('.')) == slug.size())
        return std::nullopt;
    return QStringLiteral("/genre/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
}

Result<QList<AnimeCard>> CatalogueClient::pageFrom(const Result<HttpResponse> &response)
{
    const Result<HttpResponse> answered = expectStatus(response, QStringLiteral("Failed to load page"));
    if (!answered)
        return answered.failed<QList<AnimeCard>>();
    // Asks for ratings and years as written, so 8.0 reaches the card as the text "8.0".
    const Result<QJsonValue> body = parseValue(answered.value(), kShownAsWritten);
    if (!body)
        return body.failed<QList<AnimeCard>>();
    if (!body.value().isObject())
        return wrongType(QStringLiteral("the page's body"), "an object", body.value());
    // A missing or null "results" is an empty page, not a failure; the body around it must still
    // be an object.
    return cards(body.value().toObject().value(QStringLiteral("results")), QStringLiteral("\"results\""));
}

Future<QList<AnimeCard>> CatalogueClient::cataloguePage(const QString &path, int page, const QString &query)
{
    // The path must not carry a query of its own, because "?page=" is appended as it stands.
    // "/genre/action" with page 2 and query "a b" gives "/genre/action?page=2&q=a+b". The page
    // number is not checked.
    QString pathAndQuery = path + QStringLiteral("?page=") + QString::number(page);
    if (!query.isEmpty())
        pathAndQuery += QStringLiteral("&q=") + queryComponent(query);
    return Futures::then(HttpClient::get(HttpClient::endpoint(pathAndQuery), HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return pageFrom(response); });
}

Result<QStringList> CatalogueClient::genresFrom(const Result<HttpResponse> &response)
{
    // Shared by the status check and both shape checks below; text that is not valid JSON keeps
    // its own decoding failure.
    const QString failed = QStringLiteral("Failed to load genres");
    const Result<HttpResponse> answered = expectStatus(response, failed);
    if (!answered)
        return answered.failed<QStringList>();
    const Result<QJsonValue> body = parseValue(answered.value());
    if (!body)
        return body.failed<QStringList>();
    // toObject gives an empty object for a body of another type, so such a body ends in the same
    // failure as a missing "genres".
    const QJsonValue genres = body.value().toObject().value(QStringLiteral("genres"));
    // Stricter than the other lists: a null or absent member fails instead of counting as empty.
    if (!genres.isArray())
        return Failure::plain(failed);
    QStringList names;
    for (const QJsonValue &name : genres.toArray()) {
        if (!name.isString())
            return Failure::plain(failed);
        names.append(name.toString());
    }
    return names;
}

Future<QStringList> CatalogueClient::genres()
{
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/genres")), HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return genresFrom(response); });
}

Result<QList<AnimeSummary>> CatalogueClient::searchFrom(const Result<HttpResponse> &response)
{
    // Must come first, since the status can be read only from a response that arrived.
    if (!response)
        return response.failed<QList<AnimeSummary>>();
    const int status = response.value().status;
    // Compared by hand, not through expectStatus, because the message includes the code. Other
    // success codes such as 204 fail as well.
    if (status != 200)
        return Failure::plain(QStringLiteral("Failed to search anime (code: %1)").arg(status));
    const Result<QJsonValue> body = parseValue(response.value());
    if (!body)
        return body.failed<QList<AnimeSummary>>();
    if (!body.value().isObject())
        return wrongType(QStringLiteral("the search body"), "an object", body.value());
    const QJsonValue results = body.value().toObject().value(QStringLiteral("results"));
    // Tested before the array check, which would refuse null: no "results" means nothing was
    // found.
    if (results.isUndefined() || results.isNull())
        return QList<AnimeSummary>();
    if (!results.isArray())
        return wrongType(QStringLiteral("\"results\""), "an array", results);
    QList<AnimeSummary> list;
    for (const QJsonValue &element : results.toArray()) {
        Result<AnimeSummary> summary = AnimeSummary::fromJson(element);
        // The first malformed result ends the search with its own failure, which names the member
        // at fault; results read before it are dropped.
        if (!summary)
            return summary.failed<QList<AnimeSummary>>();
        // Moves the record out of the Result, so summary must not be read after this.
        list.append(std::move(summary).value());
    }
    return list;
}

Future<QList<AnimeSummary>> CatalogueClient::search(const QString &query)
{
    // Uses searchComponent, not queryComponent, so a space is sent to this endpoint as %20 and not
    // as a plus sign.
    return Futures::then(HttpClient::get(HttpClient::endpoint(QStringLiteral("/search?q=") + searchComponent(query)),
                           HttpClient::catalogueHeaders()),
                         [](Result<HttpResponse> response) { return searchFrom(response); });
}

QString CatalogueClient::genreSlug(const QString &name)
{
    // "Slice of Life" becomes "slice-of-life", and two spaces in a row become two hyphens. Other
    // characters are not escaped here; genrePath does that when the slug goes into a path.
    return name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString CatalogueClient::searchComponent(const QString &query)
{
    // The encoded bytes are pure ASCII, so reading them as Latin-1 loses nothing, even for a query
    // in Persian.
    return QString::fromLatin1(QUrl::toPercentEncoding(query));
}
