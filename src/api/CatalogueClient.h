#pragma once

#include "HttpClient.h"
#include "Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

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

    // The decoding steps on their own, for the answer of either call.
    static Result<QList<QJsonObject>> sliderFrom(const Result<HttpResponse> &response);
    static Result<QList<HomeSection>> sectionsFrom(const Result<HttpResponse> &response);
};
