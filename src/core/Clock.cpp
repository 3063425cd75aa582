/*
 * Runs delayed calls either on real Qt timers or from a list that advance() works through. In
 * both, schedule() returns an object owned by the context, so deleting either one cancels the
 * call. delay() builds on schedule(), so its futures follow whichever clock is in use.
 */
#include "Clock.h"

#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// Owns nothing; exists so that a caller can cancel a scheduled call by deleting it.
class TimerHandle : public QObject
{
public:
    using QObject::QObject;
};
}

QFuture<void> Clock::delay(qint64 ms)
{
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *holder = new TimerHandle;
    schedule(ms, holder, [promise, holder] {
        promise->finish();
        holder->deleteLater();
    });
    return promise->future();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QObject *SystemClock::schedule(qint64 ms, QObject *context, std::function<void()> fn)
{
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context, [timer, fn = std::move(fn)] {
        // Comes before fn(), which may delete the context and this timer with it.
        timer->deleteLater();
        fn();
    });
    // Keeps the delay within int: -5 becomes 0, and anything past about 24.8 days is cut to that.
    timer->start(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return timer;
}

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) { }

ManualClock::~ManualClock()
{
    for (auto &p : m_pending)
        delete p.handle.data();
}

QObject *ManualClock::schedule(qint64 ms, QObject *context, std::function<void()> fn)
{
    auto *handle = new TimerHandle(context);
    m_pending.append({ m_now.addMSecs(ms), m_order++, context, handle, std::move(fn) });
    return handle;
}

void ManualClock::advance(qint64 ms)
{
    const QDateTime target = m_now.addMSecs(ms);
    for (;;) {
        m_pending.removeIf([](const Pending &p) { return !p.context || !p.handle; });
        auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_pending.end() || next->due > target)
            break;
        // Taken out of the list first, since fn() may schedule more calls.
        Pending due = *next;
        m_pending.erase(next);
        // Time stands at the due moment during the call: in advance(100), a call due at 30 that
        // schedules another 50 ms later has it run at 80, in the same pass.
        m_now = due.due;
        delete due.handle.data();
        due.fn();
    }
    m_now = target;
}

int ManualClock::pendingTimers() const
{
    return static_cast<int>(std::count_if(m_pending.begin(), m_pending.end(),
                                          [](const Pending &p) { return p.context && p.handle; }));
}
