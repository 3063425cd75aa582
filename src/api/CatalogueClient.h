#pragma once

#include "AnimeCard.h"
#include "AnimeDetail.h"
#include "AnimeSummary.h"
#include "HttpClient.h"
#include "Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A section of the home page as the catalogue sends it: its title ("" when absent or null) and
// its titles, in server order.
struct HomeSection
{
    QString title;
    QList<AnimeCard> animes;
};

// The public catalogue reads: anonymous GETs with the catalogue header set, no time-out, 200
// alone as success, bodies decoded by the text rule (Content-Type's charset).
class CatalogueClient
{
public:
    // GET "/slider": the body, an array of slide objects; a body of JSON null is an empty list.
    // Other statuses fail with "Failed to load slider".
    static Future<QList<AnimeCard>> slider();
    // GET "/homepage-sections": the body's "sections" (absent or null: none). Other statuses fail
    // with "Failed to load sections".
    static Future<QList<HomeSection>> homeSections();

    // GET "/animes/<id>" with a deadline of TitleRequestTimeout: the body's object, or nothing for
    // a body of JSON null. Other statuses fail with "خطا در دریافت جزئیات انیمه."; a body that is
    // neither an object nor null fails to decode. A whole "mal_rating" or "release_year" written as
    // a real number ("8.0") comes as the string of that form, since the screen shows them as sent.
    static Future<std::optional<QJsonObject>> getAnimeDetail(qint64 animeId);
    // The same request and failures, the object read into the typed record (which never fails).
    static Future<std::optional<AnimeDetail>> getAnimeRecord(qint64 animeId);
    // GET "/find-by-title?q=<title as a query component>": the body's integer "id". Never fails and
    // has no deadline: any other answer, or none, is "no id".
    static QFuture<std::optional<qint64>> findAnimeIdByTitle(const QString &title);

    // A title as a query component: UTF-8, a space as "+", the unreserved characters kept and
    // every other byte percent-encoded.
    static QString queryComponent(const QString &text);
    // GET <catalogue path>?page=N[&q=<query as a query component>]: one page of a section or
    // genre, the body's "results" (absent or null: none). "q" is sent only for a non-empty query.
    // Other statuses fail with "Failed to load page". "mal_rating" and "release_year" keep a whole
    // real number's form as for getAnimeDetail.
    static Future<QList<AnimeCard>> cataloguePage(const QString &path, int page, const QString &query);
    // GET "/genres": the body's "genres", every genre name in server order. Other statuses, a
    // missing "genres" or an element that is not a string fail with "Failed to load genres".
    static Future<QStringList> genres();
    // GET "/search?q=<query>": the body's "results" (absent or null: none), each read into a typed
    // record; one result of the wrong shape fails the whole search. Other statuses fail with
    // "Failed to search anime (code: <status>)".
    static Future<QList<AnimeSummary>> search(const QString &query);

    // A genre's slug: its name lower-cased, each space a "-"; nothing else changes.
    static QString genreSlug(const QString &name);
    // A search query in the URL: every byte but A-Z a-z 0-9 - . _ ~ percent-encoded, so a space
    // is "%20".
    static QString searchComponent(const QString &query);

    // "/genre/" and a genre slug as one path segment: whatever the slug holds ("/", "?", "#"), it
    // cannot reach another endpoint. Nothing for an empty slug or one made only of dots, which
    // URLs read as steps up the path whatever their encoding.
    static std::optional<QString> genrePath(const QString &slug);

    // The decoding steps on their own, for the answer of either call.
    static Result<QList<AnimeCard>> sliderFrom(const Result<HttpResponse> &response);
    static Result<QList<HomeSection>> sectionsFrom(const Result<HttpResponse> &response);
    static Result<std::optional<QJsonObject>> detailFrom(const Result<HttpResponse> &response);
    static std::optional<qint64> foundIdFrom(const Result<HttpResponse> &response);
    static Result<QList<AnimeCard>> pageFrom(const Result<HttpResponse> &response);
    static Result<QStringList> genresFrom(const Result<HttpResponse> &response);
    static Result<QList<AnimeSummary>> searchFrom(const Result<HttpResponse> &response);
};
