#pragma once

#include "Result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What the profile page shows of the account object that "/auth/me" answers. Members the page
// does not read are ignored; a member it reads with a type it cannot show makes the whole answer
// unusable, rather than a page that shows half of it or guesses.
struct AccountProfile
{
    std::optional<QString> userName;
    std::optional<QString> email;
    bool verified = false;  // "isVerified" is the number 1, nothing else (not true, not "1")
    bool pro = false;       // the subscription's "status" is "pro"
    bool subscribed = false; // the subscription's "isSubscribed"
    std::optional<QString> expiresAt; // as sent, never parsed
    std::optional<QString> createdAt; // as sent, never parsed

    bool operator==(const AccountProfile &) const = default;

    static Result<AccountProfile> fromJson(const QJsonObject &account);
};
