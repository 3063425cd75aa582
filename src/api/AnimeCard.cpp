#include "AnimeCard.h"

#include "AnimeSummary.h"

namespace {

bool absentOrNull(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> asWritten(const QJsonValue &value)
{
    if (absentOrNull(value))
        return std::nullopt;
    return AnimeSummary::textForm(value);
}

std::optional<QString> string(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

AnimeCard AnimeCard::read(const QJsonObject &object)
{
    AnimeCard card;
    const QJsonValue id = object.value(QLatin1String("id"));
    card.id = AnimeSummary::integerId(id);
    card.finalId = AnimeSummary::integerId(object.value(QLatin1String("final_id")));
    card.markedId = absentOrNull(id) ? card.finalId : card.id;
    const QJsonValue title = object.value(QLatin1String("title"));
    card.title = string(title);
    card.posterUrl = string(object.value(QLatin1String("poster_url")));
    card.titleAsWritten = asWritten(title);
    card.releaseYear = asWritten(object.value(QLatin1String("release_year")));
    card.rating = asWritten(object.value(QLatin1String("mal_rating")));
    return card;
}

QString AnimeCard::ratingLine() const
{
    return AnimeSummary::ratingLine(rating, releaseYear);
}
