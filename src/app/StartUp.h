#pragma once

#include "Result.h"

#include <QString>

class QQuickWindow;

// What start-up does around the first frame; main.cpp puts the steps in order.
namespace StartUp {
// Names, right-to-left direction, Persian locale, the controls style, the faces the start screen
// draws (what the first frame needs), and which pictures share Qt's texture atlas, which must be
// set before the first window.
void configureApplication();
// Looks the start screen's faces up, so that its texts lay out at once when it is built; worth
// doing while start-up waits for something else.
void prepareStartScreenFaces();
// The remaining faces (other weights, the icon fonts); they are registered after the first frame.
void registerRemainingFonts();

// Everything that can wait until the first frame is on screen: libcurl, the remaining fonts and the check
// of the video library (`mpvLibrary` as configured). A library that cannot be loaded is named in
// one message on `window`, and the program ends when that message is dismissed.
void afterFirstFrame(QQuickWindow *window, const QString &mpvLibrary);
// When `check` fails, logs why and tells the user on `window` that `library` is missing.
void reportUnusableVideoLibrary(QQuickWindow *window, const Future<Done> &check, const QString &library);

// To be called before `window` is destroyed; works around two Qt 6.4 faults of a window torn down
// with its items. Takes keyboard focus away from every item: Qt announces the focus change of each
// focused item through the half-destroyed window, and crashes. Waits (briefly) for page and dialog
// transitions: one still running completes as its items leave the dying window, and hides its page
// through the window's already freed input delivery, corrupting the heap.
void prepareWindowTeardown(QQuickWindow *window);
inline constexpr int TeardownTransitionWait = 1'000;

// `future`, or a time-out failure `limitMs` after now when it has not completed by then.
template<typename T>
Future<T> withinLimit(const Future<T> &future, int limitMs, const QString &what);
}

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <memory>

template<typename T>
Future<T> StartUp::withinLimit(const Future<T> &future, int limitMs, const QString &what)
{
    if (future.isFinished())
        return future;
    auto promise = std::make_shared<QPromise<Result<T>>>();
    promise->start();
    auto *watcher = new QFutureWatcher<Result<T>>;
    auto *timer = new QTimer(watcher);
    timer->setSingleShot(true);
    auto settle = [promise, watcher](Result<T> result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(result));
        promise->finish();
        watcher->deleteLater();
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, settle] {
        settle(watcher->future().resultCount() > 0 ? watcher->future().result() : Result<T>());
    });
    QObject::connect(timer, &QTimer::timeout, watcher, [settle, limitMs, what] {
        settle(Failure::timeout(QStringLiteral("%1 did not answer within %2 seconds").arg(what).arg(limitMs / 1000)));
    });
    watcher->setFuture(future);
    timer->start(limitMs);
    return promise->future();
}
