/*
 * Drives the eight ListsClient operations against a local HTTP server and compares both the
 * outcome handed back and the requests that reached the server. Each row starts from a fresh,
 * logged-in program fixture, while the server object is shared by the whole run and reset between
 * rows. Most tests script the server's answer first, then run an operation by name and wait for
 * it, then compare the failure text and the recorded requests. The tests of adding to the history
 * use a FakeCatalogue installed on the server, so the list left behind can be compared as well.
 * The tests of refreshWatchlistIds report through a callback and depend on the event loop running.
 */
#include "Config.h"
#include "FakeCatalogue.h"
#include "SessionStore.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/ListsClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using Request = TestHttpServer::Request;
using TestSupport::await;

namespace {

// Text outside Latin-1, so a body decoded or encoded with the wrong charset cannot compare equal
// by accident.
const QString kPersianTitle = QString::fromUtf8("شبح در پوسته");

// Consecutive ids starting at first: range(1, 3) gives 1, 2, 3, and a count of 0 gives an empty
// list.
QList<qint64> range(qint64 first, qint64 count)
{
    QList<qint64> ids;
    for (qint64 i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

// Runs one of the eight operations by name; the failure, or nothing on success.
std::optional<Failure> run(const QString &operation)
{
    // Reduces results of different value types to one optional. The explicit
    // std::optional<Failure> is needed because the two branches of the conditional must share a
    // type.
    auto failureOf = [](const auto &result) { return result.ok() ? std::nullopt : std::optional<Failure>(result.failure()); };
    if (operation == "getWatchlist")
        return failureOf(await(ListsClient::getWatchlist()));
    if (operation == "getHistory")
        return failureOf(await(ListsClient::getHistory()));
    // The argument order here is id, poster, title, while entryBody takes id, title, poster. Both
    // are strings, so a swap still compiles; the body comparison in requests() is what catches it.
    if (operation == "addToWatchlist")
        return failureOf(await(ListsClient::addToWatchlist(7, "https://img.test/7.jpg", "Title 7")));
    if (operation == "removeFromWatchlist")
        return failureOf(await(ListsClient::removeFromWatchlist(7)));
    if (operation == "clearWatchlist")
        return failureOf(await(ListsClient::clearWatchlist()));
    if (operation == "addToHistory")
        return failureOf(await(ListsClient::addToHistory(7, "https://img.test/7.jpg", "Title 7")));
    if (operation == "removeFromHistory")
        return failureOf(await(ListsClient::removeFromHistory(7)));
    if (operation == "clearHistory")
        return failureOf(await(ListsClient::clearHistory()));
    // A misspelt name ends the whole test program instead of passing as a success or a failure.
    // This is also why no return follows.
    qFatal("unknown operation %s", qPrintable(operation));
}

// These strings must match the names that run() compares against; one that run() does not know
// aborts the program.
const QStringList kOperations = { "getWatchlist",  "getHistory",         "addToWatchlist", "removeFromWatchlist",
                                  "clearWatchlist", "addToHistory",       "removeFromHistory", "clearHistory" };

// Reduces recorded requests to "METHOD path" in list order, for example "DELETE /auth/history/4".
// Comparing the whole list checks the order and the number of requests at once; headers and bodies
// have to be checked separately.
QStringList requestLines(const QList<Request> &requests)
{
    QStringList lines;
    for (const Request &r : requests)
        lines.append(QString::fromLatin1(r.method + ' ' + r.path));
    return lines;
}

} // namespace

// Qt Test finds the tests through the private slots, so a test moved out of that section no longer
// runs. A slot named x_data fills the table for slot x, and init() and cleanup() run around every
// row of that table, not just once per test.
class TestLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Rebuilt for each row, so a login or a configuration changed by one row does not reach the
    // next.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Points the current program at another server. The login made by init() stays in force, and
    // the next init() builds a fixture with the usual address again.
    void useServerAt(const QString &baseUrl) { m_program->setConfig(TestSupport::ProgramFixture::configFor(baseUrl)); }

private slots:
    // Runs once, before the first test. The store is selected before it is wiped, and the server
    // made here serves every test, so its address stays the same between rows.
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("lists"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    // A logged-in user, talking to the test server.
    void init()
    {
        // Comes first so that answers and recorded requests of the previous row are gone; the
        // request counts below rely on starting at zero.
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
        // If the login cannot be saved, the check fails here and Qt Test skips the test function
        // for this row, so a broken store is not reported as a broken operation.
        QVERIFY(await(m_program->session().saveLogin("reader_1", "tok-lists")).ok());
    }
    // Destroys the fixture before the next init() builds its own. Without this, make_unique would
    // construct the new one while the old one was still alive, because the assignment happens
    // last.
    void cleanup() { m_program.reset(); }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // Without a token every operation fails before anything leaves the program.
    void noTokenSendsNothing_data()
    {
        QTest::addColumn<QString>("operation");
        for (const QString &op : kOperations)
            QTest::newRow(qPrintable(op)) << op;
    }
    void noTokenSendsNothing()
    {
        QFETCH(QString, operation);
        m_program->renewSession(); // nobody logged in
        // The server would answer with success, so an operation that forgot its token check would
        // come back without a failure and be caught by the next check.
        m_server->fallback([](const Request &) { return Reply::json(200, "{}"); });

        const auto failure = run(operation);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Failure::Kind::Plain);
        QCOMPARE(failure->textForm(), QStringLiteral("Exception: User not authenticated"));
        // The failure text alone would not prove that nothing was sent; the count does.
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Method, path and headers of each single-request operation.
    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("request");
        QTest::newRow("getWatchlist") << "getWatchlist" << "GET /auth/watchlist";
        QTest::newRow("getHistory") << "getHistory" << "GET /auth/history";
        QTest::newRow("addToWatchlist") << "addToWatchlist" << "POST /auth/watchlist";
        QTest::newRow("removeFromWatchlist") << "removeFromWatchlist" << "DELETE /auth/watchlist/7";
        QTest::newRow("clearWatchlist") << "clearWatchlist" << "DELETE /auth/watchlist";
        QTest::newRow("removeFromHistory") << "removeFromHistory" << "DELETE /auth/history/7";
        QTest::newRow("clearHistory") << "clearHistory" << "DELETE /auth/history";
    }
    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QString, request);
        // An empty object is enough for each row here: for the reads a missing list counts as an
        // empty one, and the other operations succeed on the status 200.
        m_server->fallback([](const Request &) { return Reply::json(200, "{}"); });

