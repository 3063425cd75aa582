#include "CatalogueFake.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/CatalogueClient.h"
#include "browse/GenreListScreenModel.h"
#include "browse/PagedGridController.h"
#include "browse/SearchScreenModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;

namespace {

const QByteArray kLatest = "/archive/latest";

// The pages asked of `path`, in order, as the "page" parameter said.
QList<int> pagesAsked(const TestHttpServer &server, const QByteArray &path)
{
    QList<int> pages;
    for (const TestHttpServer::Request &r : server.requests())
        if (r.path == path)
            pages.append(QUrlQuery(QString::fromLatin1(r.query)).queryItemValue("page").toInt());
    return pages;
}

// The query of the last request for a first page (a fill may have asked for more since).
QByteArray lastQuery(const TestHttpServer &server)
{
    const auto requests = server.requests();
    for (auto r = requests.crbegin(); r != requests.crend(); ++r)
        if (r->query.startsWith("page=1&") || r->query == "page=1")
            return r->query;
    return {};
}

}

// The paged, filterable grid of a catalogue path, and the genre list, against a local catalogue.
// The grid's geometry is given as a view would give it: 900 wide (5 columns), rows of 300, 100 of
// padding, and a height that each case chooses.
class TestGrids : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    static std::unique_ptr<PagedGridController> grid(qreal viewHeight, const QString &path = QString::fromLatin1(kLatest))
    {
        auto controller = std::make_unique<PagedGridController>();
        controller->setCataloguePath(path);
        controller->setViewWidth(900);
        controller->setRowHeight(300);
        controller->setVerticalPadding(100);
        controller->setViewHeight(viewHeight);
        controller->componentComplete();
        return controller;
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("grids"));
    }
    // Each case gets a server of its own: a request a closed grid left on the wire can only reach
    // the previous case's server, which is gone, and never counts in the next case.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
    }
    void cleanup()
    {
        m_server->releaseHeld();
        m_program.reset();
        m_server.reset();
    }

    // 45 titles at 20 a page: pages 1 to 4, the fourth empty; no fifth however the user scrolls,
    // and never two pages at once however fast.
    void pagesUntilAnEmptyOne()
    {
        CataloguePath path(*m_server, kLatest, 45);
        auto c = grid(600);
        QVERIFY(c->firstLoadPending());
        QTRY_VERIFY(c->gridShown());
        QCOMPARE(c->items()->count(), 20);
        QCOMPARE(c->page(), 1);
        QTest::qWait(50); // negative check: the fill rule asks no more, the rows are taller than the view
        QCOMPARE(pagesAsked(*m_server, kLatest), QList<int> { 1 });

        // Short of the look-ahead: nothing.
        c->setScrollPosition(c->largestScrollPosition() - PagedGridController::LookAhead - 1);
        QTest::qWait(50); // negative check
        QCOMPARE(pagesAsked(*m_server, kLatest), QList<int> { 1 });

        for (const auto &[expectedPage, expected] : { std::pair { 2, 40 }, { 3, 45 }, { 4, 45 } }) {
            // Just inside the look-ahead (the last position was the end of the shorter grid),
            // then on to the end at once: one request.
            c->setScrollPosition(c->largestScrollPosition() - PagedGridController::LookAhead + 0.5);
            c->setScrollPosition(c->largestScrollPosition() - 10);
            c->setScrollPosition(c->largestScrollPosition());
            QTRY_COMPARE(c->page(), expectedPage);
            QCOMPARE(c->items()->count(), expected);
            QVERIFY(!c->isLoading());
        }
        QVERIFY(c->reachedEnd());
        QCOMPARE(c->page(), 4);
        for (int i = 0; i < 5; ++i)
            c->setScrollPosition(c->largestScrollPosition() - i);
        QTest::qWait(100); // negative check: no fifth page
        QCOMPARE(pagesAsked(*m_server, kLatest), (QList<int> { 1, 2, 3, 4 }));
        QCOMPARE(m_server->requestCount("GET", kLatest), 4);
        QVERIFY(!lastQuery(*m_server).contains("q="));
    }

    // A window taller than the rows loaded asks for the next page at once, until it is filled or
    // the path is exhausted, without any scrolling.
    void tallWindowFills_data()
    {
        QTest::addColumn<qreal>("viewHeight");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("titles");
        QTest::newRow("filled by two pages") << 1500.0 << 2 << 40; // 4 rows + padding fit, 8 do not
        QTest::newRow("filled by three pages") << 2500.0 << 3 << 45;
        QTest::newRow("exhausted") << 3000.0 << 4 << 45;
        QTest::newRow("filled by the first") << 1000.0 << 1 << 20;
    }
    void tallWindowFills()
    {
        QFETCH(qreal, viewHeight);
        QFETCH(int, requests);
        QFETCH(int, titles);
        CataloguePath path(*m_server, kLatest, 45);
        auto c = grid(viewHeight);
        QTRY_COMPARE(c->items()->count(), titles);
        QTRY_COMPARE(m_server->requestCount("GET", kLatest), requests);
        QTest::qWait(150); // negative check: the fill stops there
        QCOMPARE(m_server->requestCount("GET", kLatest), requests);
        QCOMPARE(c->reachedEnd(), requests == 4);
        QCOMPARE(c->scrollPosition(), 0.0);
    }

    // A window made taller after the load fills as well: there is nothing to scroll to ask with.
    void growingWindowFills()
    {
        CataloguePath path(*m_server, kLatest, 45);
        auto c = grid(600);
        QTRY_VERIFY(c->gridShown());
        QTest::qWait(50); // negative check: one page fills 600
        QCOMPARE(m_server->requestCount("GET", kLatest), 1);
        c->setViewHeight(1500);
        QTRY_COMPARE(c->items()->count(), 40);
        QTest::qWait(100); // negative check: two pages fill 1500
        QCOMPARE(m_server->requestCount("GET", kLatest), 2);
    }

    // A filter submitted while a next page is on its way is not applied: the grid keeps the
    // titles loaded so far, unfiltered. Submitted again once the page is in, it applies; an empty
    // filter shows the whole path again from page 1.
    void filterWhileANextPageLoads()
    {
        CataloguePath path(*m_server, kLatest, 45);
        path.setHook([](int page, const QString &, Reply &reply) {
            if (page != 2)
                return false;
            reply = Reply::json(200, "{\"results\":[{\"id\":21,\"title\":\"Title 21\"}]}");
            reply.hold = true;
            return true;
        });
        auto c = grid(600);
        QTRY_VERIFY(c->gridShown());
        c->setScrollPosition(c->largestScrollPosition());
        QVERIFY(m_server->waitForHeld(1));
        QVERIFY(c->isLoading());

        // Scrolling on while it loads asks for nothing more.
        for (int i = 1; i <= 3; ++i) {
            c->setScrollPosition(c->largestScrollPosition() - 50 * i);
            QTest::qWait(20); // negative check, each scroll given its turn
        }
        c->submitQuery("Title 1");
        QCOMPARE(c->query(), QString());
        QVERIFY(!c->firstLoadPending());
        QCOMPARE(c->items()->count(), 20);
        QTest::qWait(50); // negative check: the filter sent nothing
        QCOMPARE(m_server->requestCount("GET", kLatest), 2);

        m_server->releaseHeld();
        QTRY_COMPARE(c->items()->count(), 21);
        QVERIFY(!c->isLoading());

        c->submitQuery("Title 1");
        QCOMPARE(c->query(), QStringLiteral("Title 1"));
        QVERIFY(c->firstLoadPending());
        QCOMPARE(c->items()->count(), 0);
        QTRY_VERIFY(c->gridShown());
        QCOMPARE(lastQuery(*m_server), QByteArray("page=1&q=Title+1"));
        QCOMPARE(c->items()->count(), 11); // "Title 1" and "Title 10" to "Title 19"
        QCOMPARE(c->page(), 1);

        QTRY_VERIFY(!c->isLoading()); // the fill rule may still be asking for more
        c->submitQuery("");
        QTRY_VERIFY(c->gridShown());
        QCOMPARE(lastQuery(*m_server), QByteArray("page=1"));
        QCOMPARE(c->query(), QString());
        QCOMPARE(c->items()->count(), 20);
        QCOMPARE(c->items()->data(c->items()->index(0), CatalogueItems::TitleRole).toString(), QStringLiteral("Title 1"));
    }

    // Two filters submitted in quick succession: the later one wins, whichever answer comes last.
    void laterFilterWins()
    {
        CataloguePath path(*m_server, kLatest, 45);
        auto c = grid(600);
        QTRY_VERIFY(c->gridShown() && !c->isLoading());
        path.setHook([](int, const QString &q, Reply &reply) {
            if (q != QLatin1String("Title 2"))
                return false;
            reply = Reply::json(200, "{\"results\":[{\"id\":2,\"title\":\"Title 2\"}]}");
            reply.delayMs = 400;
            return true;
        });
        c->submitQuery("Title 2");
        c->submitQuery("Title 3");
        QTRY_VERIFY(c->gridShown());
        QCOMPARE(c->query(), QStringLiteral("Title 3"));
        const int shown = c->items()->count();
        QTest::qWait(600); // negative check: the earlier answer (400 ms late) arrives, and is dropped
        QCOMPARE(m_server->requestCount("GET", kLatest), 3);
        QCOMPARE(c->items()->count(), shown);
        QCOMPARE(c->items()->data(c->items()->index(0), CatalogueItems::TitleRole).toString(), QStringLiteral("Title 3"));
    }

    // The filter as one form-style query component: UTF-8, "+" for a space, the rest encoded;
    // spaces alone are sent as they are.
    void filterEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("words") << "Slice of Life" << QByteArray("page=1&q=Slice+of+Life");
        QTest::newRow("query syntax") << "a&page=9#x" << QByteArray("page=1&q=a%26page%3D9%23x");
        QTest::newRow("Persian") << "ناروتو" << QByteArray("page=1&q=%D9%86%D8%A7%D8%B1%D9%88%D8%AA%D9%88");
        QTest::newRow("spaces alone") << "  " << QByteArray("page=1&q=++");
        QTest::newRow("empty") << "" << QByteArray("page=1");
    }
    void filterEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, query);
        CataloguePath path(*m_server, kLatest, 5);
        auto c = grid(600);
        // Idle first: a filter sent while the fill rule's next page loads is ignored, as it should be.
        QTRY_VERIFY(!c->firstLoadPending() && !c->isLoading());
        c->submitQuery(text);
        QTRY_VERIFY(!c->firstLoadPending());
        QCOMPARE(lastQuery(*m_server), query);
        QCOMPARE(m_server->requests().last().header("X-User-Email"), QByteArray("catalogue@zorvane.local"));
    }

    // What the first page and a next page leave behind when they fail.
    void failures_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection breaks
        QTest::newRow("status 500") << 500;
        QTest::newRow("status 404") << 404;
        QTest::newRow("not JSON") << -1;
        QTest::newRow("broken transfer") << 0;
    }
    void failures()
    {
        QFETCH(int, status);
        auto failing = [status](Reply &reply) {
            if (status > 0)
                reply = Reply::withStatus(status);
            else if (status < 0)
                reply = Reply::json(200, "<html>");
            else
                reply.breakTransfer = true;
        };
        CataloguePath path(*m_server, kLatest, 45);
        path.setHook([&](int, const QString &, Reply &reply) {
            failing(reply);
            return true;
        });
        {
            // The first page: the empty message, nothing more asked.
            auto c = grid(3000);
            QTRY_VERIFY(c->showsEmpty());
            QVERIFY(!c->reachedEnd());
            QCOMPARE(c->items()->count(), 0);
            QTest::qWait(100); // negative check
            QCOMPARE(m_server->requestCount("GET", kLatest), 1);
        }
        m_server->reset();
        CataloguePath second(*m_server, kLatest, 45);
        auto c = grid(600);
        QTRY_VERIFY(c->gridShown());
        second.setHook([&](int page, const QString &, Reply &reply) {
            if (page != 2)
                return false;
            failing(reply);
            return true;
        });
        // A next page: the row of placeholders goes, the titles stay, and the same page is asked
        // for again at the next scroll to the end.
        c->setScrollPosition(c->largestScrollPosition());
        QTRY_COMPARE(m_server->requestCount("GET", kLatest), 2);
        QTRY_VERIFY(!c->isLoading());
        QCOMPARE(c->items()->count(), 20);
        QCOMPARE(c->page(), 1);
        QVERIFY(!c->reachedEnd());
        second.setHook({});
        c->setScrollPosition(c->largestScrollPosition() - 1);
        QTRY_COMPARE(c->items()->count(), 40);
        QCOMPARE(pagesAsked(*m_server, kLatest), (QList<int> { 1, 2, 2 }));
    }

    void columns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("search");
        QTest::newRow("narrower than a column") << 120.0 << 2 << 1;
        QTest::newRow("300") << 300.0 << 2 << 1;
        QTest::newRow("360") << 360.0 << 2 << 2;
        QTest::newRow("1000") << 1000.0 << 5 << 5;
        QTest::newRow("2500") << 2500.0 << 10 << 10;
    }
    void columns()
    {
        QFETCH(qreal, width);
        QFETCH(int, grid);
        QFETCH(int, search);
        QCOMPARE(PagedGridController::columnsFor(width), grid);
        QCOMPARE(SearchScreenModel::columnsFor(width), search);
    }

    // A card's rating line and quick information read the JSON as it came.
    void cardTexts()
    {
        const QJsonObject bare { { "id", 1 } };
        QCOMPARE(CatalogueItems().roleNames().value(CatalogueItems::RatingLineRole), QByteArray("ratingLine"));
        const auto values = [](const QVariantList &rows) {
            QStringList list;
            for (const QVariant &row : rows)
                list.append(row.toMap().value("label").toString() + row.toMap().value("value").toString());
            return list;
        };
        QCOMPARE(values(PagedGridController::quickInfoOf(AnimeCard::read(bare))),
                 (QStringList { "نام انیمه:نامشخص", "سال انتشار:نامشخص", "نمره IMDb:N/A" }));
        const QJsonObject full { { "id", 2 }, { "title", "Dawn" }, { "release_year", 2021 }, { "mal_rating", 8 } };
        QCOMPARE(values(PagedGridController::quickInfoOf(AnimeCard::read(full))),
                 (QStringList { "نام انیمه:Dawn", "سال انتشار:2021", "نمره IMDb:8" }));
    }

    // A page's rating and year reach the card and its quick information as the server wrote
    // them: an integer without a point, a whole real number with one.
    void textsAsWritten_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("rating");
        QTest::newRow("integers") << QByteArray("{\"id\":1,\"mal_rating\":8,\"release_year\":2021}") << "IMDB: 8 | 2021"
                                  << "2021" << "8";
        QTest::newRow("whole reals") << QByteArray("{\"id\":1,\"mal_rating\":8.0,\"release_year\":2021.0}")
                                     << "IMDB: 8.0 | 2021.0" << "2021.0" << "8.0";
        QTest::newRow("exponent") << QByteArray("{\"id\":1,\"mal_rating\":9E0,\"release_year\":\"2020\"}")
                                  << "IMDB: 9.0 | 2020" << "2020" << "9.0";
        QTest::newRow("fraction") << QByteArray("{\"id\":1,\"mal_rating\":7.90}") << "IMDB: 7.9 | ????" << "نامشخص" << "7.9";
    }
    void textsAsWritten()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, line);
        QFETCH(QString, year);
        QFETCH(QString, rating);
        m_server->reply("GET", kLatest, Reply::json(200, "{\"results\":[" + result + "]}"));
        auto c = std::make_unique<PagedGridController>();
        c->setCataloguePath(QString::fromLatin1(kLatest));
        c->componentComplete();
        QTRY_VERIFY(c->gridShown());
        CatalogueItems *items = c->items();
        QCOMPARE(items->data(items->index(0), CatalogueItems::RatingLineRole).toString(), line);
        QVERIFY(items->data(items->index(0), CatalogueItems::OpenableRole).toBool());
        const QVariantList info = c->quickInfo(0);
        QCOMPARE(info.at(1).toMap().value("value").toString(), year);
        QCOMPARE(info.at(2).toMap().value("value").toString(), rating);
    }

    // A card opens its title by "id"; a card without an integer id opens nothing.
    void openingCards()
    {
        m_server->reply("GET", kLatest,
                        Reply::json(200, "{\"results\":[{\"id\":7,\"title\":\"A\"},{\"id\":\"8\",\"title\":\"B\"}]}"));
        auto c = std::make_unique<PagedGridController>();
        c->setCataloguePath(QString::fromLatin1(kLatest));
        c->componentComplete();
        QTRY_VERIFY(c->gridShown());
        c->openItem(1);
        c->openItem(0);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("TitleScreen"));
        QCOMPARE(m_program->navigation().requests().first().properties.value("animeId").toLongLong(), 7);
        QCOMPARE(m_program->navigation().requests().first().properties.value("animeTitle").toString(), QString());
    }

    // A genre's grid asks for "/genre/" and the slug as one path segment, whatever the name holds.
    void genreSlugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("two words") << "Slice of Life" << "slice-of-life";
        QTest::newRow("already a slug") << "action" << "action";
        QTest::newRow("Persian") << "علمی تخیلی" << "علمی-تخیلی";
        QTest::newRow("slash") << "Sci/Fi Space" << "sci/fi-space";
    }
    void genreSlugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(CatalogueClient::genreSlug(name), slug);
        const QByteArray path = "/genre/" + slug.toUtf8();
        m_server->reply("GET", path, Reply::json(200, "{\"results\":[{\"id\":1,\"title\":\"One\"}]}"));
        auto c = std::make_unique<PagedGridController>();
        c->setGenreSlug(slug);
        c->componentComplete();
        QTRY_VERIFY(c->gridShown());
        QCOMPARE(m_server->requestCount("GET", path), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().query, QByteArray("page=1"));
    }

    // The genre list: loaded once, when first shown; a failure or an empty list shows the
    // message and stays, even after the server recovers.
    void genreList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names"); // empty: "ژانری یافت نشد."
        QTest::newRow("names") << 200 << QByteArray("{\"genres\":[\"Action\",\"Slice of Life\"]}")
                               << QStringList { "Action", "Slice of Life" };
        QTest::newRow("empty") << 200 << QByteArray("{\"genres\":[]}") << QStringList();
        QTest::newRow("500") << 500 << QByteArray("{}") << QStringList();
        QTest::newRow("no member") << 200 << QByteArray("{}") << QStringList();
        QTest::newRow("not a string") << 200 << QByteArray("{\"genres\":[\"Action\",3]}") << QStringList();
        QTest::newRow("not JSON") << 200 << QByteArray("genres") << QStringList();
    }
    void genreList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        m_server->reply("GET", "/genres", Reply::json(status, body));
        GenreListScreenModel model;
        QTest::qWait(50); // negative check: nothing asked before the page shows
        QVERIFY(model.pending());
        QCOMPARE(m_server->requestCount(), 0);
        model.pageShown();
        QTRY_VERIFY(!model.pending());
        QCOMPARE(model.showsNone(), names.isEmpty());
        QCOMPARE(model.rows(), QList<QString>(names));

        m_server->reply("GET", "/genres", Reply::json(200, "{\"genres\":[\"Drama\"]}"));
        model.pageShown();
        QTest::qWait(100); // negative check: loaded once only
        QCOMPARE(m_server->requestCount("GET", "/genres"), 1);
        QCOMPARE(model.showsNone(), names.isEmpty());
        if (names.isEmpty())
            return;
        model.open(1);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        const auto &request = m_program->navigation().requests().first();
        QCOMPARE(request.view, QStringLiteral("GenreScreen"));
        QCOMPARE(request.properties.value("slug").toString(), QStringLiteral("slice-of-life"));
        QCOMPARE(request.properties.value("genreName").toString(), QStringLiteral("Slice of Life"));
    }
};

QTEST_MAIN(TestGrids)
#include "tst_grids.moc"
