// The catalogue reads against a hostile server: every endpoint's sample spoiled member by member,
// mis-encoded, blown up, cut off, reset and trickled. Each case ends in the client's own value or
// failure, never in a crash, a wrong success or a call that outlives its deadline.

#include "Durations.h"
#include "Hostile.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/CatalogueClient.h"
#include "browse/HomePageModel.h"
#include "browse/HomeRows.h"
#include "title/TitleFileList.h"
#include "title/TitleScreenModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Hostile::Case;
using Hostile::Kind;
using Hostile::Transport;
using TestSupport::await;

namespace {

// JSON written with single quotes, to keep the samples readable.
QJsonValue parse(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(TestSupport::j(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// A body as the server sent it.
QJsonValue sent(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// What a case must end in.
enum class Expect { Value, Decoding, Plain, Transport, Timeout };

const char *nameOf(Expect e)
{
    switch (e) {
    case Expect::Value:
        return "a value";
    case Expect::Decoding:
        return "a decoding failure";
    case Expect::Plain:
        return "a plain failure";
    case Expect::Transport:
        return "a transport failure";
    case Expect::Timeout:
        return "a time-out";
    }
    return "?";
}

// What every text-rule endpoint does with the cases that are not about one member.
Expect bodyExpectation(const Case &c)
{
    if (Hostile::refusedAsBomb(c))
        return Expect::Transport;
    switch (c.kind) {
    case Kind::Sample:
    case Kind::WrongCharset: // decoded as labelled: other letters, still JSON
    case Kind::HugeString:
    case Kind::HugeArray:
        return Expect::Value;
    case Kind::Transport:
        return Expect::Transport;
    default:
        return Expect::Decoding;
    }
}

// Whether a member change is one the endpoint reads through: `lenient` lists the paths whose
// absence or null it takes as "none", `opaque` the paths below which it hands objects on untouched.
Expect memberExpectation(const Case &c, const QStringList &absentOrNullOk, const QStringList &absentOk,
                         const QStringList &opaque, Expect wrong = Expect::Decoding)
{
    for (const QString &prefix : opaque) {
        if (c.path.startsWith(prefix))
            return Expect::Value;
    }
    if (c.kind == Kind::Absent && (absentOk.contains(c.path) || absentOrNullOk.contains(c.path)))
        return Expect::Value;
    if (c.kind == Kind::Null && absentOrNullOk.contains(c.path))
        return Expect::Value;
    return wrong;
}

template<typename T>
bool matches(const Result<T> &result, Expect expect, const QString &plainMessage = {})
{
    switch (expect) {
    case Expect::Value:
        return result.ok();
    case Expect::Decoding:
        return !result.ok() && result.failure().kind() == Failure::Kind::Decoding && !result.failure().message().isEmpty();
    case Expect::Plain:
        return !result.ok() && result.failure().kind() == Failure::Kind::Plain
                && (plainMessage.isEmpty() || result.failure().message() == plainMessage);
    case Expect::Transport:
        return !result.ok() && result.failure().kind() == Failure::Kind::Transport && !result.failure().message().isEmpty();
    case Expect::Timeout:
        return !result.ok() && result.failure().kind() == Failure::Kind::Timeout;
    }
    return false;
}

template<typename T>
QByteArray describe(const Result<T> &result)
{
    return result.ok() ? QByteArray("a value") : result.failure().textForm().left(200).toUtf8();
}

#define CHECK_RESULT(result, expect, ...)                                                                            \
    QVERIFY2(matches(result, expect, ##__VA_ARGS__),                                                                 \
             QByteArray(QByteArray("expected ") + nameOf(expect) + ", got " + describe(result)).constData())

const QString kPersianTitle = QStringLiteral("شبح در پوسته: نسخه\u200Cی ویژه");

const Hostile::Sample kSlider { parse("[{'final_id':1,'title':'\u0634\u0628\u062D','poster_url':'https://img.test/1.jpg',"
        "'mal_rating':7.5,'release_year':'2021'}]"),
                                200, "[0].title", "" };
const Hostile::Sample kSections { parse("{'sections':[{'title':'\u062A\u0627\u0632\u0647\u200C\u0647\u0627','animes':[{'id':1,'title':'Ghost',"
        "'poster_url':'https://img.test/1.jpg','mal_rating':7.5}]}]}"),
                                  200, "sections[0].title", "sections[0].animes" };
const Hostile::Sample kDetail { parse("{'id':5,'title':'Ghost','poster_url':'https://img.test/5.jpg',"
        "'story':'A long story.','release_year':'1995','air_status':'Finished','mal_rating':8.1,"
        "'genre':[{'name':'Action'}],"
        "'related_movie':[{'id':6,'title':'Ghost 2','poster_url':'https://img.test/6.jpg'}],"
        "'download_data':{'seasons_meta':[{'title':'Files','links':{"
        "'season':[{'seasons_name':'Season 1','episodes':[{'episodes_name':'Episode 1','file_url':'https://cdn.test/1.mkv'}]}],"
        "'download_links':[{'label':'Subtitle','download_url':'https://cdn.test/1.srt'}]}}]}}"),
                                200, "story", "genre" };
const Hostile::Sample kFound { parse("{'id':5,'title':'Ghost'}"), 200, "title", "", false };
const Hostile::Sample kPage { parse("{'results':[{'id':1,'title':'Ghost','poster_url':'https://img.test/1.jpg'}],"
        "'page':1,'total_pages':3}"),
                              200, "results[0].title", "results" };
const Hostile::Sample kGenres { parse("{'genres':['Action','Slice of Life']}"), 200, "genres[0]", "genres" };
const Hostile::Sample kSearch { parse("{'results':[{'id':1,'title':'Ghost','poster_url':'https://img.test/1.jpg',"
        "'mal_rating':7.5,'release_year':'2021','air_status':'Finished','post_type':'series','display_type':'TV'}]}"),
                                200, "results[0].title", "results" };

const QByteArray kSliderBody = QJsonDocument(kSlider.json.toArray()).toJson(QJsonDocument::Compact);
const QByteArray kSectionsBody = QJsonDocument(kSections.json.toObject()).toJson(QJsonDocument::Compact);

} // namespace

class TestHostileCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<RawHttpServer> m_raw;

    void serve(const Case &c, const QByteArray &path)
    {
        m_raw = Hostile::serve(c, *m_server, "GET", path, [this](const QString &base) {
            m_program->setConfig(TestSupport::ProgramFixture::configFor(base));
        });
    }

    // A trickling answer to a call without a deadline: the call stays pending however long the
    // clock runs, the event loop keeps running, a consumer that goes away is never called, and
    // when the server finally drops the connection the call fails. (The consumer waits on a
    // copy of its own; the test is the call's other waiter.)
    template<typename T>
    void checkTrickleWithoutDeadline(QFuture<T> future, const std::function<void(const T &)> &checkEnd)
    {
        QVERIFY(Hostile::waitForTrickle(*m_raw));
        m_program->clock().advance(24LL * 60 * 60 * 1000);
        QVERIFY(Hostile::eventLoopRuns());
        QVERIFY(!future.isFinished());
        bool consumed = false;
        {
            QObject consumer;
            onReady(Futures::share(future), &consumer, [&consumed](const T &) { consumed = true; });
        }
        m_raw.reset(); // the server gives up mid-answer
        checkEnd(await(future));
        QCoreApplication::processEvents();
        QVERIFY(!consumed);
    }

    // The home page on the same answer, the other of its two endpoints answering its sample:
    // its error state exactly when a part failed, and whatever came laid out without a crash.
    // A raw server answers both endpoints alike, so one of them always gets the wrong shape.
    void checkHomePage(bool partFailed)
    {
        HomePageModel page;
        page.setColumns(4);
        page.reload();
        QVERIFY(Hostile::eventLoopRuns());
        m_program->clock().advance(Durations::HomeMinimumLoading);
        // A bound on a hang, not on speed: two loads of 100,000 titles each take seconds under
        // the sanitizers beside another suite.
        QVERIFY(QTest::qWaitFor([&] { return !page.loading(); }, 60000));
        const bool failed = partFailed || m_raw;
        QCOMPARE(page.errorText(), failed ? HomePageModel::ConnectionErrorText : QString());
        page.slides();
        HomeRows *rows = page.rows();
        for (int r = 0; r < std::min(rows->rowCount(), 3); ++r) {
            for (int role : rows->roleNames().keys())
                rows->data(rows->index(r), role);
        }
        for (int i = -1; i < 2; ++i) {
            page.openSlide(i);
            page.openCard(0, i);
            page.openSection(i);
        }
    }

private slots:
    void initTestCase() { m_server = std::make_unique<TestHttpServer>(); }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        m_raw.reset();
        m_program.reset();
    }
    void cleanupTestCase() { m_server.reset(); }

    void slider_data() { Hostile::addRows(kSlider); }
    void slider()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/slider");
        const auto future = CatalogueClient::slider();
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<Result<QList<AnimeCard>>>(
                    future, [](const auto &r) { CHECK_RESULT(r, Expect::Transport); });

        Expect expect = bodyExpectation(c);
        if (c.kind == Kind::NullDocument)
            expect = Expect::Value; // null is an empty slider
        if (c.isMemberChange() || c.kind == Kind::OddId)
            expect = memberExpectation(c, {}, { "[0]" }, { "[0]." });
        const auto result = await(future);
        CHECK_RESULT(result, expect);
        m_server->reply("GET", "/homepage-sections", TestHttpServer::Reply::json(200, kSectionsBody));
        checkHomePage(!result);
        if (!result)
            return;
        const int expected = c.kind == Kind::NullDocument || c.path == "[0]" ? 0 : c.kind == Kind::HugeArray ? 100'000 : 1;
        QCOMPARE(result.value().size(), expected);
        if (c.kind == Kind::HugeString)
            QCOMPARE(result.value().first().title, std::optional<QString>(Hostile::hugeString()));
        if (c.isMemberChange() && expected == 1) // read as the object sent reads, whatever its members hold
            QVERIFY(result.value().first() == AnimeCard::read(Hostile::valueAt(sent(c.plainBody()), "[0]").toObject()));
        if (c.kind == Kind::OddId)
            QCOMPARE(result.value().first().markedId, Hostile::oddIdNames(c));
    }

    void homeSections_data() { Hostile::addRows(kSections); }
    void homeSections()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/homepage-sections");
        const auto future = CatalogueClient::homeSections();
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<Result<QList<HomeSection>>>(
                    future, [](const auto &r) { CHECK_RESULT(r, Expect::Transport); });

        Expect expect = bodyExpectation(c);
        if (c.isMemberChange() || c.kind == Kind::OddId)
            expect = memberExpectation(c, { "sections", "sections[0].title", "sections[0].animes" },
                                       { "sections[0]", "sections[0].animes[0]" }, { "sections[0].animes[0]." });
        const auto result = await(future);
        CHECK_RESULT(result, expect);
        m_server->reply("GET", "/slider", TestHttpServer::Reply::json(200, kSliderBody));
        checkHomePage(!result);
        if (!result)
            return;
        const QJsonArray sections = sent(c.plainBody()).toObject().value("sections").toArray();
        QCOMPARE(result.value().size(), sections.size());
        for (int i = 0; i < sections.size(); ++i) {
            if (c.kind != Kind::WrongCharset)
                QCOMPARE(result.value().at(i).title, sections.at(i).toObject().value("title").toString());
            QCOMPARE(result.value().at(i).animes.size(), sections.at(i).toObject().value("animes").toArray().size());
        }
        if (c.kind == Kind::OddId) // as every screen reads it: the title the number names, or none
            QCOMPARE(result.value().first().animes.first().markedId, Hostile::oddIdNames(c));
    }

    // The title's record, and the title screen that shows it: a failure is the screen's own error
    // state and message, a record of any shape is shown without a crash.
    void animeDetail_data() { Hostile::addRows(kDetail); }
    void animeDetail()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/animes/5");
        const auto future = CatalogueClient::getAnimeDetail(5);
        Expect expect = bodyExpectation(c);
        if (c.kind == Kind::NullDocument || c.isMemberChange() || c.kind == Kind::OddId)
            expect = Expect::Value; // null is "no such title"; members are the screen's business
        if (c.transport == Transport::Trickle) {
            QVERIFY(Hostile::waitForTrickle(*m_raw));
            m_program->clock().advance(Durations::TitleRequestTimeout - 1);
            QVERIFY(Hostile::eventLoopRuns());
            QVERIFY(!future.isFinished());
            m_program->clock().advance(1);
            QVERIFY(future.isFinished());
            expect = Expect::Timeout;
        }
        const auto result = await(future);
        CHECK_RESULT(result, expect);
        if (result && c.kind == Kind::HugeString)
            QCOMPARE(result.value()->value("story").toString(), Hostile::hugeString());
        if (c.kind == Kind::OddId)
            QCOMPARE(AnimeSummary::integerId(Hostile::valueAt(QJsonValue(*result.value()), c.path)), Hostile::oddIdNames(c));

        // The same answer on the title screen.
        TitleScreenModel model;
        QSignalSpy messages(&model, &TitleScreenModel::message);
        model.setAnimeId(5);
        model.reload();
        QVERIFY(Hostile::eventLoopRuns());
        QVERIFY(model.loading());
        // The minimum loading time, or for a trickle the whole deadline.
        m_program->clock().advance(c.transport == Transport::Trickle ? Durations::TitleRequestTimeout
                                                                     : Durations::TitleMinimumLoading);
        QVERIFY(QTest::qWaitFor([&] { return !model.loading(); }, 10000));
        if (expect == Expect::Value) {
            QCOMPARE(model.errorText(), QString());
            QCOMPARE(messages.size(), 0);
            QCOMPARE(model.hasDetail(), c.kind != Kind::NullDocument);
        } else {
            QCOMPARE(model.errorText(), TitleScreenModel::LoadErrorText);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().first().toString(), TitleScreenModel::LoadFailedMessage);
        }
        // Everything the screen shows, read from whatever came; the sample as it was sent.
        for (const QString &text : { model.barTitle(), model.posterUrl(), model.yearText(), model.airStatus(), model.ratingText() })
            QVERIFY(text.size() < 100); // short texts stay short, whatever came in their place
        const QStringList genres = model.genres();
        const QVariantList related = model.related();
        const QVariantList groups = model.fileGroups();
        // Every row an open section would show, read as its tiles read it.
        for (int g = 0; g < groups.size(); ++g) {
            const QVariantMap group = groups.at(g).toMap();
            const int seasons = int(group.value("seasons").toList().size());
            for (int s = -1; s < seasons; ++s) {
                TitleFileList rows;
                rows.setSource(&model);
                rows.setGroup(g);
                rows.setSeason(s);
                QCOMPARE(rows.rowCount(), s < 0 ? group.value("linkCount").toInt()
                                                : group.value("seasons").toList().at(s).toMap().value("count").toInt());
                const QList<int> roles = rows.roleNames().keys();
                for (int r = 0; r < rows.rowCount(); ++r) {
                    for (int role : roles)
                        QVERIFY(rows.data(rows.index(r), role).isValid());
                }
            }
        }
        if (c.kind == Kind::Sample) {
            QCOMPARE(model.name(), QStringLiteral("Ghost"));
            QCOMPARE(model.story(), QStringLiteral("A long story."));
            QCOMPARE(genres, QStringList { "Action" });
            QCOMPARE(related.size(), 1);
            QCOMPARE(groups.size(), 1);
            const QVariantList seasons = groups.first().toMap().value("seasons").toList();
            QCOMPARE(seasons.size(), 1);
            QCOMPARE(seasons.first().toMap().value("count").toInt(), 1);
            TitleFileList episodes;
            episodes.setSource(&model);
            episodes.setGroup(0);
            episodes.setSeason(0);
            QCOMPARE(episodes.rowCount(), 1);
        } else if (expect != Expect::Value) {
            QCOMPARE(model.name(), QString()); // nothing of a failed load is shown
            QVERIFY(groups.isEmpty());
        }
        for (int i = -1; i < 2; ++i) {
            model.openGenre(i);
            model.openRelated(i);
        }
    }

    void findByTitle_data() { Hostile::addRows(kFound); }
    void findByTitle()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/find-by-title");
        const auto future = CatalogueClient::findAnimeIdByTitle(kPersianTitle);
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<std::optional<qint64>>(future, [](const auto &id) { QVERIFY(!id); });
        // An id only from a readable body whose "id" is an integer; anything else is "no id".
        const bool found = c.kind == Kind::Sample || c.kind == Kind::WrongCharset || c.kind == Kind::HugeString
                || (c.isMemberChange() && c.path != "id");
        const auto id = await(future);
        if (c.kind == Kind::OddId) // the title the number names exactly, or none for a fraction or 1e300
            QCOMPARE(id, Hostile::oddIdNames(c));
        else
            QCOMPARE(id, found ? std::optional<qint64>(5) : std::nullopt);
    }

    void cataloguePage_data() { Hostile::addRows(kPage); }
    void cataloguePage()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/genre/action");
        const auto future = CatalogueClient::cataloguePage("/genre/action", 2, kPersianTitle);
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<Result<QList<AnimeCard>>>(
                    future, [](const auto &r) { CHECK_RESULT(r, Expect::Transport); });
        Expect expect = bodyExpectation(c);
        if (c.isMemberChange() || c.kind == Kind::OddId)
            expect = memberExpectation(c, { "results" }, { "results[0]", "page", "total_pages" },
                                       { "results[0].", "page", "total_pages" });
        const auto result = await(future);
        CHECK_RESULT(result, expect);
        if (result) {
            const QJsonValue results = Hostile::valueAt(sent(c.plainBody()), "results");
            QCOMPARE(result.value().size(), results.toArray().size());
        }
        if (c.kind == Kind::OddId)
            QCOMPARE(result.value().first().markedId, Hostile::oddIdNames(c));
    }

    void genres_data() { Hostile::addRows(kGenres); }
    void genres()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/genres");
        const auto future = CatalogueClient::genres();
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<Result<QStringList>>(future,
                                                                    [](const auto &r) { CHECK_RESULT(r, Expect::Transport); });
        // The body must hold a list of names; any other shape is the endpoint's own failure.
        Expect expect = bodyExpectation(c);
        if (c.kind == Kind::NullDocument || c.kind == Kind::OtherDocument)
            expect = Expect::Plain;
        if (c.isMemberChange())
            expect = memberExpectation(c, {}, { "genres[0]" }, {}, Expect::Plain);
        const auto result = await(future);
        CHECK_RESULT(result, expect, QStringLiteral("Failed to load genres"));
        if (result) {
            QStringList names;
            for (const QJsonValue &name : Hostile::valueAt(sent(c.plainBody()), "genres").toArray())
                names.append(name.toString());
            QCOMPARE(result.value().size(), names.size());
            if (c.kind != Kind::WrongCharset)
                QCOMPARE(result.value(), names);
        }
    }

    void search_data() { Hostile::addRows(kSearch); }
    void search()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "/search");
        const auto future = CatalogueClient::search(kPersianTitle);
        if (c.transport == Transport::Trickle)
            return checkTrickleWithoutDeadline<Result<QList<AnimeSummary>>>(
                    future, [](const auto &r) { CHECK_RESULT(r, Expect::Transport); });
        Expect expect = bodyExpectation(c);
        if (c.isMemberChange())
            expect = memberExpectation(c,
                                       { "results", "results[0].mal_rating", "results[0].release_year",
                                         "results[0].air_status", "results[0].id", "results[0].title",
                                         "results[0].poster_url", "results[0].post_type", "results[0].display_type" },
                                       { "results[0]" },
                                       {});
        // The typed record takes an id that names a title exactly; a fraction or 1e300 is of the
        // wrong type, which fails the whole search like any other.
        if (c.kind == Kind::OddId)
            expect = Hostile::oddIdNames(c) ? Expect::Value : Expect::Decoding;
        const auto result = await(future);
        CHECK_RESULT(result, expect);
        if (!result)
            return;
        if (c.kind == Kind::OddId)
            QCOMPARE(result.value().first().id, *Hostile::oddIdNames(c));
        QCOMPARE(result.value().size(), Hostile::valueAt(sent(c.plainBody()), "results").toArray().size());
        if (c.kind == Kind::HugeString)
            QCOMPARE(result.value().first().title, Hostile::hugeString());
    }
};

QTEST_GUILESS_MAIN(TestHostileCatalogue)
#include "tst_hostilecatalogue.moc"
