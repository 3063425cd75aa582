#pragma once

#include <QByteArray>
#include <QString>

// Shared set-up for every suite: each run gets its own keychain service name, so suites never
// see each other's (or a developer's) stored values.
namespace TestSupport {
void useIsolatedSecureStore(const QString &suiteName);
// Deletes every key the program stores, so a case starts from an empty store.
void wipeSecureStore();

// JSON written with single quotes, to keep tables of answers readable: j("{'id':1}").
QByteArray j(const char *text);

}

#include <functional>

class ManualClock;

namespace TestSupport {
// Runs the event loop until `done` holds, moving `clock` on by `stepMs` whenever one of its timers
// waits (a download's pause before a retry, say); false after `timeoutMs` of real time.
bool waitMovingClock(ManualClock &clock, const std::function<bool()> &done, qint64 stepMs, int timeoutMs = 30000);
}

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>

namespace TestSupport {
// Runs the event loop until `future` completes and returns its result; aborts the suite when it
// takes longer than `timeoutMs` (a hung keyring or server must not hang CI).
template<typename T>
T await(const QFuture<T> &future, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            qFatal("TestSupport::await: timed out after %d ms", timeoutMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!future.isFinished())
            QThread::msleep(1);
    }
    return future.result();
}
}
