/*
 * Builds a profile record from the account object in one pass and stops at the first member it
 * cannot show, so a caller gets either a complete record or a failure, never a half-filled one.
 * Text members all go through one helper that keeps "missing" apart from "wrong type", and the
 * subscription's members are read from a nested object that may be empty.
 */
#include "AccountProfile.h"

#include "HttpClient.h"

namespace {

Failure unexpected(const QString &member, const QString &expected, const QJsonValue &found)
{
    // The three-argument arg() fills all places in one pass, so a "%" sequence inside an inserted
    // text is not expanded again.
    return Failure::decoding(QStringLiteral("Unexpected account data: \"%1\" should be %2 but is %3")
                                     .arg(member, expected, HttpBody::jsonTypeName(found)));
}

// Text, or nothing when the member is absent or null.
Result<std::optional<QString>> optionalText(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    // Nothing is converted: a "username" of 42 is a failure, not the text "42".
    if (!value.isString())
        return unexpected(member, QStringLiteral("a string"), value);
    return std::optional<QString>(value.toString());
}

}

Result<AccountProfile> AccountProfile::fromJson(const QJsonObject &account)
{
    AccountProfile profile;
    // Each pair holds a pointer into `profile`, so the loop writes straight to the field. All
    // pairs must have the same type, so only optional text fields can join this list.
    for (const auto &[member, field] : { std::pair { QStringLiteral("username"), &profile.userName },
                                         std::pair { QStringLiteral("email"), &profile.email },
                                         std::pair { QStringLiteral("createdAt"), &profile.createdAt } }) {
        Result<std::optional<QString>> text = optionalText(account, member);
        if (!text)
            return text.failed<AccountProfile>();
        *field = std::move(text).value();
    }

    // Any type may come here; only the number 1 counts as verified.
    const QJsonValue verified = account.value(QStringLiteral("isVerified"));
    profile.verified = verified.isDouble() && verified.toDouble() == 1;

    // Null or absent is an empty subscription: the free plan, inactive, no expiry.
    const QJsonValue subscriptionValue = account.value(QStringLiteral("subscription"));
    // Stays empty for null or absent, so the reads below find nothing and keep their defaults
    // without a branch of their own.
    QJsonObject subscription;
    if (subscriptionValue.isObject())
        subscription = subscriptionValue.toObject();
    else if (!subscriptionValue.isUndefined() && !subscriptionValue.isNull())
        return unexpected(QStringLiteral("subscription"), QStringLiteral("an object"), subscriptionValue);

    const Result<std::optional<QString>> status = optionalText(subscription, QStringLiteral("status"));
    if (!status)
        return status.failed<AccountProfile>();
    // The match is exact: "Pro" or an unknown status reads as not pro and is no failure.
    profile.pro = status.value().value_or(QStringLiteral("free")) == QLatin1String("pro");

    const QJsonValue subscribed = subscription.value(QStringLiteral("isSubscribed"));
    if (subscribed.isBool())
        profile.subscribed = subscribed.toBool();
    else if (!subscribed.isUndefined() && !subscribed.isNull())
        return unexpected(QStringLiteral("isSubscribed"), QStringLiteral("a boolean"), subscribed);

    Result<std::optional<QString>> expiresAt = optionalText(subscription, QStringLiteral("expiresAt"));
    if (!expiresAt)
        return expiresAt.failed<AccountProfile>();
    // The date is not compared with the clock, so `pro` and `subscribed` can be true beside an
    // expiry that has passed.
    profile.expiresAt = std::move(expiresAt).value();
    return profile;
}
