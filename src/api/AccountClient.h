#pragma once

#include "AccountProfile.h"
#include "Result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class SessionStore;
struct HttpResponse;

// What the server answered to an anonymous account call, read here once. Where the user goes next
// is not said here: each screen's model decides what an answer means for it. `message` is the one
// Persian text to show (empty after a plain log-in, which says nothing).
struct AccountOutcome
{
    enum class Kind {
        Refused,            // the server said no, or could not be asked: the message is all
        LoggedIn,           // a session: `identifier` and `token` are the login to keep
        VerificationNeeded, // the account exists but is not activated yet; `identifier` is its e-mail
        Registered,         // the account was made and a code mailed to `identifier`
        CodeSent,           // an e-mail code went out (a verification code again, or a reset code)
        CodeAccepted,       // the reset code was right; `resetToken` is what goes with the new password
        PasswordChanged,    // the new password is set; the user logs in with it
        ResetExpired,       // the reset token was refused: the reset has to start over
    };

    Kind kind = Kind::Refused;
    bool succeeded = false; // the server did what was asked; true for every kind but the three refusals
    QString message;
    QString identifier;     // the login (LoggedIn) or e-mail address (VerificationNeeded, Registered)
    QString token;          // the session token (LoggedIn); never logged
    std::optional<QString> resetToken; // CodeAccepted: absent when the server sent none
};

// The account calls of the catalogue server.
//
// The seven anonymous POSTs never fail: every way they can end, a broken connection and the
// 15-second deadline included, is an AccountOutcome with its message. Fields are sent exactly as
// typed.
class AccountClient
{
public:
    static Future<AccountOutcome> login(const QString &identifier, const QString &password);
    static Future<AccountOutcome> registerAccount(const QString &email, const QString &username,
                                                  const QString &password);
    static Future<AccountOutcome> verifyEmail(const QString &email, const QString &code);
    static Future<AccountOutcome> resendVerification(const QString &email);
    static Future<AccountOutcome> requestPasswordReset(const QString &email);
    static Future<AccountOutcome> verifyResetCode(const QString &email, const QString &code);
    // `resetToken` is what verifyResetCode handed over; none is sent as null.
    static Future<AccountOutcome> setNewPassword(const std::optional<QString> &resetToken, const QString &password);

    // The seven calls, and how each reads what came back (or the failure to get an answer) into its
    // outcome; `identifier` is the login or e-mail address the call was made for.
    enum class Call {
        Login,
        Register,
        VerifyEmail,
        ResendVerification,
        RequestPasswordReset,
        VerifyResetCode,
        SetNewPassword,
    };
    static AccountOutcome outcomeOf(Call call, const Result<HttpResponse> &response, const QString &identifier);

    // GET /auth/me with `token`: the account's object on 200; TokenException on 401 or 404; a
    // plain failure naming the status otherwise. No time-out.
    static Future<QJsonObject> fetchAccount(const QString &token);
    // The same request for the profile page, which tells an answer of JSON null (the server has
    // nothing to say about the account) from a broken one: null gives an empty optional.
    static Future<std::optional<QJsonObject>> fetchAccountOrNothing(const QString &token);
    // That answer read into the profile page's record: nothing for JSON null, a Decoding failure
    // for an account the page cannot show.
    static Future<std::optional<AccountProfile>> fetchProfile(const QString &token);

    // The main shell's check of `session`: true when the session is valid or there is none to
    // check; false when the server refused it, could not be asked, or knows the account by another
    // name. Never fails. When the session's token changes while the server is asked, the answer
    // is about a login that is gone, and counts as true.
    static Future<bool> verifyWithServer(SessionStore *session);
};