        const auto failure = run(operation);
        // The message is built only when there is a failure, since an empty optional must not be
        // dereferenced.
        QVERIFY2(!failure, failure ? qPrintable(failure->textForm()) : "");
        const auto sent = m_server->requests();
        // Also proves that exactly one request was sent. A failed QCOMPARE leaves the function, so
        // sent.first() below is reached only with a list that is not empty.
        QCOMPARE(requestLines(sent), QStringList { request });
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok-lists"));
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!sent.first().hasHeader("X-User-Email"));
        // Compared byte for byte, which fixes the member order (id, title, poster) and the absence
        // of spaces, not just the content.
        if (sent.first().method == "POST")
            QCOMPARE(sent.first().body,
                     QByteArray("{\"anime_id\":7,\"anime_title\":\"Title 7\",\"anime_poster_url\":\"https://img.test/7.jpg\"}"));
    }

    // Every status but 200 fails with the operation's message; 401 is no different.
    void statusFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Only addToWatchlist carries the server's "boom" into its text. The reads, deletes and
        // clears use a fixed message whatever the body says.
        const QList<std::pair<QString, QString>> messages = {
            { "getWatchlist", "Failed to load watchlist" },
            { "getHistory", "Failed to load history" },
            { "removeFromWatchlist", "Failed to delete item from watchlist" },
            { "clearWatchlist", "Failed to clear watchlist" },
            { "removeFromHistory", "Failed to delete item from history" },
            { "clearHistory", "Failed to clear history" },
            { "addToWatchlist", "Failed to add to watchlist: boom" },
            { "addToHistory", "Failed to load history" }, // its first request is the read
        };
        for (const auto &[op, message] : messages) {
            // 201 and 204 are in the list because success means exactly 200, not the whole 2xx
            // range. Eight operations times five statuses, less the one skipped below, give 39
            // rows.
            for (int status : { 201, 204, 401, 404, 500 }) {
                if (op == "addToWatchlist" && status == 204)
                    continue; // no body to read an error text from: see postErrorText
                // Operation and status together keep the row names unique, so a single case such
                // as "clearHistory 401" can be picked out and run by name.
                QTest::addRow("%s %d", qPrintable(op), status) << op << status << "Exception: " + message;
            }
        }
    }
    void statusFailures()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, text);
        // The same answer goes to every path, so the first request of any operation is refused,
        // including the read that starts addToHistory.
        m_server->fallback([status](const Request &) {
            return status == 204 ? Reply::withStatus(204) : Reply::json(status, "{\"message\":\"boom\"}");
        });
        const auto failure = run(operation);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Failure::Kind::Plain);
        QCOMPARE(failure->textForm(), text);
        // One request means that no operation retries after a refusal and that addToHistory sends
        // neither a delete nor a post once its read has failed.
        QCOMPARE(m_server->requestCount(), 1);
        // Matters most for the 401 rows: the stored token must survive, so a refused list request
        // does not log the user out.
        QCOMPARE(SessionStore::instance()->token(), std::optional<QString>("tok-lists")); // the session is untouched
    }

    // Reads decode by the byte rule, keep the server's order, and accept only integer ids.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<ListEntry>>("expected");
        QTest::addColumn<bool>("decodes");
        // The added_at member is not part of ListEntry. It stands in the body to show that unknown
        // members are ignored.
        const QByteArray persianEntry = "{\"watchlist\":[{\"anime_id\":12,\"anime_title\":\"" + kPersianTitle.toUtf8()
                + "\",\"anime_poster_url\":\"https://img.test/12.jpg\",\"added_at\":\"2024-01-01\"}]}";
        const QList<ListEntry> persian = { { 12, kPersianTitle, "https://img.test/12.jpg" } };
        using L = QList<ListEntry>;

        QTest::newRow("Persian title, extra member") << QByteArray("application/json") << persianEntry << persian << true;
        // The charset in the header is ignored for reads. Following it would turn each two-byte
        // Persian letter into two Latin-1 characters and the title would differ.
        QTest::newRow("Latin-1 claimed, read as UTF-8") << QByteArray("text/plain; charset=iso-8859-1") << persianEntry
                                                        << persian << true;
        // 3, 1, 2 is neither ascending nor descending, so sorting in either direction would show.
        // The entries also have no title or poster, which is accepted and gives empty strings.
        QTest::newRow("server order kept")
                << QByteArray("application/json")
                << QByteArray("{\"watchlist\":[{\"anime_id\":3},{\"anime_id\":1},{\"anime_id\":2}]}")
                << L { { 3, {}, {} }, { 1, {}, {} }, { 2, {}, {} } } << true;
        // This is 2^53 + 1, the smallest positive integer a double cannot hold. The id passes only
        // if it stays an integer all the way from the text to the qint64.
        QTest::newRow("large id") << QByteArray("application/json")
                                  << QByteArray("{\"watchlist\":[{\"anime_id\":9007199254740993}]}")
                                  << L { { 9007199254740993LL, {}, {} } } << true;
        QTest::newRow("null title") << QByteArray("application/json")
                                    << QByteArray("{\"watchlist\":[{\"anime_id\":4,\"anime_title\":null}]}")
                                    << L { { 4, {}, {} } } << true;
        // A null, missing or empty list is a successful read without entries. Only a value of
        // another type, such as the text "none" further down, is a failure.
        QTest::newRow("null list") << QByteArray("application/json") << QByteArray("{\"watchlist\":null}") << L {} << true;
        QTest::newRow("no list") << QByteArray("application/json") << QByteArray("{\"other\":[]}") << L {} << true;
        QTest::newRow("empty list") << QByteArray("application/json") << QByteArray("{\"watchlist\":[]}") << L {} << true;
        // Read through a double it would be 2^53, another title; it is no id instead.
        QTest::newRow("large id written as a real") << QByteArray("application/json")
                                                    << QByteArray("{\"watchlist\":[{\"anime_id\":9007199254740993.0}]}")
                                                    << L {} << false;
        QTest::newRow("large id with an exponent") << QByteArray("application/json")
                                                   << QByteArray("{\"watchlist\":[{\"anime_id\":9.007199254740993e15}]}")
                                                   << L {} << false;
        // The spelling as a real is not what gets an id refused: 12.0 and 2.5e3 are whole and
        // small enough to be exact, so they become 12 and 2500.
        QTest::newRow("whole real id below 2^53") << QByteArray("application/json")
                                                  << QByteArray("{\"watchlist\":[{\"anime_id\":12.0},{\"anime_id\":2.5e3}]}")
                                                  << L { { 12, {}, {} }, { 2500, {}, {} } } << true;
        // From here on the rows show that one unusable entry fails the whole read; it is not left
        // out of an otherwise accepted list.
        QTest::newRow("id with fraction") << QByteArray("application/json")
                                          << QByteArray("{\"watchlist\":[{\"anime_id\":1.5}]}") << L {} << false;
        QTest::newRow("id as text") << QByteArray("application/json") << QByteArray("{\"watchlist\":[{\"anime_id\":\"3\"}]}")
                                    << L {} << false;
        QTest::newRow("id missing") << QByteArray("application/json")
                                    << QByteArray("{\"watchlist\":[{\"anime_title\":\"x\"}]}") << L {} << false;
        QTest::newRow("id null") << QByteArray("application/json") << QByteArray("{\"watchlist\":[{\"anime_id\":null}]}")
                                 << L {} << false;
        // A title may be null or missing, but a number is not turned into text. The error messages
        // in postErrorText_data are more lenient and accept a number.
        QTest::newRow("title a number") << QByteArray("application/json")
                                        << QByteArray("{\"watchlist\":[{\"anime_id\":1,\"anime_title\":5}]}") << L {}
                                        << false;
        QTest::newRow("entry not an object") << QByteArray("application/json") << QByteArray("{\"watchlist\":[7]}")
                                             << L {} << false;
        QTest::newRow("list not an array") << QByteArray("application/json") << QByteArray("{\"watchlist\":\"none\"}")
                                           << L {} << false;
        QTest::newRow("body an array") << QByteArray("application/json") << QByteArray("[]") << L {} << false;
        // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and no continuation byte. The
        // read must fail, not put a replacement character into the title.
        QTest::newRow("malformed UTF-8") << QByteArray("application/json")
                                         << QByteArray("{\"watchlist\":[{\"anime_id\":1,\"anime_title\":\"\xC3\x28\"}]}")
                                         << L {} << false;
        QTest::newRow("not JSON") << QByteArray("text/html") << QByteArray("<html/>") << L {} << false;
    }
    void reads()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QList<ListEntry>, expected);
        QFETCH(bool, decodes);
        Reply reply = Reply::json(200, body);
        reply.contentType = contentType;
        m_server->reply("GET", "/auth/watchlist", reply);

        const auto result = await(ListsClient::getWatchlist());
        // Compared before the branch, so that value() is taken only from a success and failure()
        // only from a failure.
        QCOMPARE(result.ok(), decodes);
        if (decodes) {
            QCOMPARE(result.value(), expected);
        } else {
            QCOMPARE(result.failure().kind(), Failure::Kind::Decoding);
            // The wording of a decoding failure is left open; it only has to say something.
            QVERIFY(!result.failure().message().isEmpty());
        }
    }

    // The body's members in their fixed order, as UTF-8 JSON that any parser reads back.
    void entryBody_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << qint64(7) << "Title" << "https://img.test/7.jpg"
                               << QByteArray("{\"anime_id\":7,\"anime_title\":\"Title\",\"anime_poster_url\":\"https://img.test/7.jpg\"}");
        QTest::newRow("Persian") << qint64(12) << kPersianTitle << ""
                                 << "{\"anime_id\":12,\"anime_title\":\"" + kPersianTitle.toUtf8()
                        + "\",\"anime_poster_url\":\"\"}";
        QTest::newRow("quotes, backslash, controls")
                << qint64(-3) << QString("a\"b\\c\nd\te\x01") << QString("/p?a=1&b=2")
                << QByteArray("{\"anime_id\":-3,\"anime_title\":\"a\\\"b\\\\c\\nd\\te\\u0001\",\"anime_poster_url\":\"/p?a=1&b=2\"}");
        // Guards against building the body with chained QString::arg calls, where a "%2" inside
        // the title would be replaced by the next argument.
        QTest::newRow("placeholders are text") << qint64(1) << "%1 %2" << "%3"
                                               << QByteArray("{\"anime_id\":1,\"anime_title\":\"%1 %2\",\"anime_poster_url\":\"%3\"}");
        QTest::newRow("emoji and a lone surrogate")
                << qint64(9007199254740993LL) << QString::fromUtf8("\xF0\x9F\x8E\xAC") + QChar(0xD800) << ""
                << QByteArray("{\"anime_id\":9007199254740993,\"anime_title\":\"\xF0\x9F\x8E\xAC\\ud800\",\"anime_poster_url\":\"\"}");
    }
    void entryBody()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(QByteArray, expected);
        const QByteArray body = ListsClient::entryBody(id, title, poster);
        QCOMPARE(body, expected);
        QJsonParseError error;
        const QJsonObject parsed = QJsonDocument::fromJson(body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(parsed.value("anime_id").toInteger(), id);
        // The title with the lone surrogate is left out of the reading back. For that row the
        // exact bytes, the id and the poster are still checked.
        if (!title.contains(QChar(0xD800)))
            QCOMPARE(parsed.value("anime_title").toString(), title);
        QCOMPARE(parsed.value("anime_poster_url").toString(), poster);
    }

    // A refused POST names the server's "message", else the reason phrase; a body that is not
    // a JSON object is a decoding failure. Decoded by the text rule.
    void postErrorText_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // empty: a decoding failure
        // The two operations differ only in this prefix. What follows it is the server's message
        // or the reason phrase.
        const QString w = "Exception: Failed to add to watchlist: ";
        const QString h = "Exception: Failed to add to history: ";
        const QByteArray json = "application/json";
        QTest::newRow("watchlist 400 with message") << "addToWatchlist" << 400 << json
                                                    << QByteArray("{\"message\":\"Anime already in watchlist\"}")
                                                    << w + "Anime already in watchlist";
        QTest::newRow("history 500 with message") << "addToHistory" << 500 << json << QByteArray("{\"message\":\"db down\"}")
                                                  << h + "db down";
        // An object without a message is still a valid answer and falls back to the reason phrase.
        // A null message does the same in the next row, whereas the empty body in the last row is
        // a decoding failure.
        QTest::newRow("history 500 empty object") << "addToHistory" << 500 << json << QByteArray("{}")
                                                  << h + "Internal Server Error";
        QTest::newRow("message null") << "addToWatchlist" << 400 << json << QByteArray("{\"message\":null}")
                                      << w + "Bad Request";
        // A message that is not text is still shown: the number 42 becomes "42".
        QTest::newRow("message a number") << "addToWatchlist" << 400 << json << QByteArray("{\"message\":42}") << w + "42";
        QTest::newRow("401 is just another status") << "addToWatchlist" << 401 << json
                                                    << QByteArray("{\"message\":\"Unauthorized\"}") << w + "Unauthorized";
        QTest::newRow("201 is not success") << "addToWatchlist" << 201 << json << QByteArray("{\"message\":\"created\"}")
                                            << w + "created";
        QTest::newRow("Persian message, UTF-8 json") << "addToWatchlist" << 409 << json
                                                     << "{\"message\":\"" + kPersianTitle.toUtf8() + "\"}"
                                                     << w + kPersianTitle;
        // The four bytes are four Arabic letters in windows-1256 and are not valid UTF-8. The row
        // passes only if the charset in the header is followed, which the reads above do not do.
        QTest::newRow("Persian message, windows-1256") << "addToWatchlist" << 409
                                                       << QByteArray("application/json; charset=windows-1256")
                                                       << QByteArray("{\"message\":\"\xD3\xE1\xC7\xE3\"}")
                                                       << w + QString::fromUtf8("سلام");
        // 0xC3 0xA9 would be one accented letter in UTF-8. Without a charset, text/plain is taken
        // as Latin-1, so the expected text has two characters there. The body is still parsed as
        // JSON despite its content type.
        QTest::newRow("text/plain is Latin-1") << "addToWatchlist" << 400 << QByteArray("text/plain")
                                               << QByteArray("{\"message\":\"caf\xC3\xA9\"}")
                                               << w + QString::fromLatin1("caf\xC3\xA9");
        QTest::newRow("HTML error page") << "addToHistory" << 502 << QByteArray("text/html")
                                         << QByteArray("<html>Bad Gateway</html>") << QString();
        QTest::newRow("JSON array") << "addToWatchlist" << 400 << json << QByteArray("[\"boom\"]") << QString();
        QTest::newRow("empty body") << "addToWatchlist" << 500 << json << QByteArray() << QString();
    }
    void postErrorText()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // Lets the read of addToHistory succeed with an empty list, so nothing has to be deleted
        // and the post is the request that gets refused. The watchlist rows never ask for it.
        m_server->reply("GET", "/auth/history", Reply::json(200, "{\"history\":[]}"));
        Reply refused = Reply::json(status, body);
        refused.contentType = contentType;
        m_server->reply("POST", operation == "addToHistory" ? "/auth/history" : "/auth/watchlist", refused);

        const auto failure = run(operation);
        QVERIFY(failure);
        // An empty expected text only selects the decoding branch; it is not compared with the
        // failure's own text.
        if (text.isEmpty()) {
            QCOMPARE(failure->kind(), Failure::Kind::Decoding);
        } else {
            QCOMPARE(failure->kind(), Failure::Kind::Plain);
            QCOMPARE(failure->textForm(), text);
        }
    }

    // The reason phrase is the one on the wire.
    void postErrorTextUsesTheServersReasonPhrase()
    {
        // The phrase differs from the standard one for status 500, so a client that looked the
        // phrase up by number would fail here. The body {} has no message and therefore forces the
        // fallback to the phrase.
        RawHttpServer raw(RawHttpServer::answer(500, "Teapot Overflow", { { "Content-Type", "application/json" } }, "{}"));
        useServerAt(raw.url(QString()).toString(QUrl::StripTrailingSlash));
        const auto failure = run("addToWatchlist");
        QVERIFY(failure);
        QCOMPARE(failure->textForm(), QStringLiteral("Exception: Failed to add to watchlist: Teapot Overflow"));
    }

    // Each title once, newest first, and no more than 50 entries after the post.
    void addToHistory_data()
    {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<qint64>>("after");
        const QString get = "GET /auth/history";
        const QString post = "POST /auth/history";
        auto del = [](qint64 id) { return QStringLiteral("DELETE /auth/history/%1").arg(id); };
        // Both helpers take the list by value, so ten, fifty and the other shared lists stay
        // unchanged from row to row.
        auto without = [](QList<qint64> ids, qint64 id) {
            ids.removeAll(id);
            return ids;
        };
        auto withFirst = [](qint64 id, QList<qint64> ids) {
            ids.prepend(id);
            return ids;
        };
        const QList<qint64> ten = range(1, 10);
        const QList<qint64> fortyNine = range(1, 49);
        const QList<qint64> fifty = range(1, 50);
        const QList<qint64> sixty = range(1, 60);

        QTest::newRow("empty history") << QList<qint64>() << qint64(500) << QStringList { get, post }
                                       << QList<qint64> { 500 };
        QTest::newRow("10, new title") << ten << qint64(500) << QStringList { get, post } << withFirst(500, ten);
        QTest::newRow("10, title already listed") << ten << qint64(4) << QStringList { get, del(4), post }
                                                  << withFirst(4, without(ten, 4));
        // With the next row this pins the limit: 49 entries plus one make 50 and need no trim,
        // while 50 plus one would make 51, so the last one goes.
        QTest::newRow("49, new title: grows to 50") << fortyNine << qint64(500) << QStringList { get, post }
                                                    << withFirst(500, fortyNine);
        QTest::newRow("50, new title: last one goes") << fifty << qint64(500) << QStringList { get, del(50), post }
                                                      << withFirst(500, without(fifty, 50));
        // Two entries go although one would have made room: 50 - 2 + 1 leaves 49, since the trim
        // is decided on the 50 entries that were read.
        QTest::newRow("50, title listed in the middle") << fifty << qint64(20) << QStringList { get, del(20), del(50), post }
                                                        << withFirst(20, without(without(fifty, 20), 50));
        QTest::newRow("50, title listed first") << fifty << qint64(1) << QStringList { get, del(1), del(50), post }
                                                << withFirst(1, without(without(fifty, 1), 50));
        // The old entry and the one to trim are the same here. A second delete of id 50 would ask
        // for an entry that is already gone, so there is just one, and 50 - 1 + 1 stays at 50.
        QTest::newRow("50, title is the last entry: deleted once") << fifty << qint64(50) << QStringList { get, del(50), post }
                                                                   << withFirst(50, without(fifty, 50));
        // One trim per call, however long the list is: 60 - 1 + 1 leaves 60 entries.
        QTest::newRow("60, new title: only the last one goes") << sixty << qint64(500) << QStringList { get, del(60), post }
                                                               << withFirst(500, without(sixty, 60));
    }
    void addToHistory()
    {
        QFETCH(QList<qint64>, before);
        QFETCH(qint64, id);
        QFETCH(QStringList, requests);
        QFETCH(QList<qint64>, after);
        // Unlike the scripted replies elsewhere, this one keeps a list that deletes and posts
        // change, so the end state can be compared and not only the requests.
        FakeCatalogue lists;
        lists.install(*m_server);
        lists.setHistoryIds(before);

        const auto result = await(ListsClient::addToHistory(id, QStringLiteral("https://img.test/%1.jpg").arg(id),
                                                            QStringLiteral("Title %1").arg(id)));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(requestLines(m_server->requests()), requests);
        QCOMPARE(lists.historyIds(), after);
        // The post is the last request. Its body is compared with entryBody, whose own bytes are
        // pinned in entryBody(); note that title and poster trade places between the two calls.
        QCOMPARE(m_server->requests().last().body, ListsClient::entryBody(id, QStringLiteral("Title %1").arg(id),
                                                                          QStringLiteral("https://img.test/%1.jpg").arg(id)));
    }

    // The first failing step ends the operation; what earlier steps deleted stays deleted.
    void addToHistoryStopsAtTheFirstFailure_data()
    {
        // Method and path of the one request that is refused; the others go on working on the
        // list. Every row adds id 20 to a history of 1 to 50, so a full run would delete 20,
        // delete 50 and post.
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<qint64>>("after");
        const QList<qint64> fifty = range(1, 50);
        auto without = [](QList<qint64> ids, qint64 id) {
            ids.removeAll(id);
            return ids;
        };
        QTest::newRow("read fails") << QByteArray("GET /auth/history") << 500 << "Exception: Failed to load history"
                                    << QStringList { "GET /auth/history" } << fifty;
        // Even a 404, where the entry is already missing, ends the operation. Nothing was deleted,
        // so all 50 entries remain.
        QTest::newRow("old entry's delete fails")
                << QByteArray("DELETE /auth/history/20") << 404 << "Exception: Failed to delete item from history"
                << QStringList { "GET /auth/history", "DELETE /auth/history/20" } << fifty;
        // 49 entries remain: 20 is gone and is not put back, although the title was never posted
        // again.
        QTest::newRow("trim fails after the old entry went")
                << QByteArray("DELETE /auth/history/50") << 500 << "Exception: Failed to delete item from history"
                << QStringList { "GET /auth/history", "DELETE /auth/history/20", "DELETE /auth/history/50" }
                << without(fifty, 20);
        // The costliest place to fail: both deletes have taken effect and 48 entries remain,
        // without the title that was to be added.
        QTest::newRow("post fails after both deletes")
                << QByteArray("POST /auth/history") << 500 << "Exception: Failed to add to history: boom"
                << QStringList { "GET /auth/history", "DELETE /auth/history/20", "DELETE /auth/history/50",
                                 "POST /auth/history" }
                << without(without(fifty, 20), 50);
    }
    void addToHistoryStopsAtTheFirstFailure()
    {
        QFETCH(QByteArray, failing);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QStringList, requests);
        QFETCH(QList<qint64>, after);
        FakeCatalogue lists;
        lists.install(*m_server);
        lists.setHistoryIds(range(1, 50));
        // Comes after install() because it replaces a single answer of the installed lists; the
        // refusal does not touch the stored history.
        lists.answer(failing, Reply::json(status, "{\"message\":\"boom\"}"));

        const auto result = await(ListsClient::addToHistory(20, "p", "t"));
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().textForm(), text);
        QCOMPARE(requestLines(m_server->requests()), requests);
        QCOMPARE(lists.historyIds(), after);
    }

    // A screen's copy of the watchlist's ids: replaced on success, kept on failure.
    void refreshWatchlistIds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<QSet<qint64>>("ids");
        // Must equal the set that refreshWatchlistIds() starts with, since the failure rows expect
        // it back unchanged. The 99 appears in no answer, so it tells replacing the set from
        // merging into it.
        const QSet<qint64> previous = { 1, 2, 99 };
        QTest::newRow("ids removed elsewhere disappear")
                << 200 << QByteArray("{\"watchlist\":[{\"anime_id\":2},{\"anime_id\":5},{\"anime_id\":1}]}") << true
                << QSet<qint64> { 1, 2, 5 };
        QTest::newRow("null watchlist empties the set") << 200 << QByteArray("{\"watchlist\":null}") << true << QSet<qint64> {};
        QTest::newRow("server error keeps the set") << 500 << QByteArray("{}") << false << previous;
        // Status 200 alone does not count as success. The body has to decode in full before the
        // old ids are given up.
        QTest::newRow("bad id keeps the set") << 200 << QByteArray("{\"watchlist\":[{\"anime_id\":\"5\"}]}") << false
                                              << previous;
    }
    void refreshWatchlistIds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refreshed);
        QFETCH(QSet<qint64>, ids);
        m_server->reply("GET", "/auth/watchlist", Reply::json(status, body));
        QObject screen;
        QSet<qint64> watchlistIds = { 1, 2, 99 };
        std::optional<bool> reported;
        // Has to be registered before the call. Qt Test also fails the row if the announced
        // message never comes, so this checks that the failure is logged.
        if (!refreshed)
            QTest::ignoreMessage(QtDebugMsg, "Could not fetch watchlist status");

        // Returns before the answer is in and writes through the pointer later, so the set and the
        // captured variables must live until the callback has run.
        ListsClient::refreshWatchlistIds(&screen, &watchlistIds, [&](bool ok) { reported = ok; });
        // Runs the event loop until the callback has fired or the time limit is reached. A plain
        // QVERIFY would look before any answer could arrive.
        QTRY_VERIFY(reported.has_value());
        QCOMPARE(*reported, refreshed);
        QCOMPARE(watchlistIds, ids);
    }

    // A screen closed before the answer came never sees it.
    void refreshAfterTheScreenClosedIsDropped()
    {
        Reply held = Reply::json(200, "{\"watchlist\":[{\"anime_id\":5}]}");
        // The server takes the request but keeps back the answer, which makes the order of closing
        // and answering certain instead of a matter of timing.
        held.hold = true;
        m_server->reply("GET", "/auth/watchlist", held);
        auto *screen = new QObject;
        // Owned apart from the screen, so it can still be read after the delete to show that
        // nothing was written.
        auto watchlistIds = std::make_shared<QSet<qint64>>(QSet<qint64> { 1 });
        bool called = false;
        ListsClient::refreshWatchlistIds(screen, watchlistIds.get(), [&](bool) { called = true; });
        // Makes sure the request has reached the server before the screen goes. Otherwise the
        // delete could come before anything was sent, and the test would say nothing about late
        // answers.
        QVERIFY(m_server->waitForHeld(1));
        delete screen;
        m_server->releaseHeld();
        // Negative check: the answer is read and dropped; give it the time to arrive.
        QTest::qWait(100);
        QVERIFY(!called);
        QCOMPARE(*watchlistIds, QSet<qint64> { 1 });
    }
};

// A main without a GUI that still creates the application object the event loop needs. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
