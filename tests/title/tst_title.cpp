/*
 * Drives a TitleScreenModel from opening to the presses on its contents, against a FakeCatalogue
 * behind a local TestHttpServer. The server lives for the whole run, while init gives each test a
 * new fake and a new ProgramFixture on manual time. Two clocks are at work: sockets and QTest
 * waits use real time, and the loading minimum and deadlines move only when a test advances the
 * manual clock. A held reply lets a test choose whether the answer or the deadline comes first.
 * Exact request counts and their order are checked too, so one more request in the model's load
 * shows up here.
 */
#include "Durations.h"
#include "FakeCatalogue.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "title/TitleFileList.h"
#include "title/TitleScreenModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using Request = TestHttpServer::Request;
using TestSupport::await;

using TestSupport::j;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A record with an id, a title and a poster, the three things that the history entry and the heart
// need. It has no related titles and no files; tests that want those supply their own body.
QJsonObject fullDetail(qint64 id)
{
    QJsonObject detail = QJsonDocument::fromJson(j("{'title': 'Frieren', 'poster_url': 'https://img.test/f.png', "
                                                   "'story': 'A mage walks on.', 'release_year': '2023', "
                                                   "'air_status': 'Finished', 'mal_rating': 9.1, "
                                                   "'genre': [{'name': 'Slice of Life'}, {'name': 'Fantasy'}]}"))
                                 .object();
    // The id is put in afterwards, so one text serves whichever title is asked for.
    detail.insert("id", id);
    return detail;
}

}

