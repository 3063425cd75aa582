#pragma once

#include "Failure.h"

#include <QFuture>
#include <QPromise>

#include <functional>
#include <utility>
#include <variant>

// The value of an operation that completed without a value of its own.
struct Done
{
    bool operator==(const Done &) const = default;
};

// A value or a failure. Default-constructed results are failures with an empty message, so
// that QFuture, which needs default-constructible results, can hold them.
template<typename T>
class Result
{
public:
    Result() : m_data(Failure()) { }
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    Result(Failure failure) : m_data(std::in_place_index<1>, std::move(failure)) { }

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_data); }
    T &value() & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    // An empty failure when the result holds a value, so a message can be built unconditionally.
    const Failure &failure() const
    {
        static const Failure none;
        return ok() ? none : std::get<1>(m_data);
    }

    // Passes a failure on unchanged while changing the value type.
    template<typename U>
    Result<U> failed() const
    {
        return Result<U>(failure());
    }

private:
    std::variant<T, Failure> m_data;
};

// Every operation that waits (HTTP, secure store, timers) hands back one of these. A continuation
// attached with `.then(context, ...)` is dropped when its context object is destroyed, which is
// how a result that arrives after its screen closed gets ignored.
template<typename T>
using Future = QFuture<Result<T>>;

template<typename T>
Future<T> readyFuture(Result<T> result)
{
    QPromise<Result<T>> promise;
    promise.start();
    promise.addResult(std::move(result));
    promise.finish();
    return promise.future();
}

#include <QFutureWatcher>
#include <QObject>

// Runs `handler(result)` on `context`'s thread once `future` has its result, or never if
// `context` is destroyed first. Screens bind every continuation to their model this way.
// (QFuture::then(context, ...) in Qt 6.4 asserts that the context is still alive.)
template<typename T, typename Handler>
void onReady(const QFuture<T> &future, QObject *context, Handler &&handler)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::forward<Handler>(handler)]() mutable {
                         watcher->deleteLater();
                         if (watcher->future().resultCount() > 0)
                             handler(watcher->future().result());
                     });
    watcher->setFuture(future);
}

// Completes when both futures have completed, with both results; used for "fetch, but show the
// loading state for at least N seconds".
template<typename A, typename B>
QFuture<std::pair<A, B>> whenBoth(QFuture<A> a, QFuture<B> b)
{
    // QFuture::then is not const, hence the copies and the mutable lambda.
    return a.then([b](A first) mutable {
                return b.then([first = std::move(first)](B second) { return std::pair<A, B>(first, second); });
            })
            .unwrap();
}

// Runs each step after the previous one has succeeded; the first failure ends the sequence and
// is the result.
using Step = std::function<Future<Done>()>;

inline Future<Done> inOrder(QList<Step> steps)
{
    if (steps.isEmpty())
        return readyFuture<Done>(Done {});
    const Step first = steps.takeFirst();
    return first()
            .then([steps](Result<Done> done) -> Future<Done> {
                if (!done)
                    return readyFuture<Done>(done);
                return inOrder(steps);
            })
            .unwrap();
}
