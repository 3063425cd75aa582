#pragma once

#include "Result.h"

#include <QJsonObject>
#include <QString>

class SessionStore;

// The account calls of the catalogue server.
class AccountClient
{
public:
    // GET /auth/me with `token`: the account's object on 200; TokenException on 401 or 404; a
    // plain failure naming the status otherwise. No time-out.
    static Future<QJsonObject> fetchAccount(const QString &token);

    // The main shell's check of `session`: true when the session is valid or there is none to
    // check; false when the server refused it, could not be asked, or knows the account by another
    // name. Never fails. When the session's token changes while the server is asked, the answer
    // is about a login that is gone, and counts as true.
    static Future<bool> verifyWithServer(SessionStore *session);
};
