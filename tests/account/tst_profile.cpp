// The profile page's model: which account it asks for, how long it shows its placeholder, what it
// shows of each account object, and how each failure ends.

#include "Durations.h"
#include "ProfileScreenModel.h"
#include "ProgramFixture.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using Look = ProfileScreenModel::Look;
using TestSupport::await;

namespace QTest {
// Qt Test looks up this specialization when a QCOMPARE on a Look fails, so the report names the
// enum key instead of giving only a bare mismatch. It has to stand in namespace QTest and before
// the first comparison that uses it.
template<>
char *toString(const ProfileScreenModel::Look &look)
{
    // QTest releases the returned text with delete[], which is why the key is copied with qstrdup
    // and not returned directly. For a value outside the enum valueToKey gives null, and qstrdup
    // passes null on.
    return qstrdup(QMetaEnum::fromType<ProfileScreenModel::Look>().valueToKey(look));
}
}

namespace {

// The details column as label → value pairs, "*" after a value shown in the paid plan's green.
QStringList rowsOf(const ProfileScreenModel &model)
{
    QStringList rows;
    for (const QVariant &row : model.rows()) {
        const QVariantMap map = row.toMap();
        // The colon is part of the label, so only a space is added. A label "اشتراک:" with the
        // value "فعال" gives "اشتراک: فعال", and the star follows only when the row's "pro" entry
        // is true; a missing entry counts as false.
        rows.append(map.value("label").toString() + " " + map.value("value").toString()
                    + (map.value("pro").toBool() ? "*" : ""));
    }
    return rows;
}

const QString kVerified = QStringLiteral("وضعیت تأیید حساب: تأیید شده");
const QString kUnverified = QStringLiteral("وضعیت تأیید حساب: تأیید نشده");
const QString kFree = QStringLiteral("وضعیت اشتراک: اشتراک رایگان");
const QString kPro = QStringLiteral("وضعیت اشتراک: اشتراک حرفه\u200Cای*");
const QString kActive = QStringLiteral("اشتراک: فعال");
const QString kInactive = QStringLiteral("اشتراک: غیرفعال");
const QString kJoinedUnknown = QStringLiteral("تاریخ ثبت\u200Cنام: نامشخص");

// Puts the date behind the label untouched, so a test using it also checks that the page neither
// parses nor reformats the date.
QString joined(const QString &date)
{
    return QStringLiteral("تاریخ ثبت\u200Cنام: ") + date;
}

}

// One HTTP server serves the whole run, while each test and each data row gets a fresh program
// fixture. Models are created without arguments yet act on that fixture's session, clock and
// configuration, so they are built inside the test, after init, and go out of scope before cleanup
// takes the fixture down.
class TestProfile : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    ManualClock &clock() { return m_program->clock(); }
    // Writes the token both to the session and to the secure store, which is what the page later
    // reads. The default token serves tests that don't look at the Authorization header.
    void logIn(const QString &token = QStringLiteral("tok-profile"))
    {
        // A failing QVERIFY leaves only this helper; the failure is recorded, but the calling test
        // runs on to its next check.
        QVERIFY(await(m_program->session().saveLogin("reader", token)).ok());
    }
    // Waits for the account request, then lets the minimum loading time pass.
    bool settle(ProfileScreenModel &model)
    {
        if (!m_server->waitForRequests(1))
            return false;
        // The fixture's clock moves only when told to, so the minimum loading time costs no real
        // waiting. It is advanced after the request has arrived, when loading is known to be under
        // way.
        clock().advance(Durations::ProfileMinimumLoading);
        // The answer may still be on its way when the clock has moved, so events are processed
        // until the look changes. The 10000 is a limit in real milliseconds, unrelated to the
        // manual clock.
        return QTest::qWaitFor([&] { return model.look() != Look::Loading; }, 10000);
    }

