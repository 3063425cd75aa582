#include "Durations.h"
#include "FakeCatalogue.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/CatalogueClient.h"
#include "browse/HomePageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using TestSupport::await;

namespace {

QJsonObject title(qint64 id)
{
    return { { "id", id }, { "title", QStringLiteral("Title %1").arg(id) },
             { "poster_url", QStringLiteral("https://img.test/%1.png").arg(id) } };
}

QJsonArray titles(qint64 first, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(title(first + i));
    return list;
}

QByteArray json(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QByteArray slides(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject { { "final_id", 900 + i }, { "title", QStringLiteral("Slide %1").arg(i) },
                                  { "poster_url", QStringLiteral("https://img.test/s%1.png").arg(i) } });
    return json(list);
}

QByteArray sections(const QList<std::pair<QString, QJsonArray>> &list)
{
    QJsonArray array;
    for (const auto &[name, animes] : list)
        array.append(QJsonObject { { "title", name }, { "animes", animes } });
    return json(QJsonObject { { "sections", array } });
}

const QString kLatest = QStringLiteral("جدیدترین انیمه‌ها");
const QString kTop = QStringLiteral("برترین انیمه‌ها");

QSet<qint64> ids(std::initializer_list<qint64> list)
{
    return QSet<qint64>(list);
}

}

