/*
 * Drives the title screen in a real window with key presses and accessible names, while a local
 * HTTP server plays the catalogue and a manual clock decides when loading may end. Each test
 * registers its reply for the title, opens the screen through openTitle, then walks or presses
 * controls and checks what the accessibility tree, the item tree or the recorded navigation
 * requests show. Server and program are shared by the whole run, so init puts their replies and
 * requests back to a known state before each test. The file of remembered positions is shared too,
 * and a test that writes it has to remove it again.
 */
#include "Durations.h"
#include "EpisodeQueue.h"
#include "ResumePositions.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "title/TitleFileList.h"

#include <QAccessible>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using Reply = TestHttpServer::Reply;
using namespace UiTestSupport;
using TestSupport::await;

using TestSupport::j;

namespace {

// Holds one of each part the keyboard walk must reach: one group, one season and one episode, plus
// two genres for the chips and a related title.
const QByteArray kDetail = j(
        "{'id': 5, 'title': 'Frieren', 'poster_url': '', 'story': 'S', 'release_year': '2023', 'mal_rating': 9,"
        " 'genre': [{'name': 'Slice of Life'}, {'name': 'Fantasy'}],"
        " 'related_movie': [{'id': 8, 'title': 'Dawn'}],"
        " 'download_data': {'seasons_meta': [{'title': 'Web-DL', 'links': {'season': [{'seasons_name': 'S1',"
        " 'episodes': [{'episodes_name': 'E1', 'file_url': 'https://cdn.test/e1.mkv'}]}]}}]}}");

// One season of three episodes.
const QByteArray kSeason = j(
        "{'id': 5, 'title': 'Frieren', 'poster_url': '', 'story': 'S',"
        " 'download_data': {'seasons_meta': [{'title': 'Web-DL', 'links': {'season': [{'seasons_name': 'S1',"
        " 'episodes': [{'episodes_name': 'E1', 'file_url': 'https://cdn.test/e1.mkv'},"
        " {'episodes_name': 'E2', 'file_url': 'https://cdn.test/e2.mkv'},"
        " {'episodes_name': 'E3', 'file_url': 'https://cdn.test/e3.mkv'}]}]}}]}}");

// Three seasons of four episodes.
const QByteArray kSeasons = j(
        "{'id': 5, 'title': 'Frieren', 'poster_url': '', 'story': 'S',"
        " 'download_data': {'seasons_meta': [{'title': 'Web-DL', 'links': {'season': ["
        "{'seasons_name': 'S1', 'episodes': [{'episodes_name': 'A1', 'file_url': 'https://cdn.test/a1.mkv'},"
        " {'episodes_name': 'A2', 'file_url': 'https://cdn.test/a2.mkv'}, {'episodes_name': 'A3', 'file_url': 'https://cdn.test/a3.mkv'},"
        " {'episodes_name': 'A4', 'file_url': 'https://cdn.test/a4.mkv'}]},"
        "{'seasons_name': 'S2', 'episodes': [{'episodes_name': 'B1', 'file_url': 'https://cdn.test/b1.mkv'},"
        " {'episodes_name': 'B2', 'file_url': 'https://cdn.test/b2.mkv'}, {'episodes_name': 'B3', 'file_url': 'https://cdn.test/b3.mkv'},"
        " {'episodes_name': 'B4', 'file_url': 'https://cdn.test/b4.mkv'}]},"
        "{'seasons_name': 'S3', 'episodes': [{'episodes_name': 'C1', 'file_url': 'https://cdn.test/c1.mkv'},"
        " {'episodes_name': 'C2', 'file_url': 'https://cdn.test/c2.mkv'}, {'episodes_name': 'C3', 'file_url': 'https://cdn.test/c3.mkv'},"
        " {'episodes_name': 'C4', 'file_url': 'https://cdn.test/c4.mkv'}]}]}}]}}");

// The season file lists that exist under `item`, by the items that hold them as their model.
QSet<TitleFileList *> seasonLists(QQuickItem *item)
{
    // Lists are looked up as direct QObject children, while the recursion follows visual children.
    // Both are needed because items made by a view or repeater hang in the visual tree without
    // having to be QObject children of the item that shows them.
    QSet<TitleFileList *> lists;
    for (TitleFileList *list : item->findChildren<TitleFileList *>(QStringLiteral("seasonFiles"), Qt::FindDirectChildrenOnly))
        lists.insert(list);
    for (QQuickItem *child : item->childItems())
        lists.unite(seasonLists(child));
    return lists;
}

// How many items named `name` under `item` are shown.
int visibleCount(QQuickItem *item, QLatin1String name)
{
    // The condition adds 1 or 0. isVisible() is the effective state, so an item under a hidden
    // parent is not counted even if its own flag is on.
    int count = item->objectName() == name && item->isVisible();
    for (QQuickItem *child : item->childItems())
        count += visibleCount(child, name);
    return count;
}

QString focusedName(QQuickWindow *w)
{
    // Gives an empty string when nothing has focus or the focused item has no accessible
    // interface, so callers can compare the result without a null check.
    QAccessibleInterface *node = w->activeFocusItem() ? QAccessible::queryAccessibleInterface(w->activeFocusItem()) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Presses Tab until the control named `name` has focus; false when a round passes without it.
bool tabTo(QQuickWindow *w, const QString &name)
{
    // Tab is pressed before the name is compared, so the search starts after the control that has
    // focus now, and repeated calls walk onward from each other. The bound of 40 presses ends the
    // loop when the name never turns up; a screen with more stops than that needs a higher one.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(w, Qt::Key_Tab);
        if (focusedName(w) == name)
            return true;
    }
    return false;
}

}