private slots:
    void initTestCase()
    {
        // The isolated store has to be chosen before the wipe, so that the wipe hits the test's
        // own entries.
        TestSupport::useIsolatedSecureStore(QStringLiteral("profile"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        // Requests are counted from here: settle waits for the first one and noStoredToken expects
        // none, so a request left from an earlier test would upset both.
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        // The fixture goes first and the store is wiped after it, so the next test starts without
        // a stored login. noStoredToken depends on that.
        m_program.reset();
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase() { m_server.reset(); }

    // What the page shows of an account object.
    void accountObjects_data()
    {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("rows");

        // The fullest case, with five rows: 1 gives verified, "pro" gives the starred plan,
        // isSubscribed gives active, and expiresAt adds a row between the subscription state and
        // the joining date. The other cases have no expiry and so expect four rows.
        QTest::newRow("verified as the number 1, pro and active, with an expiry")
                << j("{'username':'demo','email':'demo@zorvane.local','isVerified':1,"
                     "'createdAt':'2024-05-01T10:00:00.000Z',"
                     "'subscription':{'status':'pro','isSubscribed':true,'expiresAt':'2026-01-01'}}")
                << "demo" << "demo@zorvane.local"
                << QStringList { kVerified, kPro, kActive, QStringLiteral("تاریخ انقضا: 2026-01-01"),
                                 joined("2024-05-01T10:00:00.000Z") };
        // Only a number equal to 1 counts as verified. Unlike the members in unexpectedTypesFail,
        // isVerified of another type doesn't fail the page; it just reads as not verified.
        QTest::newRow("isVerified true is not verified")
                << QByteArray(j("{'username':'a','email':'b','isVerified':true}")) << "a" << "b"
                << QStringList { kUnverified, kFree, kInactive, kJoinedUnknown };
        // Username and email are absent here and are replaced by fixed "unknown" texts. The cases
        // below with null members expect the same texts, so absent and null are treated alike.
        QTest::newRow("isVerified as text is not verified")
                << QByteArray(j("{'isVerified':'1'}")) << "نام کاربری نامشخص" << "ایمیل نامشخص"
                << QStringList { kUnverified, kFree, kInactive, kJoinedUnknown };
        QTest::newRow("isVerified 1.0 is the number 1")
                << QByteArray(j("{'isVerified':1.0}")) << "نام کاربری نامشخص" << "ایمیل نامشخص"
                << QStringList { kVerified, kFree, kInactive, kJoinedUnknown };
        // The plan's name and its activity are read separately: status alone decides the green
        // plan text, isSubscribed alone decides active or inactive.
        QTest::newRow("pro but not subscribed")
                << QByteArray(j("{'subscription':{'status':'pro','isSubscribed':false}}")) << "نام کاربری نامشخص"
                << "ایمیل نامشخص" << QStringList { kUnverified, kPro, kInactive, kJoinedUnknown };
        QTest::newRow("no subscription: free, inactive, no expiry row")
                << QByteArray(j("{'username':'u','email':null,'isVerified':0,'createdAt':'2023-12-31'}")) << "u"
                << "ایمیل نامشخص" << QStringList { kUnverified, kFree, kInactive, joined("2023-12-31") };
        QTest::newRow("null subscription and expiry")
                << QByteArray(j("{'username':null,'subscription':null,'createdAt':null}")) << "نام کاربری نامشخص"
                << "ایمیل نامشخص" << QStringList { kUnverified, kFree, kInactive, kJoinedUnknown };
        // A status other than "pro" falls back to the free plan's text, even with an active
        // subscription. So "gold" with isSubscribed true gives the free plan, unstarred, together
        // with active.
        QTest::newRow("another plan, subscribed, expiry null")
                << QByteArray(j("{'subscription':{'status':'gold','isSubscribed':true,'expiresAt':null}}"))
                << "نام کاربری نامشخص" << "ایمیل نامشخص" << QStringList { kUnverified, kFree, kActive, kJoinedUnknown };
        QTest::newRow("createdAt as sent, Persian digits and all")
                << QByteArray(j("{'createdAt':'۱۴۰۲/۰۲/۱۱ ساعت ۱۰'}")) << "نام کاربری نامشخص" << "ایمیل نامشخص"
                << QStringList { kUnverified, kFree, kInactive, joined(QStringLiteral("۱۴۰۲/۰۲/۱۱ ساعت ۱۰")) };
    }
    void accountObjects()
    {
        QFETCH(QByteArray, account);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QStringList, rows);
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(200, account));
        ProfileScreenModel model;
        QVERIFY(settle(model));
        QCOMPARE(model.look(), Look::Loaded);
        QCOMPARE(model.userName(), name);
        QCOMPARE(model.email(), email);
        QCOMPARE(rowsOf(model), rows);
        QVERIFY(!model.reloginDialogDue());
    }

    // Members of a type the page cannot show: the failed look, saying which member, and no
    // re-login dialog (the token was fine).
    void unexpectedTypesFail_data()
    {
        // The error column holds only the part after the fixed prefix, which the test puts in
        // front. It names the innermost member, so a bad value inside the subscription is reported
        // as "isSubscribed" without its parent.
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QString>("error");
        QTest::newRow("subscription a number") << QByteArray(j("{'subscription':5}"))
                                               << "\"subscription\" should be an object but is a number";
        QTest::newRow("subscription a list") << QByteArray(j("{'subscription':[]}"))
                                             << "\"subscription\" should be an object but is an array";
        QTest::newRow("isSubscribed as text") << QByteArray(j("{'subscription':{'isSubscribed':'yes'}}"))
                                              << "\"isSubscribed\" should be a boolean but is a string";
        QTest::newRow("expiresAt a number") << QByteArray(j("{'subscription':{'expiresAt':1767225600}}"))
                                            << "\"expiresAt\" should be a string but is a number";
        QTest::newRow("createdAt an object") << QByteArray(j("{'createdAt':{}}"))
                                             << "\"createdAt\" should be a string but is an object";
        QTest::newRow("status a boolean") << QByteArray(j("{'subscription':{'status':true}}"))
                                          << "\"status\" should be a string but is a boolean";
        QTest::newRow("username a number") << QByteArray(j("{'username':7}"))
                                           << "\"username\" should be a string but is a number";
    }
    void unexpectedTypesFail()
    {
        QFETCH(QByteArray, account);
        QFETCH(QString, error);
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(200, account));
        ProfileScreenModel model;
        QVERIFY(settle(model));
        QCOMPARE(model.look(), Look::Failed);
        QCOMPARE(model.errorText(), QStringLiteral("خطا در بارگذاری اطلاعات: Unexpected account data: ") + error);
        QVERIFY(!model.reloginDialogDue());
        // One bad member discards the whole account: no row is filled from the members that were
        // fine.
        QVERIFY(model.rows().isEmpty());
    }

    // How each answer of the server ends: the look, its text, and whether the user is sent back to
    // log in. The session itself is only cleared when the user confirms that dialog.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Look>("look");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("relogin");
        // Shared by 401 and 404, which the page treats alike as a refused token.
        const QString refused = QStringLiteral(
                "خطا در بارگذاری اطلاعات: TokenException: توکن نامعتبر است یا منبع درخواستی یافت نشد.");
        // The body "{}" would load as an account with everything unknown, so it is the status code
        // alone that causes the failure here and in the next two cases.
        QTest::newRow("401") << 401 << QByteArray("{}") << Look::Failed << refused << true;
        QTest::newRow("404") << 404 << QByteArray("{}") << Look::Failed << refused << true;
        QTest::newRow("500") << 500 << QByteArray("{}") << Look::Failed
                             << QStringLiteral("خطا در بارگذاری اطلاعات: Exception: Failed to load user data with status code: 500")
                             << false;
        // The spaces are deliberate: JSON allows whitespace around a value, so this must still be
        // read as null and give the empty look, not an error.
        QTest::newRow("null: nothing found") << 200 << QByteArray(" null ") << Look::Empty << QString() << false;
        QTest::newRow("an array") << 200 << QByteArray("[]") << Look::Failed
                                  << QStringLiteral("خطا در بارگذاری اطلاعات: Expected a JSON object but found an array")
                                  << false;
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte. The
        // expected text is left empty, which makes the test check only the prefix and not the
        // decoder's wording.
        QTest::newRow("malformed UTF-8") << 200 << QByteArray("{\"username\":\"\xC3\x28\"}") << Look::Failed
                                         << QString() << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Look, look);
        QFETCH(QString, errorText);
        QFETCH(bool, relogin);
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(status, body));
        ProfileScreenModel model;
        QVERIFY(settle(model));
        QCOMPARE(model.look(), look);
        // An empty expected text has two meanings: with the failed look the message must at least
        // carry the prefix, with the empty look no message is checked.
        if (!errorText.isEmpty())
            QCOMPARE(model.errorText(), errorText);
        else if (look == Look::Failed)
            QVERIFY(model.errorText().startsWith(QStringLiteral("خطا در بارگذاری اطلاعات: ")));
        QCOMPARE(model.reloginDialogDue(), relogin);
        // Holds for 401 and 404 as well: a refused token only makes the dialog due, and neither
        // the login nor the current screen changes until endSession is called.
        QVERIFY(m_program->session().isLoggedIn());
        QCOMPARE(m_program->navigation().requests().size(), 0);

        // The dialog is due once per page.
        model.reloginDialogShown();
        // Says something only for the rows where the dialog was due; for the others it was already
        // false.
        QVERIFY(!model.reloginDialogDue());
    }

    // However fast the server answers, the placeholder stays five seconds; the request carries
    // the token read again from the secure store, not the one held in memory.
    void loadsWithTheStoredTokenAfterTheMinimumTime()
    {
        logIn(QStringLiteral("tok-in-memory"));
        // Overwrites just the stored copy behind the session's back, so the two tokens differ and
        // the header shows which one was used.
        QVERIFY(await(SecureStore::write(SessionStore::TokenKey, QStringLiteral("tok-stored"))).ok());
        m_server->reply("GET", "/auth/me", Reply::json(200, j("{'username':'demo'}")));
        ProfileScreenModel model;
        QCOMPARE(model.look(), Look::Loading);
        QVERIFY(m_server->waitForRequests(1));
        // Stops one step short of the minimum; the later advance by 1 lands exactly on it, so the
        // test pins the limit from both sides.
        clock().advance(Durations::ProfileMinimumLoading - 1);
        // Negative check: the answer comes in meanwhile, and still the page does not show early.
        QTest::qWait(150);
        QCOMPARE(model.look(), Look::Loading);
        clock().advance(1);
        QTRY_COMPARE(model.look(), Look::Loaded);
        QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer tok-stored"));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // No stored token: the refused-token path at once, without asking the server or waiting.
    void noStoredToken()
    {
        // There is no logIn, and the clock is not advanced. As manual time stands still, reaching
        // the failed look proves that this path doesn't wait for the minimum loading time.
        ProfileScreenModel model;
        QTRY_COMPARE(model.look(), Look::Failed);
        QCOMPARE(model.errorText(),
                 QStringLiteral("خطا در بارگذاری اطلاعات: TokenException: توکن یافت نشد. لطفا مجدد لاگین کنید."));
        QVERIFY(model.reloginDialogDue());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // When start-up found the secure store unreachable, the login lives in memory only: the page
    // uses that token rather than sending the user back to log in.
    void memoryOnlyStoreUsesTheHeldToken()
    {
        // Has to come before logIn, so that the token is saved while the store is in memory-only
        // mode.
        SecureStore::setMemoryOnly(true);
        logIn(QStringLiteral("tok-held"));
        m_server->reply("GET", "/auth/me", Reply::json(200, j("{'username':'demo'}")));
        ProfileScreenModel model;
        // The result is kept instead of verified at once, because a failing QVERIFY would return
        // before the mode is switched back. The mode is set on SecureStore itself, not on the
        // fixture, and would carry over into later tests.
        const bool settled = settle(model);
        SecureStore::setMemoryOnly(false);
        QVERIFY(settled);
        QCOMPARE(model.look(), Look::Loaded);
        QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer tok-held"));
    }

    // Confirming the dialog, or the log-out, forgets the login and shows the welcome screen once,
    // however often it is answered.
    void endSessionOnce()
    {
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(401, "{}"));
        ProfileScreenModel model;
        QVERIFY(settle(model));
        model.endSession();
        // Called back to back with the first, without waiting for the first navigation, as a
        // double click would do.
        model.endSession();
        QVERIFY(m_program->navigation().wait());
        QTest::qWait(200); // negative check: the second call moves nowhere
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().move, Navigation::Move::Replace);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("WelcomeScreen"));
        QVERIFY(!m_program->session().hasToken());
        const auto stored = await(SecureStore::read(SessionStore::TokenKey));
        // ok() is checked separately so that a failed read isn't mistaken for an absent token.
        // Together with the line before the read, this covers both copies, the one held and the
        // one stored.
        QVERIFY(stored.ok() && !stored.value().has_value());
    }

    // Only a web address goes to the browser: anything else is refused with the message.
    void downloadPageOnlyOverTheWeb()
    {
        // Starts from the fixture's usual configuration and changes only the download address. It
        // is put in place before the model is created.
        ConfigValues values = TestSupport::ProgramFixture::configFor(m_server->baseUrl());
        values.downloadPageUrl = QStringLiteral("file:///etc/passwd");
        m_program->setConfig(values);
        ProfileScreenModel model;
        QSignalSpy messages(&model, &ProfileScreenModel::message);
        model.openDownloadPage();
        // Counted without running the event loop in between, so the refusal has to be signalled
        // from within openDownloadPage.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("امکان باز کردن وب\u200Cسایت وجود ندارد."));
    }
};

// Supplies main with the application object whose event loop the waits above run on. The moc
// include after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
