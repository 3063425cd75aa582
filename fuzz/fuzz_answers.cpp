// The decoders that turn a server's answer into records: the catalogue's answers, the update
// manifest, the account calls' outcomes, the list entries and the account object, and the two ways
// a body becomes text.
#include "FuzzInput.h"

#include "AccountClient.h"
#include "AppVersion.h"
#include "AnimeSummary.h"
#include "CatalogueClient.h"
#include "HttpClient.h"
#include "JsonText.h"
#include "ListsClient.h"
#include "UpdateManifest.h"
#include "api/AccountProfile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace {

const int kStatuses[] = { 200, 200, 201, 204, 400, 401, 403, 404, 409, 429, 500 };
const char *const kContentTypes[] = {
    "application/json",
    "application/json; charset=utf-8",
    "application/json; charset=\"ISO-8859-1\"",
    "text/plain",
    "text/html; charset=windows-1256",
    "application/json; charset=utf-16",
    "application/json; charset=no-such-charset",
    "text/plain; charset=UTF8",
    nullptr, // no Content-Type at all
};

// Strict UTF-8 either fails or gives back exactly the bytes it read (a leading byte-order mark
// aside, which the decoder drops).
void checkStrictUtf8(const QByteArray &bytes)
{
    const Result<QString> text = HttpBody::decodeUtf8(bytes);
    if (!text)
        return;
    QByteArray again = text.value().toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF") && again.size() + 3 == bytes.size())
        again.prepend("\xEF\xBB\xBF");
    require(again == bytes, "strict UTF-8 decoding is lossless");
}

// The bytes taken as UTF-8 without decoding them agree with decoding: the same failures, and the
// same text.
void checkUtf8WithoutDecoding(const HttpResponse &response)
{
    const Result<QByteArray> bytes = HttpBody::checkedUtf8(response.body);
    const Result<QString> text = HttpBody::decodeUtf8(response.body);
    require(bytes.ok() == text.ok(), "checked UTF-8 fails exactly when decoding does");
    if (bytes)
        require(bytes.value() == text.value().toUtf8(), "checked UTF-8 is the decoded text");
    const Result<QByteArray> byType = HttpBody::utf8ByContentType(response);
    const Result<QString> decodedByType = HttpBody::decodeByContentType(response);
    require(byType.ok() == decodedByType.ok(), "the charset's bytes fail exactly when decoding does",
            QString::fromLatin1(response.header("Content-Type")));
    if (byType)
        require(byType.value() == decodedByType.value().toUtf8(), "the charset's bytes are the decoded text");
}

void decodeRecords(const QJsonDocument &document)
{
    QJsonArray values;
    if (document.isArray())
        values = document.array();
    else
        values.append(document.object());
    for (const QJsonValue &value : values) {
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(value);
        if (summary) {
            const QString line = summary.value().ratingLine();
            require(!summary.value().malRating || summary.value().ratingText().has_value(),
                    "a title with a rating has a rating text", line);
        }
        const Result<ListEntry> entry = ListEntry::fromJson(value);
        if (entry)
            require(value.toObject().value(QStringLiteral("anime_id")).isDouble(), "a list entry's id is a number");
        if (value.isObject())
            (void)AccountProfile::fromJson(value.toObject());
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            const AnimeCard card = AnimeCard::read(object);
            (void)card.ratingLine();
            require(!card.id || card.markedId == card.id, "a card's heart marks the id it opens");
            for (auto it = object.begin(); it != object.end(); ++it)
                (void)AnimeSummary::textForm(it.value());
        }
    }
}

// Where the rewrite of whole real numbers may differ from the document read as it came: a
// member of those named whose number became the text of its real-number form. Anything else is the
// same, so the rewritten text is a document of the same shape.
const QStringList kAsWritten = { QStringLiteral("mal_rating"), QStringLiteral("release_year") };

