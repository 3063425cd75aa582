#include "Durations.h"
#include "FakeCatalogue.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "browse/MyListsScreenModel.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using TestSupport::await;

namespace {

QList<qint64> idsOf(ListEntries *list)
{
    QList<qint64> ids;
    for (const ListEntry &e : list->rows())
        ids.append(e.animeId);
    return ids;
}

QList<bool> heartsOf(ListEntries *list)
{
    QList<bool> hearts;
    for (int row = 0; row < list->rowCount(); ++row)
        hearts.append(list->data(list->index(row), ListEntries::InWatchlistRole).toBool());
    return hearts;
}

Reply held(Reply reply)
{
    reply.hold = true;
    return reply;
}

const int kWatchlist = int(ListType::watchlist);
const int kHistory = int(ListType::history);

}

// The lists page's model against an account's lists on a local server, on a clock the tests move.
class TestMyLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeCatalogue> m_lists;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    ManualClock &clock() { return m_program->clock(); }
    void logIn() { QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-lists")).ok()); }
    int requests(const QByteArray &method, const QByteArray &path) const { return m_server->requestCount(method, path); }
    int deletes() const
    {
        const auto all = m_server->requests();
        return int(std::count_if(all.cbegin(), all.cend(), [](const TestHttpServer::Request &r) { return r.method == "DELETE"; }));
    }

    // A model whose first load has completed, past the minimum loading time.
    std::unique_ptr<MyListsScreenModel> loaded()
    {
        auto model = std::make_unique<MyListsScreenModel>();
        if (!finish(*model))
            return nullptr;
        return model;
    }
    bool finish(MyListsScreenModel &model)
    {
        // The load has started its minimum loading time once the clock has a timer.
        if (!QTest::qWaitFor([&] { return clock().pendingTimers() > 0; }, 10000))
            return false;
        clock().advance(Durations::WatchlistMinimumLoading);
        return QTest::qWaitFor([&] { return !model.loading(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("mylists"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_lists = std::make_unique<FakeCatalogue>();
        m_lists->install(*m_server);
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        m_server->releaseHeld();
        m_program.reset();
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase() { m_server.reset(); }

    void columnsByWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("300: two, not one") << 300.0 << 2;
        QTest::newRow("0") << 0.0 << 2;
        QTest::newRow("599") << 599.0 << 2;
        QTest::newRow("600") << 600.0 << 3;
        QTest::newRow("1000") << 1000.0 << 5;
        QTest::newRow("1799") << 1799.0 << 8;
        QTest::newRow("2000: eight, not ten") << 2000.0 << 8;
    }
    void columnsByWidth()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(MyListsScreenModel::columnsFor(width), columns);
    }

    // Both lists are read together, and the placeholder stays three seconds however fast they come.
    void loadsBothListsAfterTheMinimumTime()
    {
        logIn();
        m_lists->setWatchlistIds({ 3, 1 });
        m_lists->setHistoryIds({ 1, 2, 3 });
        MyListsScreenModel model;
        QAbstractItemModelTester watchlistTester(model.watchlist(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester historyTester(model.history(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QVERIFY(model.loading());
        QVERIFY(m_server->waitForRequests(2));
        QCOMPARE(requests("GET", "/auth/watchlist"), 1);
        QCOMPARE(requests("GET", "/auth/history"), 1);
        clock().advance(Durations::WatchlistMinimumLoading - 1);
        // Negative check: the answers come in meanwhile, and still the load does not end early.
        QTest::qWait(150);
        QVERIFY(model.loading());
        QVERIFY(!model.clearEnabled());
        clock().advance(1);
        QTRY_VERIFY(!model.loading());
        QVERIFY(model.errorText().isEmpty());
        QCOMPARE(idsOf(model.watchlist()), (QList<qint64> { 3, 1 }));
        QCOMPARE(idsOf(model.history()), (QList<qint64> { 1, 2, 3 }));
        QCOMPARE(model.watchlistIds(), (QSet<qint64> { 1, 3 }));
        QCOMPARE(heartsOf(model.history()), (QList<bool> { true, false, true }));
        QCOMPARE(model.watchlist()->data(model.watchlist()->index(0), ListEntries::AnimeTitleRole).toString(),
                 QStringLiteral("Title 3"));
        QVERIFY(model.clearEnabled());

        // A reload reads both again, and takes the minimum time again.
        model.reload();
        QVERIFY(model.loading());
        QVERIFY(m_server->waitForRequests(4));
        QTest::qWait(100); // negative check: answered, and still within the minimum time
        QVERIFY(model.loading());
        QVERIFY(finish(model));
    }

    // A session that lapsed (or none at all) asks the user to log in, sends nothing, and offers
    // no retry.
    void expiredSessionAsksToLogIn_data()
    {
        QTest::addColumn<bool>("hadLogin");
        QTest::newRow("lapsed after 20 days") << true;
        QTest::newRow("never logged in") << false;
    }
    void expiredSessionAsksToLogIn()
    {
        QFETCH(bool, hadLogin);
        if (hadLogin) {
            logIn();
            clock().advance(Durations::SessionLifetime);
            QVERIFY(m_program->session().hasToken()); // still held, but no longer valid
        }
        MyListsScreenModel model;
        QTest::qWait(100); // negative check: the placeholder still shows its three seconds
        QVERIFY(model.loading());
        QVERIFY(finish(model));
        QCOMPARE(model.errorText(),
                 QStringLiteral("Exception: برای دسترسی به این بخش، لطفا ابتدا وارد حساب کاربری خود شوید."));
        QVERIFY(model.loginRequested());
        QVERIFY(!model.clearEnabled());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Either list failing fails the load with that failure's text form; an error that is not a
    // log-in request offers the retry.
    void failedLoadShowsTheTextForm_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("watchlist 500") << QByteArray("/auth/watchlist") << 500 << QByteArray("{}")
                                       << QStringLiteral("Exception: Failed to load watchlist");
        QTest::newRow("history 401") << QByteArray("/auth/history") << 401 << QByteArray("{}")
                                     << QStringLiteral("Exception: Failed to load history");
        QTest::newRow("history entry without an id")
                << QByteArray("/auth/history") << 200 << QByteArray("{\"history\":[{\"anime_title\":\"x\"}]}")
                << QStringLiteral("Expected \"anime_id\" to be an integer but found nothing");
    }
    void failedLoadShowsTheTextForm()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorText);
        logIn();
        m_lists->setWatchlistIds({ 1 });
        m_lists->setHistoryIds({ 2 });
        m_lists->answer("GET " + path, Reply::json(status, body));
        auto model = loaded();
        QVERIFY(model);
        QCOMPARE(model->errorText(), errorText);
        QVERIFY(!model->loginRequested());
        QVERIFY(!model->clearEnabled());

        // The retry loads again and, with the server mended, shows the lists.
        m_lists->forget("GET " + path);
        model->reload();
        QVERIFY(model->errorText().isEmpty());
        QVERIFY(finish(*model));
        QVERIFY(model->errorText().isEmpty());
        QCOMPARE(idsOf(model->history()), QList<qint64> { 2 });
    }

    // The clear button follows the shown tab at once: an empty watchlist beside a full history.
    void clearButtonFollowsTheTab()
    {
        logIn();
        m_lists->setHistoryIds({ 5, 6 });
        auto model = loaded();
        QVERIFY(model);
        QSignalSpy changed(model.get(), &MyListsScreenModel::clearEnabledChanged);
        QCOMPARE(model->tabIndex(), kWatchlist);
        QVERIFY(!model->clearEnabled());
        model->setTabIndex(kHistory);
        QVERIFY(model->clearEnabled());
        QCOMPARE(changed.count(), 1);
        model->setTabIndex(kWatchlist);
        QVERIFY(!model->clearEnabled());
        QCOMPARE(m_server->requestCount(), 2); // switching fetched nothing

        model->setTabIndex(kHistory);
        model->reload();
        QVERIFY(!model->clearEnabled()); // not while loading
        QVERIFY(finish(*model));
        QVERIFY(model->clearEnabled());
    }

    // A heart on the history tab turns red only once the server has agreed, and the title then
    // leads the watchlist without a reload; taking it off again takes its card off the watchlist.
    void historyHeartWaitsForTheServer()
    {
        logIn();
        m_lists->setWatchlistIds({ 9 });
        m_lists->setHistoryIds({ 4, 9 });
        auto model = loaded();
        QVERIFY(model);
        m_lists->answer("POST /auth/watchlist", held(Reply::json(200, "{}")));

        model->toggleWatchlist(kHistory, 0);
        QVERIFY(m_server->waitForHeld(1));
        model->toggleWatchlist(kHistory, 0); // pressed again while waiting: nothing more is sent
        QTest::qWait(100); // negative check
        QCOMPARE(requests("POST", "/auth/watchlist"), 1);
        QCOMPARE(heartsOf(model->history()), (QList<bool> { false, true }));
        QCOMPARE(idsOf(model->watchlist()), QList<qint64> { 9 });
        m_server->releaseHeld();
        QTRY_COMPARE(heartsOf(model->history()), (QList<bool> { true, true }));
        QCOMPARE(idsOf(model->watchlist()), (QList<qint64> { 4, 9 }));
        const QByteArray posted = j("{'anime_id':4,'anime_title':'Title 4','anime_poster_url':'https://img.test/4.png'}");
        QCOMPARE(m_server->requests().last().body, posted);

        // Off again from the watchlist tab: no dialog, the card goes after the server's yes.
        const int gets = requests("GET", "/auth/watchlist");
        model->toggleWatchlist(kWatchlist, 1);
        QTRY_COMPARE(idsOf(model->watchlist()), QList<qint64> { 4 });
        QCOMPARE(heartsOf(model->history()), (QList<bool> { true, false }));
        QCOMPARE(requests("DELETE", "/auth/watchlist/9"), 1);
        QCOMPARE(requests("GET", "/auth/watchlist"), gets); // no reload
    }

    // A refused change, or an entry that cannot be added, changes nothing and says so.
    void failedToggleChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("sent");
        QTest::newRow("add refused") << QByteArray(j("[{'anime_id':4,'anime_title':'a','anime_poster_url':'p'}]")) << 0
                                     << true;
        QTest::newRow("remove refused") << QByteArray(j("[{'anime_id':9,'anime_title':'a','anime_poster_url':'p'}]")) << 0
                                        << true;
        QTest::newRow("no poster URL") << QByteArray(j("[{'anime_id':4,'anime_title':'a'}]")) << 0 << false;
        QTest::newRow("title null") << QByteArray(j("[{'anime_id':4,'anime_title':null,'anime_poster_url':'p'}]")) << 0
                                    << false;
    }
    void failedToggleChangesNothing()
    {
        QFETCH(QByteArray, history);
        QFETCH(int, row);
        QFETCH(bool, sent);
        logIn();
        m_lists->setWatchlistIds({ 9 });
        m_lists->setHistory(QJsonDocument::fromJson(history).array());
        m_lists->answer("POST /auth/watchlist", Reply::json(400, j("{'message':'no'}")));
        m_lists->answer("DELETE /auth/watchlist/9", Reply::json(404, "{}"));
        auto model = loaded();
        QVERIFY(model);
        const QList<bool> hearts = heartsOf(model->history());
        QSignalSpy messages(model.get(), &MyListsScreenModel::message);

        model->toggleWatchlist(kHistory, row);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("خطا در بروزرسانی لیست تماشا"));
        QCOMPARE(heartsOf(model->history()), hearts);
        QCOMPARE(idsOf(model->watchlist()), QList<qint64> { 9 });
        QCOMPARE(m_server->requestCount(), sent ? 3 : 2);
    }

    // A title listed twice in the history goes entirely with one removal, after the server agreed.
    void historyRemovalTakesEveryEntry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("removed") << 200 << QList<qint64> { 8 } << QStringLiteral("آیتم با موفقیت از تاریخچه حذف شد.");
        QTest::newRow("refused") << 500 << QList<qint64> { 7, 8, 7 } << QStringLiteral("خطا در حذف آیتم");
    }
    void historyRemovalTakesEveryEntry()
    {
        QFETCH(int, status);
        QFETCH(QList<qint64>, after);
        QFETCH(QString, message);
        logIn();
        m_lists->setHistoryIds({ 7, 8, 7 });
        if (status != 200)
            m_lists->answer("DELETE /auth/history/7", Reply::json(status, "{}"));
        auto model = loaded();
        QVERIFY(model);
        QAbstractItemModelTester tester(model->history(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy messages(model.get(), &MyListsScreenModel::message);
        model->removeFromHistory(7);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(idsOf(model->history()), after);
        QCOMPARE(requests("DELETE", "/auth/history/7"), 1);
    }

    // The delete button picks its title by row; the id the server is told is the model's own,
    // exact beyond the 53 bits of a JavaScript number.
    void pickedHistoryEntryIsRemoved_data()
    {
        QTest::addColumn<QList<qint64>>("history");
        QTest::addColumn<int>("row");
        QTest::addColumn<qint64>("removed"); // 0: no row, nothing sent
        QTest::addColumn<QList<qint64>>("after");
        const qint64 big = 9007199254740993; // 2^53 + 1, which a double turns into 2^53
        QTest::newRow("id beyond 2^53") << QList<qint64> { big, big - 1 } << 0 << big << QList<qint64> { big - 1 };
        QTest::newRow("its neighbour") << QList<qint64> { big, big - 1 } << 1 << big - 1 << QList<qint64> { big };
        QTest::newRow("largest id") << QList<qint64> { 5, std::numeric_limits<qint64>::max() } << 1
                                    << std::numeric_limits<qint64>::max() << QList<qint64> { 5 };
        QTest::newRow("a row past the end") << QList<qint64> { 5 } << 1 << qint64(0) << QList<qint64> { 5 };
        QTest::newRow("a negative row") << QList<qint64> { 5 } << -1 << qint64(0) << QList<qint64> { 5 };
    }
    void pickedHistoryEntryIsRemoved()
    {
        QFETCH(QList<qint64>, history);
        QFETCH(int, row);
        QFETCH(qint64, removed);
        QFETCH(QList<qint64>, after);
        logIn();
        m_lists->setHistoryIds(history);
        auto model = loaded();
        QVERIFY(model);
        QSignalSpy messages(model.get(), &MyListsScreenModel::message);
        QCOMPARE(model->pickForHistoryRemoval(row), removed != 0);
        model->removePickedFromHistory();
        if (removed != 0)
            QTRY_COMPARE(messages.count(), 1);
        QTest::qWait(50); // negative check: one delete at most
        QCOMPARE(requests("DELETE", "/auth/history/" + QByteArray::number(removed)), removed != 0 ? 1 : 0);
        QCOMPARE(deletes(), removed != 0 ? 1 : 0);
        QCOMPARE(idsOf(model->history()), after);
        QCOMPARE(m_lists->historyIds(), after);
        // The pick is used once.
        model->removePickedFromHistory();
        QTest::qWait(50); // negative check
        QCOMPARE(deletes(), removed != 0 ? 1 : 0);
    }

    // Rows that move while the user is asked (another removal ends meanwhile) do not change which
    // title the answer removes.
    void pickSurvivesMovingRows()
    {
        logIn();
        m_lists->setHistoryIds({ 7, 8, 9 });
        auto model = loaded();
        QVERIFY(model);
        QSignalSpy messages(model.get(), &MyListsScreenModel::message);
        QVERIFY(model->pickForHistoryRemoval(2));
        model->removeFromHistory(7);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(idsOf(model->history()), (QList<qint64> { 8, 9 }));
        model->removePickedFromHistory();
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(requests("DELETE", "/auth/history/9"), 1);
        QCOMPARE(idsOf(model->history()), QList<qint64> { 8 });
    }

    // Clearing a list: emptied after the server agreed; on failure the lead-in and the failure's
    // text form, and nothing changes.
    void clearingAList_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("watchlist cleared") << kWatchlist << 200 << QStringLiteral("لیست با موفقیت پاک شد.");
        QTest::newRow("history cleared") << kHistory << 200 << QStringLiteral("لیست با موفقیت پاک شد.");
        QTest::newRow("watchlist refused")
                << kWatchlist << 500 << QStringLiteral("خطا در پاک کردن لیست: Exception: Failed to clear watchlist");
        QTest::newRow("history refused")
                << kHistory << 403 << QStringLiteral("خطا در پاک کردن لیست: Exception: Failed to clear history");
    }
    void clearingAList()
    {
        QFETCH(int, listType);
        QFETCH(int, status);
        QFETCH(QString, message);
        logIn();
        m_lists->setWatchlistIds({ 1, 2 });
        m_lists->setHistoryIds({ 2, 3 });
        const QByteArray path = listType == kWatchlist ? "/auth/watchlist" : "/auth/history";
        if (status != 200)
            m_lists->answer("DELETE " + path, Reply::json(status, "{}"));
        auto model = loaded();
        QVERIFY(model);
        model->setTabIndex(listType);
        QSignalSpy messages(model.get(), &MyListsScreenModel::message);
        model->clearList(listType);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(requests("DELETE", path), 1);

        const bool cleared = status == 200;
        ListEntries *list = listType == kWatchlist ? model->watchlist() : model->history();
        ListEntries *other = listType == kWatchlist ? model->history() : model->watchlist();
        QCOMPARE(list->rowCount(), cleared ? 0 : 2);
        QCOMPARE(other->rowCount(), 2);
        QCOMPARE(model->clearEnabled(), !cleared);
        if (listType == kWatchlist)
            QCOMPARE(heartsOf(model->history()), cleared ? (QList<bool> { false, false }) : (QList<bool> { true, false }));
    }

    // A card opens its title; coming back reloads both lists, even when nothing changed.
    void returningFromATitleReloads()
    {
        logIn();
        m_lists->setHistoryIds({ 12 });
        auto model = loaded();
        QVERIFY(model);
        model->shownAgain(); // shown again without a title in between: nothing to do
        QVERIFY(!model->loading());

        model->openEntry(kHistory, 0);
        const auto &moves = m_program->navigation().requests();
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().view, QStringLiteral("TitleScreen"));
        QCOMPARE(moves.first().properties.value("animeId").toLongLong(), 12);
        QCOMPARE(moves.first().properties.value("animeTitle").toString(), QStringLiteral("Title 12"));

        model->shownAgain();
        QVERIFY(model->loading());
        QVERIFY(m_server->waitForRequests(4));
        QVERIFY(finish(*model));
        model->shownAgain(); // once per visit
        QVERIFY(!model->loading());
    }
};

QTEST_MAIN(TestMyLists)
#include "tst_mylists.moc"