// The title screen's model against a catalogue on a local server, on a clock the tests move.
class TestTitle : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Replaced in init for each test. Answers set on it override the defaults given to
    // serveOthers.
    std::unique_ptr<FakeCatalogue> m_fake;
    // Holds the clock, session, navigation and configuration the tests use. It exists only from
    // init to cleanup, so clock() and logIn() can be used only inside a test.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    ManualClock &clock() { return m_program->clock(); }
    // The tests call this before open(), because the load decides from the session whether to ask
    // for the history and watchlist.
    void logIn() { QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-title")).ok()); }

    // Takes method and path as one text, the form the data tables use for routes. "DELETE
    // /auth/watchlist/5" is split at its first space into "DELETE" and "/auth/watchlist/5".
    int requestsTo(const QByteArray &methodAndPath) const
    {
        const qsizetype space = methodAndPath.indexOf(' ');
        return m_server->requestCount(methodAndPath.left(space), methodAndPath.mid(space + 1));
    }
    int requestsUnder(const QByteArray &prefix) const
    {
        int n = 0;
        // Counts by path alone, whatever the method; each match adds the bool as 1.
        for (const Request &r : m_server->requests())
            n += r.path.startsWith(prefix);
        return n;
    }

    // Does what QML does when it creates the screen: the properties first, then componentComplete,
    // which starts the load. The returned model is already loading. An id of 0 means that none is
    // known, and the title is then looked up.
    static std::unique_ptr<TitleScreenModel> open(qint64 id, const QString &title = {})
    {
        auto model = std::make_unique<TitleScreenModel>();
        model->setAnimeId(id);
        model->setAnimeTitle(title);
        model->componentComplete();
        return model;
    }

    // Each row of the list made for season `season` of group `group` (-1: the group's links),
    // as role name to value.
    static QList<QVariantMap> rowsOf(TitleScreenModel &model, int group, int season)
    {
        TitleFileList list;
        // Attached before the source, group and season are set, so it also watches the resets they
        // cause. In Fatal mode a break of the item model contract aborts the run.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list.setSource(&model);
        list.setGroup(group);
        list.setSeason(season);
        QList<QVariantMap> rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            QVariantMap values;
            const QHash<int, QByteArray> roles = list.roleNames();
            // Values are stored by role name and not by number, because the names are what a QML
            // delegate binds to.
            for (auto role = roles.cbegin(); role != roles.cend(); ++role)
                values.insert(QString::fromLatin1(role.value()), list.data(list.index(row), role.key()));
            rows.append(values);
        }
        return rows;
    }

    // Lets the requests of the running load be answered, moves the clock past the minimum
    // loading time and waits for the load to complete (which needs both, in either order).
    bool finishLoad(TitleScreenModel &model, int expectedRequests)
    {
        if (!m_server->waitForRequests(expectedRequests))
            return false;
        clock().advance(Durations::TitleMinimumLoading);
        // The limit is real time, because the answers still have to come over the socket once the
        // clock has moved.
        return QTest::qWaitFor([&] { return !model.loading(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        // The isolated store is chosen before the wipe, so that the wipe lands there. It clears a
        // login that an interrupted earlier run may have left.
        TestSupport::useIsolatedSecureStore(QStringLiteral("title"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        // The server is shared, so its records are cleared first. Many tests compare total request
        // counts and rely on starting from zero.
        m_server->reset();
        m_fake = std::make_unique<FakeCatalogue>();
        // Every title has a full record, and every title looked up by name is title 77.
        m_fake->serveOthers([](const Request &request) {
            // "/animes/" is 8 characters long, so for "/animes/5" the text from position 8 is "5"
            // and the record comes back with that id.
            if (request.method == "GET" && request.path.startsWith("/animes/"))
                return Reply::json(200, json(fullDetail(request.path.mid(8).toLongLong())));
            if (request.method == "GET" && request.path == "/find-by-title")
                return Reply::json(200, "{\"id\": 77}");
            return FakeCatalogue::notFound();
        });
        m_fake->install(*m_server);
        // Made last, since it needs the server's address. Manual time keeps the minimum and the
        // deadlines from passing on their own.
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        // A test that failed early may have left a reply held. It is let go before the fixture is
        // destroyed, and the wipe then removes any login, so the next test starts logged out.
        m_server->releaseHeld();
        m_program.reset();
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase() { m_server.reset(); }

    // --- the load ---

    // A fast answer still keeps the loading view for the minimum time; the detail is a catalogue
    // read with the catalogue header alone.
    void loadTakesTheMinimumTime()
    {
        auto model = open(5);
        QVERIFY(model->loading());
        QTRY_VERIFY(model->hasDetail()); // the answer has come
        // The record is already there while loading() is still true: having the detail and ending
        // the load are separate states.
        QVERIFY(model->loading());
        // One millisecond short and then the last one, so the test fixes the exact moment and not
        // just a rough delay.
        clock().advance(Durations::TitleMinimumLoading - 1);
        // Nothing is due yet: a while of running events must leave the loading view up.
        QTest::qWait(20);
        QVERIFY(model->loading());
        clock().advance(1);
        QTRY_VERIFY(!model->loading());
        QVERIFY(model->hasDetail());
        QCOMPARE(model->errorText(), QString());
        // With nobody logged in the detail is the first request, as the title was opened by id and
        // needs no lookup.
        const Request request = m_server->requests().first();
        QCOMPARE(request.path, QByteArray("/animes/5"));
        QCOMPARE(request.header("X-User-Email"), m_program->config().catalogueUserEmail().toUtf8());
        QVERIFY(!request.hasHeader("Authorization"));
    }

    // The detail has a deadline: an answer held past it gives the error view with the message;
    // one that comes before it shows the content, however late.
    void detailDeadline_data()
    {
        QTest::addColumn<int>("answeredAfter");
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("answered at 15 s") << 15'000 << false;
        QTest::newRow("not answered within 20 s") << Durations::TitleRequestTimeout << true;
    }
    void detailDeadline()
    {
        QFETCH(int, answeredAfter);
        QFETCH(bool, timesOut);
        Reply held = Reply::json(200, json(fullDetail(5)));
        // The server takes the request but keeps the answer until releaseHeld is called, so only
        // the test decides when it arrives.
        held.hold = true;
        m_fake->answer("GET /animes/5", held);
        auto model = open(5);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        // The request must have reached the server before the clock moves. Otherwise the deadline
        // could be tested against a call that was not yet out.
        QVERIFY(m_server->waitForHeld(1));
        clock().advance(answeredAfter - 1);
        // Short of the deadline: a while of running events must not end the load.
        QTest::qWait(20);
        QVERIFY(model->loading());
        clock().advance(1);
        // In the row that times out nothing is released, so the clock alone has to end the load.
        if (!timesOut)
            m_server->releaseHeld();
        QTRY_VERIFY(!model->loading());
        if (timesOut) {
            QCOMPARE(model->errorText(), TitleScreenModel::LoadErrorText);
            // Exactly one message, even though the abandoned call is still open on the server at
            // this point.
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.first().first().toString(), TitleScreenModel::LoadFailedMessage);
            // The late answer changes nothing: given a while to arrive, it must leave no trace.
            m_server->releaseHeld();
            QTest::qWait(100);
            QCOMPARE(model->errorText(), TitleScreenModel::LoadErrorText);
            QVERIFY(!model->hasDetail());
        } else {
            QCOMPARE(model->errorText(), QString());
            QVERIFY(model->hasDetail());
            QCOMPARE(messages.count(), 0);
        }
    }

    // Each failure of the fetch: the snack bar at once, the error view's text after the wait.
    void loadFailures_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        // The route on which the failure is placed. An id of 0 together with a title sends the
        // load through /find-by-title first, so the failure can sit on either step.
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorText");
        const QString notFound = TitleScreenModel::NotFoundText;
        const QString failed = TitleScreenModel::LoadErrorText;
        QTest::newRow("detail 500") << qint64(5) << "" << QByteArray("GET /animes/5") << 500 << QByteArray("{}") << failed;
        QTest::newRow("detail 204") << qint64(5) << "" << QByteArray("GET /animes/5") << 204 << QByteArray() << failed;
        QTest::newRow("detail not JSON") << qint64(5) << "" << QByteArray("GET /animes/5") << 200 << QByteArray("<html>") << failed;
        QTest::newRow("detail an array") << qint64(5) << "" << QByteArray("GET /animes/5") << 200 << QByteArray("[1]") << failed;
        QTest::newRow("title not found") << qint64(0) << "Nothing" << QByteArray("GET /find-by-title") << 404 << QByteArray("{}")
                                         << notFound;
        // The lookup reports any failure as "no id", so a server error there cannot be told from
        // an unknown title and gives the same text.
        QTest::newRow("title lookup answered 500") << qint64(0) << "Nothing" << QByteArray("GET /find-by-title") << 500
                                                   << QByteArray("{}") << notFound;
        QTest::newRow("title found without an integer id")
                << qint64(0) << "Nothing" << QByteArray("GET /find-by-title") << 200 << j("{'id': '77'}") << notFound;
        QTest::newRow("title found, detail 500") << qint64(0) << "Frieren" << QByteArray("GET /animes/77") << 500 << QByteArray("{}")
                                                 << failed;
        // Only a lookup that found no title is "not found", whatever a failure says.
        const QByteArray saysNotFound = j("{'message': 'انیمه یافت نشد'}");
        // The error text follows the step that failed. The server's own words must not switch it
        // to NotFoundText.
        QTest::newRow("detail 500 saying not found")
                << qint64(5) << "" << QByteArray("GET /animes/5") << 500 << saysNotFound << failed;
        QTest::newRow("title found, detail 500 saying not found")
                << qint64(0) << "Frieren" << QByteArray("GET /animes/77") << 500 << saysNotFound << failed;
        QTest::newRow("detail a text saying not found")
                << qint64(5) << "" << QByteArray("GET /animes/5") << 200 << j("'یافت نشد'") << failed;
    }
    void loadFailures()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QByteArray, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorText);
        m_fake->answer(route, Reply::json(status, body));
        auto model = open(id, title);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        // The message comes while the manual clock stands still, so it does not wait for the
        // minimum loading time. The checks after it show that the view itself still does.
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), TitleScreenModel::LoadFailedMessage);
        QVERIFY(model->loading());
        clock().advance(Durations::TitleMinimumLoading);
        QTRY_VERIFY(!model->loading());
        QCOMPARE(model->errorText(), errorText);
        // Without a record the bar keeps the title the screen was opened with, which is empty in
        // the rows opened by id.
        QCOMPARE(model->barTitle(), title);

        // A retry starts again and, answered this time, shows the content.
        m_fake->answer(route, Reply::json(200, route.contains("find") ? j("{'id': 77}") : json(fullDetail(77))));
        // Taken before reload(), because finishLoad waits for a total and the failed load is
        // already part of it.
        const int before = m_server->requestCount();
        model->reload();
        QVERIFY(model->loading());
        QCOMPARE(model->errorText(), QString());
        // One new request is enough to wait for. When a title is looked up the detail request
        // follows it, and the wait for loading() to end covers that one.
        QVERIFY(finishLoad(*model, before + 1));
        QCOMPARE(model->errorText(), QString());
        QVERIFY(model->hasDetail());
    }

    // Opened with neither an id nor a title, or answered with JSON null: no record, no error.
    void nothingToShow_data()
    {
        QTest::addColumn<qint64>("id");
        // With 0 the load has nothing to ask for, yet it still shows the loading view for the
        // minimum time and ends without an error.
        QTest::addColumn<int>("requests");
        QTest::newRow("neither id nor title") << qint64(0) << 0;
        QTest::newRow("detail is null") << qint64(5) << 1;
    }
    void nothingToShow()
    {
        QFETCH(qint64, id);
        QFETCH(int, requests);
        m_fake->answer("GET /animes/5", Reply::json(200, "null"));
        auto model = open(id);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        if (requests)
            QVERIFY(m_server->waitForRequests(requests));
        clock().advance(Durations::TitleMinimumLoading);
        QTRY_VERIFY(!model->loading());
        QVERIFY(!model->hasDetail());
        QCOMPARE(model->errorText(), QString());
        QCOMPARE(messages.count(), 0);
        // The total is checked at the end, so a lookup for an empty title would be caught as well.
        QCOMPARE(m_server->requestCount(), requests);
    }

    // What the information column shows when members are absent, null, empty or of other types.
    void informationLines_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("airStatus");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("barTitle");
        QTest::addColumn<QStringList>("genres");
        const QString unknown = QStringLiteral("ناشناخته");
        const QString noStory = QStringLiteral("داستان موجود نیست.");
        QTest::newRow("everything") << j("{'id': 5, 'title': 'Frieren', 'release_year': '2023', 'air_status': 'Airing', "
                                         "'mal_rating': 9.1, 'story': 'S', 'genre': [{'name': 'Drama'}, {'name': 'Fantasy'}]}")
                                    << "2023" << "Airing" << "9.1" << "S" << "Frieren" << QStringList { "Drama", "Fantasy" };
        QTest::newRow("nothing") << j("{'id': 5}") << unknown << "" << "N/A" << noStory << "Opened as" << QStringList();
        // A JSON null is treated like an absent member, so the expected values are those of the
        // row before.
        QTest::newRow("nulls") << j("{'id': 5, 'title': null, 'release_year': null, 'air_status': null, 'mal_rating': null, "
                                    "'story': null, 'genre': null}")
                               << unknown << "" << "N/A" << noStory << "Opened as" << QStringList();
        QTest::newRow("integer rating, numeric year, empty air status")
                << j("{'id': 5, 'release_year': 2021, 'mal_rating': 8, 'air_status': ''}") << "2021" << "" << "8" << noStory
                << "Opened as" << QStringList();
        // A rating sent as text is shown as it stands.
        QTest::newRow("rating as text") << j("{'id': 5, 'mal_rating': '7.5'}") << unknown << "" << "7.5" << noStory << "Opened as"
                                        << QStringList();
        // The way the number is written counts: 2021 is shown as "2021", but 2021.0 as "2021.0".
        // Formatting by value alone would make the two alike.
        QTest::newRow("whole real rating and year keep their point")
                << j("{'id': 5, 'release_year': 2021.0, 'mal_rating': 8.0}") << "2021.0" << "" << "8.0" << noStory
                << "Opened as" << QStringList();
        // An exponent also makes a number real. 75e-1 is 7.5, and 19.99e2 is 1999 but is shown as
        // "1999.0".
        QTest::newRow("whole rating with an exponent") << j("{'id': 5, 'mal_rating': 75e-1, 'release_year': 19.99e2}")
                                                       << "1999.0" << "" << "7.5" << noStory << "Opened as" << QStringList();
    }
    void informationLines()
    {
        QFETCH(QByteArray, detail);
        QFETCH(QString, year);
        QFETCH(QString, airStatus);
        QFETCH(QString, rating);
        QFETCH(QString, story);
        QFETCH(QString, barTitle);
        QFETCH(QStringList, genres);
        m_fake->answer("GET /animes/5", Reply::json(200, detail));
        auto model = open(5, QStringLiteral("Opened as"));
        QVERIFY(finishLoad(*model, 1));
        QVERIFY(model->hasDetail());
        QCOMPARE(model->yearText(), year);
        QCOMPARE(model->airStatus(), airStatus);
        QCOMPARE(model->ratingText(), rating);
        QCOMPARE(model->story(), story);
        QCOMPARE(model->barTitle(), barTitle);
        QCOMPARE(model->genres(), genres);
    }

    // --- the lists ---

    // A logged-out user causes no list request at all; a logged-in one tells the history each time
    // the title opens and learns whether the heart is filled.
    void historyAndWatchlistCheck_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QList<qint64>>("watchlist");
        QTest::addColumn<bool>("inWatchlist");
        // Title 5 is in the fake's watchlist here, so an empty heart means that the list was not
        // asked, not that the title is missing from it.
        QTest::newRow("logged out") << false << QList<qint64> { 5 } << false;
        QTest::newRow("logged in, in the watchlist") << true << QList<qint64> { 3, 5 } << true;
        QTest::newRow("logged in, not in it") << true << QList<qint64> { 3 } << false;
    }
    void historyAndWatchlistCheck()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QList<qint64>, watchlist);
        QFETCH(bool, inWatchlist);
        if (loggedIn)
            logIn();
        m_fake->setWatchlistIds(watchlist);
        // Two rounds in one session show that the history is told on each opening and not just on
        // the first.
        for (int round = 1; round <= 2; ++round) {
            // Each round opens a title the history does not hold yet: telling it is a read and a post.
            m_fake->setHistoryIds({});
            // Requests of the first round stay recorded, so the second round waits for its own on
            // top of them.
            const int before = m_server->requestCount();
            auto model = open(5);
            // Known straight after opening, before any answer, since it depends on the session and
            // not on the server.
            QCOMPARE(model->heartShown(), loggedIn);
            // Four requests when logged in: the detail, the history read, the history post and the
            // watchlist read. Logged out it is the detail alone.
            QVERIFY(finishLoad(*model, before + (loggedIn ? 4 : 1)));
            QCOMPARE(model->inWatchlist(), inWatchlist);
            QCOMPARE(requestsTo("POST /auth/history"), loggedIn ? round : 0);
            QCOMPARE(m_fake->historyIds(), loggedIn ? QList<qint64> { 5 } : QList<qint64> {});
        }
        // Three list requests in each of the two rounds make 6; the detail is not under /auth/.
        QCOMPARE(requestsUnder("/auth/"), loggedIn ? 6 : 0);
        if (loggedIn) {
            // The first round's requests are in order: detail at 0, history read at 1, post at 2.
            // The body is compared as bytes, so the order of its keys counts too.
            const Request post = m_server->requests().at(2);
            QCOMPARE(post.path, QByteArray("/auth/history"));
            QCOMPARE(post.body, j("{'anime_id':5,'anime_title':'Frieren','anime_poster_url':'https://img.test/f.png'}"));
        }
    }

    // Failures of the history or the watchlist check show nothing and do not stop the content.
    void listFailuresAreSwallowed_data()
    {
        // An empty route leaves the lists working, and an empty detail leaves the full default
        // record. Each row sets only one of the two.
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("detail");
        QTest::newRow("history read fails") << QByteArray("GET /auth/history") << QByteArray();
        QTest::newRow("history post fails") << QByteArray("POST /auth/history") << QByteArray();
        QTest::newRow("watchlist check fails") << QByteArray("GET /auth/watchlist") << QByteArray();
        // The missing poster stops the history step before its read, so nothing is asked under
        // /auth/history, while the watchlist is still checked.
        QTest::newRow("no poster, so no history entry") << QByteArray() << j("{'id': 5, 'title': 'T'}");
    }
    void listFailuresAreSwallowed()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, detail);
        logIn();
        m_fake->setWatchlistIds({ 5 });
        if (!route.isEmpty())
            m_fake->answer(route, Reply::json(500, "{}"));
        if (!detail.isEmpty())
            m_fake->answer("GET /animes/5", Reply::json(200, detail));
        auto model = open(5);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        // The watchlist has to be asked even when the history step before it failed. Waiting for
        // this request shows that the chain went on.
        QTRY_VERIFY(requestsTo("GET /auth/watchlist") == 1);
        clock().advance(Durations::TitleMinimumLoading);
        QTRY_VERIFY(!model->loading());
        QVERIFY(model->hasDetail());
        QCOMPARE(model->errorText(), QString());
        QCOMPARE(messages.count(), 0);
        // The fake holds title 5, so the heart is filled unless the check itself is the call that
        // fails.
        QCOMPARE(model->inWatchlist(), route != "GET /auth/watchlist");
        if (!detail.isEmpty())
            QCOMPARE(requestsUnder("/auth/history"), 0);
    }

    // The history and watchlist calls have only the title's 20 seconds: a list call that never
    // answers holds the loading view until then, no longer, and its late answer changes nothing.
    void listCallsEndAtTheTitlesDeadline_data()
    {
        QTest::addColumn<QByteArray>("silent");
        QTest::newRow("history read") << QByteArray("GET /auth/history");
        QTest::newRow("watchlist read") << QByteArray("GET /auth/watchlist");
    }
    void listCallsEndAtTheTitlesDeadline()
    {
        QFETCH(QByteArray, silent);
        logIn();
        m_fake->setWatchlistIds({ 5 });
        // What the body says does not matter, because it is let go only after the load has given
        // up on the call.
        Reply held = Reply::json(200, "{}");
        held.hold = true;
        m_fake->answer(silent, held);
        auto model = open(5);
        QVERIFY(m_server->waitForHeld(1));
        // The minimum time over but a list call silent: a while of running events must leave the
        // loading view up, and so must the last millisecond before the deadline.
        clock().advance(Durations::TitleMinimumLoading);
        QTest::qWait(50);
        QVERIFY(model->loading());
        // Together with the advance above this comes to TitleRequestTimeout minus 1. The final
        // step of 1 then lands exactly on the deadline.
        clock().advance(Durations::TitleRequestTimeout - Durations::TitleMinimumLoading - 1);
        QTest::qWait(50);
        QVERIFY(model->loading());
        clock().advance(1);
        QTRY_VERIFY(!model->loading());
        // The detail arrived in time, so a silent list call costs only the wait: the content is
        // shown and no error is set.
        QVERIFY(model->hasDetail());
        QCOMPARE(model->errorText(), QString());
        // Empty in both rows although the fake holds title 5. With the history read silent, the
        // load reached its end without a watchlist answer.
        QVERIFY(!model->inWatchlist());
        // The abandoned call's late answer, given a while to arrive, must change nothing.
        m_server->releaseHeld();
        QTest::qWait(100);
        QVERIFY(!model->inWatchlist());
        // Neither the deadline nor the minimum time may leave a timer behind once the load is
        // over.
        QCOMPARE(clock().pendingTimers(), 0);
    }

    // The heart: two quick presses send one request; success flips it with a message, failure
    // leaves it and says so; either way it is pressable again.
    void heart_data()
    {
        QTest::addColumn<bool>("startsIn");
        QTest::addColumn<int>("status");
        // The one request the press should send. Adding posts to the list, while removing names
        // the title in the path.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("endsIn");
        QTest::addColumn<QString>("text");
        QTest::newRow("add") << false << 200 << QByteArray("POST /auth/watchlist") << true << TitleScreenModel::AddedText;
        QTest::newRow("remove") << true << 200 << QByteArray("DELETE /auth/watchlist/5") << false << TitleScreenModel::RemovedText;
        QTest::newRow("add refused") << false << 500 << QByteArray("POST /auth/watchlist") << false
                                     << TitleScreenModel::WatchlistFailedText;
        QTest::newRow("remove refused") << true << 500 << QByteArray("DELETE /auth/watchlist/5") << true
                                        << TitleScreenModel::WatchlistFailedText;
    }
    void heart()
    {
        QFETCH(bool, startsIn);
        QFETCH(int, status);
        QFETCH(QByteArray, request);
        QFETCH(bool, endsIn);
        QFETCH(QString, text);
        logIn();
        m_fake->setWatchlistIds(startsIn ? QList<qint64> { 5 } : QList<qint64> {});
        auto model = open(5);
        // The load has to be finished first, since the heart can only be toggled the right way
        // once the watchlist check has set it.
        QVERIFY(finishLoad(*model, 4));
        QCOMPARE(model->inWatchlist(), startsIn);

        Reply answer = Reply::json(status, "{}");
        // Held so that the second press falls while the first request is still under way. A fast
        // answer could end the busy state between the two.
        answer.hold = true;
        m_fake->answer(request, answer);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        model->toggleWatchlist();
        model->toggleWatchlist();
        // Set during the first press itself and not when the request goes out, which is what turns
        // the second press away.
        QVERIFY(model->watchlistBusy());
        QVERIFY(m_server->waitForHeld(1));
        // The second press sends nothing: after a while there is still the one request.
        QTest::qWait(100);
        QCOMPARE(requestsTo(request), 1);
        m_server->releaseHeld();
        QTRY_VERIFY(!model->watchlistBusy());
        // Compared only after the answer, because the heart follows the server's reply. In the
        // refused rows it must equal startsIn.
        QCOMPARE(model->inWatchlist(), endsIn);
        // One message for two presses, so the second press is dropped silently.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), text);
    }

    // A record without an id, title or poster cannot be marked: the heart says it failed.
    void heartWithoutWholeRecord()
    {
        logIn();
        // Only the poster is missing here, and that is enough to refuse.
        m_fake->answer("GET /animes/5", Reply::json(200, j("{'id': 5, 'title': 'T'}")));
        auto model = open(5);
        // Two requests: the detail and the watchlist read. The history step is skipped for want of
        // a poster.
        QVERIFY(finishLoad(*model, 2)); // the load ends after its list calls have answered
        const int before = m_server->requestCount();
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        model->toggleWatchlist();
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), TitleScreenModel::WatchlistFailedText);
        QVERIFY(!model->watchlistBusy());
        // The refusal is made locally. The count has not moved, so no incomplete entry was sent.
        QCOMPARE(m_server->requestCount(), before);
    }

    // --- after closing, and superseded loads ---

    // Answers that arrive after the screen closed are dropped: no message, no crash, nothing asked.
    void lateAnswersAreDropped()
    {
        logIn();
        Reply held = Reply::json(200, json(fullDetail(5)));
        held.hold = true;
        m_fake->answer("GET /animes/5", held);
        auto model = open(5);
        // QPointer turns null when the model is destroyed, which proves that neither the pending
        // request nor its callback keeps the model alive.
        QPointer<TitleScreenModel> watched = model.get();
        QVERIFY(m_server->waitForHeld(1));
        // Closes the screen with its request still unanswered, the state this test is about.
        model.reset();
        QVERIFY(!watched);
        m_server->releaseHeld();
        // Moves past the minimum loading time as well, so a timer left by the closed screen would
        // fire now.
        clock().advance(Durations::TitleMinimumLoading);
        // The answer, given a while to arrive, must find no one to tell.
        QTest::qWait(200);
        QCOMPARE(requestsUnder("/auth/"), 0); // the history is not told for a closed screen
        QVERIFY(m_program->navigation().requests().isEmpty());
    }

    // A retry while a load runs: the screen follows the newest, whatever the older one answers.
    void retryFollowsTheNewestLoad()
    {
        Reply held = Reply::json(500, "{}");
        held.hold = true;
        m_fake->answer("GET /animes/5", held);
        auto model = open(5);
        QSignalSpy messages(model.get(), &TitleScreenModel::message);
        QVERIFY(m_server->waitForHeld(1));
        // Applies to requests made from here on. The first one is already held with its 500, so
        // the two loads get different answers.
        m_fake->answer("GET /animes/5", Reply::json(200, json(fullDetail(5))));
        model->reload();
        // Both requests have to be with the server before the old answer is let go; otherwise the
        // failure might arrive before the newer load had really begun.
        QVERIFY(m_server->waitForRequests(2));
        // The older load's failure, given a while to arrive first, must change nothing.
        m_server->releaseHeld();
        QTest::qWait(100);
        QCOMPARE(messages.count(), 0);
        clock().advance(Durations::TitleMinimumLoading);
        QTRY_VERIFY(!model->loading());
        QCOMPARE(model->errorText(), QString());
        QVERIFY(model->hasDetail());
        // Checked again at the end, because the older failure must stay silent even after the
        // newer load has completed.
        QCOMPARE(messages.count(), 0);
    }

    // --- where presses lead ---

    void genreChipOpensGenre()
    {
        auto model = open(5);
        QVERIFY(finishLoad(*model, 1));
        // The argument is a position in genres(). The record gives only the name "Slice of Life",
        // so the slug "slice-of-life" is made from it by lower-casing and joining the words with
        // hyphens.
        model->openGenre(0);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        const auto request = m_program->navigation().requests().first();
        QCOMPARE(request.view, QStringLiteral("GenreScreen"));
        QCOMPARE(request.properties.value("slug").toString(), QStringLiteral("slice-of-life"));
        QCOMPARE(request.properties.value("genreName").toString(), QStringLiteral("Slice of Life"));
    }

    // A related card opens its "id", else its "videos_id", else looks its title up.
    void relatedCards_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("animeId");
        QTest::addColumn<QString>("animeTitle");
        QTest::addColumn<QString>("posterUrl");
        // With both ids present "id" wins, and poster_url wins over thumbnail_url. The title stays
        // empty because an id is enough to open the screen.
        QTest::newRow("id") << j("{'id': 5, 'videos_id': 12, 'title': 'A B', 'poster_url': 'p', 'thumbnail_url': 't'}")
                            << qint64(5) << "" << "p";
        QTest::newRow("only videos_id") << j("{'videos_id': 12, 'title': 'A B', 'thumbnail_url': 't'}") << qint64(12) << ""
                                        << "t";
        // Null counts as absent for the id and for the poster, so both fall back just as in the
        // row before.
        QTest::newRow("null id, videos_id") << j("{'id': null, 'videos_id': 12, 'title': 'A B', 'poster_url': null, "
                                                 "'thumbnail_url': 't'}")
                                            << qint64(12) << "" << "t";
        // No id at all: animeId 0 together with the title tells the new screen to look the title
        // up.
        QTest::newRow("neither") << j("{'title': 'Attack on Titan', 'poster_url': 'p'}") << qint64(0) << "Attack on Titan" << "p";
    }
    void relatedCards()
    {
        QFETCH(QByteArray, entry);
        QFETCH(qint64, animeId);
        QFETCH(QString, animeTitle);
        QFETCH(QString, posterUrl);
        m_fake->answer("GET /animes/5", Reply::json(200, "{\"id\": 5, \"related_movie\": [" + entry + "]}"));
        auto model = open(5);
        QVERIFY(finishLoad(*model, 1));
        QCOMPARE(model->related().size(), 1);
        QCOMPARE(model->related().first().toMap().value("posterUrl").toString(), posterUrl);
        model->openRelated(0);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        const auto request = m_program->navigation().requests().first();
        QCOMPARE(request.view, QStringLiteral("TitleScreen"));
        QCOMPARE(request.properties.value("animeId").toLongLong(), animeId);
        QCOMPARE(request.properties.value("animeTitle").toString(), animeTitle);

        // The opened screen: by id, or first by title with "+" between the words.
        const int before = m_server->requestCount();
        // Opens a second model with exactly what navigation was given, which checks that those
        // properties are enough to load the title.
        auto opened = open(animeId, animeTitle);
        // By id the detail is the only new request; by title the lookup comes before it, which
        // makes two.
        QVERIFY(finishLoad(*opened, before + (animeId ? 1 : 2)));
        // Requests are recorded in order, so the earlier count is also the index of the first new
        // one.
        const Request first = m_server->requests().at(before);
        if (animeId) {
            QCOMPARE(first.path, QByteArray("/animes/") + QByteArray::number(animeId));
        } else {
            QCOMPARE(first.path, QByteArray("/find-by-title"));
            QCOMPARE(first.query, QByteArray("q=Attack+on+Titan"));
            // The fake answers each lookup with id 77, so this request shows that the id from the
            // answer was used.
            QCOMPARE(m_server->requests().at(before + 1).path, QByteArray("/animes/77"));
        }
    }

    void relatedColumns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("700") << qreal(700) << 3;
        QTest::newRow("200") << qreal(200) << 2;
        // A width of 0 still gives 2 columns, so the result can be used as a divisor before the
        // view has been laid out. At the other end the 2500 row gives 10.
        QTest::newRow("0") << qreal(0) << 2;
        QTest::newRow("1799") << qreal(1799) << 9;
        QTest::newRow("2500") << qreal(2500) << 10;
    }
    void relatedColumns()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(TitleScreenModel::relatedColumns(width), columns);
    }

    // The file tab's groups: seasons stand in for links; names fall back as shown. The headers
    // come from the model's light list, the rows from a list made for one section.
    void fileGroups()
    {
        const QByteArray detail = j(
                "{'id': 5, 'download_data': {'seasons_meta': ["
                "{'title': 'Web-DL', 'links': {'season': [{'seasons_name': 'S1', 'episodes': [{'episodes_name': 'E1', "
                "'file_url': 'https://cdn.test/e1.mkv'}, {'file_url': 'https://cdn.test/e2.mkv'}]}, {'episodes': []}], "
                "'download_links': [{'label': 'hidden', 'download_url': 'https://cdn.test/x.zip'}]}},"
                "{'links': {'season': [], 'download_links': [{'label': 'زیرنویس فارسی', 'download_url': 'https://cdn.test/s.zip'},"
                " {'download_url': 'https://cdn.test/p.mp4'}]}},"
                "{'title': null, 'links': {}}]}}");
        m_fake->answer("GET /animes/5", Reply::json(200, detail));
        auto model = open(5);
        QVERIFY(finishLoad(*model, 1));
        const QVariantList groups = model->fileGroups();
        QCOMPARE(groups.size(), 3);

        const QVariantMap first = groups.at(0).toMap();
        QCOMPARE(first.value("title").toString(), QStringLiteral("Web-DL"));
        // The group does have a download link, labelled "hidden", but its seasons take its place,
        // so the count is 0 and the links section has no rows.
        QCOMPARE(first.value("linkCount").toInt(), 0);
        QCOMPARE(rowsOf(*model, 0, -1).size(), 0);
        const QVariantList seasons = first.value("seasons").toList();
        QCOMPARE(seasons.size(), 2);
        QCOMPARE(seasons.at(0).toMap().value("name").toString(), QStringLiteral("S1"));
        QCOMPARE(seasons.at(0).toMap().value("count").toInt(), 2);
        // A season without a name gets a general word as its header and is still listed, although
        // it holds no episodes.
        QCOMPARE(seasons.at(1).toMap().value("name").toString(), QStringLiteral("فصل"));
        QCOMPARE(seasons.at(1).toMap().value("count").toInt(), 0);
        QCOMPARE(rowsOf(*model, 0, 1).size(), 0);
        const QList<QVariantMap> episodes = rowsOf(*model, 0, 0);
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes.at(0).value("label").toString(), QStringLiteral("E1"));
        QCOMPARE(episodes.at(0).value("pressLabel").toString(), QStringLiteral("E1"));
        QCOMPARE(episodes.at(0).value("url").toString(), QStringLiteral("https://cdn.test/e1.mkv"));
        QCOMPARE(episodes.at(0).value("icon").toString(), QStringLiteral("movie"));
        // An episode without a name shows a general word, while pressLabel stays empty. The press
        // rules see what the server sent and not the word put in for display.
        QCOMPARE(episodes.at(1).value("label").toString(), QStringLiteral("فایل"));
        QCOMPARE(episodes.at(1).value("pressLabel").toString(), QString());
        for (const QVariantMap &episode : episodes) {
            QCOMPARE(episode.value("watched").toBool(), false); // nothing was played here
            // A share of -1 means that nothing is known about playing. It is kept apart from 0,
            // which would be a share of its own.
            QCOMPARE(episode.value("watchedShare").toDouble(), -1.0);
        }

        const QVariantMap second = groups.at(1).toMap();
        QCOMPARE(second.value("title").toString(), QStringLiteral("فایل‌های دانلود"));
        // The season array is present but empty, so it does not stand in for the links, and both
        // of them are listed.
        QCOMPARE(second.value("seasons").toList().size(), 0);
        QCOMPARE(second.value("linkCount").toInt(), 2);
        const QList<QVariantMap> links = rowsOf(*model, 1, -1);
        QCOMPARE(links.size(), 2);
        // The icon follows the label: the subtitle word gives "subtitles", and the link without a
        // label gets "download" although its file is an .mp4.
        QCOMPARE(links.at(0).value("icon").toString(), QStringLiteral("subtitles"));
        QCOMPARE(links.at(0).value("url").toString(), QStringLiteral("https://cdn.test/s.zip"));
        // Unlike an episode, a link without a label keeps its empty text.
        QCOMPARE(links.at(1).value("label").toString(), QString());
        QCOMPARE(links.at(1).value("icon").toString(), QStringLiteral("download"));

        // A group with neither seasons nor links still has its place in the list, so group numbers
        // match positions in the server's array.
        const QVariantMap third = groups.at(2).toMap();
        QCOMPARE(third.value("seasons").toList().size(), 0);
        QCOMPARE(third.value("linkCount").toInt(), 0);
        QCOMPARE(rowsOf(*model, 2, -1).size(), 0);

        // Parts that are not there hold nothing.
        QCOMPARE(rowsOf(*model, 0, 2).size(), 0);
        // Only -1 stands for the group's links. Another negative number names no part and gives no
        // rows.
        QCOMPARE(rowsOf(*model, 0, -2).size(), 0);
        QCOMPARE(rowsOf(*model, 3, 0).size(), 0);
        QCOMPARE(rowsOf(*model, -1, -1).size(), 0);
    }

    // The light list carries names and counts, never a row per file, however long the series.
    void fileGroupsHoldNoFiles()
    {
        QJsonArray seasons;
        for (int s = 1; s <= 3; ++s) {
            QJsonArray episodes;
            for (int e = 1; e <= 40; ++e)
                episodes.append(QJsonObject { { "episodes_name", QStringLiteral("E%1").arg(e) },
                                              { "file_url", QStringLiteral("https://cdn.test/s%1/e%2.mkv").arg(s).arg(e) } });
            seasons.append(QJsonObject { { "seasons_name", QStringLiteral("S%1").arg(s) }, { "episodes", episodes } });
        }
        QJsonObject body = fullDetail(5);
        body.insert("download_data", QJsonObject { { "seasons_meta", QJsonArray { QJsonObject {
                                                           { "title", "Web-DL" }, { "links", QJsonObject { { "season", seasons } } } } } } });
        m_fake->answer("GET /animes/5", Reply::json(200, json(body)));
        auto model = open(5);
        QVERIFY(finishLoad(*model, 1));
        const QVariantList groups = model->fileGroups();
        QCOMPARE(groups.size(), 1);
        // A QVariantMap returns its keys sorted, so the expected names are in alphabetical order.
        // Comparing the whole set catches a key added later that would carry the files along.
        QCOMPARE(groups.first().toMap().keys(), (QStringList { "linkCount", "seasons", "title" }));
        const QVariantList shown = groups.first().toMap().value("seasons").toList();
        QCOMPARE(shown.size(), 3);
        for (const QVariant &season : shown) {
            QCOMPARE(season.toMap().keys(), (QStringList { "count", "name" }));
            QCOMPARE(season.toMap().value("count").toInt(), 40);
        }
        // The season number is an index: 2 is the third season, S3, and its last row is the
        // fortieth episode.
        QCOMPARE(rowsOf(*model, 0, 2).size(), 40);
        QCOMPARE(rowsOf(*model, 0, 2).last().value("url").toString(), QStringLiteral("https://cdn.test/s3/e40.mkv"));
    }

    // A section's list follows the group and season it is set to, and holds nothing without a
    // source.
    void fileListFollowsItsPart()
    {
        const QByteArray detail = j(
                "{'id': 5, 'download_data': {'seasons_meta': [{'title': 'Web-DL', 'links': {'season': ["
                "{'seasons_name': 'S1', 'episodes': [{'episodes_name': 'E1', 'file_url': 'https://cdn.test/e1.mkv'}]},"
                "{'seasons_name': 'S2', 'episodes': [{'episodes_name': 'F1', 'file_url': 'https://cdn.test/f1.mkv'},"
                " {'episodes_name': 'F2', 'file_url': 'https://cdn.test/f2.mkv'}]}]}}]}}");
        m_fake->answer("GET /animes/5", Reply::json(200, detail));
        auto model = open(5);
        QVERIFY(finishLoad(*model, 1));
        TitleFileList list;
        // Watches one list through all its changes, unlike rowsOf, which makes a new list for each
        // section.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        // A list with no source is a valid, empty model, which matters while its properties are
        // still being set one by one.
        QCOMPARE(list.rowCount(), 0);
        list.setSource(model.get());
        list.setGroup(0);
        // No season has been set yet, so the list stands for the links of group 0.
        QCOMPARE(list.rowCount(), 0); // the group's links: none beside seasons
        list.setSeason(1);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.data(list.index(1), TitleFileList::LabelRole).toString(), QStringLiteral("F2"));
        // Setting the season it already has must not reset the list, because a reset makes a view
        // drop its delegates and its place.
        const int before = resets.size();
        list.setSeason(1);
        QCOMPARE(resets.size(), before);
        list.setSeason(0);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0), TitleFileList::UrlRole).toString(), QStringLiteral("https://cdn.test/e1.mkv"));
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        // With no change in what was played, telling a view to redraw its rows would be needless
        // work.
        model->refreshMarks(); // nothing new was played: no change to tell
        QCOMPARE(changes.size(), 0);
        // Taking the source away empties the list again, so rows of a title that has gone are not
        // left on show.
        list.setSource(nullptr);
        QCOMPARE(list.rowCount(), 0);
    }

    // A press on a file row, and the two choices of the dialog.
    void filePresses_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pressMessage");
        QTest::addColumn<int>("asked"); // -1 no dialog, 0 download only, 1 both
        QTest::addColumn<QString>("playMessage");
        QTest::addColumn<QString>("fileName");
        const QString unsupported = TitleScreenModel::UnsupportedFormatText;
        // An invalid link is reported at once and no dialog is asked for, so the last two columns
        // are not read.
        QTest::newRow("no URL") << "E1" << "" << TitleScreenModel::InvalidLinkText << -1 << "" << "";
        QTest::newRow("episode") << "E1" << "https://cdn.test/s1/Episode%2001.mkv" << "" << 1 << "" << "Episode 01.mkv";
        QTest::newRow("upper-case MP4") << "E1" << "https://cdn.test/E1.MP4" << "" << 1 << "" << "E1.MP4";
        // The dialog still offers both choices, since a plain label does not depend on the ending.
        // The refusal comes when playing is chosen. The saved name drops the query, so
        // "e1.mp4?v=1" becomes "e1.mp4".
        QTest::newRow("query after .mp4") << "E1" << "https://cdn.test/e1.mp4?v=1" << "" << 1 << unsupported << "e1.mp4";
        QTest::newRow("not a video") << "1080p" << "https://cdn.test/pack.rar" << "" << 1 << unsupported << "pack.rar";
        QTest::newRow("packed subtitles") << "زیرنویس فارسی" << "https://cdn.test/s.ZIP" << "" << 0 << "" << "s.ZIP";
        // The label sends it outside, where the scheme is refused because it is not a web address.
        // The message is the fixed text with the address added.
        QTest::newRow("subtitle as a local file")
                << "زیرنویس" << "file:///etc/passwd" << TitleScreenModel::OpenFailedText + "file:///etc/passwd" << -1 << ""
                << "";
        // The added ".srt" is neither a video nor an archive ending, so the press goes to the
        // outside branch and is refused there.
        QTest::newRow("subtitle as a script") << "زیرنویس فارسی" << "javascript:alert(1).srt"
                                              << TitleScreenModel::OpenFailedText + "javascript:alert(1).srt" << -1 << "" << "";
    }
    void filePresses()
    {
        QFETCH(QString, label);
        QFETCH(QString, url);
        QFETCH(QString, pressMessage);
        QFETCH(int, asked);
        QFETCH(QString, playMessage);
        QFETCH(QString, fileName);
        // Made without componentComplete, so no load runs. The press methods work from their
        // arguments and need no record.
        TitleScreenModel model;
        QSignalSpy messages(&model, &TitleScreenModel::message);
        QSignalSpy dialogs(&model, &TitleScreenModel::methodAsked);
        model.pressFile(label, url);
        QCOMPARE(messages.count(), pressMessage.isEmpty() ? 0 : 1);
        if (!pressMessage.isEmpty())
            QCOMPARE(messages.first().first().toString(), pressMessage);
        QCOMPARE(dialogs.count(), asked < 0 ? 0 : 1);
        // Without a dialog there is no choice to follow, and the message has already been
        // compared.
        if (asked < 0)
            return;
        QCOMPARE(dialogs.first().at(0).toString(), url);
        // The second argument tells the dialog whether to offer playing; it is false only for the
        // packed subtitles here.
        QCOMPARE(dialogs.first().at(1).toBool(), asked == 1);

        auto &navigation = m_program->navigation();
        if (asked == 1) {
            model.playOnline(url);
            if (playMessage.isEmpty()) {
                QCOMPARE(navigation.requests().size(), 1);
                QCOMPARE(navigation.requests().first().view, QStringLiteral("PlayerScreen"));
                QCOMPARE(navigation.requests().first().properties.value("url").toString(), url);
            } else {
                // A refused play must not open the player: the message takes the place of the
                // navigation.
                QCOMPARE(navigation.requests().size(), 0);
                QCOMPARE(messages.last().first().toString(), playMessage);
            }
            // Removes the player request, so the checks below find the download as the only one.
            navigation.clear();
        }
        // Tried in each row that asked, since downloading is offered whether or not the file can
        // be played.
        model.download(url);
        QCOMPARE(navigation.requests().size(), 1);
        QCOMPARE(navigation.requests().first().view, QStringLiteral("DownloadScreen"));
        QCOMPARE(navigation.requests().first().properties.value("url").toString(), url);
        // The name is worked out before the download screen opens and travels with the URL,
        // decoded: "Episode%2001.mkv" arrives as "Episode 01.mkv".
        QCOMPARE(navigation.requests().first().properties.value("fileName").toString(), fileName);
    }
};

QTEST_MAIN(TestTitle)
#include "tst_title.moc"
