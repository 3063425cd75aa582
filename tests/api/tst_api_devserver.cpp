// The session and list operations end to end against the local catalogue (zorvane-devserver,
// run in-process on its own thread): both sides must agree on every member they exchange.

#include "Config.h"
#include "DevServer.h"
#include "Durations.h"
#include "SessionStore.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "api/AccountClient.h"
#include "api/HttpClient.h"
#include "api/ListsClient.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::await;

namespace {

// The address and the name belong to one account: fetchAccount() gets both back for the single
// token obtained at log-in.
const QString kDemoEmail = QStringLiteral("demo@zorvane.local");
const QString kDemoUser = QStringLiteral("demo");

// Keeps the order and any duplicates, so a caller can check the sequence as well as count how
// often a title occurs.
QList<qint64> idsInOrder(const QList<ListEntry> &entries)
{
    QList<qint64> ids;
    for (const ListEntry &e : entries)
        ids.append(e.animeId);
    return ids;
}

} // namespace

// The cases share one server, one account and one stored login, so whatever a case changes is
// still there for the next. A case that alters the stored login puts it back, and the list cases
// clear their list before they count on its contents.
class TestApiDevServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<devserver::DevServer> m_server;
    // Declared after the server and therefore destroyed before it, should the suite end without
    // cleanupTestCase().
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    QString m_token;

    // Aborts the whole run on failure, because QVERIFY leaves a function with a bare return and so
    // cannot be used in one that returns a value.
    QList<ListEntry> history()
    {
        const auto result = await(ListsClient::getHistory());
        if (!result.ok())
            qFatal("getHistory failed: %s", qPrintable(result.failure().textForm()));
        return result.value();
    }

    QList<ListEntry> watchlist()
    {
        const auto result = await(ListsClient::getWatchlist());
        if (!result.ok())
            qFatal("getWatchlist failed: %s", qPrintable(result.failure().textForm()));
        return result.value();
    }

