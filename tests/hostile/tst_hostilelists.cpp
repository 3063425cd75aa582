// The watchlist and history calls against a hostile server. A read ends in the lists or the
// client's own failure; a screen's copy of the watchlist changes only on a good read; a history
// entry is added only after the history was read well, so a bad read deletes and posts nothing.

#include "Hostile.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/ListsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Hostile::Case;
using Hostile::Kind;
using Hostile::Transport;
using Reply = TestHttpServer::Reply;
using Request = TestHttpServer::Request;
using TestSupport::await;

namespace {

QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(TestSupport::j(text)).object();
}

Hostile::Sample listSample(const QString &member)
{
    const QByteArray text = "{'" + member.toLatin1()
            + "':[{'anime_id':1,'anime_title':'Ghost','anime_poster_url':'https://img.test/1.jpg','added_at':'2024'}],"
              "'count':1}";
    return { parse(text.constData()), 200, member + "[0].anime_title", member };
}

// Whether a read of the list in `member` must succeed on this case.
bool readSucceeds(const Case &c, const QString &member)
{
    switch (c.kind) {
    case Kind::Sample:
    case Kind::UnknownCharset: // bodies are UTF-8 whatever the label says
    case Kind::WrongCharset:
    case Kind::Utf16Charset:
    case Kind::HugeString:
        return true;
    case Kind::HugeArray:
        return !Hostile::refusedAsBomb(c);
    case Kind::OddId: // an id that names a title exactly; a fraction or 1e300 is no id
        return Hostile::oddIdNames(c).has_value();
    case Kind::Absent:
    case Kind::Null:
    case Kind::WrongType:
        break;
    default:
        return false;
    }
    const QString entry = member + "[0]";
    if (c.path == member || c.path == entry)
        return c.kind == Kind::Absent || (c.kind == Kind::Null && c.path == member);
    if (c.path == entry + ".anime_id")
        return false;
    if (c.path == entry + ".anime_title" || c.path == entry + ".anime_poster_url")
        return c.kind != Kind::WrongType;
    return true; // members the client does not read
}

// The kind of failure a case must end in.
bool failedAsExpected(const Failure &failure, const Case &c)
{
    const Failure::Kind expected = c.kind == Kind::Transport || Hostile::refusedAsBomb(c) ? Failure::Kind::Transport
                                                                                        : Failure::Kind::Decoding;
    return failure.kind() == expected;
}


} // namespace

class TestHostileLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<RawHttpServer> m_raw;

    void serve(const Case &c, const QByteArray &method, const QByteArray &path)
    {
        m_raw = Hostile::serve(c, *m_server, method, path, [this](const QString &base) {
            m_program->setConfig(TestSupport::ProgramFixture::configFor(base));
        });
    }

    // Every method and path the client sent, wherever the case was served from.
    QStringList sent() const
    {
        QStringList lines;
        if (m_raw) {
            for (const QByteArray &line : m_raw->requestLines())
                lines.append(QString::fromLatin1(line.left(line.lastIndexOf(' '))));
        }
        for (const Request &r : m_server->requests())
            lines.append(QString::fromLatin1(r.method + ' ' + r.path));
        return lines;
    }

    // A call without a deadline on a trickling server: pending however long the clock runs,
    // the loop running, and a transport failure once the server drops the connection.
    template<typename T>
    void checkTrickle(const Future<T> &future)
    {
        QVERIFY(Hostile::waitForTrickle(*m_raw));
        m_program->clock().advance(24LL * 60 * 60 * 1000);
        QVERIFY(Hostile::eventLoopRuns());
        QVERIFY(!future.isFinished());
        m_raw.reset();
        QCOMPARE(await(future).failure().kind(), Failure::Kind::Transport);
    }

    // The cases of each sample, with the sample's name in the "variant" column.
    void addRowsWith(const QList<std::pair<QString, Hostile::Sample>> &samples)
    {
        Hostile::addRows("variant", samples);
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("hostilelists"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
        QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-lists")).ok());
    }
    void cleanup()
    {
        m_raw.reset();
        m_program.reset();
    }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // Reading either list, and a screen's copy of the watchlist's ids refreshed from it.
    void readList_data()
    {
        addRowsWith({ { "watchlist", listSample("watchlist") }, { "history", listSample("history") } });
    }
    void readList()
    {
        QFETCH(QString, variant);
        const QString list = variant;
        const Case c = Hostile::fetchCase();
        serve(c, "GET", "/auth/" + list.toLatin1());
        const bool watchlist = list == "watchlist";
        const auto future = watchlist ? ListsClient::getWatchlist() : ListsClient::getHistory();
        if (c.transport == Transport::Trickle)
            return checkTrickle(future);

        const auto result = await(future);
        const bool ok = readSucceeds(c, list);
        QVERIFY2(result.ok() == ok, qPrintable(result.failure().textForm().left(200)));
        if (!ok) {
            QVERIFY(failedAsExpected(result.failure(), c));
            QVERIFY(!result.failure().message().isEmpty());
        } else {
            const QJsonArray sent = QJsonDocument::fromJson(c.plainBody()).object().value(list).toArray();
            QCOMPARE(result.value().size(), sent.size());
            if (c.kind == Kind::HugeString)
                QCOMPARE(result.value().first().animeTitle, std::optional<QString>(Hostile::hugeString()));
            if (c.kind == Kind::OddId) // the very title, never a neighbour a double would round to
                QCOMPARE(result.value().first().animeId, *Hostile::oddIdNames(c));
        }
        if (!watchlist)
            return;

        // The same answer refreshing a screen's ids: kept as they were unless the read was good.
        QSet<qint64> ids { 42 };
        bool refreshed = false;
        bool done = false;
        QObject screen;
        ListsClient::refreshWatchlistIds(&screen, &ids, [&](bool r) {
            refreshed = r;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(refreshed, ok);
        QCOMPARE(ids, ok ? ListsClient::idsOf(result.value()) : QSet<qint64> { 42 });
    }

    // Adding to the history reads it first: nothing is deleted or posted unless that read was good.
    void addToHistory_data() { addRowsWith({ { "history", listSample("history") } }); }
    void addToHistory()
    {
        const Case c = Hostile::fetchCase();
        serve(c, "GET", "/auth/history");
        m_server->fallback([](const Request &) { return Reply::json(200, "{}"); });
        const auto future = ListsClient::addToHistory(7, "https://img.test/7.jpg", "Title 7");
        if (c.transport == Transport::Trickle) {
            checkTrickle(future);
            QCOMPARE(sent().filter(QRegularExpression("^(POST|DELETE)")), QStringList());
            return;
        }
        const auto result = await(future);
        const bool readOk = readSucceeds(c, "history");
        QVERIFY2(result.ok() == readOk, qPrintable(result.failure().textForm().left(200)));
        const QStringList writes = sent().filter(QRegularExpression("^(POST|DELETE)"));
        if (!readOk) {
            QVERIFY(failedAsExpected(result.failure(), c));
            QCOMPARE(writes, QStringList());
        } else {
            QVERIFY(writes.contains("POST /auth/history"));
        }
    }

    // Adding to the watchlist reads the body only when it was refused; a refusal of any shape is
    // a failure, never a success.
    void addToWatchlist_data()
    {
        addRowsWith({ { "refused", { parse("{'message':'already listed','codes':[409]}"), 400, "message", "codes" } },
                                { "accepted", { parse("{'message':'added','codes':[1]}"), 200, "message", "codes" } } });
    }
    void addToWatchlist()
    {
        QFETCH(QString, variant);
        const QString answer = variant;
        const Case c = Hostile::fetchCase();
        serve(c, "POST", "/auth/watchlist");
        const auto future = ListsClient::addToWatchlist(7, "https://img.test/7.jpg", "Title 7");
        if (c.transport == Transport::Trickle)
            return checkTrickle(future);
        const auto result = await(future);
        if (c.kind == Kind::Transport || Hostile::refusedAsBomb(c)) {
            QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
            return;
        }
        if (answer == "accepted") {
            QVERIFY2(result.ok(), qPrintable(result.failure().textForm().left(200))); // 200 alone decides
            return;
        }
        QVERIFY(!result.ok());
        // The refusal's own words when its body reads as an object; else the decoder's failure.
        const bool readable = c.kind == Kind::Sample || c.kind == Kind::WrongCharset || c.kind == Kind::HugeString
                || c.kind == Kind::HugeArray || c.isMemberChange();
        QCOMPARE(result.failure().kind(), readable ? Failure::Kind::Plain : Failure::Kind::Decoding);
        if (readable)
            QVERIFY(result.failure().message().startsWith("Failed to add to watchlist: "));
        if (c.kind == Kind::Sample)
            QCOMPARE(result.failure().message(), QStringLiteral("Failed to add to watchlist: already listed"));
    }

    // The four deletions look only at the status: any body of a 200 is a success, and only a
    // broken connection is a failure.
    void deletions_data()
    {
        addRowsWith({ { "removeFromWatchlist", { parse("{'message':'removed','ids':[7]}"), 200, "message", "ids" } },
                                   { "clearWatchlist", { parse("{'message':'cleared','ids':[7]}"), 200, "message", "ids" } },
                                   { "removeFromHistory", { parse("{'message':'removed','ids':[7]}"), 200, "message", "ids" } },
                                   { "clearHistory", { parse("{'message':'cleared','ids':[7]}"), 200, "message", "ids" } } });
    }
    void deletions()
    {
        QFETCH(QString, variant);
        const QString operation = variant;
        const Case c = Hostile::fetchCase();
        const QMap<QString, std::pair<QByteArray, std::function<Future<Done>()>>> calls = {
            { "removeFromWatchlist", { "/auth/watchlist/7", [] { return ListsClient::removeFromWatchlist(7); } } },
            { "clearWatchlist", { "/auth/watchlist", [] { return ListsClient::clearWatchlist(); } } },
            { "removeFromHistory", { "/auth/history/7", [] { return ListsClient::removeFromHistory(7); } } },
            { "clearHistory", { "/auth/history", [] { return ListsClient::clearHistory(); } } },
        };
        const auto &[path, call] = calls.value(operation);
        serve(c, "DELETE", path);
        const auto future = call();
        if (c.transport == Transport::Trickle)
            return checkTrickle(future);
        const auto result = await(future);
        const bool broken = c.kind == Kind::Transport || Hostile::refusedAsBomb(c);
        QVERIFY2(result.ok() == !broken, qPrintable(result.failure().textForm().left(200)));
        if (broken)
            QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
    }
};

QTEST_GUILESS_MAIN(TestHostileLists)
#include "tst_hostilelists.moc"
