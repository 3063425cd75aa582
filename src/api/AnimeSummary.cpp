/*
 * Reads one JSON title into a typed record and offers the small JSON readers that other code
 * shares. fromJson checks the members one after another and stops at the first of a wrong type, so
 * a caller gets either a complete record or one failure, not a half-filled title. The rating goes
 * through ratingText to ratingLine, which only fills in placeholders. integerId decides what
 * counts as an id, while inexactIdsAsText works earlier, on raw bytes before parsing, because a
 * parsed number no longer shows how it was written.
 */
#include "AnimeSummary.h"

#include "HttpClient.h"
#include "JsonText.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

// Names the type that was found, not its value, so the message stays short even for a large array
// or object.
Failure wrongType(const QString &member, const char *expected, const QJsonValue &found)
{
    return Failure::decoding(QStringLiteral("Expected \"%1\" to be %2 but found %3")
                                     .arg(member, QLatin1String(expected), HttpBody::jsonTypeName(found)));
}

// QJsonObject::value gives Undefined for a missing key and Null for a written null; both have to
// be tested to treat them alike.
bool absentOrNull(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// "id" and "videos_id" match; "ids" and "ID" do not, since the comparison is case-sensitive.
bool isIdName(QStringView name)
{
    return name == u"id" || name.endsWith(u"_id");
}

} // namespace

Result<AnimeSummary> AnimeSummary::fromJson(const QJsonValue &value)
{
    // Checked before toObject, which gives an empty object for other types: a stray number would
    // then pass as a title with only default members.
    if (!value.isObject())
        return Failure::decoding(QStringLiteral("Expected a title to be an object but found %1")
                                         .arg(HttpBody::jsonTypeName(value)));
    const QJsonObject object = value.toObject();
    AnimeSummary summary;

    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!absentOrNull(id)) {
        const auto integer = integerId(id);
        if (!integer)
            return wrongType(QStringLiteral("id"), "an integer", id);
        summary.id = *integer;
    }

    // Strings when present; null stands for a member the server left out.
    const struct
    {
        // The pointers lead into the local summary, so the loop below fills its fields directly.
        const char *member;
        QString *field;
    } strings[] = { { "title", &summary.title },
                    { "poster_url", &summary.posterUrl },
                    { "post_type", &summary.postType },
                    { "display_type", &summary.displayType } };
    for (const auto &[member, field] : strings) {
        const QJsonValue v = object.value(QLatin1String(member));
        if (absentOrNull(v))
            continue;
        if (!v.isString())
            return wrongType(QLatin1String(member), "a string", v);
        *field = v.toString();
    }

    // Strings or null.
    const struct
    {
        // A separate table because these fields are optional: an absent year stays nothing, which
        // differs from a year sent as "".
        const char *member;
        std::optional<QString> *field;
    } optionalStrings[] = { { "release_year", &summary.releaseYear }, { "air_status", &summary.airStatus } };
    for (const auto &[member, field] : optionalStrings) {
        const QJsonValue v = object.value(QLatin1String(member));
        if (absentOrNull(v))
            continue;
        if (!v.isString())
            return wrongType(QLatin1String(member), "a string or null", v);
        *field = v.toString();
    }

    const QJsonValue rating = object.value(QStringLiteral("mal_rating"));
    if (!absentOrNull(rating)) {
        // isDouble holds for whole numbers too, so 8 and 7.9 both pass while "7.9" as a string is
        // refused.
        if (!rating.isDouble())
            return wrongType(QStringLiteral("mal_rating"), "a number or null", rating);
        summary.malRating = rating.toDouble();
    }
    return summary;
}

QString AnimeSummary::ratingLine() const
{
    return ratingLine(ratingText(), releaseYear);
}

// Only a missing value gets its placeholder; an empty string is shown as it is. Nothing and "2021"
// give "IMDB: N/A | 2021".
QString AnimeSummary::ratingLine(const std::optional<QString> &rating, const std::optional<QString> &year)
{
    return QStringLiteral("IMDB: ") + rating.value_or(QStringLiteral("N/A")) + QStringLiteral(" | ")
            + year.value_or(QStringLiteral("????"));
}

std::optional<QString> AnimeSummary::ratingText() const
{
    if (!malRating)
        return std::nullopt;
    return JsonText::realNumber(*malRating);
}

std::optional<qint64> AnimeSummary::integerId(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // QJsonValue has one type for all numbers, whereas CBOR tells integers from doubles. This
    // refuses 1.5 without a round trip through double, which would round large ids.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (!cbor.isInteger())
        return std::nullopt;
    return cbor.toInteger();
}

std::optional<QByteArray> AnimeSummary::inexactIdsAsText(QByteArrayView json)
{
    // Returning nothing leaves the literal as written; returned bytes take its place.
    return JsonText::rewriteMemberReals(json, [](const QString &member, QByteArrayView literal) -> std::optional<QByteArray> {
        constexpr double Exact = 9007199254740992.0; // 2^53: from here a double skips integers
        if (!isIdName(member))
            return std::nullopt;
        bool ok = false;
        const double value = literal.toDouble(&ok);
        // The bound itself counts as inexact: 9007199254740993.0 converts to exactly 2^53, so it
        // must be quoted too. 12.0 stays a number.
        if (!ok || std::abs(value) < Exact)
            return std::nullopt;
        return '"' + literal.toByteArray() + '"';
    });
}

QString AnimeSummary::textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Integers are tried first so that a large one keeps all its digits instead of passing
        // through a double.
        if (const auto integer = integerId(value))
            return QString::number(*integer);
        // The shortest digits that read back as the same double: 7.9 stays "7.9", with no trailing
        // rounding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

std::optional<QString> AnimeSummary::shownForm(const QJsonValue &value)
{
    // Keeps a missing value apart from an empty string, which textForm alone would both give as
    // "".
    if (absentOrNull(value))
        return std::nullopt;
    return textForm(value);
}

std::optional<QString> AnimeSummary::stringValue(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString AnimeSummary::text(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    return value.isString() ? value.toString() : QString();
}
