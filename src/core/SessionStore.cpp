/*
 * Holds the login in memory and mirrors it in the secure store under three keys. saveLogin() and
 * clear() change the memory first and then the store, so isLoggedIn() reflects them before the
 * returned future completes, and a store failure does not undo them. load() goes the other way and
 * accepts a stored login only when it is complete, readable and not lapsed. Continuations hold a
 * QPointer because the object may be gone when the store answers.
 */
#include "SessionStore.h"

#include "Clock.h"
#include "Durations.h"
#include "SecureStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

#include <functional>
#include <utility>

// Never a token in these lines, nor an identifier: the user's e-mail address stays out of logs too.
Q_LOGGING_CATEGORY(lcSession, "zorvane.session")

namespace {

// The range of times a stored login may name: ±100,000,000 days around the epoch.
constexpr qint64 kTimestampLimit = 8'640'000'000'000'000LL;

using Stored = QList<std::optional<QString>>;
} // namespace

SessionStore::SessionStore(QObject *parent) : QObject(parent) { }

bool SessionStore::isLoggedIn() const
{
    // Expiry is worked out at each call, so a login can lapse without changed() being emitted. At
    // exactly login time plus SessionLifetime it is already over.
    if (!m_token || !m_loginTime)
        return false;
    const qint64 now = Clock::instance()->now().toMSecsSinceEpoch();
    return now < m_loginTime->toMSecsSinceEpoch() + Durations::SessionLifetime;
}

Future<Done> SessionStore::load()
{
    QPointer<SessionStore> self(this);
    return SecureStore::readInOrder({ EmailKey, TokenKey, LoginTimestampKey })
            .then([self](Result<Stored> stored) -> Future<Done> {
                // With the object gone there are no members to fill, but whoever waits still gets
                // the outcome of the read.
                if (!self)
                    return readyFuture<Done>(stored ? Result<Done>(Done {}) : stored.failed<Done>());
                if (!stored) {
                    qCWarning(lcSession).noquote() << "Could not read the stored login:" << stored.failure().textForm();
                    emit self->changed();
                    return readyFuture<Done>(stored.failed<Done>());
                }
                const Stored &v = stored.value();
                // The indexes follow the key order passed to readInOrder() above. In memory-only
                // mode all three are absent, so loading ends here as a success without a login.
                if (!v[0] || !v[1] || !v[2]) {
                    qCDebug(lcSession) << "No complete stored login";
                    emit self->changed();
                    return readyFuture<Done>(Done {});
                }
                const std::optional<qint64> ms = parseTimestamp(*v[2]);
                if (!ms) {
                    // Left in place: the next saveLogin or clear replaces it.
                    qCDebug(lcSession) << "Stored login time is unreadable; ignoring the stored login";
                    emit self->changed();
                    return readyFuture<Done>(Done {});
                }
                // The members have to be filled before the check below, since isLoggedIn() judges
                // them and not the stored values.
                self->m_email = *v[0];
                self->m_token = *v[1];
                self->m_loginTime = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
                if (self->isLoggedIn()) {
                    emit self->changed();
                    return readyFuture<Done>(Done {});
                }
                qCDebug(lcSession) << "Stored login has lapsed; clearing it";
                // clear() empties the members at once, and a failed deletion becomes the result of
                // load().
                return self->clear().then([self](Result<Done> cleared) {
                    if (self)
                        emit self->changed();
                    return cleared;
                });
            })
            .unwrap();
}

Future<Done> SessionStore::takeLoad()
{
    // The exchange empties m_sharedLoad, so one caller gets the load already begun and a later
    // call starts a new one. Sharing keeps a cancel by this caller from reaching the original.
    if (auto shared = std::exchange(m_sharedLoad, std::nullopt))
        return Futures::share(*shared); // start-up waits on the same load
    return load();
}

Future<Done> SessionStore::saveLogin(const QString &identifier, const QString &token)
{
    m_email = identifier;
    m_token = token;
    m_loginTime = Clock::instance()->now();
    const QString stamp = timestampText(*m_loginTime);
    QPointer<SessionStore> self(this);
    // The time is written last: starting from an empty store, a sequence that stops early leaves
    // no timestamp, and load() then treats the login as incomplete.
    return inOrder({ [identifier] { return SecureStore::write(EmailKey, identifier); },
                     [token] { return SecureStore::write(TokenKey, token); },
                     [stamp] { return SecureStore::write(LoginTimestampKey, stamp); } })
            .then([self](Result<Done> saved) {
                if (!saved)
                    qCWarning(lcSession).noquote() << "Could not store the login:" << saved.failure().textForm();
                if (self)
                    emit self->changed();
                return saved;
            });
}

Future<Done> SessionStore::clear()
{
    m_email.reset();
    m_token.reset();
    m_loginTime.reset();
    QPointer<SessionStore> self(this);
    // The first failed removal ends the sequence, so later keys may remain stored although the
    // memory is already empty.
    return inOrder({ [] { return SecureStore::remove(EmailKey); }, [] { return SecureStore::remove(TokenKey); },
                     [] { return SecureStore::remove(LoginTimestampKey); } })
            .then([self](Result<Done> cleared) {
                if (!cleared)
                    qCWarning(lcSession).noquote() << "Could not delete the stored login:" << cleared.failure().textForm();
                if (self)
                    emit self->changed();
                return cleared;
            });
}

// Milliseconds since the epoch do not depend on a time zone, and parseTimestamp() reads the same
// form back.
QString SessionStore::timestampText(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}

std::optional<qint64> SessionStore::parseTimestamp(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // toLongLong() alone would accept leading spaces, which the pattern turns down.
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    // Digits too many for 64 bits clear ok; 8640000000000000 is still accepted, and one more is
    // not.
    if (!ok || ms < -kTimestampLimit || ms > kTimestampLimit)
        return std::nullopt;
    return ms;
}

