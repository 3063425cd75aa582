#pragma once

#include "ProgramWide.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>

// The one place the program asks what time it is and starts timers, so that tests can move time
// forward instead of waiting (20-day sessions, 20-second time-outs, 300-second countdowns).
class Clock : public ProgramWide<Clock>
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;

    // Calls `fn` on `context`'s thread after `ms` milliseconds unless `context` is gone by then.
    // Destroying the returned object cancels the call.
    virtual QObject *schedule(qint64 ms, QObject *context, std::function<void()> fn) = 0;

    // A future that completes after `ms` milliseconds.
    QFuture<void> delay(qint64 ms);

};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    QObject *schedule(qint64 ms, QObject *context, std::function<void()> fn) override;
};

// A clock that only moves when told to: advance() fires every due timer in order.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    QObject *schedule(qint64 ms, QObject *context, std::function<void()> fn) override;

    void advance(qint64 ms);
    void setNow(const QDateTime &now) { m_now = now; }
    int pendingTimers() const;

private:
    struct Pending
    {
        QDateTime due;
        quint64 order;
        QPointer<QObject> context;
        QPointer<QObject> handle;
        std::function<void()> fn;
    };
    QDateTime m_now;
    quint64 m_order = 0;
    QList<Pending> m_pending;
};
