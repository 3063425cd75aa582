#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "browse/SearchScreenModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <mutex>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using State = SearchScreenModel::State;
using TestSupport::await;

namespace QTest {
template<>
char *toString(const State &state)
{
    return qstrdup(QMetaEnum::fromType<State>().valueToKey(int(state)));
}
}

namespace {

// The account's watchlist on the server: read, added to and removed from.
class Watchlist
{
public:
    explicit Watchlist(TestHttpServer &server, QList<qint64> ids = {}) : m_state(std::make_shared<State>())
    {
        m_state->ids = ids;
        server.route("GET", "/auth/watchlist", [s = m_state](const TestHttpServer::Request &) {
            std::lock_guard lock(s->mutex);
            QJsonArray entries;
            for (qint64 id : s->ids)
                entries.append(QJsonObject { { "anime_id", id }, { "anime_title", "t" }, { "anime_poster_url", "p" } });
            return Reply::json(200, QJsonDocument(QJsonObject { { "watchlist", entries } }).toJson());
        });
        server.route("POST", "/auth/watchlist", [s = m_state](const TestHttpServer::Request &request) {
            std::lock_guard lock(s->mutex);
            if (s->refuse)
                return Reply::json(500, "{}");
            s->ids.append(QJsonDocument::fromJson(request.body).object().value("anime_id").toInteger());
            return Reply::json(200, "{}");
        });
    }
    void set(QList<qint64> ids)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ids = ids;
    }
    void refuse(bool refuse)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->refuse = refuse;
    }

private:
    struct State
    {
        std::mutex mutex;
        QList<qint64> ids;
        bool refuse = false;
    };
    std::shared_ptr<State> m_state;
};

}

// The search page's model: the input filter, the query as it is sent, the five views, the typed
// results, the hearts and the page's copy of the watchlist, against a local catalogue.
class TestSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    void logIn() { QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-search")).ok()); }

    static bool inWatchlist(SearchScreenModel &model, int row)
    {
        return model.results()->data(model.results()->index(row), SearchResults::InWatchlistRole).toBool();
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("search"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
    }
    void cleanup()
    {
        m_server->releaseHeld();
        m_program.reset();
        TestSupport::wipeSecureStore();
    }

    // Every edit keeps ASCII letters, digits and white space only, typed or pasted.
    void inputFilter_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Latin name") << "Naruto Shippuden 2" << "Naruto Shippuden 2";
        QTest::newRow("Persian letters") << "ناروتو" << "";
        QTest::newRow("Persian with a Latin word") << "فصل two" << " two";
        QTest::newRow("Persian and Arabic digits") << "۱٢3" << "3";
        QTest::newRow("pasted with a hyphen and an exclamation mark") << "Re:Zero - Starting Life!" << "ReZero  Starting Life";
        QTest::newRow("Persian punctuation") << "a،b؟c" << "abc";
        QTest::newRow("accented Latin") << "Pokémon" << "Pokmon";
        QTest::newRow("tab and no-break space") << "a\tb\u00a0c" << "a\tb\u00a0c";
        QTest::newRow("zero-width non-joiner") << "a\u200cb" << "ab";
    }
    void inputFilter()
    {
        QFETCH(QString, edit);
        QFETCH(QString, kept);
        QCOMPARE(SearchScreenModel::filterInput(edit), kept);
    }

