/*
 * Gives each run its own secure store entries and clears them on request, and lets a test wait on
 * a hand-driven clock while the event loop runs.
 */
#include "TestSupport.h"

#include "Clock.h"
#include "Result.h"
#include "SecureStore.h"

#include <QCoreApplication>
#include <QTest>

namespace TestSupport {

void useIsolatedSecureStore(const QString &suiteName)
{
    SecureStore::setServiceName(QStringLiteral("Zorvane-test-%1-%2").arg(suiteName).arg(QCoreApplication::applicationPid()));
}

QByteArray j(const char *text)
{
    // Replaces every single quote, so an apostrophe within a value becomes a double quote too.
    return QByteArray(text).replace('\'', '"');
}

void wipeSecureStore()
{
    const QStringList keys = { "isDark", "colorIndex", "useSystemTheme", "useSystemColor", "dataSaverEnabled", "hardwareDecoding",
                               "user_email", "user_token", "login_timestamp" };
    for (const QString &key : keys) {
        auto f = SecureStore::remove(key);
        await(f);
    }
}

}

bool TestSupport::waitMovingClock(ManualClock &clock, const std::function<bool()> &done, qint64 stepMs, int timeoutMs)
{
    return QTest::qWaitFor(
            [&] {
                // Advancing before the check lets `done` see, in the same pass, what a fired timer
                // changed.
                if (clock.pendingTimers() > 0)
                    clock.advance(stepMs);
                return done();
            },
            timeoutMs);
}
