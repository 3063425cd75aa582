/*
 * Tests how SessionStore keeps a login in memory and in the secure store, and how AccountClient
 * asks the server about it. Before a case or data row runs, init() empties the store, resets the
 * shared HTTP server and builds a new fixture with its clock at kStart, so rows do not see each
 * other's logins or requests. Store cases plant keys with writeStore(), run a SessionStore, and
 * compare what it holds with what readStore() finds afterwards. Server cases script the reply for
 * GET /auth/me first, then check both the result and the requests the server recorded. Time moves
 * when a case sets or advances the clock, which lets limits be tested to the millisecond.
 */
#include "Clock.h"
#include "Config.h"
#include "Durations.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "api/AccountClient.h"
#include "api/HttpClient.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using TestSupport::await;
using StoredKeys = QMap<QString, QString>; // what the secure store holds; a missing key is absent

namespace {

// The LL suffix keeps the products in 64 bits. 365 * kDay is 31,536,000,000, which would overflow
// a 32-bit int.
constexpr qint64 kMinute = 60LL * 1000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kStart = 1700000000000LL; // the manual clock's starting time

// The 401 and 404 rows of fetchAccount expect this exact text after "TokenException: ", so it has
// to change together with the client's message.
const QString kInvalidToken = QString::fromUtf8("توکن نامعتبر است یا منبع درخواستی یافت نشد.");

// Absent keys are left out of the map, so comparing the whole map checks the values and the
// absences at once. A key that is present with an empty value still counts as an entry. A new
// session key must be added to this list before the comparisons can notice it.
StoredKeys readStore()
{
    StoredKeys stored;
    for (const QString &key : { SessionStore::EmailKey, SessionStore::TokenKey, SessionStore::LoginTimestampKey }) {
        const auto value = await(SecureStore::read(key));
        // QVERIFY cannot be used here because it returns without a value, so a broken store aborts
        // the run.
        if (!value.ok())
            qFatal("secure store read failed: %s", qPrintable(value.failure().textForm()));
        if (value.value())
            stored.insert(key, *value.value());
    }
    return stored;
}

// Makes the store hold exactly these keys. The wipe comes first because a key missing from the map
// must also be missing from the store, even if an earlier saveLogin() wrote it.
void writeStore(const StoredKeys &keys)
{
    TestSupport::wipeSecureStore();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const auto written = await(SecureStore::write(it.key(), it.value()));
        if (!written.ok())
            qFatal("secure store write failed: %s", qPrintable(written.failure().textForm()));
    }
}

