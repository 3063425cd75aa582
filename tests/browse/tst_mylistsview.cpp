// The lists page in a real window against an account's lists on a local server: the log-in
// request, the tabs and cards by keyboard, the confirmations, the messages, and the shell making
// the page afresh each time it is shown.

#include "Durations.h"
#include "FakeCatalogue.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using namespace UiTestSupport;
using TestSupport::await;

namespace {

QString nameOf(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

}

class TestMyListsView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeCatalogue> m_lists;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    void logIn() { QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-lists")).ok()); }

    static QQuickItem *listsPage(QQmlApplicationEngine &engine)
    {
        const auto pages = findItems(currentScreen(engine), QStringLiteral("myListsScreen"));
        return pages.isEmpty() ? nullptr : pages.first();
    }
    static QObject *modelOf(QQuickItem *page) { return page->property("model").value<QObject *>(); }

    // Lets the minimum loading time pass once the page's requests are in.
    bool settle(QQuickItem *page, int requests)
    {
        if (!m_server->waitForRequests(requests))
            return false;
        m_program->clock().advance(Durations::WatchlistMinimumLoading);
        return QTest::qWaitFor([&] { return !modelOf(page)->property("loading").toBool(); }, 10000);
    }
    std::unique_ptr<QQmlApplicationEngine> openPage(int requests)
    {
        auto engine = loadView(QStringLiteral("MyListsScreen"));
        if (!engine || !settle(listsPage(*engine), requests))
            return nullptr;
        return engine;
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("mylistsview"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
        prepareProgram();
    }
    void init()
    {
        m_server->reset();
        m_lists = std::make_unique<FakeCatalogue>();
        m_lists->install(*m_server);
        m_program->navigation().clear();
    }
    void cleanup()
    {
        m_server->releaseHeld();
        m_program->renewSession();
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase()
    {
        m_program.reset();
        m_server.reset();
    }

    // Without a valid session: the log-in symbol's text, no retry, the clear button disabled; the
    // reload button still tries again.
    void expiredSessionShowsTheLogInRequest()
    {
        WarningCollector warnings;
        auto engine = openPage(0);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = listsPage(*engine);
        QVERIFY(findItem(page, "errorView")->isVisible());
        QVERIFY(findAccessible(w, "Exception: برای دسترسی به این بخش، لطفا ابتدا وارد حساب کاربری خود شوید."));
        QVERIFY(!findItem(page, "retryButton")->isVisible());
        QVERIFY(!findAccessible(w, "تلاش مجدد"));
        QVERIFY(!findItem(page, "clearButton")->isEnabled());
        QVERIFY(!findItem(page, "watchlistGrid")->isVisible());

        QVERIFY(pressAccessible(w, "بارگذاری مجدد"));
        QTRY_VERIFY(findItem(page, "loadingPlaceholder")->isVisible());
        QVERIFY(!findItem(page, "errorView")->isVisible());
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Ctrl+Tab and the arrows switch tabs; Tab goes from the last tab to each card and its
    // buttons, all named; a history removal asks first, and a dismissal changes nothing.
    void keyboardThroughTabsCardsAndDialogs()
    {
        logIn();
        m_lists->setWatchlistIds({ 2 });
        m_lists->setHistoryIds({ 3, 2, 3 });
        auto engine = openPage(2);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = listsPage(*engine);
        QObject *model = modelOf(page);
        auto focused = [&] { return nameOf(w->activeFocusItem()); };

        QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(model->property("tabIndex").toInt(), 1);
        QCOMPARE(focused(), QStringLiteral("تاریخچه"));
        QVERIFY(findItem(page, "historyGrid")->isVisible());
        QTest::keyClick(w, Qt::Key_Right); // the first tab is at the right
        QCOMPARE(model->property("tabIndex").toInt(), 0);
        QCOMPARE(focused(), QStringLiteral("لیست تماشا"));
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(model->property("tabIndex").toInt(), 1);

        const QStringList expected = { "Title 3", "افزودن به لیست تماشا", "حذف از تاریخچه",
                                       "Title 2", "حذف از لیست تماشا",   "حذف از تاریخچه",
                                       "Title 3", "افزودن به لیست تماشا", "حذف از تاریخچه" };
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            visited.append(focused());
        }
        QCOMPARE(visited, expected);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(w, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("حذف از لیست تماشا"));
        QTest::keyClick(w, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("Title 2"));
        QTest::keyClick(w, Qt::Key_Right); // the card before it, to its right
        QCOMPARE(focused(), QStringLiteral("Title 3"));

        // The delete button asks; Esc dismisses and nothing is sent.
        QTest::keyClick(w, Qt::Key_Tab);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("حذف از تاریخچه"));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(findAccessible(w, "آیا از حذف این انیمه از تاریخچه مطمئن هستید؟") || findAccessible(w, "بله"));
        QVERIFY(findAccessible(w, "خیر"));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!findAccessible(w, "بله"));
        QTest::qWait(100); // negative check: Escape deletes nothing
        QCOMPARE(m_server->requestCount("DELETE", "/auth/history/3"), 0);

        // Yes removes both entries of the title.
        QVERIFY(pressAccessible(w, "حذف از تاریخچه"));
        QTRY_VERIFY(findAccessible(w, "بله"));
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY(findAccessible(w, "آیتم با موفقیت از تاریخچه حذف شد."));
        QCOMPARE(m_server->requestCount("DELETE", "/auth/history/3"), 1);
        QCOMPARE(model->property("history").value<QObject *>()->property("count").toInt(), 1);
    }

