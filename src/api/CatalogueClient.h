#pragma once

#include "HttpClient.h"
#include "Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A section of the home page as the catalogue sends it: its title ("" when absent or null) and
// its titles, each the server's JSON object, in server order.
struct HomeSection
{
    QString title;
    QList<QJsonObject> animes;
};

// The public catalogue reads: anonymous GETs with the catalogue header set, no time-out, 200
// alone as success, bodies decoded by the text rule (Content-Type's charset).
class CatalogueClient
{
public:
    // GET "/slider": the body, an array of slide objects; a body of JSON null is an empty list.
    // Other statuses fail with "Failed to load slider".
    static Future<QList<QJsonObject>> slider();
    // GET "/homepage-sections": the body's "sections" (absent or null: none). Other statuses fail
    // with "Failed to load sections".
    static Future<QList<HomeSection>> homeSections();

    // GET "/animes/<id>" with a deadline of TitleRequestTimeout: the body's object, or nothing for
    // a body of JSON null. Other statuses fail with "خطا در دریافت جزئیات انیمه."; a body that is
    // neither an object nor null fails to decode.
    static Future<std::optional<QJsonObject>> getAnimeDetail(qint64 animeId);
    // GET "/find-by-title?q=<title as a query component>": the body's integer "id". Never fails and
    // has no deadline: any other answer, or none, is "no id".
    static QFuture<std::optional<qint64>> findAnimeIdByTitle(const QString &title);

    // A title as a query component: UTF-8, a space as "+", the unreserved characters kept and
    // every other byte percent-encoded.
    static QString queryComponent(const QString &text);
    // "/genre/" and a genre slug as one path segment: whatever the slug holds ("/", "?", "#"), it
    // cannot reach another endpoint. Nothing for an empty slug or one made only of dots, which
    // URLs read as steps up the path whatever their encoding.
    static std::optional<QString> genrePath(const QString &slug);

    // The decoding steps on their own, for the answer of either call.
    static Result<QList<QJsonObject>> sliderFrom(const Result<HttpResponse> &response);
    static Result<QList<HomeSection>> sectionsFrom(const Result<HttpResponse> &response);
    static Result<std::optional<QJsonObject>> detailFrom(const Result<HttpResponse> &response);
    static std::optional<qint64> foundIdFrom(const Result<HttpResponse> &response);
};
