#pragma once

#include "Result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class SessionStore;
struct HttpResponse;

// How an anonymous account call ended, decided here once so that a screen only carries it out:
// show `message` (when not empty) and do what `followUp` names. Saving the login and moving
// between screens are the screen's part.
struct AccountOutcome
{
    enum class FollowUp {
        None,                         // the message is all
        SaveLoginThenReplaceWithShell, // saveLogin(identifier, token); MainShell takes the welcome screen's place
        SaveLoginThenClearToShell,    // saveLogin(identifier, token); MainShell alone on the stack
        OpenEmailVerification,        // push the verification screen for the e-mail in `identifier`
        RestartResendCountdown,
        EnterResetCode,               // the reset screen's next stage
        EnterNewPassword,             // the reset screen keeps `resetToken` and moves on
        RestartReset,                 // the reset expired: first stage, code, new password and token forgotten
        ClearToWelcome,               // the welcome screen alone on the stack
    };

    bool succeeded = false; // the server did what was asked
    QString message;        // the one Persian text to show; empty after a log-in, which says nothing
    FollowUp followUp = FollowUp::None;
    QString identifier;     // the login to save, or the e-mail address to verify
    QString token;          // the session token to save; never logged
    std::optional<QString> resetToken; // after verifyResetCode: to send back with the new password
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

    // The main shell's check of `session`: true when the session is valid or there is none to
    // check; false when the server refused it, could not be asked, or knows the account by another
    // name. Never fails. When the session's token changes while the server is asked, the answer
    // is about a login that is gone, and counts as true.
    static Future<bool> verifyWithServer(SessionStore *session);
};
