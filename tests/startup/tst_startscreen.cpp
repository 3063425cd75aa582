/*
 * Drives StartScreenModel through the start-up sequence against a local HTTP server and checks
 * which screen it asks for. The order is website check, update manifest, then the stored session
 * with GET /auth/me, and the outcome of one step decides whether the next runs. A test sets the
 * server's answers first, creates the model, calls begin() and waits for the navigation request
 * recorded by the program fixture. Timeouts, session lifetime and restart pause follow a manual
 * clock that tests advance, while the network traffic takes real time. The server is shared and
 * reset before each test; the program, its session and its clock are made anew.
 */
#include "Clock.h"
#include "Config.h"
#include "Durations.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ProgramFixture.h"
#include "startup/StartScreenModel.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TestHttpServer::Reply;
using TestSupport::await;

namespace {
// Milliseconds since the epoch at which each test's manual clock starts, so the age of a stored
// login depends on the test's own advances and not on the day it runs.
constexpr qint64 kStart = 1700000000000LL;
// The texts are compared whole with what the model reports, so a change of wording in the program
// has to be made here too.
const QString kChecking = QStringLiteral("در حال بررسی...");
const QString kConnectionProblem = QStringLiteral("مشکل در اتصال به سرور");
const QString kInvalidToken = QStringLiteral("توکن نامعتبر است یا منبع درخواستی یافت نشد.");
// Serves both as the path the server answers and, through useConfig(), as the end of the manifest
// URL the program is given; the two must stay the same.
const QByteArray kManifestPath = "/update_info_win.json";
const QString kToken = QStringLiteral("tok-start");

// Builds an otherwise complete offer around the given version. It holds no sha256, so tests that
// need one add it to the parsed object.
QByteArray manifest(const QJsonValue &version)
{
    QJsonObject object { { "updateDetails", "Faster downloads" },
                         { "downloadUrlwindows", "https://updates.zorvane.test/ZorvaneSetup-1.3.0.exe" } };
    // Undefined leaves the key out altogether, while a JSON null would be written as null; the
    // tests treat a missing and a null version as separate cases.
    if (!version.isUndefined())
        object.insert("version", version);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
}

class TestStartScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Owns the settings, clock and session of one test. m_session and m_clock point to objects
    // obtained from it and are set to null before it is reset.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    SessionStore *m_session = nullptr;
    ManualClock *m_clock = nullptr;

    // Points the program at the given catalogue and website, while the manifest stays on the test
    // server. Call it before begin(), so that the model's requests use these addresses; m_server
    // must already exist.
    void useConfig(const QString &apiBaseUrl, const QString &websiteUrl)
    {
        ConfigValues values = TestSupport::ProgramFixture::configFor(apiBaseUrl);
        values.websiteUrl = websiteUrl;
        values.updateManifestUrl = m_server->url(QString::fromLatin1(kManifestPath)).toString();
        m_program->setConfig(values);
    }

    // Stores a fresh login, then starts with an empty SessionStore, so only the screen's own
    // load can find it.
    void storeLogin()
    {
        // A separate store does the writing, so the login reaches the screen through secure
        // storage and not through memory left in the program's own store.
        SessionStore writer;
        QVERIFY(await(writer.saveLogin(QStringLiteral("reader@zorvane.test"), kToken)).ok());
        replaceSessionStore();
    }
    // Takes the new store's address at once, because a pointer kept from before the renewal no
    // longer refers to the session the program uses.
    void replaceSessionStore() { m_session = &m_program->renewSession(); }

    TestSupport::NavigationSpy &navigation() { return m_program->navigation(); }
    // Runs the event loop until the screen has asked to be replaced; returns that request.
    TestSupport::NavigationRequest waitForReplacement()
    {
        // On a timeout the caller gets a default request, whose view does not match the screen
        // name it expects, so the test fails at its own comparison.
        if (!navigation().wait(10000))
            return {};
        // Gives the first request, not the latest. Tests that must rule out a second move check
        // the number of requests themselves.
        return navigation().requests().first();
    }
    // Counts requests whose path matches exactly since the last reset of the server; a comparison
    // that holds adds 1.
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_server->requests())
            n += r.path == path;
        return n;
    }