    // The delete button of a card whose id a JavaScript number cannot hold removes that very title:
    // the server is told its exact id.
    void historyRemovalSendsTheExactId()
    {
        logIn();
        const qint64 big = 9007199254740993; // 2^53 + 1
        m_lists->setHistoryIds({ big });
        auto engine = openPage(2);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = listsPage(*engine);
        modelOf(page)->setProperty("tabIndex", 1);
        QTRY_VERIFY(findAccessible(w, "حذف از تاریخچه"));
        QVERIFY(pressAccessible(w, "حذف از تاریخچه"));
        QTRY_VERIFY(findAccessible(w, "بله"));
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY(findAccessible(w, "آیتم با موفقیت از تاریخچه حذف شد."));
        QCOMPARE(m_server->requestCount("DELETE", "/auth/history/9007199254740993"), 1);
        QCOMPARE(m_server->requestCount("DELETE", "/auth/history/9007199254740992"), 0);
        QCOMPARE(m_lists->historyIds(), QList<qint64>());
        QCOMPARE(modelOf(page)->property("history").value<QObject *>()->property("count").toInt(), 0);
    }

    // The heart of a history card turns red only when the server has agreed.
    void historyHeartTurnsRedAfterTheServer()
    {
        logIn();
        m_lists->setHistoryIds({ 4 });
        Reply held = Reply::json(200, "{}");
        held.hold = true;
        m_lists->answer("POST /auth/watchlist", held);
        auto engine = openPage(2);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = listsPage(*engine);
        modelOf(page)->setProperty("tabIndex", 1);
        QTRY_VERIFY(findAccessible(w, "افزودن به لیست تماشا"));
        QVERIFY(pressAccessible(w, "افزودن به لیست تماشا"));
        QVERIFY(m_server->waitForHeld(1));
        QTest::qWait(100); // negative check: the heart waits for the answer
        QVERIFY(findAccessible(w, "افزودن به لیست تماشا"));
        QVERIFY(!findAccessible(w, "حذف از لیست تماشا"));
        m_server->releaseHeld();
        QTRY_VERIFY(findAccessible(w, "حذف از لیست تماشا"));
        QVERIFY(!findAccessible(w, "افزودن به لیست تماشا"));
    }

    // Clearing, refused by the server: the lead-in and the failure's text form at the foot.
    void clearingFailsWithTheTextForm()
    {
        logIn();
        m_lists->setHistoryIds({ 5 });
        m_lists->answer("DELETE /auth/history", Reply::json(500, "{}"));
        auto engine = openPage(2);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = listsPage(*engine);
        QQuickItem *clear = findItem(page, "clearButton");
        QVERIFY(!clear->isEnabled()); // the watchlist is empty
        modelOf(page)->setProperty("tabIndex", 1);
        QVERIFY(clear->isEnabled()); // at once
        QVERIFY(pressAccessible(w, "پاک کردن لیست فعلی"));
        QTRY_VERIFY(findAccessible(w, "آیا از پاک کردن تمام انیمه\u200Cهای این لیست مطمئن هستید؟")
                    || findAccessible(w, "بله"));
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY(findAccessible(w, "خطا در پاک کردن لیست: Exception: Failed to clear history"));
        QCOMPARE(findItems(page, "listCard").size(), 1);
    }

    // The shell makes the page afresh whenever it is shown: placeholder and requests each time.
    void shellRebuildsThePage()
    {
        logIn();
        m_lists->setWatchlistIds({ 1 });
        m_lists->answer("GET /auth/me", Reply::json(200, j("{'username':'reader_1'}")));
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QObject *shellModel = currentScreen(*engine)->property("model").value<QObject *>();
        QVERIFY(!listsPage(*engine)); // not made before it is shown
        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 3));
        QTRY_VERIFY(listsPage(*engine));
        QPointer<QQuickItem> first = listsPage(*engine);
        QVERIFY(first->property("visible").toBool());
        QVERIFY(settle(first, 2));
        // The home page reads the watchlist too; only this page reads the history.
        QCOMPARE(m_server->requestCount("GET", "/auth/history"), 1);

        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 2));
        QTRY_VERIFY(first.isNull());
        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 3));
        QTRY_VERIFY(listsPage(*engine));
        QVERIFY(modelOf(listsPage(*engine))->property("loading").toBool());
        QVERIFY(settle(listsPage(*engine), 4));
        QCOMPARE(m_server->requestCount("GET", "/auth/history"), 2);
    }
};

QTEST_MAIN(TestMyListsView)
#include "tst_mylistsview.moc"
