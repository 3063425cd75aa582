#include "Result.h"

#include <QPromise>
#include <QTest>

#include <memory>

// What a waiter that gives up does to the work it waited for: a continuation whose context goes
// first is dropped and cancels its future; reads chained with Futures pass the cancel back to
// where they started; Qt's own then() and shared copies leave the work alone.
class TestFutures : public QObject
{
    Q_OBJECT

    using IntPromise = QPromise<Result<int>>;

    static std::unique_ptr<IntPromise> started()
    {
        auto promise = std::make_unique<IntPromise>();
        promise->start();
        return promise;
    }
    static void fulfil(IntPromise &promise, int value)
    {
        promise.addResult(Result<int>(value));
        promise.finish();
    }

private slots:
    void contextGoingFirstCancelsAndIsNeverCalled()
    {
        const auto promise = started();
        bool called = false;
        {
            QObject context;
            onReady(promise->future(), &context, [&called](const Result<int> &) { called = true; });
        }
        QVERIFY(promise->isCanceled());
        fulfil(*promise, 1);
        QTest::qWait(20); // negative check: the callback does not run
        QVERIFY(!called);
    }

    void deliveredResultCancelsNothing()
    {
        const auto promise = started();
        auto context = std::make_unique<QObject>();
        int got = 0;
        onReady(promise->future(), context.get(), [&got](const Result<int> &r) { got = r.value(); });
        fulfil(*promise, 5);
        QTRY_COMPARE(got, 5);
        context.reset();
        QVERIFY(!promise->future().isCanceled());
    }

    // Every copy is its own: one waiter giving up leaves the others their result and the work
    // running.
    void sharedCopiesAreIndependent()
    {
        const auto promise = started();
        QList<int> got(3, 0);
        std::vector<std::unique_ptr<QObject>> contexts;
        for (int i = 0; i < 3; ++i) {
            contexts.push_back(std::make_unique<QObject>());
            onReady(Futures::share(promise->future()), contexts.back().get(),
                    [&got, i](const Result<int> &r) { got[i] = r.value(); });
        }
        contexts.front().reset();
        QTest::qWait(20); // negative check: the cancel does not reach the promise
        QVERIFY(!promise->isCanceled());
        fulfil(*promise, 7);
        QTRY_COMPARE(got, (QList<int> { 0, 7, 7 }));
    }

    // A cancel at the end of a chain of reads reaches the operation that is running.
    void cancelReachesWhatRuns_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::newRow("then") << "then";
        QTest::newRow("thenStart, first operation running") << "thenStart first";
        QTest::newRow("thenStart, second operation running") << "thenStart second";
        QTest::newRow("whenBoth, both running") << "whenBoth";
    }
    void cancelReachesWhatRuns()
    {
        QFETCH(QString, chain);
        const auto first = started();
        const auto second = started();
        QFuture<Result<int>> end;
        if (chain == "then") {
            end = Futures::then(first->future(), [](Result<int> r) { return Result<int>(r.value() + 1); });
        } else if (chain.startsWith("thenStart")) {
            end = Futures::thenStart(first->future(), [&second](Result<int>) { return second->future(); });
            if (chain.endsWith("second"))
                fulfil(*first, 1);
        } else {
            end = Futures::then(whenBoth(first->future(), second->future()),
                                [](std::pair<Result<int>, Result<int>>) { return Result<int>(0); });
        }
        QVERIFY(!end.isFinished());
        end.cancel();
        if (chain == "then" || chain == "thenStart first") {
            QTRY_VERIFY(first->isCanceled());
            QVERIFY(!second->isCanceled());
        } else if (chain == "thenStart second") {
            QTRY_VERIFY(second->isCanceled());
        } else {
            QTRY_VERIFY(first->isCanceled());
            QTRY_VERIFY(second->isCanceled());
        }
    }

    // Giving up after part of a chain has finished cancels only what still runs: the finished part
    // stays as it is. (Cancelling a finished future whose continuation has run reads freed
    // memory in Qt 6.4; leaving a mark on it is how that shows here.)
    void cancelLeavesWhatFinished_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::newRow("whenBoth, one side finished") << "whenBoth";
        QTest::newRow("thenStart, second operation finished") << "thenStart";
    }
    void cancelLeavesWhatFinished()
    {
        QFETCH(QString, chain);
        const auto first = started();
        const auto second = started();
        QFuture<Result<int>> finished;
        QFuture<Result<int>> end;
        if (chain == "whenBoth") {
            end = Futures::then(whenBoth(first->future(), second->future()),
                                [](std::pair<Result<int>, Result<int>>) { return Result<int>(0); });
            fulfil(*first, 1);
            finished = first->future();
        } else {
            end = Futures::thenStart(first->future(), [&second](Result<int>) { return second->future(); });
            fulfil(*first, 1);
            fulfil(*second, 2);
            finished = second->future();
        }
        QVERIFY(finished.isFinished());
        end.cancel();
        if (chain == "whenBoth")
            QTRY_VERIFY(second->isCanceled());
        QTest::qWait(20); // negative check: the cancel does not reach the finished future
        QVERIFY(!finished.isCanceled());
    }

    // Results still flow through the same chains when nobody gives up.
    void chainsDeliver()
    {
        const auto first = started();
        const auto second = started();
        const auto end = Futures::thenStart(Futures::then(first->future(), [](Result<int> r) { return Result<int>(r.value() * 2); }),
                                            [&second](Result<int> r) {
                                                fulfil(*second, r.value() + 1);
                                                return second->future();
                                            });
        const auto both = whenBoth(end, QFuture<Result<int>>(Futures::share(end)));
        fulfil(*first, 20);
        QTRY_VERIFY(both.isFinished());
        QCOMPARE(both.result().first.value(), 41);
        QCOMPARE(both.result().second.value(), 41);
    }

    // Qt's own then() is for writes: giving up on the result leaves the operation running.
    void plainThenLeavesTheOperation()
    {
        const auto promise = started();
        auto end = promise->future().then([](Result<int> r) { return r; });
        end.cancel();
        QTest::qWait(20); // negative check: the cancel does not reach the promise
        QVERIFY(!promise->isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestFutures)
#include "tst_futures.moc"