// The home page's model against a catalogue on a local server, on a clock the tests move.
class TestHome : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeCatalogue> m_catalogue;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    ManualClock &clock() { return m_program->clock(); }
    void logIn() { QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-home")).ok()); }

    int requestsTo(const QByteArray &methodAndPath) const
    {
        const qsizetype space = methodAndPath.indexOf(' ');
        return m_server->requestCount(methodAndPath.left(space), methodAndPath.mid(space + 1));
    }

    // Waits for the requests of the running load, then moves the clock past the minimum loading
    // time and waits for the answers and the end of the load.
    static bool finishLoad(HomePageModel &model, ManualClock &clock, int expectedRequests, TestHttpServer &server)
    {
        if (!server.waitForRequests(expectedRequests))
            return false;
        clock.advance(Durations::HomeMinimumLoading);
        return QTest::qWaitFor([&] { return !model.loading(); }, 5000);
    }
private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("home"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_catalogue = std::make_unique<FakeCatalogue>();
        // The front page as every case meets it unless it answers otherwise.
        m_catalogue->answer("GET /slider", Reply::json(200, slides(3)));
        m_catalogue->answer("GET /homepage-sections",
                            Reply::json(200, sections({ { kLatest, titles(1, 5) }, { kTop, titles(10, 3) } })));
        m_catalogue->install(*m_server);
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

    // --- the load ---

    // However fast the catalogue answers, the placeholder stays five seconds, after the first
    // load and after a reload alike; the three requests go out together.
    void loadTakesTheMinimumTime()
    {
        logIn();
        HomePageModel model;
        QVERIFY(model.loading());
        QVERIFY(m_server->waitForRequests(3));
        QCOMPARE(requestsTo("GET /slider"), 1);
        QCOMPARE(requestsTo("GET /homepage-sections"), 1);
        QCOMPARE(requestsTo("GET /auth/watchlist"), 1);
        clock().advance(Durations::HomeMinimumLoading - 1);
        // Negative check: the answers come in meanwhile, and still the load does not end early.
        QTest::qWait(150);
        QVERIFY(model.loading());
        QVERIFY(model.slideCards().isEmpty());
        clock().advance(1);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.slideCards().size(), 3);
        QVERIFY(model.errorText().isEmpty());

        model.reload();
        QVERIFY(model.loading());
        QVERIFY(m_server->waitForRequests(6));
        clock().advance(Durations::HomeMinimumLoading - 1);
        QTest::qWait(150); // negative check, as above
        QVERIFY(model.loading());
        clock().advance(1);
        QTRY_VERIFY(!model.loading());
    }

    // The three requests run side by side: all three are on their way while none is answered.
    void requestsRunTogether()
    {
        logIn();
        Reply held = Reply::json(200, "{}");
        held.hold = true;
        Reply heldSlider = Reply::json(200, slides(1));
        heldSlider.hold = true;
        m_catalogue->answer("GET /slider", heldSlider);
        m_catalogue->answer("GET /homepage-sections", held);
        m_catalogue->answer("GET /auth/watchlist", held);
        HomePageModel model;
        QVERIFY(m_server->waitForHeld(3));
        m_server->releaseHeld();
        clock().advance(Durations::HomeMinimumLoading);
        QTRY_VERIFY(!model.loading());
        QVERIFY(model.errorText().isEmpty());
    }

    // Any failure of either catalogue request shows the error view, never a partial page, and
    // keeps what the last good load showed.
    void failedLoadShowsTheError_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("sections 500, slider fine") << QByteArray("GET /homepage-sections") << 500 << QByteArray("{}");
        QTest::newRow("sections 204") << QByteArray("GET /homepage-sections") << 204 << QByteArray();
        QTest::newRow("sections not JSON") << QByteArray("GET /homepage-sections") << 200 << QByteArray("<html>");
        QTest::newRow("sections an array") << QByteArray("GET /homepage-sections") << 200 << QByteArray("[]");
        QTest::newRow("sections of the wrong type")
            << QByteArray("GET /homepage-sections") << 200 << QByteArray(j("{'sections':{'title':'x'}}"));
        QTest::newRow("slider 404") << QByteArray("GET /slider") << 404 << QByteArray("[]");
        QTest::newRow("slider an object") << QByteArray("GET /slider") << 200 << QByteArray("{}");
        QTest::newRow("slider truncated") << QByteArray("GET /slider") << 200 << QByteArray("[{\"final_id\":1");
    }
    void failedLoadShowsTheError()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        QCOMPARE(model.rows()->sections().size(), 2);

        m_catalogue->answer(request, Reply::json(status, body));
        m_server->reset();
        m_catalogue->install(*m_server);
        model.reload();
        QVERIFY(model.errorText().isEmpty()); // cleared when the load starts
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        QCOMPARE(model.errorText(), HomePageModel::ConnectionErrorText);
        QCOMPARE(model.slideCards().size(), 3);
        QCOMPARE(model.rows()->sections().size(), 2);
    }

    void noConnectionShowsTheError()
    {
        m_program->setConfig(TestSupport::ProgramFixture::configFor(
            QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort())));
        HomePageModel model;
        clock().advance(Durations::HomeMinimumLoading);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.errorText(), HomePageModel::ConnectionErrorText);
    }

    // A page closed while its calls trickle ends them: the server sees every connection closed,
    // however often it happens, and the next call is answered at once.
    void closingThePageEndsItsCalls()
    {
        logIn();
        RawHttpServer trickle(RawHttpServer::answer(200, "OK", { { "Content-Type", "application/json" } }, slides(3)),
                              RawHttpServer::Ending::Close, 1000);
        m_program->setConfig(TestSupport::ProgramFixture::configFor(trickle.baseUrl()));
        for (int round = 1; round <= 10; ++round) {
            {
                HomePageModel model; // the slider, the sections and the watchlist, all trickling
                QTRY_COMPARE(trickle.openConnections(), 3);
            }
            QTRY_COMPARE(trickle.openConnections(), 0);
        }
        QCOMPARE(trickle.connectionCount(), 30);

        trickle.setTrickleMs(0);
        const auto slider = await(CatalogueClient::slider(), 2000);
        QVERIFY2(slider.ok(), qPrintable(slider.failure().textForm()));
        QCOMPARE(slider.value().size(), 3);
    }

    // What the sections and the slider hold decides what is shown.
    void contentIsShownAsSent_data()
    {
        QTest::addColumn<QByteArray>("sliderBody");
        QTest::addColumn<QByteArray>("sectionsBody");
        QTest::addColumn<int>("slideCount");
        QTest::addColumn<QStringList>("shownTitles");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("slider null, sections absent") << QByteArray("null") << QByteArray("{}") << 0 << QStringList()
                                                      << QStringList();
        QTest::newRow("sections null") << QByteArray("[]") << QByteArray(j("{'sections':null}")) << 0
                                       << QStringList() << QStringList();
        QTest::newRow("sections without titles to show are left out")
            << slides(2)
            << QByteArray(j("{'sections':[{'title':'جدیدترین','animes':[]},{'title':'برترین'},{'title':'کمدی','animes':null},{'title':'اکشن','animes':[{'id':1}]}]}"))
            << 2 << QStringList { "اکشن" } << QStringList { "/genre/action" };
        QTest::newRow("a section without a title is shown without a path")
            << slides(1) << QByteArray(j("{'sections':[{'animes':[{'id':1}]},{'title':null,'animes':[{'id':2}]},{'title':'پیشنهاد ما','animes':[{'id':3}]}]}"))
            << 1 << QStringList { "", "", "پیشنهاد ما" } << QStringList { "", "", "" };
        QTest::newRow("precedence of the keywords")
            << slides(1) << QByteArray(j("{'sections':[{'title':'برترین اکشن','animes':[{'id':1}]}]}")) << 1
            << QStringList { "برترین اکشن" } << QStringList { "/archive/top-rated" };
    }
    void contentIsShownAsSent()
    {
        QFETCH(QByteArray, sliderBody);
        QFETCH(QByteArray, sectionsBody);
        QFETCH(int, slideCount);
        QFETCH(QStringList, shownTitles);
        QFETCH(QStringList, paths);
        m_catalogue->answer("GET /slider", Reply::json(200, sliderBody));
        m_catalogue->answer("GET /homepage-sections", Reply::json(200, sectionsBody));
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        QVERIFY2(model.errorText().isEmpty(), qPrintable(model.errorText()));
        QCOMPARE(model.slides().size(), slideCount);
        QStringList titlesShown, pathsShown;
        for (int s = 0; s < model.rows()->sections().size(); ++s) {
            titlesShown << model.rows()->sectionTitle(s);
            pathsShown << model.rows()->sectionPath(s);
        }
        QCOMPARE(titlesShown, shownTitles);
        QCOMPARE(pathsShown, paths);
        // One header row per shown section, and nothing else without cards.
        QTRY_COMPARE(model.rows()->rowCount(), 2 * int(shownTitles.size()));
    }

    // A reload that starts while another load runs takes over: the older answer is dropped.
    void newestLoadWins()
    {
        Reply slow = Reply::json(200, slides(5));
        slow.hold = true;
        m_catalogue->answer("GET /slider", slow);
        HomePageModel model;
        QVERIFY(m_server->waitForHeld(1));
        m_catalogue->answer("GET /slider", Reply::json(200, slides(2)));
        model.reload();
        QVERIFY(m_server->waitForRequests(4));
        clock().advance(Durations::HomeMinimumLoading);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.slideCards().size(), 2);
        m_server->releaseHeld(); // the first load's slider arrives late
        QTest::qWait(200); // negative check: that late answer changes nothing
        QVERIFY(!model.loading());
        QCOMPARE(model.slideCards().size(), 2);
    }

    // --- the watchlist ---

    void watchlistRefresh()
    {
        logIn();
        m_catalogue->setWatchlistIds({ 1, 11 });
        HomePageModel model;
        QVERIFY(model.heartsShown());
        QVERIFY(finishLoad(model, clock(), 3, *m_server));
        QCOMPARE(model.watchlistIds(), ids({ 1, 11 }));

        // A failed refresh keeps the hearts as they were and the page loads normally.
        m_catalogue->answer("GET /auth/watchlist", Reply::json(500, "{}"));
        m_catalogue->setWatchlistIds({ 2 });
        model.reload();
        QVERIFY(finishLoad(model, clock(), 6, *m_server));
        QVERIFY(model.errorText().isEmpty());
        QCOMPARE(model.watchlistIds(), ids({ 1, 11 }));

        // A refresh empties the set first: ids removed elsewhere go.
        m_catalogue->answer("GET /auth/watchlist", Reply::json(200, j("{'watchlist':null}")));
        model.reload();
        QVERIFY(finishLoad(model, clock(), 9, *m_server));
        QVERIFY(model.watchlistIds().isEmpty());
    }

    void loggedOutUserHasNoHearts()
    {
        HomePageModel model;
        QVERIFY(!model.heartsShown());
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        QTest::qWait(50); // negative check: no watchlist request follows
        QCOMPARE(requestsTo("GET /auth/watchlist"), 0);
        QVERIFY(!model.heartsShown());

        QSignalSpy messages(&model, &HomePageModel::message);
        model.toggleCard(0, 0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), HomePageModel::LoginFirstText);
        QVERIFY(model.watchlistIds().isEmpty());
        QTest::qWait(50); // negative check: the press sends nothing
        QCOMPARE(m_server->requestCount(), 2);
    }

    // A session that lapses while the page is shown takes the hearts away at the next change,
    // and a heart drawn before says the user must log in.
    void lapsedSessionLosesTheHearts()
    {
        logIn();
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 3, *m_server));
        QVERIFY(model.heartsShown());
        clock().advance(Durations::SessionLifetime);
        QSignalSpy messages(&model, &HomePageModel::message);
        model.toggleSlide(0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), HomePageModel::LoginFirstText);
        QVERIFY(!model.heartsShown());
    }

    // The heart flips at once; the server's refusal flips it back with a message.
    void heartFlipsAndReverts_data()
    {
        QTest::addColumn<bool>("startsIn");
        QTest::addColumn<QByteArray>("failing"); // the call made to fail; empty for none
        QTest::addColumn<QByteArray>("object");  // the card's object; empty for card 0 of section 0
        QTest::addColumn<bool>("requestSent");
        QTest::newRow("add succeeds") << false << QByteArray() << QByteArray() << true;
        QTest::newRow("remove succeeds") << true << QByteArray() << QByteArray() << true;
        QTest::newRow("add refused") << false << QByteArray("POST /auth/watchlist") << QByteArray() << true;
        QTest::newRow("remove refused") << true << QByteArray("DELETE /auth/watchlist/1") << QByteArray() << true;
        QTest::newRow("add without a poster URL") << false << QByteArray("none") << QByteArray(j("{'id':1,'title':'T'}"))
                                                  << false;
        QTest::newRow("add with a null title")
            << false << QByteArray("none") << QByteArray(j("{'id':1,'title':null,'poster_url':'https://p'}")) << false;
        QTest::newRow("slide's final_id") << false << QByteArray() << QByteArray(j("{'final_id':1,'title':'S','poster_url':'https://p'}"))
                                          << true;
    }
    void heartFlipsAndReverts()
    {
        QFETCH(bool, startsIn);
        QFETCH(QByteArray, failing);
        QFETCH(QByteArray, object);
        QFETCH(bool, requestSent);
        logIn();
        if (startsIn)
            m_catalogue->setWatchlistIds({ 1 });
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 3, *m_server));
        QCOMPARE(model.inWatchlist(1), startsIn);
        const bool fails = !failing.isEmpty();
        if (fails && failing != "none") {
            Reply refused = Reply::json(startsIn ? 404 : 400, j("{'message':'no'}"));
            refused.hold = true; // so the flipped state can be seen before the answer
            m_catalogue->answer(failing, refused);
        }

        QSignalSpy messages(&model, &HomePageModel::message);
        const int before = m_server->requestCount();
        if (object.isEmpty())
            model.toggleCard(0, 0);
        else
            model.toggleWatchlist(AnimeCard::read(QJsonDocument::fromJson(object).object()));
        QCOMPARE(model.inWatchlist(1), !startsIn); // at once

        if (fails && failing != "none") {
            QVERIFY(m_server->waitForHeld(1));
            QCOMPARE(model.inWatchlist(1), !startsIn);
            m_server->releaseHeld();
        }
        if (fails) {
            QTRY_COMPARE(messages.count(), 1);
            QCOMPARE(messages.first().first().toString(), HomePageModel::WatchlistFailedText);
            QCOMPARE(model.inWatchlist(1), startsIn);
        } else {
            QTRY_COMPARE(m_catalogue->watchlistIds().contains(1), !startsIn);
            QTest::qWait(50); // negative check: the answer brings no message and no flip back
            QCOMPARE(messages.count(), 0);
            QCOMPARE(model.inWatchlist(1), !startsIn);
        }
        QTest::qWait(50); // negative check: no second request follows
        QCOMPARE(m_server->requestCount() - before, requestSent ? 1 : 0);
    }

    // A second press while the first call runs starts from the flipped state.
    void secondPressWhileACallRuns()
    {
        logIn();
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 3, *m_server));
        Reply slowAdd = Reply::json(200, "{}");
        slowAdd.hold = true;
        m_catalogue->answer("POST /auth/watchlist", slowAdd);
        model.toggleCard(0, 0);
        QVERIFY(model.inWatchlist(1));
        model.toggleCard(0, 0);
        QVERIFY(!model.inWatchlist(1));
        QVERIFY(m_server->waitForRequests(5));
        // Both calls went out, the add and then the remove (the server may log them in either order).
        const QSet<QByteArray> methods { m_server->requests().at(3).method, m_server->requests().at(4).method };
        QCOMPARE(methods, (QSet<QByteArray> { "POST", "DELETE" }));
        m_server->releaseHeld();
        QTest::qWait(100); // negative check: the add's late answer does not flip the heart back
        QVERIFY(!model.inWatchlist(1));
    }

    // A title without an integer id can be neither marked nor opened.
    void titleWithoutAnIdIsInert()
    {
        logIn();
        m_catalogue->answer("GET /homepage-sections",
                            Reply::json(200, j("{'sections':[{'title':'کمدی','animes':[{'id':'5','title':'T','poster_url':'p'},{'title':'U'}]}]}")));
        m_catalogue->answer("GET /slider", Reply::json(200, j("[{'final_id':2.5,'title':'S'}]")));
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 3, *m_server));
        QCOMPARE(model.rows()->sections().first().animes.size(), 2);
        const int before = m_server->requestCount();
        model.toggleCard(0, 0);
        model.toggleCard(0, 1);
        model.toggleSlide(0);
        model.openCard(0, 0);
        model.openSlide(0);
        QTest::qWait(100); // negative check: none of it sends a request
        QCOMPARE(m_server->requestCount(), before);
        QVERIFY(model.watchlistIds().isEmpty());
        QVERIFY(m_program->navigation().requests().isEmpty());
        QVERIFY(!model.slides().first().toMap().value("openable").toBool());
    }

    // --- opening ---

    void openingScreens()
    {
        HomePageModel model;
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        auto &nav = m_program->navigation();

        model.openCard(1, 2);
        QCOMPARE(nav.requests().size(), 1);
        QCOMPARE(nav.requests().last().move, Navigation::Move::Push);
        QCOMPARE(nav.requests().last().view, QStringLiteral("TitleScreen"));
        QCOMPARE(nav.requests().last().properties.value("animeId").toLongLong(), 12);
        QCOMPARE(nav.requests().last().properties.value("animeTitle").toString(), QString());

        model.openSlide(1);
        QCOMPARE(nav.requests().last().view, QStringLiteral("TitleScreen"));
        QCOMPARE(nav.requests().last().properties.value("animeId").toLongLong(), 901);
        QCOMPARE(nav.requests().last().properties.value("animeTitle").toString(), QStringLiteral("Slide 1"));

        model.openSection(1);
        QCOMPARE(nav.requests().last().view, QStringLiteral("SectionGridScreen"));
        QCOMPARE(nav.requests().last().properties.value("cataloguePath").toString(), QStringLiteral("/archive/top-rated"));
        QCOMPARE(nav.requests().last().properties.value("sectionTitle").toString(), kTop);
        QCOMPARE(nav.requests().size(), 3);
    }

    // --- the carousel ---

    // Every four seconds the carousel moves on, once content is shown with more than one slide;
    // a move by the user gives the next advance a full interval.
    void carouselAdvances()
    {
        HomePageModel model;
        QSignalSpy advances(&model, &HomePageModel::carouselAdvance);
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        QCOMPARE(advances.count(), 0);
        clock().advance(Durations::CarouselAdvance - 1);
        QCOMPARE(advances.count(), 0);
        clock().advance(1);
        QCOMPARE(advances.count(), 1);
        clock().advance(Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 2);
        clock().advance(Durations::CarouselAdvance / 2);
        model.restartCarouselTimer();
        clock().advance(Durations::CarouselAdvance - 1);
        QCOMPARE(advances.count(), 2);
        clock().advance(1);
        QCOMPARE(advances.count(), 3);

        // Not while the page cannot be seen, nor for a move by the user meanwhile; a full interval
        // after it is seen again.
        clock().advance(Durations::CarouselAdvance / 2);
        model.setShown(false);
        clock().advance(Durations::CarouselAdvance);
        model.restartCarouselTimer();
        clock().advance(2 * Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 3);
        model.setShown(true);
        clock().advance(Durations::CarouselAdvance - 1);
        QCOMPARE(advances.count(), 3);
        clock().advance(1);
        QCOMPARE(advances.count(), 4);

        // Not while a reload runs.
        model.reload();
        clock().advance(Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 4);
    }

    // A load that ends while the page cannot be seen leaves the carousel waiting until it is.
    void carouselWaitsForAnUnseenLoad()
    {
        HomePageModel model;
        QSignalSpy advances(&model, &HomePageModel::carouselAdvance);
        model.setShown(false);
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        clock().advance(2 * Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 0);
        model.setShown(true);
        clock().advance(Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 1);
    }

    // --- rows ---

    // Rows follow the number of columns, and the arrow keys move over them in reading order.
    void rowsAndNeighbours()
    {
        HomePageModel model;
        model.setColumns(2);
        QVERIFY(finishLoad(model, clock(), 2, *m_server));
        HomeRows *rows = model.rows();
        // Section 0: 5 titles in 3 rows; section 1: 3 titles in 2 rows.
        QTRY_COMPARE(rows->rowCount(), 1 + 3 + 1 + 2);
        QCOMPARE(rows->rowOfCard(0, 4), 3);
        QCOMPARE(rows->rowOfCard(1, 0), 5);
        QCOMPARE(rows->headerRowOf(6), 4);
        QCOMPARE(rows->nextHeaderRow(0), 4);
        QCOMPARE(rows->nextHeaderRow(4), -1);

        const auto at = [](int s, int i) { return QVariantMap { { "section", s }, { "index", i } }; };
        QCOMPARE(rows->neighbour(0, 0, "next"), at(0, 1));
        QCOMPARE(rows->neighbour(0, 4, "next"), at(1, 0));
        QCOMPARE(rows->neighbour(1, 0, "previous"), at(0, 4));
        QCOMPARE(rows->neighbour(0, 0, "previous"), QVariantMap());
        QCOMPARE(rows->neighbour(0, 1, "down"), at(0, 3));
        QCOMPARE(rows->neighbour(0, 3, "down"), at(0, 4)); // the shorter row's nearest card
        QCOMPARE(rows->neighbour(0, 4, "down"), at(1, 0));
        QCOMPARE(rows->neighbour(1, 1, "up"), at(0, 4));
        QCOMPARE(rows->neighbour(1, 2, "down"), QVariantMap());

        model.setColumns(5);
        QTRY_COMPARE(rows->rowCount(), 1 + 1 + 1 + 1);
    }
};

QTEST_GUILESS_MAIN(TestHome)
#include "tst_home.moc"