// The title screen in a real window against a local catalogue, as a keyboard user meets it.
class TestTitleView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Declared after the server, whose address it is built with, so it is also destroyed before
    // it.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Returns the engine with the screen loaded, or null when the view, its model or the expected
    // requests do not come. The caller must keep the engine for as long as it uses the window and
    // items taken from it. expectedRequests is 4 for a load that succeeds and 1 for one whose
    // title request fails.
    std::unique_ptr<QQmlApplicationEngine> openTitle(int expectedRequests)
    {
        auto engine = loadView(QStringLiteral("TitleScreen"), { { "animeId", 5 } });
        if (!engine || !m_server->waitForRequests(expectedRequests))
            return nullptr;
        // The clock is manual, so the minimum loading time passes only by this call. It comes
        // after the requests have arrived, and the wait below then lets the event loop deliver the
        // replies until the model stops loading.
        m_program->clock().advance(Durations::TitleMinimumLoading);
        QQuickItem *screen = currentScreen(*engine);
        const QObject *model = screen ? screen->property("model").value<QObject *>() : nullptr;
        if (!model || !QTest::qWaitFor([&] { return !model->property("loading").toBool(); }))
            return nullptr;
        return engine;
    }

private slots:
    void initTestCase()
    {
        // Must come before any path is asked for: from here on QStandardPaths gives test locations
        // instead of the user's own, and the removal below clears what an earlier run left behind.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(ResumePositions::defaultFile());
        // The isolated store is chosen before the wipe, so that the wipe falls on the test's own
        // entries.
        TestSupport::useIsolatedSecureStore(QStringLiteral("titleview"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
        prepareProgram();
        // Logged in once for the whole run; init does not repeat it, so a test that logs out would
        // change the ones after it.
        QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-view")).ok());
    }
    void init()
    {
        // Replies set by the previous test must not leak into this one, so the common ones are
        // registered anew after the reset. The title's own reply is left to each test, which must
        // set it before calling openTitle.
        m_server->reset();
        m_server->reply("GET", "/auth/history", Reply::json(200, "{\"history\": []}"));
        m_server->reply("POST", "/auth/history", Reply::json(200, "{}"));
        m_server->reply("GET", "/auth/watchlist", Reply::json(200, "{\"watchlist\": []}"));
        // The tests expect exactly one navigation request, which holds only if those of earlier
        // tests are gone.
        m_program->navigation().clear();
    }
    void cleanupTestCase()
    {
        // The program goes first, while the server it talks to still exists.
        m_program.reset();
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // Tab reaches the heart, the chips, the tabs, the group and season headers and the file;
    // Enter opens each part, and on the file asks how to use it; "پخش آنلاین" opens the player.
    void keyboardLeadsToThePlayer()
    {
        m_server->reply("GET", "/animes/5", Reply::json(200, kDetail));
        // Created before the engine so that warnings raised while the view loads are collected as
        // well.
        WarningCollector warnings;
        auto engine = openTitle(4);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findItem(currentScreen(*engine), "titleContent")->isVisible());
        // The names follow the order of the controls on screen: add to watchlist, the two genres,
        // then the downloads and similar tabs. Each search goes on from the last hit.
        for (const char *name : { "افزودن به لیست تماشا", "Slice of Life", "Fantasy", "دانلودها", "مشابه" })
            QVERIFY2(tabTo(w, QString::fromUtf8(name)), name);
        QVERIFY(!findAccessible(w, "S1")); // collapsed at first
        QVERIFY(tabTo(w, "Web-DL"));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(tabTo(w, "S1"));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(tabTo(w, "E1"));
        QTest::keyClick(w, Qt::Key_Return);
        // Polled because the choice between playing online and downloading opens in response to
        // the key; once the first button is found, the second is expected at once.
        QTRY_VERIFY(findAccessible(w, QStringLiteral("پخش آنلاین")));
        QVERIFY(findAccessible(w, QStringLiteral("دانلود")));
        QVERIFY(pressAccessible(w, QStringLiteral("پخش آنلاین")));
        // The player is checked by the recorded request and its properties, not by playback.
        QTRY_COMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("PlayerScreen"));
        const auto queue = m_program->navigation().requests().first().properties.value("queue").value<EpisodeQueue>();
        QCOMPARE(queue.episodes, QList<EpisodeQueue::Episode>({ { "E1", "https://cdn.test/e1.mkv" } }));
        QCOMPARE(queue.current, 0);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The episode tiles show what the player remembers, a tick for a watched episode and a line
    // for one played part-way, and their names say so; back from the player they show it anew.
    // Playing an episode queues its season from there.
    void tilesShowWhatWasWatched()
    {
        // A failing QVERIFY returns from the function at once, so the file is removed by a guard
        // on every way out; otherwise the marks would show up in later tests.
        const auto clear = qScopeGuard([] { QFile::remove(ResumePositions::defaultFile()); });
        // The positions are stored before the screen opens, so its first display must already have
        // them.
        ResumePositions().storeWatched(QStringLiteral("https://cdn.test/e1.mkv"));
        ResumePositions().store(QStringLiteral("https://cdn.test/e2.mkv"), 576, 1440); // 40 %
        m_server->reply("GET", "/animes/5", Reply::json(200, kSeason));
        WarningCollector warnings;
        auto engine = openTitle(4);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findItem(currentScreen(*engine), "titleContent")->isVisible());
        QVERIFY(tabTo(w, "Web-DL"));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(tabTo(w, "S1"));
        QTest::keyClick(w, Qt::Key_Return);
        // A tile's name is the episode name, a Persian comma and its state: E1 is watched, E2 is
        // 40 percent watched from 576 / 1440 = 0.4, and E3, with nothing stored, keeps its bare
        // name.
        QTRY_VERIFY(findAccessible(w, QStringLiteral("E1، دیده‌شده")));
        QVERIFY(findAccessible(w, QStringLiteral("E2، ۴۰ درصد دیده‌شده")));
        QVERIFY(findAccessible(w, QStringLiteral("E3")));
        const auto shown = [&](const char *name) { return visibleCount(currentScreen(*engine), QLatin1String(name)); };
        QCOMPARE(shown("watchedMark"), 1);
        QCOMPARE(shown("watchedLine"), 1);

        // Stored while the screen is open, as the player would do; the tiles are then told to look
        // again through refreshMarks, called by name. invokeMethod gives false if the model has no
        // such method.
        ResumePositions().storeWatched(QStringLiteral("https://cdn.test/e3.mkv"));
        QQuickItem *screen = currentScreen(*engine);
        QVERIFY(QMetaObject::invokeMethod(screen->property("model").value<QObject *>(), "refreshMarks"));
        QTRY_VERIFY(findAccessible(w, QStringLiteral("E3، دیده‌شده")));
        // E1 and now E3 carry the tick; E2 still has the line.
        QCOMPARE(shown("watchedMark"), 2);

        QVERIFY(pressAccessible(w, QStringLiteral("E2، ۴۰ درصد دیده‌شده")));
        QTRY_VERIFY(findAccessible(w, QStringLiteral("پخش آنلاین")));
        QVERIFY(pressAccessible(w, QStringLiteral("پخش آنلاین")));
        QTRY_COMPARE(m_program->navigation().requests().size(), 1);
        const auto queue = m_program->navigation().requests().first().properties.value("queue").value<EpisodeQueue>();
        QCOMPARE(queue.episodes.size(), 3);
        // The index counts from zero, so 1 is E2, the pressed tile. The queue holds the whole
        // season, with E1 before it and E3 after.
        QCOMPARE(queue.current, 1);
        QCOMPARE(queue.episodes.at(2), (EpisodeQueue::Episode { "E3", "https://cdn.test/e3.mkv" }));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A season's rows exist only while it is open: a long series holds none for the seasons
    // nobody opened, and gives them back when one closes.
    void seasonRowsOnlyWhileOpen()
    {
        m_server->reply("GET", "/animes/5", Reply::json(200, kSeasons));
        WarningCollector warnings;
        auto engine = openTitle(4);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        QTRY_VERIFY(findItem(screen, "titleContent")->isVisible());
        QVERIFY(tabTo(w, "Web-DL"));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(tabTo(w, "S2"));
        QCOMPARE(seasonLists(screen).size(), 0); // the group is open, its seasons are not

        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(findAccessible(w, QStringLiteral("B4")));
        // These are plain pointers to lists that last only while S2 is open, so they must not be
        // used after it closes.
        const QSet<TitleFileList *> open = seasonLists(screen);
        QCOMPARE(open.size(), 1);
        // Seasons count from zero here, so 1 is S2, and its four rows are B1 to B4.
        QCOMPARE((*open.cbegin())->season(), 1);
        QCOMPARE((*open.cbegin())->rowCount(), 4);
        QVERIFY(!findAccessible(w, QStringLiteral("A1")));
        QVERIFY(!findAccessible(w, QStringLiteral("C1")));

        // Opening the season must leave focus on its header, or the next Return would act on
        // something else instead of closing it.
        QCOMPARE(focusedName(w), QStringLiteral("S2"));
        QTest::keyClick(w, Qt::Key_Return);
        // Polled, since the rows may be taken down only after the key has been handled.
        QTRY_COMPARE(seasonLists(screen).size(), 0);
        QVERIFY(!findAccessible(w, QStringLiteral("B1")));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A failed load shows the error view with its retry, which loads again.
    void errorViewRetries()
    {
        m_server->reply("GET", "/animes/5", Reply::json(500, "{}"));
        WarningCollector warnings;
        // Only the title request is awaited here, as the failed load goes no further.
        auto engine = openTitle(1);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, QStringLiteral("خطا در دریافت اطلاعات.")));
        QVERIFY(findAccessible(w, QStringLiteral("خطا")));
        // The good reply has to be in place before retry is pressed, or the second load would meet
        // the 500 again.
        m_server->reply("GET", "/animes/5", Reply::json(200, kDetail));
        QVERIFY(pressAccessible(w, QStringLiteral("تلاش مجدد")));
        // The count runs on from the first load: 1 failed request plus the 4 of a full load makes
        // 5.
        QVERIFY(m_server->waitForRequests(5));
        // The retry is a load of its own with its own minimum time, so the manual clock has to be
        // moved once more.
        m_program->clock().advance(Durations::TitleMinimumLoading);
        QTRY_VERIFY(findItem(currentScreen(*engine), "titleContent")->isVisible());
        QVERIFY(findAccessible(w, QStringLiteral("نام انیمه : Frieren")));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }
};

// Supplies main() with an application object and runs the private slots; the moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTitleView)
#include "tst_titleview.moc"
