#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace devserver {

// What an account operation answers: the HTTP status and the JSON object of the body.
struct Reply
{
    int status = 200;
    QJsonObject body;
};

struct ListEntry
{
    qint64 animeId = 0;
    QString title;
    QString posterUrl;
    QString addedAt;
};

enum class ListKind { Watchlist, History };

// Accounts, sessions, codes and the two lists of every account. Accounts and lists are kept in
// accounts.json in the data folder (rewritten through a temporary file and a rename after every
// change); passwords only as salted PBKDF2 hashes, session tokens only as SHA-256 hashes. Codes,
// reset tokens and rate limits live in memory only: a restart asks the user for a new code.
// Thread-safe: request threads call it concurrently.
class DevAccounts
{
public:
    using Log = std::function<void(const QString &)>;

    static constexpr int CodeLifetimeSeconds = 10 * 60;
    static constexpr int ResetTokenLifetimeSeconds = 15 * 60;
    static constexpr qint64 TokenLifetimeDays = 30;
    static constexpr int MaxCodeAttempts = 5;
    static constexpr int MaxCodeRequestsPerWindow = 5;
    static constexpr int CodeRequestWindowSeconds = 15 * 60;
    static constexpr int MaxWatchlist = 500;
    static constexpr int MaxHistory = 200;

    DevAccounts(const QString &dataDir, Log log);

    // Reads accounts.json when it exists. A file that cannot be read is an error: the server
    // refuses to start rather than overwrite someone's demo data.
    bool load(QString *error);
    void revokeAllTokens();
    // Creates the demo account with the given lists unless an account with its e-mail exists.
    void ensureDemoAccount(const QList<ListEntry> &watchlist, const QList<ListEntry> &history);

    // The stored password hash: PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes, one 32-byte
    // key. Accounts files already on disk hold keys made this way, so it must never change.
    static QByteArray passwordKey(const QString &password, const QByteArray &salt, int iterations);

    static QString demoEmail() { return QStringLiteral("demo@zorvane.local"); }
    static QString demoUsername() { return QStringLiteral("demo"); }
    static QString demoPassword() { return QStringLiteral("zorvane-demo"); }

    Reply login(const QJsonObject &body);
    Reply registerAccount(const QJsonObject &body);
    Reply verifyEmail(const QJsonObject &body);
    Reply resendVerification(const QJsonObject &body);
    Reply requestPasswordReset(const QJsonObject &body);
    Reply verifyResetCode(const QJsonObject &body);
    Reply setNewPassword(const QJsonObject &body);

    Reply me(const QString &authorization);
    Reply list(const QString &authorization, ListKind kind);
    Reply add(const QString &authorization, ListKind kind, const QJsonObject &body);
    Reply remove(const QString &authorization, ListKind kind, qint64 animeId);
    Reply clear(const QString &authorization, ListKind kind);

    // The code last sent to an address and still usable; for tests, which cannot read e-mail.
    std::optional<QString> pendingVerificationCode(const QString &email) const;
    std::optional<QString> pendingResetCode(const QString &email) const;

private:
    struct Token
    {
        QByteArray hash;
        QDateTime expiresAt;
    };
    struct Account
    {
        QString email;
        QString username;
        QByteArray salt;
        QByteArray passwordHash;
        bool verified = false;
        QString createdAt;
        QString subscriptionStatus = QStringLiteral("free");
        bool subscribed = false;
        QString subscriptionExpiresAt;
        QList<ListEntry> watchlist; // newest first
        QList<ListEntry> history;   // newest first
        QList<Token> tokens;
    };
    struct PendingCode
    {
        QString code;
        QDateTime expiresAt;
        int failedAttempts = 0;
    };
    struct ResetGrant
    {
        QString emailKey;
        QDateTime expiresAt;
    };

    Account *byEmail(const QString &email);
    Account *byUsername(const QString &username);
    Account *byToken(const QString &authorization);
    QString issueToken(Account &account);
    QString newCode(QHash<QString, PendingCode> &codes, const QString &email);
    bool allowCodeRequest(QHash<QString, QList<QDateTime>> &requests, const QString &emailKey);
    Reply checkCode(QHash<QString, PendingCode> &codes, const QString &emailKey, const QString &code,
                    const QString &invalidText, const QString &expiredText);
    void setPassword(Account &account, const QString &password);
    bool save();

    QString m_file;
    Log m_log;
    mutable std::mutex m_mutex;
    QList<Account> m_accounts;
    QHash<QString, PendingCode> m_verificationCodes; // by lower-cased e-mail
    QHash<QString, PendingCode> m_resetCodes;
    QHash<QByteArray, ResetGrant> m_resetGrants;     // by SHA-256 of the reset token
    QHash<QString, QList<QDateTime>> m_verificationRequests;
    QHash<QString, QList<QDateTime>> m_resetRequests;
};

}
