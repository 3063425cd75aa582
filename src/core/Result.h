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

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>

#include <optional>
#include <type_traits>

namespace Futures {

template<typename F>
struct ValueOf;
template<typename U>
struct ValueOf<QFuture<U>>
{
    using type = U;
};

// Cancels `future` unless it has finished. A finished future has nothing left to stop, and Qt 6.4
// keeps a pointer to its continuation's state after that continuation has run and been freed:
// cancelling it then walks freed memory.
template<typename T>
void cancelUnlessFinished(QFuture<T> future)
{
    if (!future.isFinished())
        future.cancel();
}

// Cancels `target` once `source` is cancelled.
template<typename A, typename B>
void forwardCancel(const QFuture<A> &source, QFuture<B> target)
{
    auto *watcher = new QFutureWatcher<A>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, [target] { cancelUnlessFinished(target); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(source);
}

// `source.then(fn)`, run on the thread that completes `source`, and a cancel of the result
// cancels `source` too: whoever gives up waiting for a read gives up the call behind it. For
// reads only; a write goes on to its end whoever waits for it, and keeps Qt's own then().
template<typename T, typename Fn>
auto then(QFuture<T> source, Fn &&fn)
{
    auto next = source.then(QtFuture::Launch::Sync, std::forward<Fn>(fn));
    forwardCancel(next, source);
    return next;
}

// then() for an `fn` that starts another operation: the result completes with that one's result,
// and a cancel reaches whichever of the two is running.
template<typename T, typename Fn>
auto thenStart(QFuture<T> source, Fn fn) -> std::invoke_result_t<Fn, T>
{
    using Inner = std::invoke_result_t<Fn, T>;
    using U = typename ValueOf<Inner>::type;
    struct State
    {
        QPromise<U> promise;
        std::optional<Inner> inner;
    };
    auto state = std::make_shared<State>();
    state->promise.start();
    QFuture<U> result = state->promise.future();
    source.then(QtFuture::Launch::Sync, [state, fn = std::move(fn)](T value) mutable {
        if (state->promise.isCanceled()) {
            state->promise.finish();
            return;
        }
        Inner inner = fn(std::move(value));
        state->inner = inner;
        inner.then(QtFuture::Launch::Sync, [state](U second) {
            state->promise.addResult(std::move(second));
            state->promise.finish();
        });
    });
    forwardCancel(result, source);
    auto *watcher = new QFutureWatcher<U>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, [state] {
        if (state->inner)
            cancelUnlessFinished(*state->inner);
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(result);
    return result;
}

// A future of the caller's own with `future`'s result. Cancelling it leaves `future` alone, so a
// result that several wait for is handed to each this way. (Not with then(): Qt 6.4 keeps one
// continuation per future, and a second one replaces the first.)
template<typename T>
QFuture<T> share(const QFuture<T> &future)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto *watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, promise] {
        if (watcher->future().resultCount() > 0)
            promise->addResult(watcher->future().result());
        promise->finish();
        watcher->deleteLater();
    });
    watcher->setFuture(future);
    return promise->future();
}

}

// Runs `handler(result)` on `context`'s thread once `future` has its result, or never if
// `context` is destroyed first. Screens bind every continuation to their model this way.
// A context that goes first also cancels `future`: nobody waits for it any more, and a read
// behind it ends its transfer. (QFuture::then(context, ...) in Qt 6.4 asserts that the context
// is still alive.)
template<typename T, typename Handler>
void onReady(const QFuture<T> &future, QObject *context, Handler &&handler)
{
    // Deleted with its context, or once it has delivered.
    class Watcher : public QFutureWatcher<T>
    {
    public:
        using QFutureWatcher<T>::QFutureWatcher;
        ~Watcher() override
        {
            Futures::cancelUnlessFinished(this->future());
        }
    };
    auto *watcher = new Watcher(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::forward<Handler>(handler)]() mutable {
                         watcher->deleteLater();
                         if (watcher->future().resultCount() > 0)
                             handler(watcher->future().result());
                     });
    watcher->setFuture(future);
}

// Completes when both futures have completed, with both results; used for "fetch, but show the
// loading state for at least N seconds". Cancelling it cancels both.
template<typename A, typename B>
QFuture<std::pair<A, B>> whenBoth(QFuture<A> a, QFuture<B> b)
{
    struct State
    {
        QPromise<std::pair<A, B>> promise;
        std::optional<A> first;
        std::optional<B> second;

        void completeIfBoth()
        {
            if (!first || !second)
                return;
            promise.addResult(std::pair<A, B>(std::move(*first), std::move(*second)));
            promise.finish();
        }
    };
    auto state = std::make_shared<State>();
    state->promise.start();
    QFuture<std::pair<A, B>> both = state->promise.future();
    // A cancelled side never calls back; the promise is then finished, cancelled, when the last
    // continuation lets go of the state.
    a.then(QtFuture::Launch::Sync, [state](A value) {
        state->first = std::move(value);
        state->completeIfBoth();
    });
    b.then(QtFuture::Launch::Sync, [state](B value) {
        state->second = std::move(value);
        state->completeIfBoth();
    });
    Futures::forwardCancel(both, a);
    Futures::forwardCancel(both, b);
    return both;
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
