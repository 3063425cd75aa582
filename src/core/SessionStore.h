#pragma once

#include "Result.h"
#include "api/HttpClient.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Who is logged in: the identifier typed at log-in (or the verified e-mail address), the bearer
// token and when the login was saved. Held in memory for the run and in the secure store across
// runs; a login counts for Durations::SessionLifetime from the moment it was saved, on the Clock.
// Listeners hear `changed()` after every load, saveLogin and clear, whether or not anything changed.
class SessionStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ emailText NOTIFY changed)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY changed)

public:
    static inline const QString EmailKey = QStringLiteral("user_email");
    static inline const QString TokenKey = QStringLiteral("user_token");
    static inline const QString LoginTimestampKey = QStringLiteral("login_timestamp");

    explicit SessionStore(QObject *parent = nullptr);

    const std::optional<QString> &email() const { return m_email; }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<QDateTime> &loginTime() const { return m_loginTime; }
    QString emailText() const { return m_email.value_or(QString()); }
    bool hasToken() const { return m_token.has_value(); }

    // A token and a login time are held and the login is younger than SessionLifetime; at the
    // exact moment of expiry it is already false. Reads no store, asks no server.
    Q_INVOKABLE bool isLoggedIn() const;

    // Reads the stored login. Incomplete or unreadable logins are ignored and left where they
    // are; a lapsed one is cleared. Fails only when the secure store itself fails.
    Future<Done> load();
    // Holds the login at once, then writes the three keys one after the other.
    Future<Done> saveLogin(const QString &identifier, const QString &token);
    // Drops the login at once, then deletes the three keys one after the other.
    Future<Done> clear();

    // The headers of every authenticated call, or the plain failure "User not authenticated" when
    // no token is held. The session's age is not looked at here.
    Result<HttpHeaders> authHeaders() const;
    static HttpHeaders authHeadersFor(const QString &token);

    // GET /auth/me with `token`: the account's object on 200; TokenException on 401 or 404; a
    // plain failure naming the status otherwise. No time-out.
    static Future<QJsonObject> fetchAccount(const QString &token);

    // The main shell's check: true when the session is valid or there is none to check; false
    // when the server refused it, could not be asked, or knows the account by another name.
    // Never fails. When the held token changes while the server is asked, the answer is about a
    // login that is gone, and counts as true.
    Future<bool> verifyWithServer();

    // "login_timestamp": whole milliseconds since the epoch, rounded down, in decimal.
    static QString timestampText(const QDateTime &time);
    // The stored text back as milliseconds; empty when it is not a decimal integer within the
    // range of representable times (±8.64e15 ms).
    static std::optional<qint64> parseTimestamp(const QString &text);

    static SessionStore *instance();
    static void setInstance(SessionStore *store);

signals:
    void changed();

private:
    std::optional<QString> m_email;
    std::optional<QString> m_token;
    std::optional<QDateTime> m_loginTime;
};