private slots:
    void initTestCase()
    {
        // Comes before anything is stored or wiped, so that the tests work on a store of their
        // own.
        TestSupport::useIsolatedSecureStore(QStringLiteral("startscreen"));
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        // Logins written by the previous test would otherwise be found by this one's session step
        // and lead to another screen than the welcome screen.
        TestSupport::wipeSecureStore();
        m_server->reset();
        // The empty address is a placeholder that useConfig() replaces a few lines below, before
        // any model exists.
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
        m_clock = &m_program->clock();
        // The time is set before any login is saved, since a login's age is later judged against
        // this same clock.
        m_clock->setNow(QDateTime::fromMSecsSinceEpoch(kStart, Qt::UTC));
        useConfig(m_server->baseUrl(), m_server->url(QStringLiteral("/")).toString());
        replaceSessionStore();
        // An answering website and an up-to-date manifest unless a test says otherwise.
        Reply site = Reply::withStatus(200);
        site.contentType = "text/html";
        site.body = "<html>Zorvane</html>";
        m_server->reply("GET", "/", site);
        // The same version as the running program, "1.2.0", means no offer, so by default a test
        // passes this step and reaches the session step.
        m_server->reply("GET", kManifestPath, Reply::json(200, manifest("1.2.0")));
    }
    void cleanup()
    {
        // Replies still held by a test that failed half-way are let go here, before the program
        // they were meant for is taken down.
        m_server->releaseHeld();
        m_session = nullptr;
        m_clock = nullptr;
        m_program.reset();
    }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // The model shows the checking state from construction on, before begin(), so the screen has
    // no blank moment on its first frame.
    void initialState()
    {
        StartScreenModel model;
        QCOMPARE(model.versionText(), QStringLiteral("1.2.0"));
        QCOMPARE(model.statusText(), kChecking);
        QVERIFY(model.checking());
    }

    // --- the update check ---

    // The manifest's version is compared with "1.2.0" as text, character for character.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("update");
        QTest::newRow("same") << "1.2.0" << false;
        QTest::newRow("newer") << "1.2.1" << true;
        // There is no ordering of versions: "1.1.9" differs from "1.2.0" and is offered just as
        // "1.2.1" is. A manifest can therefore also lead users back to an older release.
        QTest::newRow("older") << "1.1.9" << true;
        QTest::newRow("trailing space") << "1.2.0 " << true;
        QTest::newRow("leading space") << " 1.2.0" << true;
        QTest::newRow("shorter form") << "1.2" << true;
        QTest::newRow("prefixed") << "v1.2.0" << true;
        QTest::newRow("empty") << "" << true;
    }
    void versionComparison()
    {
        QFETCH(QString, version);
        QFETCH(bool, update);
        m_server->reply("GET", kManifestPath, Reply::json(200, manifest(version)));
        StartScreenModel model;
        model.begin();
        const TestSupport::NavigationRequest next = waitForReplacement();
        QCOMPARE(next.move, Navigation::Move::Replace);
        if (update) {
            QCOMPARE(next.view, QStringLiteral("UpdateScreen"));
            QCOMPARE(next.properties.value("updateText").toString(), QStringLiteral("Faster downloads"));
            QCOMPARE(next.properties.value("installerUrl").toString(),
                     QStringLiteral("https://updates.zorvane.test/ZorvaneSetup-1.3.0.exe"));
            // manifest() writes no sha256, and a missing one reaches the update screen as an empty
            // string instead of blocking the offer.
            QCOMPARE(next.properties.value("sha256").toString(), QString());
        } else {
            // No stored session: the welcome screen.
            QCOMPARE(next.view, QStringLiteral("WelcomeScreen"));
        }
        // Being offered an update ends the sequence: a session step running on behind it would add
        // a second request.
        QCOMPARE(navigation().requests().size(), 1);
    }

    // Every manifest that cannot be fetched, read or offered counts as no update: start-up goes
    // on with the session step.
    void manifestWithoutOffer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The 404 and 500 rows carry this complete, newer offer, so they fail if the model reads
        // the body without looking at the status.
        const QByteArray newer = manifest("1.3.0");
        // Starts from a fresh valid offer each time and changes one field, so a row that goes
        // wrong points at the rule for that field alone.
        auto edited = [](const std::function<void(QJsonObject &)> &edit) {
            QJsonObject object = QJsonDocument::fromJson(manifest("1.3.0")).object();
            edit(object);
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("404") << 404 << QByteArray("application/json") << newer;
        QTest::newRow("500") << 500 << QByteArray("application/json") << newer;
        QTest::newRow("204") << 204 << QByteArray("application/json") << QByteArray();
        QTest::newRow("not JSON") << 200 << QByteArray("text/html") << QByteArray("<html>Not here</html>");
        QTest::newRow("empty body") << 200 << QByteArray("application/json") << QByteArray();
        // Half of a compact object has no closing brace, so parsing fails although the text begins
        // like a valid manifest.
        QTest::newRow("truncated JSON") << 200 << QByteArray("application/json") << newer.left(newer.size() / 2);
        QTest::newRow("array") << 200 << QByteArray("application/json") << QByteArray("[\"1.3.0\"]");
        // A number is not turned into text for the comparison; the offer is dropped, unlike a
        // string such as "1.2", which differs from "1.2.0" and is offered.
        QTest::newRow("version is a number") << 200 << QByteArray("application/json")
                                             << edited([](QJsonObject &o) { o["version"] = 1.3; });
        QTest::newRow("version is null") << 200 << QByteArray("application/json")
                                         << edited([](QJsonObject &o) { o["version"] = QJsonValue::Null; });
        QTest::newRow("version missing") << 200 << QByteArray("application/json") << manifest(QJsonValue::Undefined);
        QTest::newRow("version is an array") << 200 << QByteArray("application/json")
                                             << edited([](QJsonObject &o) { o["version"] = QJsonArray { "1.3.0" }; });
        QTest::newRow("updateDetails missing") << 200 << QByteArray("application/json")
                                               << edited([](QJsonObject &o) { o.remove("updateDetails"); });
        QTest::newRow("updateDetails not a string") << 200 << QByteArray("application/json")
                                                    << edited([](QJsonObject &o) { o["updateDetails"] = 5; });
        QTest::newRow("downloadUrlwindows missing") << 200 << QByteArray("application/json")
                                                    << edited([](QJsonObject &o) { o.remove("downloadUrlwindows"); });
        QTest::newRow("downloadUrlwindows null") << 200 << QByteArray("application/json")
                                                 << edited([](QJsonObject &o) { o["downloadUrlwindows"] = QJsonValue::Null; });
        // The installer address must be absolute and use https. This row and the two after it
        // break that rule by plain http, by another scheme and by having no scheme or host.
        QTest::newRow("installer over plain http") << 200 << QByteArray("application/json") << edited([](QJsonObject &o) {
            o["downloadUrlwindows"] = "http://updates.zorvane.test/ZorvaneSetup.exe";
        });
        QTest::newRow("installer over ftp") << 200 << QByteArray("application/json") << edited([](QJsonObject &o) {
            o["downloadUrlwindows"] = "ftp://updates.zorvane.test/ZorvaneSetup.exe";
        });
        QTest::newRow("installer URL relative") << 200 << QByteArray("application/json")
                                                << edited([](QJsonObject &o) { o["downloadUrlwindows"] = "/ZorvaneSetup.exe"; });
        // A checksum that is present but unusable cancels the whole offer, whereas one that is
        // absent or null does not; sha256IsPassedOn covers those.
        QTest::newRow("sha256 malformed") << 200 << QByteArray("application/json")
                                          << edited([](QJsonObject &o) { o["sha256"] = "abc123"; });
        QTest::newRow("sha256 not a string") << 200 << QByteArray("application/json")
                                             << edited([](QJsonObject &o) { o["sha256"] = 42; });
    }
    void manifestWithoutOffer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        Reply reply = Reply::json(status, body);
        reply.contentType = contentType;
        m_server->reply("GET", kManifestPath, reply);
        StartScreenModel model;
        model.begin();
        // No login is stored in this test, so going on with the session step shows as the welcome
        // screen.
        QCOMPARE(waitForReplacement().view, QStringLiteral("WelcomeScreen"));
        // A failed manifest is asked for once and not tried again during the same start.
        QCOMPARE(requestsTo(kManifestPath), 1);
    }

    void manifestTimeOut()
    {
        Reply late = Reply::json(200, manifest("1.3.0"));
        late.hold = true;
        m_server->reply("GET", kManifestPath, late);
        StartScreenModel model;
        model.begin();
        // The website's request is the first and the manifest's the second. Advancing the clock
        // before the second has arrived could use up the website's time instead.
        QVERIFY(m_server->waitForRequests(2));
        m_clock->advance(Durations::StartCheckTimeout - 1);
        // Lets a timer that fired too early deliver its result; without this the check below would
        // pass merely because nothing had run yet.
        QCoreApplication::processEvents();
        QVERIFY(navigation().requests().isEmpty());
        // The limit is reached exactly here: one millisecond less still waits, and the full
        // StartCheckTimeout gives up and moves on.
        m_clock->advance(1);
        QCOMPARE(waitForReplacement().view, QStringLiteral("WelcomeScreen"));
        m_server->releaseHeld();
        QTest::qWait(50); // negative check: the late offer is ignored
        QCOMPARE(navigation().requests().size(), 1); // the late offer is ignored
    }

    // The manifest is read by the text rule: the Content-Type's charset, UTF-8 for JSON without
    // one, Latin-1 for anything else without one.
    void manifestTextRule_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("readAsUtf8");
        QTest::newRow("JSON without charset") << QByteArray("application/json") << true;
        QTest::newRow("text with UTF-8 charset") << QByteArray("text/plain; charset=utf-8") << true;
        QTest::newRow("text without charset") << QByteArray("text/plain") << false;
        QTest::newRow("octet stream without charset") << QByteArray("application/octet-stream") << false;
    }
    void manifestTextRule()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, readAsUtf8);
        // Persian text shows which decoding was used. The version and the address are plain ASCII,
        // which reads the same either way, so the offer stands in all rows.
        const QString details = QStringLiteral("بهبود پخش و دانلود");
        QJsonObject object { { "version", "1.3.0" },
                             { "updateDetails", details },
                             { "downloadUrlwindows", "https://updates.zorvane.test/ZorvaneSetup.exe" } };
        Reply reply = Reply::json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
        reply.contentType = contentType;
        m_server->reply("GET", kManifestPath, reply);
        StartScreenModel model;
        model.begin();
        const TestSupport::NavigationRequest next = waitForReplacement();
        QCOMPARE(next.view, QStringLiteral("UpdateScreen"));
        // Reading UTF-8 bytes as Latin-1 gives one character per byte: the first letter, U+0628,
        // is the bytes D8 A8 and arrives as the two characters U+00D8 and U+00A8.
        QCOMPARE(next.properties.value("updateText").toString(),
                 readAsUtf8 ? details : QString::fromLatin1(details.toUtf8()));
    }

    void sha256IsPassedOn_data()
    {
        QTest::addColumn<QJsonValue>("sha256");
        QTest::addColumn<QString>("passed");
        // Any well-formed digest will do, as nothing is downloaded here; hashing a short word
        // gives the 64 hex digits.
        const QString hex = QString::fromLatin1(QCryptographicHash::hash("installer", QCryptographicHash::Sha256).toHex());
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("lower case") << QJsonValue(hex) << hex;
        // The surrounding space is trimmed but the case is kept: 65 characters go in and the 64
        // upper-case digits come out.
        QTest::newRow("upper case with space") << QJsonValue(hex.toUpper() + " ") << hex.toUpper();
    }
    void sha256IsPassedOn()
    {
        QFETCH(QJsonValue, sha256);
        QFETCH(QString, passed);
        QJsonObject object = QJsonDocument::fromJson(manifest("1.3.0")).object();
        if (!sha256.isUndefined())
            object.insert("sha256", sha256);
        m_server->reply("GET", kManifestPath, Reply::json(200, QJsonDocument(object).toJson()));
        StartScreenModel model;
        model.begin();
        const TestSupport::NavigationRequest next = waitForReplacement();
        QCOMPARE(next.view, QStringLiteral("UpdateScreen"));
        QCOMPARE(next.properties.value("sha256").toString(), passed);
    }

    // --- the website check ---

    void websiteFailure_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("500") << "500";
        QTest::newRow("404") << "404";
        // Success for the website is narrower than the 2xx range: a 204 counts as a connection
        // problem.
        QTest::newRow("204") << "204";
        QTest::newRow("redirect to 503") << "redirect";
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("headers then hang-up") << "hang-up";
        QTest::newRow("200 after 6 s") << "late";
    }
    void websiteFailure()
    {
        QFETCH(QString, situation);
        bool late = false;
        if (situation == QLatin1String("refused")) {
            // A port where nothing listens refuses at once, so this row needs neither a scripted
            // reply nor an advance of the clock.
            useConfig(m_server->baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(closedLocalPort()));
        } else if (situation == QLatin1String("hang-up")) {
            Reply reply = Reply::withStatus(200);
            reply.body = "<html>";
            // The status line says 200, but the transfer breaks off in the body, so the model has
            // to wait for the end of the reply before it calls the site reachable.
            reply.breakTransfer = true;
            m_server->reply("GET", "/", reply);
        } else if (situation == QLatin1String("late")) {
            Reply reply = Reply::withStatus(200);
            reply.body = "<html>";
            reply.hold = true;
            m_server->reply("GET", "/", reply);
            late = true;
        } else if (situation == QLatin1String("redirect")) {
            Reply moved = Reply::withStatus(302);
            // The redirect is followed and the status at its end decides: 302 leads to /down,
            // whose 503 is the failure.
            moved.headers = { { "Location", "/down" } };
            m_server->reply("GET", "/", moved);
            m_server->reply("GET", "/down", Reply::withStatus(503));
        } else {
            m_server->reply("GET", "/", Reply::withStatus(situation.toInt()));
        }

        StartScreenModel model;
        // Attached before begin(), so the signal for the start of the check is counted along with
        // the one for the failure.
        QSignalSpy changed(&model, &StartScreenModel::stateChanged);
        model.begin();
        if (late) {
            QVERIFY(m_server->waitForRequests(1));
            // The clock moves before the reply is released. In the other order the 200 could
            // arrive within the limit and the check would succeed.
            m_clock->advance(6000);
            m_server->releaseHeld();
        }
        QTRY_VERIFY(!model.checking());
        QCOMPARE(model.statusText(), kConnectionProblem);
        QTest::qWait(50); // negative check: no move follows the failure
        QVERIFY(navigation().requests().isEmpty());
        // The website check is a gate: while it fails, the manifest is not even requested.
        QCOMPARE(requestsTo(kManifestPath), 0);
        // Each change came in one step: status and flag never disagree.
        QCOMPARE(changed.count(), 2);
    }

    void retryChecksAgain()
    {
        m_server->reply("GET", "/", Reply::withStatus(500));
        StartScreenModel model;
        model.begin();
        QTRY_VERIFY(!model.checking());
        Reply site = Reply::withStatus(200);
        site.body = "ok";
        m_server->reply("GET", "/", site);
        // The retry enters through startCheck(), which puts the checking state back before it
        // returns; the two checks below run without the event loop.
        model.startCheck();
        QVERIFY(model.checking());
        QCOMPARE(model.statusText(), kChecking);
        QCOMPARE(waitForReplacement().view, QStringLiteral("WelcomeScreen"));
    }

    // The website and the manifest are outside the catalogue: none of its headers go there.
    void outsideRequestsCarryNoHeadersOfOurs()
    {
        // With a login stored there is an e-mail address and a token that could leak into the
        // other requests; without one this test would prove little.
        storeLogin();
        m_server->reply("GET", "/auth/me", Reply::json(200, "{\"email\":\"reader@zorvane.test\"}"));
        StartScreenModel model;
        model.begin();
        QCOMPARE(waitForReplacement().view, QStringLiteral("MainShell"));
        for (const auto &request : m_server->requests()) {
            // The token check belongs to the catalogue and does carry the Authorization header, as
            // sessionStep verifies.
            if (request.path == "/auth/me")
                continue;
            for (const QByteArray name : { "X-User-Email", "Authorization", "Content-Type", "Cookie" })
                QVERIFY2(!request.hasHeader(name), name.constData());
        }
        // These counts show that the loop above really saw both outside requests; over an empty
        // list it would pass without checking anything.
        QCOMPARE(requestsTo("/"), 1);
        QCOMPARE(requestsTo(kManifestPath), 1);
    }

    // --- the session step ---

    void sessionStep_data()
    {
        QTest::addColumn<QString>("stored");  // "none", "fresh", "lapsed"
        QTest::addColumn<QString>("answer"); // what /auth/me does
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("asksServer");
        // The server would accept the token in this row and the next, so reaching the welcome
        // screen without a request shows that the decision was made locally.
        QTest::newRow("no stored session") << "none" << "200" << "WelcomeScreen" << false;
        QTest::newRow("lapsed session") << "lapsed" << "200" << "WelcomeScreen" << false;
        QTest::newRow("accepted") << "fresh" << "200" << "MainShell" << true;
        // A StartScreen result means the screen asks to be replaced by a new copy of itself, which
        // tries again after a pause.
        QTest::newRow("500") << "fresh" << "500" << "StartScreen" << true;
        QTest::newRow("403") << "fresh" << "403" << "StartScreen" << true;
        QTest::newRow("unreadable answer") << "fresh" << "garbage" << "StartScreen" << true;
        QTest::newRow("no connection") << "fresh" << "refused" << "StartScreen" << true;
    }
    void sessionStep()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(QString, screen);
        QFETCH(bool, asksServer);
        if (stored != QLatin1String("none"))
            storeLogin();
        // Must follow storeLogin(), as the login has to be older than the clock. An age of exactly
        // SessionLifetime already counts as lapsed.
        if (stored == QLatin1String("lapsed"))
            m_clock->advance(Durations::SessionLifetime);
        if (answer == QLatin1String("refused"))
            useConfig(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()), m_server->url(QStringLiteral("/")).toString());
        else if (answer == QLatin1String("garbage"))
            m_server->reply("GET", "/auth/me", Reply::json(200, "{\"email\":"));
        else
            m_server->reply("GET", "/auth/me", Reply::json(answer.toInt(), "{\"email\":\"reader@zorvane.test\"}"));

        StartScreenModel model;
        model.begin();
        const TestSupport::NavigationRequest next = waitForReplacement();
        QCOMPARE(next.move, Navigation::Move::Replace);
        QCOMPARE(next.view, screen);
        // A refused connection is an attempt the test server cannot see, so its count is 0
        // although the model did ask.
        QCOMPARE(requestsTo("/auth/me"), asksServer && answer != QLatin1String("refused") ? 1 : 0);
        // The flag tells the new screen to pause before its first request; restartedScreenPauses
        // covers what it does with it.
        if (screen == QLatin1String("StartScreen"))
            QCOMPARE(next.properties.value("restarted").toBool(), true);
        // The token check is the last step, so its request is the last one recorded; for the
        // stored token the header reads "Bearer tok-start".
        if (requestsTo("/auth/me"))
            QCOMPARE(m_server->requests().last().header("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        // Only a refused token costs the stored session.
        replaceSessionStore();
        // A new store reads what is really left in secure storage. Loading succeeds even when
        // there is no session to find, so the result shows in hasToken().
        QVERIFY(await(m_session->load()).ok());
        QCOMPARE(m_session->hasToken(), stored == QLatin1String("fresh"));
    }

    // 401 and 404 from /auth/me: the dialog first, and only after it closes is the session
    // cleared and the welcome screen shown.
    void refusedToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
    }
    void refusedToken()
    {
        QFETCH(int, status);
        storeLogin();
        m_server->reply("GET", "/auth/me", Reply::json(status, "{\"message\":\"no\"}"));
        StartScreenModel model;
        QSignalSpy rejected(&model, &StartScreenModel::authRejected);
        model.begin();
        QVERIFY(rejected.wait(10000));
        QCOMPARE(rejected.first().first().toString(), kInvalidToken);
        QTest::qWait(50); // negative check: no move follows the refusal
        QVERIFY(navigation().requests().isEmpty());
        // The refusal alone changes nothing yet: the token stays until the user has closed the
        // message.
        QVERIFY(m_session->hasToken());

        model.authDialogClosed();
        QCOMPARE(waitForReplacement().view, QStringLiteral("WelcomeScreen"));
        QVERIFY(!m_session->hasToken());
        // Looks past the session object into secure storage: the read itself succeeds but yields
        // no value, so the next start finds no token either.
        QVERIFY(!await(SecureStore::read(SessionStore::TokenKey)).value().has_value());
        model.authDialogClosed(); // a second report changes nothing
        QTest::qWait(50); // negative check: a second report moves nowhere
        QCOMPARE(navigation().requests().size(), 1);
    }

    void dialogClosedWithoutRejectionDoesNothing()
    {
        storeLogin();
        StartScreenModel model;
        model.authDialogClosed();
        QTest::qWait(50); // negative check: nothing moves without a refusal
        QVERIFY(navigation().requests().isEmpty());
        // storeLogin() leaves the program's store empty in memory and begin() is not called here,
        // so the test has to load the session itself.
        QVERIFY(await(m_session->load()).ok());
        QVERIFY(m_session->hasToken());
    }

    // --- the screen going away ---

    // A screen closed at any step takes the rest of the sequence with it.
    void closedScreenStops_data()
    {
        QTest::addColumn<QByteArray>("heldPath");
        QTest::newRow("during the website check") << QByteArray("/");
        QTest::newRow("during the update check") << kManifestPath;
        QTest::newRow("during the token check") << QByteArray("/auth/me");
    }
    void closedScreenStops()
    {
        QFETCH(QByteArray, heldPath);
        storeLogin();
        Reply me = Reply::json(200, "{}");
        m_server->reply("GET", "/auth/me", me);
        // Each held answer is one that would carry the sequence on if it were still heeded; the
        // manifest, for example, holds an offer of 1.3.0.
        Reply held = heldPath == "/" ? Reply::withStatus(200) : heldPath == kManifestPath ? Reply::json(200, manifest("1.3.0")) : me;
        held.hold = true;
        m_server->reply("GET", heldPath, held);

        // Created on the heap so that it can be destroyed in the middle of a step, as closing the
        // screen would do.
        auto *model = new StartScreenModel;
        model->begin();
        // One held reply means the model has got as far as the chosen step. Deleting it sooner
        // would test an earlier step or none.
        QTRY_COMPARE(m_server->heldCount(), 1);
        delete model;
        m_server->releaseHeld();
        QTest::qWait(100); // negative check: a closed screen moves nowhere
        QVERIFY(navigation().requests().isEmpty());
    }

    void closedDuringTheDialogKeepsTheSession()
    {
        storeLogin();
        m_server->reply("GET", "/auth/me", Reply::json(401, "{}"));
        auto *model = new StartScreenModel;
        QSignalSpy rejected(model, &StartScreenModel::authRejected);
        model->begin();
        QVERIFY(rejected.wait(10000));
        // Goes away without authDialogClosed(), the call that clears the session, so the token
        // survives and can be checked again at the next start.
        delete model;
        QTest::qWait(50); // negative check: a closed screen moves nowhere
        QVERIFY(navigation().requests().isEmpty());
        QVERIFY(m_session->hasToken());
    }

    // A restarted screen waits before it asks anything, so a failing check is not repeated as
    // fast as the server answers.
    void restartedScreenPauses()
    {
        StartScreenModel model;
        // Set before begin(), which chooses between pausing and asking at once.
        model.setRestarted(true);
        model.begin();
        QVERIFY(model.checking());
        QCOMPARE(model.statusText(), kChecking);
        QTest::qWait(50); // negative check: nothing goes out during the pause
        QCOMPARE(m_server->requestCount(), 0);
        // Ends the pause on the manual clock; after it the usual sequence runs and, with no login
        // stored, leads to the welcome screen.
        m_clock->advance(StartScreenModel::RestartPause);
        QCOMPARE(waitForReplacement().view, QStringLiteral("WelcomeScreen"));
    }
};

// Starts a QCoreApplication, which gives the network and the timers an event loop without needing
// a display; the model is tested without its view.
QTEST_GUILESS_MAIN(TestStartScreen)
#include "tst_startscreen.moc"
