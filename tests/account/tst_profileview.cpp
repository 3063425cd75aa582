// The profile page in a real window: its looks, the refused-token dialog (shown once the user is
// on the page, and only for a refused token), the log-out and the keyboard path.

#include "Durations.h"
#include "ProgramFixture.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "account/ProfileScreenModel.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using Request = TestHttpServer::Request;
using namespace UiTestSupport;
using TestSupport::await;

namespace {

const QString kRefusedTitle = QStringLiteral("خطا در پردازش اطلاعات");
const QString kLogOutTitle = QStringLiteral("خروج از حساب کاربری");

QString nameOf(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

}

class TestProfileView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    void logIn() { QVERIFY(await(m_program->session().saveLogin("demo", "tok-profile")).ok()); }

    // The page on its own, past its minimum loading time.
    std::unique_ptr<QQmlApplicationEngine> openPage()
    {
        auto engine = loadView(QStringLiteral("ProfileScreen"));
        if (!engine || !m_server->waitForRequests(1))
            return nullptr;
        m_program->clock().advance(Durations::ProfileMinimumLoading);
        QObject *model = currentScreen(*engine)->property("model").value<QObject *>();
        const bool loaded = model && QTest::qWaitFor([&] {
            return model->property("look").toInt() != ProfileScreenModel::Loading;
        }, 10000);
        if (!loaded || !waitForFrames(window(*engine)))
            return nullptr;
        return engine;
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("profileview"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
        prepareProgram();
    }
    void init()
    {
        m_server->reset();
        m_program->navigation().clear();
    }
    void cleanup()
    {
        m_program->renewSession();
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase()
    {
        m_program.reset();
        m_server.reset();
    }

    // The loading look keeps the log-out disabled; the profile shows the account, and the keyboard
    // reaches its three buttons; the log-out asks first, and only "بله" logs out.
    void profileAndLogOut()
    {
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(200, j("{'username':'demo','email':'demo@zorvane.local',"
            "'isVerified':1,'createdAt':'2024-05-01T10:00:00.000Z','subscription':{'status':'pro','isSubscribed':true}}")));
        WarningCollector warnings;
        auto engine = loadView(QStringLiteral("ProfileScreen"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(waitForFrames(w));
        QQuickItem *logOut = findItem(currentScreen(*engine), "logOutButton");
        QVERIFY(!logOut->isEnabled());
        QVERIFY(pressAccessible(w, "خروج از حساب"));
        QTest::qWait(100); // negative check: a disabled button opens no dialog
        QVERIFY(!findAccessible(w, kLogOutTitle));

        m_program->clock().advance(Durations::ProfileMinimumLoading);
        QTRY_VERIFY(logOut->isEnabled());
        const QStringList shown = { "demo", "demo@zorvane.local", "جزئیات اشتراک و حساب", "تأیید شده",
                                    "اشتراک حرفه\u200Cای", "فعال", "2024-05-01T10:00:00.000Z" };
        for (const QString &text : shown)
            QVERIFY2(findAccessible(w, text), qPrintable(text));
        QVERIFY(!findAccessible(w, "تاریخ انقضا:"));

        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            visited.append(nameOf(w->activeFocusItem()));
        }
        QCOMPARE(visited, (QStringList { "تنظیمات", "خروج از حساب", "وب\u200Cسایت ما - دانلود زوروان" }));

        QVERIFY(pressAccessible(w, "خروج از حساب"));
        QTRY_VERIFY(findAccessible(w, kLogOutTitle));
        QVERIFY(pressAccessible(w, "خیر"));
        QTRY_VERIFY(!findAccessible(w, kLogOutTitle));
        QVERIFY(m_program->session().isLoggedIn());
        QVERIFY(pressAccessible(w, "خروج از حساب"));
        QTRY_VERIFY(findAccessible(w, kLogOutTitle));
        QVERIFY(pressAccessible(w, "بله"));
        QTRY_VERIFY(shows(*engine, "WelcomeScreen"));
        QVERIFY(!m_program->session().hasToken());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // 500: the failed look with the status, no dialog, the session kept. Null: nothing found.
    void failedAndEmptyLooks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("500") << 500 << QByteArray("{}")
                             << QStringLiteral("خطا در بارگذاری اطلاعات: Exception: Failed to load user data with status code: 500")
                             << QStringLiteral("خطا");
        QTest::newRow("null") << 200 << QByteArray("null") << QStringLiteral("هیچ اطلاعاتی یافت نشد.") << QString();
    }
    void failedAndEmptyLooks()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, title);
        logIn();
        m_server->reply("GET", "/auth/me", Reply::json(status, body));
        auto engine = openPage();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, text));
        QVERIFY(!findAccessible(w, "حساب کاربری"));
        if (!title.isEmpty())
            QVERIFY(findAccessible(w, title));
        QVERIFY(!findAccessible(w, "خروج از حساب"));
        QTest::qWait(200); // negative check: no refused-token dialog follows
        QVERIFY(!findAccessible(w, kRefusedTitle));
        QVERIFY(m_program->session().isLoggedIn());
    }

    // A refused token inside the shell: the dialog waits until the user opens the page, cannot
    // be tapped away, and its button ends in the welcome screen with the session cleared.
    void refusedTokenInTheShell()
    {
        logIn();
        // The shell's own check (the token held in memory) passes; the page reads the stored
        // token again, and the server refuses that one.
        QVERIFY(await(SecureStore::write(SessionStore::TokenKey, QStringLiteral("tok-stored"))).ok());
        m_server->route("GET", "/auth/me", [](const Request &request) {
            if (request.header("Authorization") == "Bearer tok-stored")
                return Reply::json(401, "{}");
            return Reply::json(200, j("{'username':'demo'}"));
        });
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(m_server->waitForRequests(2) && QTest::qWaitFor([&] {
            return m_server->requestCount("GET", "/auth/me") == 2;
        }));
        m_program->clock().advance(Durations::ProfileMinimumLoading);
        QVERIFY(waitForFrames(w));
        QTest::qWait(300); // negative check: the home page is shown, and no dialog over it
        QVERIFY(!findAccessible(w, kRefusedTitle));
        QVERIFY(!findAccessible(w, "خطا در احراز هویت"));

        QObject *shellModel = currentScreen(*engine)->property("model").value<QObject *>();
        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 4));
        QTRY_VERIFY(findAccessible(w, kRefusedTitle));
        QVERIFY(findAccessible(w, "خطا در بارگذاری اطلاعات: TokenException: توکن نامعتبر است یا منبع درخواستی یافت نشد."));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::qWait(100); // negative check: neither closes it
        QVERIFY(findAccessible(w, kRefusedTitle));
        QVERIFY(m_program->session().isLoggedIn());

        QVERIFY(pressAccessible(w, "تایید"));
        QTRY_VERIFY(shows(*engine, "WelcomeScreen"));
        QVERIFY(!m_program->session().hasToken());
        const auto stored = await(SecureStore::read(SessionStore::TokenKey));
        QVERIFY(stored.ok() && !stored.value().has_value());
        QVERIFY(!findAccessible(w, kRefusedTitle));
    }
};

QTEST_MAIN(TestProfileView)
#include "tst_profileview.moc"