void sameButWholeReals(const QJsonValue &original, const QJsonValue &rewritten, const QString &member)
{
    if (original.isObject()) {
        require(rewritten.isObject(), "an object stays an object");
        const QJsonObject a = original.toObject();
        const QJsonObject b = rewritten.toObject();
        require(a.keys() == b.keys(), "an object keeps its members");
        // Side by side rather than by name: Qt reads a name that starts with a byte-order mark
        // back without it, so looking it up by the name it gives finds nothing.
        for (auto it = a.begin(), other = b.begin(); it != a.end(); ++it, ++other)
            sameButWholeReals(it.value(), other.value(), it.key());
    } else if (original.isArray()) {
        require(rewritten.isArray() && rewritten.toArray().size() == original.toArray().size(), "an array keeps its size");
        for (qsizetype i = 0; i < original.toArray().size(); ++i)
            sameButWholeReals(original.toArray().at(i), rewritten.toArray().at(i), QString());
    } else if (original != rewritten) {
        require(kAsWritten.contains(member) && original.isDouble() && rewritten.isString(),
                "only a named member's number becomes text", member);
        const double value = original.toDouble();
        require(value == std::trunc(value), "only a whole number is rewritten", rewritten.toString());
        require(rewritten.toString().toDouble() == value, "the text reads back as the number", rewritten.toString());
    }
}

void checkWholeRealsAsText(const QByteArray &text, const QJsonDocument &document)
{
    const std::optional<QByteArray> rewritten = JsonText::wholeRealsAsText(text, kAsWritten);
    if (!rewritten)
        return;
    const Result<QJsonDocument> again = HttpBody::parseJson(*rewritten);
    require(again.ok(), "the rewritten text is still JSON", QString::fromUtf8(*rewritten));
    const QJsonValue a = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue b = again.value().isArray() ? QJsonValue(again.value().array()) : QJsonValue(again.value().object());
    sameButWholeReals(a, b, QString());
}

// The rewrite of inexact ids: the same document, but for id members whose number reached 2^53
// through a double and is now text; whatever integer id is left, it was written as one.
void sameButInexactIds(const QJsonValue &original, const QJsonValue &rewritten, const QString &member)
{
    const bool idMember = member == u"id" || member.endsWith(QLatin1String("_id"));
    if (original.isObject()) {
        require(rewritten.isObject(), "an object stays an object");
        const QJsonObject a = original.toObject();
        const QJsonObject b = rewritten.toObject();
        require(a.keys() == b.keys(), "an object keeps its members");
        // Side by side rather than by name: Qt reads a name that starts with a byte-order mark
        // back without it, so looking it up by the name it gives finds nothing.
        for (auto it = a.begin(), other = b.begin(); it != a.end(); ++it, ++other)
            sameButInexactIds(it.value(), other.value(), it.key());
    } else if (original.isArray()) {
        require(rewritten.isArray() && rewritten.toArray().size() == original.toArray().size(), "an array keeps its size");
        for (qsizetype i = 0; i < original.toArray().size(); ++i)
            sameButInexactIds(original.toArray().at(i), rewritten.toArray().at(i), QString());
    } else if (original != rewritten) {
        require(idMember && original.isDouble() && rewritten.isString(), "only an id's number becomes text", member);
        require(!(std::abs(original.toDouble()) < 9007199254740992.0), "only an id from 2^53 up is rewritten",
                rewritten.toString());
        require(AnimeSummary::integerId(rewritten) == std::nullopt, "a rewritten id is no id", rewritten.toString());
    }
}

void checkInexactIdsAsText(const QByteArray &text, const QJsonDocument &document)
{
    const std::optional<QByteArray> rewritten = AnimeSummary::inexactIdsAsText(text);
    if (!rewritten)
        return;
    const Result<QJsonDocument> again = HttpBody::parseJson(*rewritten);
    require(again.ok(), "the text with ids rewritten is still JSON", QString::fromUtf8(*rewritten));
    const QJsonValue a = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue b = again.value().isArray() ? QJsonValue(again.value().array()) : QJsonValue(again.value().object());
    sameButInexactIds(a, b, QString());
}

