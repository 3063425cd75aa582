#pragma once

#include "ProgramWide.h"
#include "Result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Who is logged in: the identifier typed at log-in (or the verified e-mail address), the bearer
// token and when the login was saved. Held in memory for the run and in the secure store across
// runs; a login counts for Durations::SessionLifetime from the moment it was saved, on the Clock.
// Listeners hear `changed()` after every load, saveLogin and clear, whether or not anything changed.
class SessionStore : public QObject, public ProgramWide<SessionStore>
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
    // Start-up begins the read of the stored login early; the first check of the session takes that
    // read over instead of reading the store a second time. Later checks read anew.
    void shareLoad(const Future<Done> &load) { m_sharedLoad = load; }
    Future<Done> takeLoad();
    // Holds the login at once, then writes the three keys one after the other.
    Future<Done> saveLogin(const QString &identifier, const QString &token);
    // Drops the login at once, then deletes the three keys one after the other.
    Future<Done> clear();

    // "login_timestamp": whole milliseconds since the epoch, rounded down, in decimal.
    static QString timestampText(const QDateTime &time);
    // The stored text back as milliseconds; empty when it is not a decimal integer within the
    // range of representable times (±8.64e15 ms).
    static std::optional<qint64> parseTimestamp(const QString &text);


signals:
    void changed();

private:
    std::optional<QString> m_email;
    std::optional<QString> m_token;
    std::optional<QDateTime> m_loginTime;
    std::optional<Future<Done>> m_sharedLoad;
};
