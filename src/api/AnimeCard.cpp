/*
 * Fills a card member by member through the shared JSON readers and has no failure path, so even
 * an empty object gives a card.
 */
#include "AnimeCard.h"

#include "AnimeSummary.h"

AnimeCard AnimeCard::read(const QJsonObject &object)
{
    AnimeCard card;
    const QJsonValue id = object.value(QLatin1String("id"));
    card.id = AnimeSummary::integerId(id);
    card.finalId = AnimeSummary::integerId(object.value(QLatin1String("final_id")));
    // The test is on presence, not on type: an "id" of "12" with a "final_id" of 7 leaves
    // `markedId` empty instead of marking 7.
    card.markedId = id.isUndefined() || id.isNull() ? card.finalId : card.id;
    const QJsonValue title = object.value(QLatin1String("title"));
    card.title = AnimeSummary::stringValue(title);
    card.posterUrl = AnimeSummary::stringValue(object.value(QLatin1String("poster_url")));
    card.titleAsWritten = AnimeSummary::shownForm(title);
    card.releaseYear = AnimeSummary::shownForm(object.value(QLatin1String("release_year")));
    card.rating = AnimeSummary::shownForm(object.value(QLatin1String("mal_rating")));
    return card;
}

QString AnimeCard::ratingLine() const
{
    return AnimeSummary::ratingLine(rating, releaseYear);
}