// What any answer to an account call may become: only the kinds that call can end in, a success
// exactly when the kind is one, and each value carried only by the kind that hands it over.
void checkAccountOutcome(AccountClient::Call call, const AccountOutcome &outcome, const QString &identifier)
{
    using Call = AccountClient::Call;
    using Kind = AccountOutcome::Kind;
    const auto kindsOf = [](Call c) -> QList<Kind> {
        switch (c) {
        case Call::Login:
            return { Kind::LoggedIn, Kind::VerificationNeeded };
        case Call::Register:
            return { Kind::Registered };
        case Call::VerifyEmail:
            return { Kind::LoggedIn };
        case Call::ResendVerification:
            return { Kind::CodeSent };
        case Call::RequestPasswordReset:
            return { Kind::CodeSent, Kind::ResetExpired };
        case Call::VerifyResetCode:
            return { Kind::CodeAccepted, Kind::ResetExpired };
        case Call::SetNewPassword:
            return { Kind::PasswordChanged, Kind::ResetExpired };
        }
        return {};
    };
    const Kind kind = outcome.kind;
    require(kind == Kind::Refused || kindsOf(call).contains(kind), "an outcome is one its call can end in");
    const bool refusal = kind == Kind::Refused || kind == Kind::VerificationNeeded || kind == Kind::ResetExpired;
    require(outcome.succeeded != refusal, "success and the kind agree");
    if (refusal)
        require(!outcome.message.isEmpty(), "a refusal says why");
    if (kind == Kind::LoggedIn)
        require(!outcome.token.isEmpty(), "a login has its token");
    else
        require(outcome.token.isEmpty(), "only a login carries a session token");
    require(!outcome.resetToken || kind == Kind::CodeAccepted, "only an accepted code carries a reset token");
    const bool named = kind == Kind::LoggedIn || kind == Kind::VerificationNeeded || kind == Kind::Registered;
    require(outcome.identifier == (named ? identifier : QString()), "the identifier goes with the kinds that need it",
            outcome.identifier);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t decoder = input.choice();
    const std::uint8_t shape = input.choice();

    HttpResponse response;
    response.status = kStatuses[shape % std::size(kStatuses)];
    if (const char *type = kContentTypes[(shape / std::size(kStatuses)) % std::size(kContentTypes)])
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", type));
    response.body = input.rest();
    const Result<HttpResponse> answer(response);

    switch (decoder % 12) {
    case 0:
        (void)CatalogueClient::sliderFrom(answer);
        break;
    case 1:
        (void)CatalogueClient::sectionsFrom(answer);
        break;
    case 2: {
        const Result<std::optional<QJsonObject>> detail = CatalogueClient::detailFrom(answer);
        if (!detail || !detail.value())
            break;
        // The screen's record of whatever object came: never refused, seasons in place of links.
        const AnimeDetail record = AnimeDetail::fromJson(*detail.value());
        for (const AnimeDetail::FileGroup &group : record.fileGroups)
            require(group.seasons.isEmpty() || group.files.isEmpty(), "a group with seasons shows no plain links");
        break;
    }
    case 3:
        (void)CatalogueClient::foundIdFrom(answer);
        break;
    case 4:
        (void)CatalogueClient::pageFrom(answer);
        break;
    case 5: {
        const Result<QStringList> genres = CatalogueClient::genresFrom(answer);
        if (genres)
            require(response.status == 200, "genres only from a 200 answer");
        break;
    }
    case 6: {
        const Result<QList<AnimeSummary>> results = CatalogueClient::searchFrom(answer);
        if (results)
            require(response.status == 200, "search results only from a 200 answer");
        break;
    }
    case 7: {
        const auto offer = UpdateManifest::offerFrom(answer, AppVersion::text());
        if (offer) {
            require(!offer->installerUrl.isEmpty(), "an update offer names its installer", offer->installerUrl);
            require(offer->sha256.isEmpty() || offer->sha256.size() == 64, "an offered digest is 64 digits",
                    offer->sha256);
        }
        break;
    }
    case 8: {
        const Result<QJsonDocument> document = HttpBody::byByteRule(response.body);
        if (document) {
            require(document.value().isObject() || document.value().isArray(), "a body is an object or an array");
            decodeRecords(document.value());
            checkWholeRealsAsText(HttpBody::checkedUtf8(response.body).value(), document.value());
            checkInexactIdsAsText(HttpBody::checkedUtf8(response.body).value(), document.value());
        }
        break;
    }
    case 9:
        checkStrictUtf8(response.body);
        checkUtf8WithoutDecoding(response);
        break;
    case 10: {
        // The account calls never fail: every answer is an outcome with something to show.
        const auto call = static_cast<AccountClient::Call>(shape % 7);
        const QString identifier = QStringLiteral("reader@example.com");
        checkAccountOutcome(call, AccountClient::outcomeOf(call, answer, identifier), identifier);
        break;
    }
    default: {
        const Result<QJsonDocument> document = HttpBody::byTextRule(response);
        if (document)
            decodeRecords(document.value());
        break;
    }
    }
    return 0;
}
