/*
 * Checks the HTTP client over real local connections: what it sends, how it reports statuses,
 * deadlines and broken transfers, and how bodies become text and JSON. Most cases program a reply
 * on the shared TestHttpServer, make one call and compare both the result and the recorded
 * request; answers that need exact bytes or a wording of their own come from a RawHttpServer
 * created in the case. A response with any status is a successful result at this level. Turning it
 * into an accepted value or a failure is the job of expectStatus() and the HttpBody functions,
 * which are tested on top of it.
 */
#include "Clock.h"
#include "Config.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/HttpClient.h"

#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using HeaderPairs = QList<std::pair<QByteArray, QByteArray>>;
using TestSupport::await;

namespace {

const QString kPersian = QString::fromUtf8("سلام دنیا");
// Built by plain concatenation, which is valid JSON because the text holds no quote or backslash.
const QByteArray kPersianJson = QByteArray(R"({"name":")") + kPersian.toUtf8() + "\"}";

// What the HTTP stack adds to every request by itself; anything beyond these and the call's own
// header set is a header we should not have sent.
QList<QByteArray> clientDefaults(const QByteArray &method)
{
    // Given in lower case, since header names are compared without regard to case.
    QList<QByteArray> names = { "accept-encoding", "host", "user-agent" };
    // Of the methods used here only POST carries a body, so a length is expected for it alone.
    if (method == "POST")
        names.append("content-length");
    return names;
}

// Sorts as well as lowers, so a comparison depends on which headers were sent and not on their
// order. The list is taken by value and the caller's stays as it was.
QList<QByteArray> sortedLower(QList<QByteArray> names)
{
    for (QByteArray &n : names)
        n = n.toLower();
    std::sort(names.begin(), names.end());
    return names;
}

// Picks the client function by method name so that one test body serves every row. A method other
// than POST or DELETE falls through to GET, so a misspelt row would quietly test a GET.
Future<HttpResponse> call(const QByteArray &method, const QUrl &url, const HttpHeaders &headers, int timeoutMs = 0)
{
    if (method == "POST")
        return HttpClient::post(url, headers, R"({"a":1})", timeoutMs);
    if (method == "DELETE")
        return HttpClient::deleteResource(url, headers, timeoutMs);
    return HttpClient::get(url, headers, timeoutMs);
}

// Call it only with a successful result. A missing or non-string member gives an empty string,
// which differs from every name expected here.
QString jsonName(const Result<QJsonDocument> &document)
{
    return document.value().object().value("name").toString();
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Each case gets fresh services on a hand-driven clock; the data functions, which run before a
    // case's init(), see the suite's own.
    std::unique_ptr<TestSupport::ProgramFixture> m_suite;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Reads the server's address, so the server must exist first. The address set here is the one
    // the cases expect back in X-User-Email.
    ConfigValues config() const
    {
        ConfigValues values = TestSupport::ProgramFixture::configFor(m_server->baseUrl());
        values.catalogueUserEmail = QStringLiteral("catalogue@zorvane.test");
        return values;
    }

private slots:
    void initTestCase()
    {
        // The server comes first because config() asks it for its base URL.
        m_server = std::make_unique<TestHttpServer>();
        m_suite = std::make_unique<TestSupport::ProgramFixture>(config());
    }
    void init()
    {
        // The cases count requests and look at the first one recorded, so each has to start from
        // an empty server.
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(config(), TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup() { m_program.reset(); }
    // The suite's fixture was configured with the server's address, so it goes before the server
    // does.
    void cleanupTestCase()
    {
        m_suite.reset();
        m_server.reset();
    }

    // Each kind of call sends exactly its own headers, and the client adds nothing of ours.
    void headerSets_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<HttpHeaders>("headers");
        QTest::addColumn<HeaderPairs>("expected");
        using Pairs = HeaderPairs;
        // The pair is written out by hand; the token means nothing to the server and just has to
        // arrive unchanged.
        const HttpHeaders authenticated = { { "Content-Type", "application/json" },
                                            { "Authorization", "Bearer tok-123" } };
        const Pairs authenticatedSent = { { "authorization", "Bearer tok-123" }, { "content-type", "application/json" } };

        // catalogueHeaders() is evaluated here, before init(), so the address comes from the
        // suite's fixture. Both fixtures use config(), so the value is the same as in the case
        // itself.
        QTest::newRow("catalogue read") << QByteArray("GET") << HttpClient::catalogueHeaders()
                                        << Pairs { { "x-user-email", "catalogue@zorvane.test" } };
        QTest::newRow("account POST") << QByteArray("POST") << HttpClient::accountHeaders()
                                      << Pairs { { "content-type", "application/json" } };
        QTest::newRow("outside GET") << QByteArray("GET") << HttpClient::outsideHeaders() << Pairs {};
        // A body is sent without a declared type. Should a layer underneath fill one in, the
        // comparison of names in headerSets() shows it as an extra header.
        QTest::newRow("outside POST: no invented Content-Type") << QByteArray("POST") << HttpClient::outsideHeaders()
                                                                << Pairs {};
        QTest::newRow("authenticated GET") << QByteArray("GET") << authenticated << authenticatedSent;
        QTest::newRow("authenticated POST") << QByteArray("POST") << authenticated << authenticatedSent;
        QTest::newRow("authenticated DELETE") << QByteArray("DELETE") << authenticated << authenticatedSent;
    }
    void headerSets()
    {
        QFETCH(QByteArray, method);
        QFETCH(HttpHeaders, headers);
        QFETCH(HeaderPairs, expected);
        m_server->reply(method, "/probe", Reply::json(200, "{}"));

        const auto response = await(call(method, HttpClient::endpoint("/probe"), headers));
        QVERIFY2(response.ok(), qPrintable(response.failure().textForm()));
        // Exactly one request: a silent repeat would pass the header checks below but not this
        // one.
        QCOMPARE(m_server->requestCount(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, method);

        // Expected names are the stack's own plus the row's. For the account POST that gives
        // accept-encoding, content-length, content-type, host, user-agent.
        QList<QByteArray> names = clientDefaults(method);
        for (const auto &pair : expected) {
            names.append(pair.first);
            QCOMPARE(request.header(pair.first), pair.second);
        }
        // Comparing the complete lists catches additions as well as omissions, which looking up
        // the expected headers one by one would not. Joined into one string, both lists appear in
        // full when the check fails.
        QCOMPARE(request.headerNames().join(", "), sortedLower(names).join(", "));
    }

    void endpointIsBaseFollowedByPath()
    {
        // The two are simply put together, so the path has to bring its own leading slash.
        QCOMPARE(HttpClient::endpoint("/animes/42"), QUrl(m_server->baseUrl() + "/animes/42"));
    }

    void postSendsTheBodyAsGiven()
    {
        m_server->reply("POST", "/auth/history", Reply::json(200, "{}"));
        // Compared byte for byte on arrival, so escaping the Persian letters or reformatting the
        // JSON on the way would fail.
        const QByteArray body = QByteArray(R"({"anime_id":1,"anime_title":")") + kPersian.toUtf8() + "\"}";
        const auto response = await(HttpClient::post(HttpClient::endpoint("/auth/history"), HttpClient::accountHeaders(), body));
        QVERIFY(response.ok());
        QCOMPARE(m_server->requests().first().body, body);
    }

    // The reason phrase is what the server wrote, not one derived from the status.
    void reasonPhraseComesFromTheResponse_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        // A phrase that belongs to no status: a client that looked it up from the number would
        // report the standard one for 500 instead.
        QTest::newRow("500 with its own phrase") << 500 << QByteArray("Teapot Overflow");
        QTest::newRow("200 with its own phrase") << 200 << QByteArray("Fine Thanks");
        QTest::newRow("400 standard") << 400 << QByteArray("Bad Request");
    }
    void reasonPhraseComesFromTheResponse()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        // The raw server sends the status line exactly as given here, so the phrase is free to
        // disagree with the status.
        RawHttpServer raw(RawHttpServer::answer(status, reason, { { "Content-Type", "application/json" } }, "{}"));
        const auto response = await(HttpClient::get(raw.url("/x"), HttpClient::outsideHeaders()));
        QVERIFY2(response.ok(), qPrintable(response.failure().textForm()));
        QCOMPARE(response.value().status, status);
        QCOMPARE(response.value().reasonPhrase, QString::fromLatin1(reason));
        QCOMPARE(response.value().body, QByteArray("{}"));
        // Asked for in lower case although sent as Content-Type: header lookup ignores case.
        QCOMPARE(response.value().header("content-type"), QByteArray("application/json"));
    }

    // Success is 200 alone unless the operation accepts a range; 204 and 304 are no better than 500.
    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("success");
        for (int status : { 200, 201, 204, 304, 400, 401, 404, 500 })
            QTest::addRow("%d, 200 only", status) << status << 200 << 200 << (status == 200);
        // 299 is the last status inside the range and 304 lies beyond it, so both sides of the
        // upper bound are covered.
        for (int status : { 200, 201, 204, 299, 304, 401 })
            QTest::addRow("%d, 200 to 299", status) << status << 200 << 299 << (status >= 200 && status < 300);
        // With 201 to 201, a plain 200 is a failure: the range replaces the default and does not
        // add to it.
        QTest::newRow("200, 201 only") << 200 << 201 << 201 << false;
        QTest::newRow("201, 201 only") << 201 << 201 << 201 << true;
    }
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, success);
        Reply reply = Reply::withStatus(status);
        // HTTP allows no body with 204 and 304, so those two get a bare reply.
        if (status != 204 && status != 304)
            reply = Reply::json(status, R"({"ok":true})");
        m_server->reply("GET", "/slider", reply);

        const auto raw = await(HttpClient::get(HttpClient::endpoint("/slider"), HttpClient::catalogueHeaders()));
        // Even a 404 or 500 passes here, because the exchange itself worked. The status is judged
        // afterwards by expectStatus().
        QVERIFY2(raw.ok(), qPrintable(raw.failure().textForm()));
        QCOMPARE(raw.value().status, status);
        // Both ends of the range are included, so { 200, 200 } accepts 200 and nothing else.
        const auto checked = expectStatus(raw, QStringLiteral("Failed to load slider"), StatusRange { first, last });
        QCOMPARE(checked.ok(), success);
        if (!success) {
            QCOMPARE(checked.failure().kind(), Failure::Kind::Plain);
            // The text is the operation's own message behind "Exception: "; neither the status nor
            // the body appears in it.
            QCOMPARE(checked.failure().textForm(), QStringLiteral("Exception: Failed to load slider"));
        }
    }

    void expectStatusPassesFailuresOn()
    {
        const Result<HttpResponse> failed = Failure::transport("Connection refused");
        // There is no status to judge, so the earlier failure comes back unchanged and the message
        // given here is not used.
        QCOMPARE(expectStatus(failed, "Failed to load genres").failure(), Failure::transport("Connection refused"));
    }

    // A deadline counts from the request; an answer after it is a time-out even when it is 200,
    // one before it is the answer. The server holds its answer until the clock has moved.
    void deadlines_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("answerAtMs");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("title, answered at 15 s") << 20000 << 15000 << false;
        QTest::newRow("title, answered at 19.999 s") << 20000 << 19999 << false;
        // The limit itself is already too late: 19999 ms is in time, 20000 ms is not.
        QTest::newRow("title, answered at 20 s") << 20000 << 20000 << true;
        QTest::newRow("title, answered at 21 s") << 20000 << 21000 << true;
        QTest::newRow("account POST, answered at 14 s") << 15000 << 14000 << false;
        QTest::newRow("account POST, answered at 16 s") << 15000 << 16000 << true;
        QTest::newRow("start check, answered at 4 s") << 5000 << 4000 << false;
        QTest::newRow("start check, answered at 6 s") << 5000 << 6000 << true;
        // A limit of 0 means no deadline at all; 86400000 ms is 24 hours.
        QTest::newRow("no limit, answered a day later") << 0 << 86400000 << false;
    }
    void deadlines()
    {
        QFETCH(int, limitMs);
        QFETCH(int, answerAtMs);
        QFETCH(bool, timedOut);
        ManualClock &clock = m_program->clock();
        Reply reply = Reply::json(200, R"({"id":1})");
        // Has to be set before the reply is registered, so that the answer stays back until
        // releaseHeld().
        reply.hold = true;
        m_server->reply("GET", "/animes/1", reply);

        const auto future = HttpClient::get(HttpClient::endpoint("/animes/1"), HttpClient::catalogueHeaders(), limitMs);
        // The clock must not move before the request has reached the server; otherwise the time
        // would not be counted against a call under way.
        QVERIFY(m_server->waitForHeld(1));
        clock.advance(answerAtMs);
        // Checked before the answer is released. A timed-out call is finished as soon as the clock
        // passes the limit, without waiting for the server, while a call still in time has nothing
        // to finish it yet.
        QCOMPARE(future.isFinished(), timedOut);
        // Released in the timed-out rows too, because they need a late answer to show that it is
        // ignored.
        m_server->releaseHeld();
        const auto result = await(future);

        if (timedOut) {
            QCOMPARE(result.failure().kind(), Failure::Kind::Timeout);
            QCOMPARE(result.failure().textForm(), HttpClient::timeoutText(limitMs));
            // Negative check: the late answer changes nothing.
            QTest::qWait(50);
            // One result, still the time-out: the answer that came afterwards neither added a
            // second result nor replaced the first.
            QCOMPARE(future.resultCount(), 1);
            QCOMPARE(future.result().failure().kind(), Failure::Kind::Timeout);
        } else {
            QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
            QCOMPARE(result.value().body, QByteArray(R"({"id":1})"));
            // Objects handed to deleteLater() go when their event is processed. It is processed
            // here by hand so that a timer already given up is not counted as pending.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(clock.pendingTimers(), 0); // an answered call leaves no deadline behind
        }
    }

    void timeoutText_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 s") << 20000 << "The request timed out: no answer within 20 seconds";
        QTest::newRow("15 s") << 15000 << "The request timed out: no answer within 15 seconds";
        // Whole seconds are written without decimals, anything else with three: 1500 ms becomes
        // 1.500.
        QTest::newRow("1.5 s") << 1500 << "The request timed out: no answer within 1.500 seconds";
    }
    void timeoutText()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(HttpClient::timeoutText(ms), text);
        // Time-outs show their message as it is, without the "Exception: " that plain failures
        // get.
        QCOMPARE(Failure::timeout(HttpClient::timeoutText(ms)).textForm(), text);
    }

    // No answer at all is the client's own failure, with the client's own text.
    void transportFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("transfer broken after the headers") << "broken";
    }
    void transportFailures()
    {
        QFETCH(QString, kind);
        QUrl url;
        if (kind == "refused") {
            // Nothing listens on this port, so the attempt is refused at once and no programmed
            // reply is involved.
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/slider").arg(closedLocalPort()));
        } else {
            Reply reply = Reply::json(200, R"({"long":"body"})");
            // The 200 has already arrived when the connection breaks, so this row shows that a
            // good status does not rescue an incomplete transfer.
            reply.breakTransfer = true;
            m_server->reply("GET", "/slider", reply);
            url = HttpClient::endpoint("/slider");
        }
        const auto result = await(HttpClient::get(url, HttpClient::catalogueHeaders()));
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
        QVERIFY(!result.failure().message().isEmpty());
        QCOMPARE(result.failure().textForm(), result.failure().message()); // no prefix of ours
        // The wording belongs to the client's network layer, so just the word that names the cause
        // is checked.
        if (kind == "refused")
            QVERIFY2(result.failure().message().contains("refused", Qt::CaseInsensitive),
                     qPrintable(result.failure().message()));
    }

    // A body that stops before its end is never an answer, however it was framed; repeated,
    // because whether the close comes together with the last data is a matter of timing.
    void cutBodiesFail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                                   "Connection: close\r\n\r\n";
        // Chunk sizes are hexadecimal: 10 means 16 bytes. The first chunk is complete with
        // {"name":"abcdefg, while the second promises 16 bytes and brings 4.
        QTest::newRow("chunked, cut inside a chunk") << chunked + "10\r\n{\"name\":\"abcdefg\r\n10\r\nhijk";
        // The one chunk is complete, but the zero-size chunk that marks the end is absent. This is
        // the hardest case to notice, since no announced byte is lacking.
        QTest::newRow("chunked, no last chunk") << chunked + "10\r\n{\"name\":\"abcdefg\r\n";
        // The lone 1 has no line end after it, so it may be the start of a longer size such as 10.
        QTest::newRow("chunked, cut inside a size line") << chunked + "10\r\n{\"name\":\"abcdefg\r\n1";
        // Announces 40 bytes and sends 12, so the close comes 28 bytes early.
        QTest::newRow("shorter than its length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                              "Content-Length: 40\r\n\r\n{\"name\":\"abc");
    }
    void cutBodiesFail()
    {
        QFETCH(QByteArray, answer);
        RawHttpServer raw(answer);
        // A single success among the 20 runs fails the case, and the message names the run in
        // which it happened.
        for (int run = 0; run < 20; ++run) {
            const auto result = await(HttpClient::get(raw.url("/genres"), HttpClient::catalogueHeaders()));
            QVERIFY2(!result.ok(), qPrintable(QStringLiteral("run %1 took a cut body for an answer").arg(run)));
            QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
        }
    }

    // A call whose waiter gives up ends its transfer: the server sees its connection closed.
    void abandonedCallsCloseTheirConnection()
    {
        RawHttpServer trickle(RawHttpServer::answer(200, "OK", { { "Content-Type", "application/json" } }, kPersianJson),
                              RawHttpServer::Ending::Close, 1000);
        auto future = HttpClient::get(trickle.url("/slider"), HttpClient::catalogueHeaders());
        // Cancelling before the connection exists would make the count of 0 below true from the
        // start and prove nothing.
        QTRY_COMPARE(trickle.openConnections(), 1);
        future.cancel();
        // Counted on the server's side: marking the future cancelled while the transfer went on
        // would not bring this to 0.
        QTRY_COMPARE(trickle.openConnections(), 0);
        QVERIFY(future.isCanceled());
    }

    void redirectsAreFollowed_data()
    {
        QTest::addColumn<int>("status");
        // All five are followed alike for a GET, whether the move is permanent or temporary.
        for (int status : { 301, 302, 303, 307, 308 })
            QTest::addRow("%d", status) << status;
    }
    void redirectsAreFollowed()
    {
        QFETCH(int, status);
        Reply moved = Reply::withStatus(status);
        // The target is a bare path, so it has to be resolved against the address of the first
        // request.
        moved.headers = { { "Location", "/new-home" } };
        m_server->reply("GET", "/old-home", moved);
        m_server->reply("GET", "/new-home", Reply::json(200, kPersianJson));

        const auto result = await(HttpClient::get(HttpClient::endpoint("/old-home"), HttpClient::catalogueHeaders()));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(result.value().status, 200);
        QCOMPARE(jsonName(HttpBody::byByteRule(result.value().body)), kPersian);
        // Both hops are recorded: /old-home first, then /new-home at index 1.
        QCOMPARE(m_server->requestCount(), 2);
        // The call's own header has to travel with the redirect, or the second request would
        // arrive without the user's address.
        QCOMPARE(m_server->requests().at(1).header("X-User-Email"), QByteArray("catalogue@zorvane.test"));
    }

    // A cookie set by one answer is never sent back, neither on a redirect nor on the next call.
    void cookiesAreNotKept()
    {
        Reply setsCookie = Reply::withStatus(302);
        // Path=/ makes the cookie apply to every address used here, so a client that kept cookies
        // would have to send it to /second and /third.
        setsCookie.headers = { { "Set-Cookie", "session=abc; Path=/" }, { "Location", "/second" } };
        m_server->reply("GET", "/first", setsCookie);
        Reply alsoSets = Reply::json(200, "{}");
        // The second cookie comes with a final answer, not a redirect, so keeping it would show in
        // the later, separate call to /third.
        alsoSets.headers = { { "Set-Cookie", "other=xyz; Path=/" } };
        m_server->reply("GET", "/second", alsoSets);
        m_server->reply("GET", "/third", Reply::json(200, "{}"));

        QVERIFY(await(HttpClient::get(HttpClient::endpoint("/first"), HttpClient::catalogueHeaders())).ok());
        QVERIFY(await(HttpClient::get(HttpClient::endpoint("/third"), HttpClient::catalogueHeaders())).ok());
        const auto requests = m_server->requests();
        // /first, /second and /third, in three requests from two calls. The count guards the loop
        // below, which would pass on an empty list.
        QCOMPARE(requests.size(), 3);
        for (const auto &request : requests)
            QVERIFY2(!request.hasHeader("Cookie"), request.path.constData());
    }

    // Byte rule: the body is UTF-8 whatever the Content-Type claims.
    void byteRule_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("json, Persian") << QByteArray("application/json") << kPersianJson << true;
        // The declared charset is wrong on purpose. Following it would turn each Persian letter
        // into two Latin-1 characters, and the name would no longer match.
        QTest::newRow("declared ISO-8859-1, still UTF-8") << QByteArray("text/plain; charset=ISO-8859-1") << kPersianJson << true;
        QTest::newRow("declared windows-1256, still UTF-8") << QByteArray("application/json; charset=windows-1256")
                                                            << kPersianJson << true;
        // C3 opens a two-byte character, but 28 is a plain "(" and no continuation byte, so the
        // sequence is malformed.
        QTest::newRow("malformed continuation") << QByteArray("application/json") << QByteArray("{\"name\":\"\xC3\x28\"}")
                                                << false;
        // Read as UTF-8, D3 opens a two-byte character and needs a byte from 80 to BF next; E1 is
        // outside that range.
        QTest::newRow("windows-1256 bytes are not UTF-8") << QByteArray("application/json")
                                                          << QByteArray("{\"name\":\"\xD3\xE1\xC7\xE3\"}") << false;
        QTest::newRow("not JSON") << QByteArray("application/json") << QByteArray("<html>oops</html>") << false;
        QTest::newRow("empty") << QByteArray("application/json") << QByteArray() << false;
    }
    void byteRule()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        Reply reply = Reply::json(200, body);
        // Replaces the type that Reply::json() would announce, so it has to come after that call.
        reply.contentType = contentType;
        m_server->reply("GET", "/auth/watchlist", reply);

        const auto response = await(HttpClient::get(HttpClient::endpoint("/auth/watchlist"), HttpClient::outsideHeaders()));
        QVERIFY(response.ok());
        // The response keeps the bytes exactly as received; nothing is decoded until a body rule
        // is applied.
        QCOMPARE(response.value().body, body);
        const auto document = HttpBody::byByteRule(response.value().body);
        // Malformed UTF-8, text that is not JSON and an empty body all end in the same kind of
        // failure, so a caller has one case to handle.
        QCOMPARE(document.ok(), decodes);
        if (decodes)
            QCOMPARE(jsonName(document), kPersian);
        else
            QCOMPARE(document.failure().kind(), Failure::Kind::Decoding);
    }

    // Strict UTF-8 refuses every malformed form rather than replacing it.
    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Persian") << kPersian.toUtf8() << true;
        // These four bytes are one character, U+1F3AC. A QString holds it as a surrogate pair, and
        // encoding it again must give the same four bytes.
        QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x8E\xAC") << true;
        // The z also ends the hexadecimal escape: a letter from a to f in its place would be read
        // as another digit of it.
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
        // D8 opens a two-byte character and the input ends there, so the check must not stop at
        // the last byte without noticing that one is still due.
        QTest::newRow("truncated at the end") << QByteArray("\xD8") << false;
        QTest::newRow("truncated inside") << QByteArray("\xE2\x82z") << false;
        // By arithmetic C0 AF would give 2F, a slash, but UTF-8 demands the shortest form, so two
        // bytes for it are invalid.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        // Would give U+D800, half of a surrogate pair, which is no character of its own and has no
        // valid UTF-8 form.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        // Would give 110000, the first value past the end of Unicode.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("0xFF") << QByteArray("\xFF") << false;
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const auto text = HttpBody::decodeUtf8(bytes);
        QCOMPARE(text.ok(), valid);
        // Encoding the text again must give the original bytes; a replacement character slipped in
        // anywhere would change them.
        if (valid)
            QCOMPARE(text.value().toUtf8(), bytes);
        else
            QCOMPARE(text.failure().kind(), Failure::Kind::Decoding);
        // The same check without decoding, for bodies read as bytes.
        const auto checked = HttpBody::checkedUtf8(bytes);
        QCOMPARE(checked.ok(), valid);
        if (valid)
            QCOMPARE(checked.value(), bytes);
    }

    // Text rule: the declared charset; application/json without one is UTF-8; anything else
    // without one is Latin-1.
    void textRule_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("expected"); // the "name" member, or invalid for a decoding failure

        const QByteArray arabicWindows = "{\"name\":\"\xD3\xE1\xC7\xE3\"}"; // "سلام" in windows-1256
        // The 8 Persian letters take two bytes each and the space one, so the 9 characters become
        // 17 when every byte is read as a character.
        const QString latin1OfPersian = QString::fromLatin1(kPersian.toUtf8());

        QTest::newRow("json without charset: UTF-8") << QByteArray("application/json") << kPersianJson << QVariant(kPersian);
        // The media type is matched without regard to case, otherwise this row would fall into the
        // Latin-1 default.
        QTest::newRow("JSON type in capitals") << QByteArray("Application/JSON") << kPersianJson << QVariant(kPersian);
        // A parameter other than charset must not be mistaken for one, nor keep the type from
        // being recognised as JSON.
        QTest::newRow("json with other parameter") << QByteArray("application/json; version=2") << kPersianJson
                                                  << QVariant(kPersian);
        QTest::newRow("charset utf-8") << QByteArray("text/plain; charset=utf-8") << kPersianJson << QVariant(kPersian);
        QTest::newRow("charset utf8, no dash") << QByteArray("application/json; charset=UTF8") << kPersianJson
                                               << QVariant(kPersian);
        // The three bytes EF BB BF are valid UTF-8 but no part of the JSON, so they have to be
        // dropped before parsing.
        QTest::newRow("byte-order mark first") << QByteArray("application/json") << "\xEF\xBB\xBF" + kPersianJson
                                               << QVariant(kPersian);
        // The quotes belong to the header's syntax and not to the charset's name; the space after
        // the semicolon is optional.
        QTest::newRow("charset quoted, no space") << QByteArray("text/html;charset=\"UTF-8\"") << kPersianJson
                                                  << QVariant(kPersian);
        // Shows that a declared charset beats the JSON default: as UTF-8 these bytes would be
        // refused.
        QTest::newRow("windows-1256") << QByteArray("application/json; charset=windows-1256") << arabicWindows
                                      << QVariant(QString::fromUtf8("سلام"));
        QTest::newRow("text/plain without charset: Latin-1") << QByteArray("text/plain") << kPersianJson
                                                             << QVariant(latin1OfPersian);
        // The single byte E9 is é in Latin-1, though on its own it would be malformed UTF-8.
        QTest::newRow("ISO-8859-1 declared") << QByteArray("application/json; charset=ISO-8859-1")
                                             << QByteArray("{\"name\":\"caf\xE9\"}") << QVariant(QString::fromUtf8("café"));
        // The declaration wins even where it is evidently wrong: the result is garbled but is not
        // a failure.
        QTest::newRow("ISO-8859-1 declared over UTF-8 bytes") << QByteArray("application/json; charset=iso-8859-1")
                                                              << kPersianJson << QVariant(latin1OfPersian);
        // Choosing UTF-8 by default is as strict as declaring it; there is no falling back to
        // Latin-1 when the bytes do not fit.
        QTest::newRow("malformed UTF-8 under json") << QByteArray("application/json")
                                                    << QByteArray("{\"name\":\"\xC3\x28\"}") << QVariant();
        QTest::newRow("malformed UTF-8 under declared utf-8") << QByteArray("text/plain; charset=UTF-8")
                                                              << QByteArray("{\"name\":\"\xFF\"}") << QVariant();
        // Latin-1 gives every byte a character, so decoding cannot fail: C3 becomes Ã and 28 stays
        // "(".
        QTest::newRow("same bytes as text/plain: Latin-1") << QByteArray("text/plain")
                                                           << QByteArray("{\"name\":\"\xC3\x28\"}")
                                                           << QVariant(QString::fromLatin1("\xC3("));
        // A charset that cannot be decoded is a failure, although the type is JSON and the bytes
        // would be good UTF-8.
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-no-such-charset") << kPersianJson
                                         << QVariant();
        // The text decodes as Latin-1; it is the JSON parsing after it that fails.
        QTest::newRow("not JSON") << QByteArray("text/html") << QByteArray("<p>Bad Gateway</p>") << QVariant();
    }
    void textRule()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, expected);
        Reply reply = Reply::json(200, body);
        reply.contentType = contentType;
        m_server->reply("GET", "/genres", reply);

        const auto response = await(HttpClient::get(HttpClient::endpoint("/genres"), HttpClient::catalogueHeaders()));
        QVERIFY(response.ok());
        QCOMPARE(response.value().header("Content-Type"), contentType);
        const auto document = HttpBody::byTextRule(response.value());
        // An invalid QVariant in the row means a decoding failure is expected, so its validity
        // doubles as the expected success.
        QCOMPARE(document.ok(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(jsonName(document), expected.toString());
        else
            QCOMPARE(document.failure().kind(), Failure::Kind::Decoding);
    }

    // An answer without any Content-Type is "anything else": Latin-1.
    void textRuleWithoutContentType()
    {
        // The empty header list is what matters: the answer goes out with no Content-Type at all.
        RawHttpServer raw(RawHttpServer::answer(200, "OK", {}, kPersianJson));
        const auto response = await(HttpClient::get(raw.url("/update_info_win.json"), HttpClient::outsideHeaders()));
        QVERIFY(response.ok());
        // Makes sure the type is really absent; had a default been filled in on the way, the case
        // would be testing another rule.
        QVERIFY(!response.value().hasHeader("Content-Type"));
        const auto document = HttpBody::byTextRule(response.value());
        QVERIFY(document.ok());
        // The name arrives garbled, byte by byte as Latin-1, even though the body is good UTF-8
        // JSON.
        QCOMPARE(jsonName(document), QString::fromLatin1(kPersian.toUtf8()));
    }

    void typeChecks()
    {
        // Well-formed JSON with the wrong outer type counts as a decoding failure, so callers need
        // no separate case for it.
        QCOMPARE(HttpBody::object(HttpBody::parseJson("[1]")).failure().kind(), Failure::Kind::Decoding);
        QCOMPARE(HttpBody::array(HttpBody::parseJson("{}")).failure().kind(), Failure::Kind::Decoding);
        QVERIFY(HttpBody::object(HttpBody::parseJson(R"({"a":[]})")).ok());
        QVERIFY(HttpBody::array(HttpBody::parseJson("[]")).ok());
        // JSON scalars are not bodies we accept.
        QCOMPARE(HttpBody::parseJson("null").failure().kind(), Failure::Kind::Decoding);
        const auto bad = HttpBody::parseJson("{\"a\":");
        QCOMPARE(bad.failure().kind(), Failure::Kind::Decoding);
        // Decoding failures show their message without a prefix, as transport failures and
        // time-outs do.
        QCOMPARE(bad.failure().textForm(), bad.failure().message());
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
