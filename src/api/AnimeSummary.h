#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One title as the search endpoint returns it, read strictly: a result of the wrong shape is
// refused. The home page and the grids read theirs leniently, into AnimeCard; the title screen
// has AnimeDetail.
struct AnimeSummary
{
    qint64 id = 0;
    QString title;
    QString posterUrl;
    std::optional<double> malRating;
    std::optional<QString> releaseYear;
    std::optional<QString> airStatus;
    QString postType;
    QString displayType;

    bool operator==(const AnimeSummary &) const = default;

    // "id" an integer; "title", "poster_url", "post_type", "display_type" strings; "release_year"
    // and "air_status" strings; "mal_rating" a number. A member that is absent or null takes its
    // default; one of another type is a Decoding failure naming the member.
    static Result<AnimeSummary> fromJson(const QJsonValue &value);

    // "IMDB: 7.0 | 2021": the rating in real-number form, so a whole number keeps ".0".
    QString ratingLine() const;
    // The rating alone in that form ("8.0"); nothing when there is none.
    std::optional<QString> ratingText() const;

    // "IMDB: " rating " | " year, with "N/A" and "????" for what is missing.
    static QString ratingLine(const std::optional<QString> &rating, const std::optional<QString> &year);

    // --- JSON values as they came ---

    // The value when it is a JSON integer (not 1.5, not "3", not null).
    static std::optional<qint64> integerId(const QJsonValue &value);
    // JSON text in which every id member ("id" or a name ending in "_id") whose number is written
    // with a fraction or an exponent and reaches 2^53 in size is turned into a string, or nothing
    // when there is none. The parser reads such a number through a double, which cannot tell
    // 9007199254740993.0 from 9007199254740992 and then hands it on as that integer: the id of
    // another title. As a string it is no id, and each reader treats it as one of the wrong type.
    // Integers written plainly are read exactly, whatever their size.
    static std::optional<QByteArray> inexactIdsAsText(QByteArrayView json);
    // A value as JSON writes it, without the quotes of a string: 7.9, 8, 2021, true. Empty for
    // absent and null.
    static QString textForm(const QJsonValue &value);
    // The same, or nothing when the value is absent or null.
    static std::optional<QString> shownForm(const QJsonValue &value);
    // The value when it is a string, else nothing (absent, null, or another type).
    static std::optional<QString> stringValue(const QJsonValue &value);
    // A member that is a string, else "" (absent, null, or another type).
    static QString text(const QJsonObject &object, const QString &member);
};