    // The field is trimmed before it is searched; the query goes into the URL unchanged apart
    // from its white space, which is percent-encoded.
    void submitTrimsAndEncodes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("one word") << "Naruto" << "Naruto" << QByteArray("q=Naruto");
        QTest::newRow("spaces around and inside") << "  Attack Titan \t" << "Attack Titan" << QByteArray("q=Attack%20Titan");
        QTest::newRow("tab inside") << "a\tb" << "a\tb" << QByteArray("q=a%09b");
    }
    void submitTrimsAndEncodes()
    {
        QFETCH(QString, field);
        QFETCH(QString, query);
        QFETCH(QByteArray, sent);
        m_server->reply("GET", "/search", Reply::json(200, "{\"results\":[]}"));
        SearchScreenModel model;
        QCOMPARE(model.state(), State::Idle);
        model.submit(field);
        QCOMPARE(model.query(), query);
        QCOMPARE(model.state(), State::Searching);
        QTRY_COMPARE(model.state(), State::NoResults);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().query, sent);
        QCOMPARE(m_server->requests().first().header("X-User-Email"), QByteArray("catalogue@zorvane.local"));
    }

    // Only white space: no search, and the view stays as it was.
    void blankSubmitDoesNothing()
    {
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'id':1,'title':'One'}]}")));
        SearchScreenModel model;
        model.submit("   ");
        QCOMPARE(model.state(), State::Idle);
        model.submit("One");
        QTRY_COMPARE(model.state(), State::Results);
        model.submit(" \t ");
        QCOMPARE(model.state(), State::Results);
        QCOMPARE(model.query(), QStringLiteral("One"));
        QTest::qWait(50); // negative check: a blank query sends nothing
        QCOMPARE(m_server->requestCount("GET", "/search"), 1);
    }

    // What each answer shows. A result that breaks the typed rules fails the whole search.
    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("results");
        QTest::newRow("results") << 200 << j("{'results':[{'id':1,'title':'A'},{'id':2}]}") << State::Results << 2;
        QTest::newRow("empty results") << 200 << j("{'results':[]}") << State::NoResults << 0;
        QTest::newRow("results absent") << 200 << j("{}") << State::NoResults << 0;
        QTest::newRow("results null") << 200 << j("{'results':null}") << State::NoResults << 0;
        QTest::newRow("status 500") << 500 << j("{'results':[]}") << State::Failed << 0;
        QTest::newRow("status 404") << 404 << j("{}") << State::Failed << 0;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << State::Failed << 0;
        QTest::newRow("results not an array") << 200 << j("{'results':{}}") << State::Failed << 0;
        QTest::newRow("year as a number") << 200 << j("{'results':[{'id':1},{'id':2,'release_year':2021}]}") << State::Failed << 0;
        QTest::newRow("id as text") << 200 << j("{'results':[{'id':'1'}]}") << State::Failed << 0;
        QTest::newRow("rating as text") << 200 << j("{'results':[{'id':1,'mal_rating':'8'}]}") << State::Failed << 0;
        QTest::newRow("title as a number") << 200 << j("{'results':[{'id':1,'title':7}]}") << State::Failed << 0;
        QTest::newRow("poster as a number") << 200 << j("{'results':[{'id':1,'poster_url':5}]}") << State::Failed << 0;
        QTest::newRow("id as a real number") << 200 << j("{'results':[{'id':1.5}]}") << State::Failed << 0;
        // Null is the same as absent: the member's default.
        QTest::newRow("title null") << 200 << j("{'results':[{'id':1,'title':null}]}") << State::Results << 1;
        QTest::newRow("poster null") << 200 << j("{'results':[{'id':1,'poster_url':null},{'id':2}]}") << State::Results << 2;
        QTest::newRow("id null") << 200 << j("{'results':[{'id':null,'title':'A'}]}") << State::Results << 1;
        QTest::newRow("types null") << 200 << j("{'results':[{'id':1,'post_type':null,'display_type':null}]}")
                                    << State::Results << 1;
        QTest::newRow("year and rating null") << 200 << j("{'results':[{'id':1,'release_year':null,'mal_rating':null}]}")
                                              << State::Results << 1;
    }
    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(State, state);
        QFETCH(int, results);
        m_server->reply("GET", "/search", Reply::json(status, body));
        SearchScreenModel model;
        model.submit("x");
        QTRY_VERIFY(model.state() != State::Searching);
        QCOMPARE(model.state(), state);
        QCOMPARE(model.results()->count(), results);
        QCOMPARE(model.query(), QStringLiteral("x"));
    }

    // The typed record on the card and in the quick information: a whole-number rating keeps its
    // decimal point; a result without "id" opens id 0, with its title.
    void typedResults()
    {
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'title':'Nameless','mal_rating':8},"
                                                             "{'id':5,'title':'Dawn','mal_rating':7.9,'release_year':'2021'}]}")));
        SearchScreenModel model;
        model.submit("a");
        QTRY_COMPARE(model.state(), State::Results);
        const auto role = [&](int row, int role) { return model.results()->data(model.results()->index(row), role); };
        QCOMPARE(role(0, SearchResults::RatingLineRole).toString(), QStringLiteral("IMDB: 8.0 | ????"));
        QCOMPARE(role(1, SearchResults::RatingLineRole).toString(), QStringLiteral("IMDB: 7.9 | 2021"));
        QCOMPARE(role(0, SearchResults::TitleAlignmentRole).toInt(), int(Qt::AlignLeft));
        const QVariantList info = model.quickInfo(0);
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0).toMap().value("value").toString(), QStringLiteral("Nameless"));
        QCOMPARE(info.at(1).toMap().value("value").toString(), QStringLiteral("نامشخص"));
        QCOMPARE(info.at(2).toMap().value("value").toString(), QStringLiteral("8.0"));

        model.openResult(0);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        const auto &opened = m_program->navigation().requests().first();
        QCOMPARE(opened.view, QStringLiteral("TitleScreen"));
        QCOMPARE(opened.properties.value("animeId").toLongLong(), 0);
        QCOMPARE(opened.properties.value("animeTitle").toString(), QStringLiteral("Nameless"));
    }

    // A result whose title and poster are null shows as one without them: an empty title, the
    // poster's placeholder, and a quick information with an empty name; it opens id 0 by its title.
    void nullMembersTakeTheirDefaults()
    {
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'id':null,'title':null,'poster_url':null,"
                                                             "'mal_rating':6.5,'release_year':'1999'},"
                                                             "{'id':9,'title':'Kept','poster_url':'https://p/9.png'}]}")));
        SearchScreenModel model;
        model.submit("a");
        QTRY_COMPARE(model.state(), State::Results);
        const auto role = [&](int row, int role) { return model.results()->data(model.results()->index(row), role); };
        QCOMPARE(model.results()->count(), 2);
        QCOMPARE(role(0, SearchResults::AnimeIdRole).toLongLong(), 0);
        QCOMPARE(role(0, SearchResults::TitleRole).toString(), QString());
        QCOMPARE(role(0, SearchResults::PosterUrlRole).toString(), QString());
        QCOMPARE(role(0, SearchResults::RatingLineRole).toString(), QStringLiteral("IMDB: 6.5 | 1999"));
        QCOMPARE(role(1, SearchResults::TitleRole).toString(), QStringLiteral("Kept"));
        QCOMPARE(role(1, SearchResults::PosterUrlRole).toString(), QStringLiteral("https://p/9.png"));
        QCOMPARE(model.quickInfo(0).at(0).toMap().value("value").toString(), QString());
    }

    // A search replaced before it answers is ignored when it does; the same query again searches
    // again.
    void newerSearchWins()
    {
        m_server->route("GET", "/search", [](const TestHttpServer::Request &request) {
            if (request.query == "q=slow") {
                Reply r = Reply::json(200, j("{'results':[{'id':1,'title':'Slow'}]}"));
                r.delayMs = 400;
                return r;
            }
            return Reply::json(200, j("{'results':[]}"));
        });
        SearchScreenModel model;
        model.submit("slow");
        model.submit("fast");
        QTRY_COMPARE(model.state(), State::NoResults);
        QTest::qWait(600); // negative check: the slow answer (later) is dropped
        QCOMPARE(model.state(), State::NoResults);
        QCOMPARE(model.query(), QStringLiteral("fast"));
        model.submit("fast");
        QCOMPARE(model.state(), State::Searching);
        QTRY_COMPARE(model.state(), State::NoResults);
        QCOMPARE(m_server->requestCount("GET", "/search"), 3);
    }

    // A heart flips at once; without a session, or when the server refuses, it flips back with
    // the message.
    void hearts_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("kept");
        QTest::newRow("logged out") << false << false << false;
        QTest::newRow("refused") << true << true << false;
        QTest::newRow("added") << true << false << true;
    }
    void hearts()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, refused);
        QFETCH(bool, kept);
        if (loggedIn)
            logIn();
        Watchlist watchlist(*m_server);
        watchlist.refuse(refused);
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'id':4,'title':'Four','poster_url':'p4'}]}")));
        SearchScreenModel model;
        QSignalSpy messages(&model, &SearchScreenModel::message);
        model.submit("four");
        QTRY_COMPARE(model.state(), State::Results);
        QSignalSpy changed(model.results(), &QAbstractItemModel::dataChanged);
        model.toggleWatchlist(0);
        QVERIFY(inWatchlist(model, 0));
        QCOMPARE(changed.count(), 1);
        if (kept) {
            QTRY_COMPARE(m_server->requestCount("POST", "/auth/watchlist"), 1);
            QTest::qWait(100); // negative check: the answer brings no message and no flip back
            QVERIFY(inWatchlist(model, 0));
            QCOMPARE(messages.count(), 0);
            QCOMPARE(QJsonDocument::fromJson(m_server->requests().last().body).object().value("anime_poster_url").toString(),
                     QStringLiteral("p4"));
            return;
        }
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("خطا در بروزرسانی لیست تماشا"));
        QVERIFY(!inWatchlist(model, 0));
        QCOMPARE(m_server->requestCount("POST", "/auth/watchlist"), loggedIn ? 1 : 0);
    }

    // The page's copy of the watchlist: read when the page is first shown, and again each time the
    // user comes back from a title opened here, not on other returns.
    void watchlistRefresh()
    {
        logIn();
        Watchlist watchlist(*m_server, { 5 });
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'id':5,'title':'Five'},{'id':6,'title':'Six'}]}")));
        SearchScreenModel model;
        QTest::qWait(50); // negative check: nothing asked before the page shows
        QCOMPARE(m_server->requestCount("GET", "/auth/watchlist"), 0);
        model.pageShown();
        QTRY_VERIFY(model.watchlistIds().contains(5));
        model.pageShown();
        model.pageUncovered(); // back from a screen not opened here
        QTest::qWait(100); // negative check: no second refresh
        QCOMPARE(m_server->requestCount("GET", "/auth/watchlist"), 1);

        model.submit("f");
        QTRY_COMPARE(model.state(), State::Results);
        QVERIFY(inWatchlist(model, 0));
        QVERIFY(!inWatchlist(model, 1));

        // The title screen adds "Six"; back on the page, its heart fills.
        model.openResult(1);
        watchlist.set({ 5, 6 });
        QSignalSpy changed(model.results(), &QAbstractItemModel::dataChanged);
        model.pageUncovered();
        QTRY_VERIFY(inWatchlist(model, 1));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(m_server->requestCount("GET", "/auth/watchlist"), 2);
        model.pageUncovered();
        QTest::qWait(100); // negative check: no third refresh
        QCOMPARE(m_server->requestCount("GET", "/auth/watchlist"), 2);
    }

    // Without a session the refresh fails quietly and the ids stay as they were.
    void watchlistRefreshWithoutSession()
    {
        Watchlist watchlist(*m_server, { 5 });
        SearchScreenModel model;
        model.pageShown();
        QTest::qWait(100); // negative check: nothing asked without a login
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(model.watchlistIds().isEmpty());
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