private slots:
    void initTestCase()
    {
        // The store has to be chosen before the wipe below, since the wipe acts on whichever store
        // is current.
        TestSupport::useIsolatedSecureStore(QStringLiteral("api-devserver"));
        TestSupport::wipeSecureStore();
        QVERIFY(m_data.isValid());
        devserver::DevServerOptions options;
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
        // address is known after start(), which is why baseUrl() is read further down and not
        // here.
        options.port = 0;
        options.dataDir = m_data.path();
        options.generateMedia = false;
        options.log = [](const QString &) {};
        m_server = std::make_unique<devserver::DevServer>(options);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));

        // Needs the started server, because the address goes into the program's configuration at
        // construction.
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());

        // Log in as the demo account the way the log-in form does.
        const auto answer = await(HttpClient::post(
                HttpClient::endpoint("/auth/login"), HttpClient::accountHeaders(),
                QByteArray("{\"identifier\":\"demo\",\"password\":\"zorvane-demo\"}"), Durations::AccountCallTimeout));
        QVERIFY2(answer.ok(), qPrintable(answer.failure().textForm()));
        QCOMPARE(answer.value().status, 200);
        // Two steps that can each fail: the bytes must parse as JSON, and the document must then
        // be an object. A failure of the first passes through the second, so one check covers
        // both.
        const auto body = HttpBody::object(HttpBody::byByteRule(answer.value().body));
        QVERIFY(body.ok());
        m_token = body.value().value("token").toString();
        QVERIFY(!m_token.isEmpty());

        // The list calls take no token argument, so the login they act under has to be stored
        // before the first of them runs.
        QVERIFY(await(m_program->session().saveLogin(kDemoUser, m_token)).ok());
    }
    // Undoes the set-up in reverse: the program goes while its server still answers, and the
    // stored login is wiped before the server stops.
    void cleanupTestCase()
    {
        m_program.reset();
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    void fetchAccount()
    {
        const auto account = await(AccountClient::fetchAccount(m_token));
        QVERIFY2(account.ok(), qPrintable(account.failure().textForm()));
        QCOMPARE(account.value().value("email").toString(), kDemoEmail);
        QCOMPARE(account.value().value("username").toString(), kDemoUser);

        // A refused token has to come back as the token kind of failure, which callers can tell
        // from other failures through isToken().
        const auto refused = await(AccountClient::fetchAccount("not-a-token"));
        QVERIFY(!refused.ok());
        QVERIFY(refused.failure().isToken());
        QCOMPARE(refused.failure().textForm(),
                 QString::fromUtf8("TokenException: توکن نامعتبر است یا منبع درخواستی یافت نشد."));
    }

    // An empty token column stands for the suite's own valid token; verifyWithServer() substitutes
    // m_token for it.
    void verifyWithServer_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        QTest::newRow("user name") << kDemoUser << QString() << true;
        QTest::newRow("e-mail") << kDemoEmail << QString() << true;
        QTest::newRow("e-mail in capitals") << kDemoEmail.toUpper() << QString() << false;
        QTest::newRow("refused token") << kDemoUser << "revoked-token" << false;
    }
    void verifyWithServer()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, token);
        QFETCH(bool, valid);
        // A separate session object, but its saveLogin() reaches the same store as the program's
        // session, hence the restoring save at the end.
        SessionStore session;
        QVERIFY(await(session.saveLogin(identifier, token.isEmpty() ? m_token : token)).ok());
        const auto result = await(AccountClient::verifyWithServer(&session));
        // A mismatch or a refused token is an answer, not an error: the call succeeds and carries
        // false. The failure side is left for calls that reach no verdict.
        QVERIFY(result.ok());
        QCOMPARE(result.value(), valid);
        // Leave the suite's own login in the store for the next case.
        QVERIFY(await(m_program->session().saveLogin(kDemoUser, m_token)).ok());
    }

    // A new account from registration to a changed password, with the codes the server would
    // have mailed; the outcomes are what the screens will act on.
    void accountRoundTrip()
    {
        using Kind = AccountOutcome::Kind;
        const QString email = QStringLiteral("new.reader@zorvane.test");
        const QString username = QStringLiteral("new_reader");
        const QString firstPassword = QStringLiteral("first-pass");
        const QString newPassword = QStringLiteral("second-pass");

        AccountOutcome outcome = await(AccountClient::registerAccount(email, username, firstPassword)).value();
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.kind, Kind::Registered);
        QCOMPARE(outcome.identifier, email);
        // The second, identical registration is refused, yet the result still holds a value; the
        // refusal is in the outcome's message. The same goes for the refused log-ins below.
        QCOMPARE(await(AccountClient::registerAccount(email, username, firstPassword)).value().message,
                 QString::fromUtf8("این ایمیل یا نام کاربری قبلاً استفاده شده است."));

        // Not yet verified: log-in leads to the verification screen for that address.
        outcome = await(AccountClient::login(email, firstPassword)).value();
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.kind, Kind::VerificationNeeded);
        QVERIFY(outcome.message.endsWith(QString::fromUtf8(" لطفاً ابتدا آن را فعال کنید.")));

        // The server runs in this process, so the code is read straight from it. The check comes
        // before the dereference because the optional may be empty.
        const std::optional<QString> code = m_server->verificationCode(email);
        QVERIFY(code);
        outcome = await(AccountClient::verifyEmail(email, *code)).value();
        QVERIFY(outcome.succeeded);
        // Verifying the address logs the user in as well: the outcome carries a token that works
        // at once, with no separate log-in.
        QCOMPARE(outcome.kind, Kind::LoggedIn);
        QVERIFY(await(AccountClient::fetchAccount(outcome.token)).ok());

        outcome = await(AccountClient::requestPasswordReset(email)).value();
        QCOMPARE(outcome.kind, Kind::CodeSent);
        const std::optional<QString> resetCode = m_server->resetCode(email);
        QVERIFY(resetCode);
        outcome = await(AccountClient::verifyResetCode(email, *resetCode)).value();
        QCOMPARE(outcome.kind, Kind::CodeAccepted);
        QVERIFY(outcome.resetToken);
        // Copied out because the next call overwrites outcome.
        const QString resetToken = *outcome.resetToken;

        // Without the token the server refuses it by name, and the reset starts over.
        outcome = await(AccountClient::setNewPassword(std::nullopt, newPassword)).value();
        // The refused attempt does not use up the reset: the real token is still accepted on the
        // next line.
        QCOMPARE(outcome.kind, Kind::ResetExpired);
        outcome = await(AccountClient::setNewPassword(resetToken, newPassword)).value();
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.kind, Kind::PasswordChanged);

        QCOMPARE(await(AccountClient::login(email, firstPassword)).value().message,
                 QString::fromUtf8("نام کاربری/ایمیل یا رمز عبور نامعتبر است."));
        // Log-in works with the user name as well as the address, and the outcome repeats the
        // identifier that was typed, here new_reader and not the address.
        outcome = await(AccountClient::login(username, newPassword)).value();
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.kind, Kind::LoggedIn);
        QCOMPARE(outcome.identifier, username);
        QVERIFY(await(AccountClient::fetchAccount(outcome.token)).ok());
    }

    void watchlistRoundTrip()
    {
        // Relies on the entries the server starts with, so no earlier case may empty the
        // watchlist.
        const QList<ListEntry> seeded = watchlist();
        QVERIFY(!seeded.isEmpty());
        for (const ListEntry &e : seeded) {
            QVERIFY(!e.animeTitle.value_or(QString()).isEmpty());
            QVERIFY(!e.animePosterUrl.value_or(QString()).isEmpty());
        }

        // Persian text, a Persian digit and embedded double quotes: the title survives only if it
        // is escaped in the JSON and sent as UTF-8.
        const QString title = QString::fromUtf8("شبح در پوسته \"۲\"");
        QVERIFY(await(ListsClient::clearWatchlist()).ok());
        QVERIFY(watchlist().isEmpty());
        QVERIFY(await(ListsClient::addToWatchlist(1003, "https://img.test/1003.png", title)).ok());
        QVERIFY(await(ListsClient::addToWatchlist(1001, "", "")).ok());
        const QList<ListEntry> now = watchlist();
        // Newest first: 1003 was added before 1001, so 1001 leads and the entry with the title and
        // poster is at index 1.
        QCOMPARE(idsInOrder(now), (QList<qint64> { 1001, 1003 }));
        QCOMPARE(now.at(1).animeTitle, std::optional<QString>(title));
        QCOMPARE(now.at(1).animePosterUrl, std::optional<QString>(QStringLiteral("https://img.test/1003.png")));

        // The server's own refusal text comes through.
        const auto again = await(ListsClient::addToWatchlist(1003, "", title));
        QVERIFY(!again.ok());
        QCOMPARE(again.failure().textForm(),
                 QStringLiteral("Exception: Failed to add to watchlist: This title is already in the watchlist"));

        QObject screen;
        // The 42 is on no list, so it shows that the refresh replaces the set. Merging would leave
        // { 42, 1001, 1003 }.
        QSet<qint64> ids = { 42 };
        bool done = false;
        // The callback stores its success flag in done, so a failed refresh leaves it false and
        // the wait below runs out.
        ListsClient::refreshWatchlistIds(&screen, &ids, [&](bool ok) { done = ok; });
        QTRY_VERIFY(done);
        QCOMPARE(ids, (QSet<qint64> { 1001, 1003 }));

        QVERIFY(await(ListsClient::removeFromWatchlist(1003)).ok());
        // Removing an absent title is a failure with a fixed text; unlike the refusal to add, it
        // carries no reason from the server.
        QCOMPARE(await(ListsClient::removeFromWatchlist(1003)).failure().textForm(),
                 QStringLiteral("Exception: Failed to delete item from watchlist"));
        QCOMPARE(idsInOrder(watchlist()), QList<qint64> { 1001 });
    }

    // The server keeps up to 200 entries; the 50 are the client's doing.
    void historyKeepsEachTitleOnceAndFifty()
    {
        QVERIFY(await(ListsClient::clearHistory()).ok());
        // Each add is awaited before the next, so the order is certain: 49 is first and 1 is last.
        for (qint64 id = 1; id <= 49; ++id)
            QVERIFY(await(ListsClient::addToHistory(id, "", QStringLiteral("Title %1").arg(id))).ok());
        QCOMPARE(history().size(), 49);

        QVERIFY(await(ListsClient::addToHistory(20, "", "Title 20")).ok()); // already listed: moves up
        QList<ListEntry> list = history();
        QCOMPARE(list.size(), 49);
        QCOMPARE(list.first().animeId, 20);
        QCOMPARE(idsInOrder(list).count(20), 1);

        QVERIFY(await(ListsClient::addToHistory(50, "", "Title 50")).ok()); // grows to 50
        QCOMPARE(history().size(), 50);
        // With 50 and 20 moved to the front, the list runs 50, 20, 49 and so on down to 1, so the
        // oldest is 1.
        const qint64 oldest = history().last().animeId;

        QVERIFY(await(ListsClient::addToHistory(51, "", "Title 51")).ok()); // the oldest one goes
        list = history();
        QCOMPARE(list.size(), 50);
        QCOMPARE(list.first().animeId, 51);
        QVERIFY(!idsInOrder(list).contains(oldest));

        // After 51 pushed out 1, the last entry is 2. Adding it again at the full size must move
        // it without evicting another: dropping the last entry for a newcomer as well would leave
        // 49.
        const qint64 last = list.last().animeId; // the title that is the last entry of 50
        QVERIFY(await(ListsClient::addToHistory(last, "", "again")).ok());
        list = history();
        QCOMPARE(list.size(), 50);
        QCOMPARE(list.first().animeId, last);
        // Adding a listed title again also replaces its stored text, here "Title 2" by "again".
        QCOMPARE(list.first().animeTitle, std::optional<QString>(QStringLiteral("again")));
        QCOMPARE(idsInOrder(list).count(last), 1);

        QVERIFY(await(ListsClient::clearHistory()).ok());
        QVERIFY(history().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiDevServer)
#include "tst_api_devserver.moc"