// The timestamp is raw text rather than a number, so cases can also store times that cannot be
// parsed, such as "abc" or "".
StoredKeys login(const QString &timestamp)
{
    return { { SessionStore::EmailKey, "reader@zorvane.test" },
             { SessionStore::TokenKey, "tok-abc" },
             { SessionStore::LoginTimestampKey, timestamp } };
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with the _data suffix
// supplies the rows for the slot named without it. Rename both together, or the case loses its
// rows.
class TestSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Every case runs on a hand-driven clock that starts at kStart.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Points the program at another address. This needs no undoing, since init() builds the next
    // fixture with the test server's address.
    void useServerAt(const QString &baseUrl) { m_program->setConfig(TestSupport::ProgramFixture::configFor(baseUrl)); }

private slots:
    // The isolated store has to be chosen before init() first wipes, or the wipe would hit
    // whichever store was in use until then. The server is started once and shared by all cases.
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("session"));
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        TestSupport::wipeSecureStore();
        // Clears the recorded requests, so that requestCount() in a case counts just that row's
        // own requests.
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
        // Ages and expected timestamps below are worked out from kStart, so the clock must stand
        // there before a case saves or loads anything.
        m_program->clock().setNow(QDateTime::fromMSecsSinceEpoch(kStart, Qt::UTC));
    }
    void cleanupTestCase()
    {
        // init() wipes before a row, not after it, so the login saved by the last case is still in
        // the store at this point.
        TestSupport::wipeSecureStore();
        m_server.reset();
        m_program.reset();
    }

    void timestampText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << kStart + 123 << "1700000000123";
        // The cast is needed because a row's value must have exactly the column's type; a plain 0
        // would be an int and be rejected.
        QTest::newRow("epoch") << qint64(0) << "0";
        QTest::newRow("before 1970") << qint64(-1500) << "-1500";
    }
    // Checks both directions with the same pair: the time gives the text, and parsing the text
    // gives the same milliseconds back. The -1500 row shows that times before 1970 keep their sign
    // and their half second.
    void timestampText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(SessionStore::timestampText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)), text);
        QCOMPARE(SessionStore::parseTimestamp(text), std::optional<qint64>(ms));
    }

    // Readable means a whole decimal number with an optional sign, between -8640000000000000 and
    // 8640000000000000, both ends included. The values one step outside still fit in 64 bits, so
    // they are refused by the range rule; the last row does not fit at all.
    void parseTimestamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("abc") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("fraction") << "1700000000000.5" << false;
        QTest::newRow("exponent") << "1.7e12" << false;
        QTest::newRow("space around") << " 1700000000000" << false;
        QTest::newRow("hexadecimal") << "0x10" << false;
        QTest::newRow("plus sign") << "+1700000000000" << true;
        QTest::newRow("upper limit") << "8640000000000000" << true;
        QTest::newRow("lower limit") << "-8640000000000000" << true;
        QTest::newRow("beyond upper limit") << "8640000000000001" << false;
        QTest::newRow("beyond lower limit") << "-8640000000000001" << false;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << false;
    }
    void parseTimestamp()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QCOMPARE(SessionStore::parseTimestamp(text).has_value(), readable);
    }

    // A login of that age, stored, then loaded: valid ones are held and kept, lapsed ones are
    // deleted from the store at once.
    // Start-up begins the read of the stored login; the first check takes that read over rather
    // than reading again, and later checks read the store anew.
    void firstCheckTakesOverTheStartUpRead()
    {
        // A valid login is in the store from the start, so if the first check read the store
        // itself, the session would end up holding a token.
        writeStore(login(SessionStore::timestampText(m_program->clock().now())));
        SessionStore &session = m_program->session();
        // This promise stands for the start-up read and lets the case decide when it ends. It
        // never touches the store or the session.
        QPromise<Result<Done>> startUpRead;
        startUpRead.start();
        session.shareLoad(startUpRead.future());

        const Future<Done> first = session.takeLoad();
        QVERIFY(!first.isFinished()); // the shared read, still under way
        startUpRead.addResult(Result<Done>(Done {}));
        startUpRead.finish();
        // The result may reach the future through the event loop, which QTRY_VERIFY keeps running
        // while it waits.
        QTRY_VERIFY(first.isFinished());
        QVERIFY(!session.hasToken()); // nothing was read by the check itself

        QVERIFY(await(session.takeLoad()).ok());
        QVERIFY(session.isLoggedIn()); // the second check read the store
    }

    // A login is valid while its age is less than SessionLifetime, so an age equal to it has
    // already lapsed. A negative age means the stored time lies ahead of the clock, and such a
    // login counts as valid.
    void loadByAge_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("just now") << qint64(0) << true;
        QTest::newRow("19 d 23 h 59 min") << 19 * kDay + 23 * kHour + 59 * kMinute << true;
        QTest::newRow("1 ms before 20 d") << Durations::SessionLifetime - 1 << true;
        QTest::newRow("exactly 20 d") << Durations::SessionLifetime << false;
        QTest::newRow("20 d and 1 ms") << Durations::SessionLifetime + 1 << false;
        QTest::newRow("a year") << 365 * kDay << false;
        QTest::newRow("saved in the future (clock set back)") << -kDay << true;
    }
    void loadByAge()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, loggedIn);
        // The stored time is the clock's time less the age. For a year that is 1700000000000 -
        // 31536000000 = 1668464000000; for an age of -kDay it lies one day after kStart.
        const StoredKeys stored = login(QString::number(kStart - ageMs));
        writeStore(stored);

        SessionStore session;
        // The spy must exist before load() is called, or an early signal would be missed.
        QSignalSpy changed(&session, &SessionStore::changed);
        const auto loaded = await(session.load());
        QVERIFY2(loaded.ok(), qPrintable(loaded.failure().textForm()));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(session.isLoggedIn(), loggedIn);
        if (loggedIn) {
            QCOMPARE(session.email(), std::optional<QString>("reader@zorvane.test"));
            QCOMPARE(session.token(), std::optional<QString>("tok-abc"));
            QCOMPARE(session.loginTime()->toMSecsSinceEpoch(), kStart - ageMs);
            // Loading a valid login must not rewrite or drop any of its keys.
            QCOMPARE(readStore(), stored);
        } else {
            QVERIFY(!session.token());
            QVERIFY(!session.email());
            QVERIFY(!session.loginTime());
            QCOMPARE(readStore(), StoredKeys());
        }
    }

    // The edges of the time range: the far future is a valid login, the far past a lapsed one.
    void loadAtTheLimitsOfTime_data()
    {
        // The age is kStart minus the stored time. The upper limit gives -8638300000000000, below
        // the lifetime and so valid; the lower limit gives 8641700000000000, far above it. Both
        // differences must be worked out in 64 bits.
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("upper limit") << "8640000000000000" << true;
        QTest::newRow("lower limit") << "-8640000000000000" << false;
    }
    void loadAtTheLimitsOfTime()
    {
        QFETCH(QString, timestamp);
        QFETCH(bool, loggedIn);
        writeStore(login(timestamp));
        SessionStore session;
        QVERIFY(await(session.load()).ok());
        QCOMPARE(session.isLoggedIn(), loggedIn);
        // The store is emptied exactly when the login has lapsed.
        QCOMPARE(readStore().isEmpty(), !loggedIn);
    }

    // Incomplete or unreadable logins are ignored: the held fields stay as they were and the
    // stored keys stay where they are.
    void loadIgnoresWhatItCannotUse_data()
    {
        QTest::addColumn<StoredKeys>("stored");
        QTest::addColumn<bool>("alreadyHeld");
        const QString now = QString::number(kStart);
        StoredKeys noEmail = login(now);
        noEmail.remove(SessionStore::EmailKey);
        StoredKeys noToken = login(now);
        noToken.remove(SessionStore::TokenKey);
        StoredKeys noTime = login(now);
        noTime.remove(SessionStore::LoginTimestampKey);
        // Each of the eight unusable stores is tried with an empty session and with one that
        // already holds a login, which makes 16 rows. The state goes into the row name to keep the
        // names distinct.
        for (bool held : { false, true }) {
            const char *state = held ? "held" : "empty";
            QTest::addRow("nothing stored, %s", state) << StoredKeys() << held;
            QTest::addRow("no e-mail, %s", state) << noEmail << held;
            QTest::addRow("no token, %s", state) << noToken << held;
            QTest::addRow("no time, %s", state) << noTime << held;
            QTest::addRow("time abc, %s", state) << login("abc") << held;
            QTest::addRow("time with fraction, %s", state) << login(now + ".5") << held;
            QTest::addRow("time beyond range, %s", state) << login("8640000000000001") << held;
            QTest::addRow("time empty, %s", state) << login("") << held;
        }
    }
    void loadIgnoresWhatItCannotUse()
    {
        // The StoredKeys alias is needed here: the comma in QMap<QString, QString> would be taken
        // as separating macro arguments.
        QFETCH(StoredKeys, stored);
        QFETCH(bool, alreadyHeld);
        SessionStore session;
        // Saving the held login also writes it to the store, so this has to come before
        // writeStore(), which replaces those keys with the row's own. Afterwards memory and store
        // differ on purpose.
        if (alreadyHeld)
            QVERIFY(await(session.saveLogin("held@zorvane.test", "tok-held")).ok());
        writeStore(stored);
        const auto before = std::make_tuple(session.email(), session.token(), session.loginTime());

        // Created after saveLogin(), so that the signal from saving is not counted.
        QSignalSpy changed(&session, &SessionStore::changed);
        QVERIFY(await(session.load()).ok());
        // load() signals once even though it leaves the held fields as they were.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(std::make_tuple(session.email(), session.token(), session.loginTime()), before);
        QCOMPARE(session.isLoggedIn(), alreadyHeld);
        QCOMPARE(readStore(), stored);
    }

    // The stored time is the clock's, in whole milliseconds, and a later load gets it back exactly.
    void saveLoginAndReload_data()
    {
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<QString>("stored");
        // The 987 ms would be lost if the time were cut to whole seconds anywhere on the way to
        // the store and back.
        QTest::newRow("with milliseconds") << kStart + 987 << "1700000000987";
        QTest::newRow("before 1970") << qint64(-1500) << "-1500";
    }
    void saveLoginAndReload()
    {
        QFETCH(qint64, nowMs);
        QFETCH(QString, stored);
        ManualClock &clock = m_program->clock();
        // saveLogin() takes the login time from the clock, so the clock must be set first.
        clock.setNow(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
        SessionStore session;
        QSignalSpy changed(&session, &SessionStore::changed);
        // The future is not awaited yet, so the next two checks see the session before the event
        // loop has run again.
        const auto future = session.saveLogin("Reader_1", "tok-xyz");
        // Held at once, before the store has been written.
        QCOMPARE(session.email(), std::optional<QString>("Reader_1"));
        QVERIFY(session.isLoggedIn());
        QVERIFY(await(future).ok());
        // One save gives one signal, although the fields are set at once and the store is written
        // later.
        QCOMPARE(changed.count(), 1);
        const StoredKeys expected = { { SessionStore::EmailKey, "Reader_1" },
                                      { SessionStore::TokenKey, "tok-xyz" },
                                      { SessionStore::LoginTimestampKey, stored } };
        QCOMPARE(readStore(), expected);

        // A second session starts with nothing held, so what it reports after load() must have
        // come from the store.
        SessionStore restarted;
        QVERIFY(await(restarted.load()).ok());
        QCOMPARE(restarted.email(), std::optional<QString>("Reader_1"));
        QCOMPARE(restarted.token(), std::optional<QString>("tok-xyz"));
        QCOMPARE(restarted.loginTime()->toMSecsSinceEpoch(), nowMs);
        // This holds for the 1970 row too, because the clock still stands at the saved moment and
        // the age is 0.
        QVERIFY(restarted.isLoggedIn());
    }

    // Nothing watches the clock: a held login lapses silently, but keeps its token.
    void lapsesWhileRunning()
    {
        ManualClock &clock = m_program->clock();
        SessionStore session;
        QSignalSpy changed(&session, &SessionStore::changed);
        QVERIFY(await(session.saveLogin("reader", "tok")).ok());
        // The two steps add up to exactly SessionLifetime. The login is valid one millisecond
        // before that and lapsed on it, which shows that isLoggedIn() compares with the clock when
        // it is called.
        clock.advance(Durations::SessionLifetime - 1);
        QVERIFY(session.isLoggedIn());
        clock.advance(1);
        QVERIFY(!session.isLoggedIn());
        // The one signal came from saveLogin(); passing the limit added none.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session.token(), std::optional<QString>("tok"));
        QVERIFY(HttpClient::sessionHeaders(session).ok()); // the age is the screens' business, not the headers'
    }

    void clearNotifiesEvenWhenEmpty_data()
    {
        QTest::addColumn<bool>("withLogin");
        QTest::newRow("empty store") << false;
        QTest::newRow("after a login") << true;
    }
    // Clearing succeeds and signals once whether or not there was anything to delete. The token
    // goes before the future is awaited, while the stored keys are checked after it.
    void clearNotifiesEvenWhenEmpty()
    {
        QFETCH(bool, withLogin);
        SessionStore session;
        if (withLogin)
            QVERIFY(await(session.saveLogin("reader", "tok")).ok());
        // Watching starts after the optional login, so the count covers clear() alone.
        QSignalSpy changed(&session, &SessionStore::changed);
        const auto future = session.clear();
        QVERIFY(!session.token()); // dropped at once
        QVERIFY(await(future).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session.isLoggedIn());
        QVERIFY(!session.email());
        QCOMPARE(readStore(), StoredKeys());
    }

    // Without a token the headers are a failure of the Plain kind, not an empty set. With one, the
    // whole set is compared, so adding a header to the client also means changing the expected
    // value here.
    void authHeaders()
    {
        SessionStore session;
        const auto none = HttpClient::sessionHeaders(session);
        QVERIFY(!none.ok());
        QCOMPARE(none.failure().kind(), Failure::Kind::Plain);
        QCOMPARE(none.failure().textForm(), QStringLiteral("Exception: User not authenticated"));

        QVERIFY(await(session.saveLogin("reader", "tok-123")).ok());
        const HttpHeaders expected = { { "Content-Type", "application/json" }, { "Authorization", "Bearer tok-123" } };
        QCOMPARE(HttpClient::sessionHeaders(session).value(), expected);
    }

    // Of the statuses tried, 200 alone leads to reading the body, and 204 fails like 403 and 500
    // although it is a 2xx status. 401 and 404 both count as a refused token. A 200 whose body is
    // not a JSON object is a Decoding failure.
    void fetchAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // the text form, empty for success
        QTest::addColumn<int>("kind"); // a Failure::Kind, or -1 for success
        const QByteArray account = QString::fromUtf8(R"({"email":"a@b.c","username":"علی"})").toUtf8();
        // The kinds are stored as int so that the same column can also hold -1 for success.
        const auto plain = int(Failure::Kind::Plain);
        const auto token = int(Failure::Kind::Token);
        const auto decoding = int(Failure::Kind::Decoding);
        QTest::newRow("200 object") << 200 << QByteArray("application/json") << account << QString() << -1;
        // The body is read as UTF-8 whatever the header claims. Read as Latin-1, the six bytes of
        // the three-letter user name would become six wrong characters.
        QTest::newRow("200 object, Latin-1 claimed") << 200 << QByteArray("text/plain; charset=iso-8859-1") << account
                                                    << QString() << -1;
        QTest::newRow("200 array") << 200 << QByteArray("application/json") << QByteArray("[]") << QString() << decoding;
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and cannot continue one, so the
        // text is malformed inside otherwise proper JSON.
        QTest::newRow("200 malformed UTF-8") << 200 << QByteArray("application/json") << QByteArray("{\"email\":\"\xC3\x28\"}")
                                             << QString() << decoding;
        QTest::newRow("200 not JSON") << 200 << QByteArray("text/html") << QByteArray("<html/>") << QString() << decoding;
        QTest::newRow("401") << 401 << QByteArray("application/json") << QByteArray("{}")
                             << "TokenException: " + kInvalidToken << token;
        QTest::newRow("404") << 404 << QByteArray("text/plain") << QByteArray("not found")
                             << "TokenException: " + kInvalidToken << token;
        QTest::newRow("403") << 403 << QByteArray("application/json") << QByteArray("{}")
                             << "Exception: Failed to load user data with status code: 403" << plain;
        QTest::newRow("500") << 500 << QByteArray("application/json") << QByteArray("{}")
                             << "Exception: Failed to load user data with status code: 500" << plain;
        QTest::newRow("204") << 204 << QByteArray("application/json") << QByteArray()
                             << "Exception: Failed to load user data with status code: 204" << plain;
    }
    void fetchAccount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(int, kind);
        Reply reply = Reply::json(status, body);
        // Reply::json() builds the reply first, then the row's content type is put in place, which
        // lets a JSON body be sent under another label.
        reply.contentType = contentType;
        m_server->reply("GET", "/auth/me", reply);

        const auto result = await(AccountClient::fetchAccount("tok-777"));
        // One call sends one request, on failures too, so there is no retry.
        QCOMPARE(m_server->requestCount(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-777"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("X-User-Email"));

        if (kind < 0) {
            QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
            QCOMPARE(result.value().value("username").toString(), QString::fromUtf8("علی"));
            return;
        }
        QVERIFY(!result.ok());
        QCOMPARE(int(result.failure().kind()), kind);
        // The Decoding rows leave the expected text empty; for them the kind is checked and the
        // wording is left open.
        if (!failure.isEmpty())
            QCOMPARE(result.failure().textForm(), failure);
    }

    // Valid when the held identifier is the account's e-mail or user name, exactly.
    void verifyWithServer_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        const QByteArray account = R"({"email":"Reader@Zorvane.test","username":"reader_1"})";
        QTest::newRow("e-mail matches") << "Reader@Zorvane.test" << 200 << account << true;
        QTest::newRow("user name matches") << "reader_1" << 200 << account << true;
        QTest::newRow("e-mail in other case") << "reader@zorvane.test" << 200 << account << false;
        QTest::newRow("user name in other case") << "Reader_1" << 200 << account << false;
        QTest::newRow("trailing space") << "reader_1 " << 200 << account << false;
        QTest::newRow("someone else") << "other" << 200 << account << false;
        // A field that is missing or null is passed over and the other one decides. A field of the
        // wrong type, as in the row with 5, makes the account unusable even though the user name
        // would match.
        QTest::newRow("no user name, e-mail matches") << "a@b.c" << 200 << QByteArray(R"({"email":"a@b.c"})") << true;
        QTest::newRow("null e-mail, user name matches") << "u" << 200 << QByteArray(R"({"email":null,"username":"u"})")
                                                        << true;
        QTest::newRow("e-mail of the wrong type") << "u" << 200 << QByteArray(R"({"email":5,"username":"u"})") << false;
        // An empty identifier must not be taken as equal to a field that is missing.
        QTest::newRow("empty account") << "" << 200 << QByteArray("{}") << false;
        // In this row and the next two the body would match the identifier, so the false result
        // comes from the status alone.
        QTest::newRow("token refused (401)") << "reader_1" << 401 << account << false;
        QTest::newRow("not found (404)") << "reader_1" << 404 << account << false;
        QTest::newRow("server error (500)") << "reader_1" << 500 << account << false;
        QTest::newRow("not JSON") << "reader_1" << 200 << QByteArray("<html/>") << false;
    }
    void verifyWithServer()
    {
        QFETCH(QString, identifier);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        m_server->reply("GET", "/auth/me", Reply::json(status, body));
        SessionStore session;
        QVERIFY(await(session.saveLogin(identifier, "tok-1")).ok());

        const auto result = await(AccountClient::verifyWithServer(&session));
        // A refused token, a server error or an unreadable body does not turn into a failure here:
        // the result is ok and carries false.
        QVERIFY(result.ok());
        QCOMPARE(result.value(), valid);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(session.token()); // the check only reports; ending the session is the dialog's job
    }

    void verifyWithoutNetworkIsInvalid()
    {
        // The address has to be switched before the check is made. Nothing listens on that port,
        // so the connection fails and the answer is the same ok result with false as for a refused
        // token.
        useServerAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        SessionStore session;
        QVERIFY(await(session.saveLogin("reader_1", "tok-1")).ok());
        const auto result = await(AccountClient::verifyWithServer(&session));
        QVERIFY(result.ok());
        QCOMPARE(result.value(), false);
    }

    // Without a current login there is nothing to check and nothing is asked.
    void verifyWithoutLoginAsksNothing_data()
    {
        // The answer is true in both rows, meaning there is no login to end. The lapsed row still
        // holds its token, so the check has to go by the login's age and not just by whether a
        // token is there.
        QTest::addColumn<bool>("lapsed");
        QTest::newRow("never logged in") << false;
        QTest::newRow("lapsed") << true;
    }
    void verifyWithoutLoginAsksNothing()
    {
        QFETCH(bool, lapsed);
        ManualClock &clock = m_program->clock();
        SessionStore session;
        if (lapsed) {
            QVERIFY(await(session.saveLogin("reader_1", "tok-1")).ok());
            // An advance of exactly SessionLifetime is enough, since the limit itself already
            // counts as lapsed.
            clock.advance(Durations::SessionLifetime);
        }
        const auto result = await(AccountClient::verifyWithServer(&session));
        QVERIFY(result.ok());
        QCOMPARE(result.value(), true);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // An answer about a token that is no longer held must not end the new login.
    void verifyIgnoresAnAnswerAboutAnOldLogin()
    {
        Reply refused = Reply::json(401, "{}");
        // The server keeps this reply back until releaseHeld(), which leaves room to change the
        // login while the question is still open.
        refused.hold = true;
        m_server->reply("GET", "/auth/me", refused);
        SessionStore session;
        QVERIFY(await(session.saveLogin("reader_1", "tok-old")).ok());
        const auto future = AccountClient::verifyWithServer(&session);
        // Waits for the request to arrive, so that the new login is saved after the question about
        // tok-old has gone out.
        QVERIFY(m_server->waitForHeld(1));
        QVERIFY(await(session.saveLogin("reader_2", "tok-new")).ok());
        m_server->releaseHeld();
        const auto result = await(future);
        QVERIFY(result.ok());
        // The 401 concerned tok-old while the session now holds tok-new, so the refusal is dropped
        // and the result is true. Taking the 401 at face value would give false and count against
        // reader_2.
        QCOMPARE(result.value(), true);
    }
};

// Runs the cases with a QCoreApplication, which gives the event loop that networking and futures
// need without a display. The .moc include below is required because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
