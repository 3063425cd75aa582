#include "ProgramFixture.h"
#include "Durations.h"
#include "MainShellModel.h"
#include "Navigation.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using namespace UiTestSupport;

class TestShell : public QObject
{
    Q_OBJECT

    static QString focusedName(QQuickWindow *w)
    {
        QAccessibleInterface *node = w->activeFocusItem() ? QAccessible::queryAccessibleInterface(w->activeFocusItem()) : nullptr;
        return node ? node->text(QAccessible::Name) : QString();
    }

    // The page slots of the shell's page view, by rail index.
    static QMap<int, QQuickItem *> pageSlots(QQuickItem *pages)
    {
        QMap<int, QQuickItem *> byIndex;
        auto *content = pages->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems())
            if (child->property("pageIndex").isValid())
                byIndex.insert(child->property("pageIndex").toInt(), child);
        return byIndex;
    }

    // The shell's session check is refused, but only once the test releases the answer.
    static void refuseSessionWhenReleased(TestHttpServer &server)
    {
        TestHttpServer::Reply refused = TestHttpServer::Reply::json(401, R"({"message":"no"})");
        refused.hold = true;
        server.reply("GET", "/auth/me", refused);
    }

    static MainShellModel *shellModel(QQmlApplicationEngine &engine)
    {
        QQuickItem *shell = currentScreen(engine);
        return shell ? shell->property("model").value<MainShellModel *>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        TestSupport::useIsolatedSecureStore(QStringLiteral("shell"));
        TestSupport::wipeSecureStore();
    }
    void cleanupTestCase() { TestSupport::wipeSecureStore(); }

    void opensOnHome()
    {
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        MainShellModel *model = shellModel(*engine);
        QVERIFY(model);
        QCOMPARE(model->selectedIndex(), 2);
        QAccessibleInterface *home = findAccessible(window(*engine), "خانه");
        QVERIFY(home);
        QVERIFY(home->state().selected);
        for (const char *label : { "ژانرها", "جستجو", "لیست من", "حساب کاربری", "تنظیمات" })
            QVERIFY2(findAccessible(window(*engine), QString::fromUtf8(label)), label);
    }

    // The rail highlights the chosen page at once, then follows the page nearest the middle
    // while the pages slide past.
    void slideHighlightsPagesPassed_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QList<int>>("highlights");
        QTest::newRow("home to genres") << "ژانرها" << QList<int> { 0, 1, 0 };
        QTest::newRow("home to search") << "جستجو" << QList<int> { 1 };
        QTest::newRow("home to profile") << "حساب کاربری" << QList<int> { 4, 3, 4 };
        QTest::newRow("home to home") << "خانه" << QList<int> {};
    }
    void slideHighlightsPagesPassed()
    {
        QFETCH(QString, destination);
        QFETCH(QList<int>, highlights);
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        MainShellModel *model = shellModel(*engine);
        auto *pages = currentScreen(*engine)->property("pageView").value<QQuickItem *>();
        QVERIFY(pages);
        const qreal startX = pages->property("contentX").toReal();

        QList<int> seen;
        connect(model, &MainShellModel::selectedIndexChanged, this, [&] { seen.append(model->selectedIndex()); });
        QVERIFY(pressAccessible(window(*engine), destination));
        if (!highlights.isEmpty())
            QCOMPARE(seen.value(0), highlights.first()); // at once, before the slide moved
        const int target = highlights.isEmpty() ? 2 : highlights.last();
        QTRY_COMPARE_WITH_TIMEOUT(model->selectedIndex(), target, 3000);
        // The page comes to rest on the target; a loaded machine draws the slide's frames late,
        // so wait for the position rather than for a fixed time.
        const qreal expectedShift = qAbs((target - 2) * pages->width());
        QTRY_COMPARE_WITH_TIMEOUT(qAbs(pages->property("contentX").toReal() - startX), expectedShift, 5000);
        QCOMPARE(seen, highlights);
    }

    // A slow frame may carry the pages past several half-way points at once: each page passed is
    // still highlighted, in order.
    void highlightStepsThroughSkippedPages_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<QList<int>>("highlights");
        QTest::newRow("one frame to genres") << 0 << QList<int> { 0 } << QList<int> { 0, 1, 0 };
        QTest::newRow("one frame to profile") << 4 << QList<int> { 4 } << QList<int> { 4, 3, 4 };
        QTest::newRow("frame by frame") << 0 << QList<int> { 1, 0 } << QList<int> { 0, 1, 0 };
        QTest::newRow("swipe back and forth") << -1 << QList<int> { 1, 3 } << QList<int> { 1, 2, 3 };
    }
    void highlightStepsThroughSkippedPages()
    {
        QFETCH(int, chosen);
        QFETCH(QList<int>, reported);
        QFETCH(QList<int>, highlights);
        MainShellModel model;
        QList<int> seen;
        connect(&model, &MainShellModel::selectedIndexChanged, this, [&] { seen.append(model.selectedIndex()); });
        if (chosen >= 0)
            model.choose(chosen);
        for (int page : reported)
            model.reportNearestPage(page);
        QCOMPARE(seen, highlights);
    }

    void backAsksBeforeLeaving_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("how");     // "esc", "altleft", "mouse"
        QTest::addColumn<QString>("answer");  // "خیر", "بله", or "outside"
        QTest::addColumn<bool>("quits");
        QTest::newRow("shell esc no") << "MainShell" << "esc" << "خیر" << false;
        QTest::newRow("shell esc enter") << "MainShell" << "esc" << "enter" << false;
        QTest::newRow("welcome esc space") << "WelcomeScreen" << "esc" << "space" << false;
        QTest::newRow("shell esc yes") << "MainShell" << "esc" << "بله" << true;
        QTest::newRow("shell alt+left outside") << "MainShell" << "altleft" << "outside" << false;
        QTest::newRow("shell mouse back yes") << "MainShell" << "mouse" << "بله" << true;
        QTest::newRow("welcome esc yes") << "WelcomeScreen" << "esc" << "بله" << true;
        QTest::newRow("welcome esc outside") << "WelcomeScreen" << "esc" << "outside" << false;
    }
    void backAsksBeforeLeaving()
    {
        QFETCH(QString, screen);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        auto engine = loadView(screen);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QSignalSpy quit(engine.get(), &QQmlEngine::quit);

        if (how == "esc")
            QTest::keyClick(w, Qt::Key_Escape);
        else if (how == "altleft")
            QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(w, Qt::BackButton, {}, QPoint(w->width() / 2, w->height() / 2));

        QTRY_VERIFY(findAccessible(w, "خروج از برنامه"));
        QCOMPARE(findAccessible(w, "خروج از برنامه")->text(QAccessible::Description),
                 QString("آیا مطمئن هستید که می‌خواهید خارج شوید؟"));
        // The keyboard lands on the first button, "خیر", not on the dialog's frame.
        QTRY_COMPARE(focusedName(w), QString("خیر"));
        if (answer == "enter" || answer == "space")
            QTest::keyClick(w, answer == "enter" ? Qt::Key_Return : Qt::Key_Space);
        else if (answer == "outside")
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QVERIFY(pressAccessible(w, answer));
        QTRY_VERIFY(!findAccessible(w, "خروج از برنامه"));
        QCOMPARE(quit.count(), quits ? 1 : 0);
        QVERIFY(currentScreen(*engine)); // the screen below is untouched
    }

    // The shell checks the held session with the server when it starts; anything but a match
    // ends in the invalid-session dialog, whose only button logs out and shows the welcome screen.
    void sessionCheckOnStart_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("user name matches") << 200 << QByteArray(R"({"email":"a@b.c","username":"demo"})") << true << false;
        QTest::newRow("e-mail matches") << 200 << QByteArray(R"({"email":"demo","username":"x"})") << true << false;
        QTest::newRow("e-mail in other case") << 200 << QByteArray(R"({"email":"Demo","username":"x"})") << true << true;
        QTest::newRow("token refused") << 401 << QByteArray(R"({"message":"no"})") << true << true;
        QTest::newRow("server error") << 500 << QByteArray("{}") << true << true;
        QTest::newRow("no network") << 0 << QByteArray() << false << true;
    }
    void sessionCheckOnStart()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, account);
        QFETCH(bool, network);
        QFETCH(bool, invalid);
        TestHttpServer server;
        server.reply("GET", "/auth/me", TestHttpServer::Reply::json(status, account));
        TestSupport::ProgramFixture program(network ? server.baseUrl()
                                                    : QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));

        SessionStore *session = &program.session();
        QVERIFY(TestSupport::await(session->saveLogin("demo", "secret-token")).ok());
        // The profile page reads the account too, with the token it reads from the store.
        QVERIFY(TestSupport::await(SecureStore::write(SessionStore::TokenKey, "page-token")).ok());
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        // The shell's pages make requests of their own (the home page's catalogue reads).
        const auto sessionChecks = [&] {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.path == "/auth/me" && request.header("Authorization") == "Bearer secret-token";
            return n;
        };
        if (network)
            QTRY_COMPARE(sessionChecks(), 1);
        if (!invalid) {
            QTest::qWait(300); // negative check: no session dialog follows
            QVERIFY(!findAccessible(w, "خطا در احراز هویت"));
            QVERIFY(session->isLoggedIn());
            return;
        }
        QTRY_VERIFY(findAccessible(w, "خطا در احراز هویت"));
        // Not dismissible: a tap outside leaves it open.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(100); // negative check: the tap leaves it open
        QVERIFY(findAccessible(w, "خطا در احراز هویت"));
        QVERIFY(pressAccessible(w, "تایید"));
        QTRY_VERIFY(!session->isLoggedIn());
        QTRY_COMPARE(w->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);
        QTRY_COMPARE(QString(currentScreen(*engine)->metaObject()->className()).section('_', 0, 0),
                     QStringLiteral("WelcomeScreen"));
        QVERIFY(!findAccessible(w, "خطا در احراز هویت"));
        const auto stored = TestSupport::await(SecureStore::read("user_token"));
        QVERIFY(stored.ok() && !stored.value().has_value());
    }

    // An exit question destroyed with the shell while it is open (the invalid-session dialog
    // cleared the stack under it) leaves back navigation working on the next screen.
    void dialogDestroyedWhileOpenLeavesBackWorking()
    {
        TestHttpServer server;
        refuseSessionWhenReleased(server);
        TestSupport::ProgramFixture program(server.baseUrl());
        QVERIFY(TestSupport::await(program.session().saveLogin("demo", "secret-token")).ok());
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(findAccessible(w, "خروج از برنامه"));
        QTRY_VERIFY(server.heldCount() > 0);
        server.releaseHeld();
        QTRY_VERIFY(findAccessible(w, "خطا در احراز هویت"));
        QVERIFY(pressAccessible(w, "تایید"));
        QTRY_VERIFY(shows(*engine, "WelcomeScreen"));
        QTRY_VERIFY(!findAccessible(w, "خروج از برنامه"));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(findAccessible(w, "خروج از برنامه"));
    }

    // A failed session check found while another screen covers the shell is not lost: the dialog
    // opens once the shell is shown again.
    void invalidSessionWaitsForTheShell()
    {
        TestHttpServer server;
        refuseSessionWhenReleased(server);
        TestSupport::ProgramFixture program(server.baseUrl());
        QVERIFY(TestSupport::await(program.session().saveLogin("demo", "secret-token")).ok());
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *shell = currentScreen(*engine);
        MainShellModel *model = shellModel(*engine);
        QSignalSpy invalid(model, &MainShellModel::sessionInvalid);
        Navigation::instance()->push(Screens::settings());
        QTRY_VERIFY(shows(*engine, "SettingsScreen"));
        QTRY_VERIFY(!shell->isVisible()); // the push has finished covering the shell
        QTRY_VERIFY(server.heldCount() > 0);
        server.releaseHeld();
        QTRY_COMPARE(invalid.count(), 1);
        QVERIFY(!findAccessible(w, "خطا در احراز هویت"));
        Navigation::instance()->pop();
        QTRY_VERIFY(findAccessible(w, "خطا در احراز هویت"));
        QVERIFY(pressAccessible(w, "تایید"));
        QTRY_VERIFY(shows(*engine, "WelcomeScreen"));
        QVERIFY(!program.session().isLoggedIn());
    }

    // At rest only the shown page is there: the others are out of the Tab chain and hidden from
    // screen readers, and come back when chosen.
    void onlyTheShownPageIsThere()
    {
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        auto *pages = currentScreen(*engine)->property("pageView").value<QQuickItem *>();
        const QMap<int, QQuickItem *> byIndex = pageSlots(pages);
        QCOMPARE(byIndex.size(), 5);
        const auto onlyShown = [&](int shown) {
            for (auto it = byIndex.begin(); it != byIndex.end(); ++it)
                if (it.value()->isVisible() != (it.key() == shown))
                    return false;
            return true;
        };
        QTRY_VERIFY(onlyShown(2));
        QVERIFY(pressAccessible(w, "ژانرها"));
        QTRY_VERIFY(onlyShown(0));
        // Tab never lands inside a page that is not shown.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem *focused = w->activeFocusItem();
            QVERIFY(focused);
            for (auto it = byIndex.begin(); it != byIndex.end(); ++it)
                if (it.key() != 0)
                    QVERIFY2(!it.value()->isAncestorOf(focused), qPrintable(focusedName(w)));
        }
    }

    // A mouse drag over the pages moves nothing; a finger's swipe slides to the next page.
    void onlyTouchSwipesThePages()
    {
        auto engine = loadRoot(Screens::mainShell());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        MainShellModel *model = shellModel(*engine);
        auto *pages = currentScreen(*engine)->property("pageView").value<QQuickItem *>();
        QTRY_VERIFY(pages->width() > 0);
        const qreal restX = pages->property("contentX").toReal();
        const QPoint from = pages->mapToScene(QPointF(pages->width() * 0.8, pages->height() * 0.75)).toPoint();
        const QPoint to = from - QPoint(int(pages->width() * 0.6), 0);

        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, from + (to - from) * step / 10);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QTest::qWait(Durations::PageSlide + 200); // negative check: nothing is expected to move
        QCOMPARE(pages->property("contentX").toReal(), restX);
        QCOMPARE(model->selectedIndex(), 2);

        QPointingDevice *finger = QTest::createTouchDevice();
        QTest::touchEvent(w, finger).press(0, from, w);
        for (int step = 1; step <= 10; ++step)
            QTest::touchEvent(w, finger).move(0, from + (to - from) * step / 10, w);
        QTest::touchEvent(w, finger).release(0, to, w);
        // Right to left, the search page lies to the right of home: a swipe to the left brings it in.
        QTRY_COMPARE(model->selectedIndex(), 1);
        QTRY_COMPARE(pages->property("contentX").toReal(), restX + pages->width());
    }

    void welcomeBandIsCentredAndAtMost1000Wide_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("bandWidth");
        QTest::newRow("wide") << 1500 << 1000;
        QTest::newRow("narrow") << 920 << 920;
    }
    void welcomeBandIsCentredAndAtMost1000Wide()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, bandWidth);
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        w->setWidth(windowWidth);
        QTRY_COMPARE(w->width(), windowWidth);
        auto *band = currentScreen(*engine)->findChild<QQuickItem *>("welcomeBand");
        QVERIFY(band);
        QTRY_COMPARE(int(band->width()), bandWidth);
        QTRY_COMPARE(int(band->mapToScene(QPointF(0, 0)).x()), (windowWidth - bandWidth) / 2);
        // Right to left: the log-in form takes the right half.
        auto *login = band->findChild<QQuickItem *>("loginForm");
        auto *registration = band->findChild<QQuickItem *>("registrationForm");
        QVERIFY(login && registration);
        QVERIFY(login->mapToScene(QPointF(0, 0)).x() > registration->mapToScene(QPointF(0, 0)).x());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
