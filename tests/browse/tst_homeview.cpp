/*
 * Drives the home page in a real window with synthetic keys, clicks and window changes, then
 * checks the focused accessible name, the recorded navigation and the requests a local server
 * received. One server and one program fixture serve the whole run, and init() resets their state
 * before each test or data row. A test therefore registers its /homepage-sections reply first and
 * calls openHome() after that. openHome() waits for the load's requests, moves the manual clock
 * past the minimum loading time and returns the engine, from which window and page are looked up.
 * Timers move only with the clock, while network answers and layout take real time, hence the
 * polling QTRY_ checks.
 */
#include "Durations.h"
#include "Navigation.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using namespace UiTestSupport;

namespace {

// Builds the body of a /homepage-sections reply. Sections carry a title and their animes, with no
// category field.
QByteArray sectionsOf(const QList<std::pair<QString, int>> &sections)
{
    QJsonArray array;
    // Declared outside the section loop so that ids run on: counts 12 and 3 give ids 1 to 12 and
    // 13 to 15. keyboard() relies on this when it expects "Title 13" as the first card of the
    // second section.
    qint64 id = 1;
    for (const auto &[title, count] : sections) {
        QJsonArray animes;
        for (int i = 0; i < count; ++i, ++id)
            animes.append(QJsonObject { { "id", id }, { "title", QStringLiteral("Title %1").arg(id) } });
        array.append(QJsonObject { { "title", title }, { "animes", animes } });
    }
    return QJsonDocument(QJsonObject { { "sections", array } }).toJson(QJsonDocument::Compact);
}

}

// The home page as a user meets it, in a real window against a local catalogue.
class TestHomeView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Built from the server's base URL and declared after it, so it is also destroyed before it.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // The home page, loaded and past its minimum loading time.
    std::unique_ptr<QQmlApplicationEngine> openHome(const QString &view = QStringLiteral("HomePage"))
    {
        auto engine = loadView(view);
        // The load asks for /slider and /homepage-sections. Seeing both requests shows that it has
        // begun before the clock moves; time advanced earlier would not count towards the minimum
        // loading time.
        if (!engine || !m_server->waitForRequests(2))
            return nullptr;
        m_program->clock().advance(Durations::HomeMinimumLoading);
        QQuickItem *page = home(*engine);
        QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
        // The clock is manual but the answers come over a real connection, so the end of loading
        // is polled for. Waiting for frames afterwards lets the page lay out its items before a
        // test looks for them. Any failure gives nullptr, which callers check.
        if (!model || !QTest::qWaitFor([&] { return !model->property("loading").toBool(); }, 10000)
            || !waitForFrames(window(*engine)))
            return nullptr;
        return engine;
    }
    // What a screen reader says of the item with keyboard focus.
    static QString focusedNameIn(QQuickWindow *w)
    {
        // Without a focused item, or without an accessible node for it, the name is empty, so a
        // comparison fails instead of dereferencing null.
        QQuickItem *item = w->activeFocusItem();
        QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return node ? node->text(QAccessible::Name) : QString();
    }
    static QQuickItem *home(QQmlApplicationEngine &engine)
    {
        // Works for both views openHome() is given: the screen is the home page itself when its
        // model is a HomePageModel, otherwise the page is searched for below the shell.
        QQuickItem *screen = currentScreen(engine);
        if (screen && screen->property("model").value<QObject *>()
            && screen->property("model").value<QObject *>()->inherits("HomePageModel"))
            return screen;
        // Inside the shell: the page among the shell's pages.
        const auto pages = findItems(screen, QStringLiteral("homePage"));
        return pages.isEmpty() ? nullptr : pages.first();
    }

private slots:
    void initTestCase()
    {
        // The isolated store has to be chosen before the wipe, so that the wipe reaches the test's
        // own entries and not the user's.
        TestSupport::useIsolatedSecureStore(QStringLiteral("homeview"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(),
                                                                  TestSupport::ProgramFixture::Time::Manual);
        prepareProgram();
    }
    void init()
    {
        // The reset comes before the default slider reply, which is part of the fresh state.
        // keyboard() and carouselWaitsWhileUnseen() depend on exactly these two slides.
        m_server->reset();
        m_server->reply("GET", "/slider", Reply::json(200, j("[{'final_id':500,'title':'Crimson'},{'final_id':501,'title':'Dawn'}]")));
        // Tests count navigation requests from zero, so entries of an earlier test or data row
        // must go.
        m_program->navigation().clear();
    }
    void cleanupTestCase()
    {
        // The program goes first because it talks to the server and may use the store; the server
        // goes last.
        m_program.reset();
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // A section of 2,000 titles builds only the cards in sight.
    void buildsOnlyVisibleCards()
    {
        m_server->reply("GET", "/homepage-sections", Reply::json(200, sectionsOf({ { "جدیدترین", 2000 } })));
        // Created before the page loads, so that warnings raised during loading count too.
        WarningCollector warnings;
        auto engine = openHome();
        QVERIFY(engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        QTRY_VERIFY(!findItems(page, "homeCard").isEmpty());
        const qsizetype built = findItems(page, "homeCard").size();
        // The exact number depends on the window's size; 60 is a loose ceiling far below 2,000.
        // The count is printed on failure.
        QVERIFY2(built < 60, qPrintable(QString::number(built)));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Tab goes from the reload button to the carousel, the first "نمایش بیشتر" and the cards;
    // arrow keys move over the cards as a right-to-left reader sees them, Enter opens one.
    void keyboard()
    {
        m_server->reply("GET", "/homepage-sections",
                        Reply::json(200, sectionsOf({ { "جدیدترین", 12 }, { "پیشنهاد ما", 3 } })));
        auto engine = openHome();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        // Read from the page because it follows the window's width. The moves below need a second
        // column, and 12 titles must reach down to number 2 + columns.
        const int columns = page->property("columns").toInt();
        QVERIFY(columns >= 2);

        auto focusedName = [w] { return focusedNameIn(w); };
        auto *reload = qobject_cast<QQuickItem *>(findAccessible(w, "بارگذاری مجدد")->object());
        // Focus is given with the Tab reason, as if the user had arrived there by keyboard.
        reload->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Crimson"));
        QTest::keyClick(w, Qt::Key_Left); // the next slide comes from the left
        QTRY_COMPARE(focusedName(), QStringLiteral("Dawn"));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("نمایش بیشتر"));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Title 1"));
        // In a right-to-left grid the next title lies to the left, so Left raises the number and
        // Right lowers it.
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("Title 2"));
        QTest::keyClick(w, Qt::Key_Down);
        // With 5 columns, for example, Down goes from Title 2 to Title 7, Right to Title 6 and Up
        // to Title 1.
        QCOMPARE(focusedName(), QStringLiteral("Title %1").arg(2 + columns));
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("Title %1").arg(1 + columns));
        QTest::keyClick(w, Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("Title 1"));
        QTest::keyClick(w, Qt::Key_Backtab);
        QCOMPARE(focusedName(), QStringLiteral("نمایش بیشتر"));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Title 1"));

        // The section without a category has a header without a button: Tab goes from the last
        // card of one section to the first card of the next, and Shift+Tab back.
        for (int i = 0; i < 11; ++i)
            QTest::keyClick(w, Qt::Key_Tab);
        // Tab takes the cards one by one, across row ends: eleven presses from Title 1 end on
        // Title 12.
        QCOMPARE(focusedName(), QStringLiteral("Title 12"));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Title 13"));
        QTest::keyClick(w, Qt::Key_Backtab);
        QCOMPARE(focusedName(), QStringLiteral("Title 12"));

        QTest::keyClick(w, Qt::Key_Return);
        // Exactly one request also shows that none of the earlier Tab and arrow presses opened a
        // title.
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("TitleScreen"));
        QCOMPARE(m_program->navigation().requests().first().properties.value("animeId").toLongLong(), 12);
    }

    // Keyboard focus stays where the user put it when the rows are laid out again for a new
    // width: on the carousel, and on a card.
    void focusStaysWhenRowsAreLaidOutAgain()
    {
        m_server->reply("GET", "/homepage-sections", Reply::json(200, sectionsOf({ { "جدیدترین", 12 } })));
        auto engine = openHome();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        auto focusedName = [w] { return focusedNameIn(w); };
        const auto relayOut = [&] {
            const int columns = page->property("columns").toInt();
            // Alternates between two widths, so each call really changes the size: 1280 becomes
            // 900, anything else becomes 1280.
            w->resize(w->width() == 1280 ? 900 : 1280, w->height());
            // Until the column count differs the rows have not been laid out again, and a focus
            // check would pass without testing anything.
            QTRY_VERIFY(page->property("columns").toInt() != columns);
            QVERIFY(waitForFrames(w));
        };
        auto *reload = qobject_cast<QQuickItem *>(findAccessible(w, "بارگذاری مجدد")->object());
        reload->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Crimson"));
        relayOut();
        QCOMPARE(focusedName(), QStringLiteral("Crimson"));
        // The first Tab reaches the section's button, the second its first card.
        QTest::keyClick(w, Qt::Key_Tab);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("Title 1"));
        relayOut();
        QCOMPARE(focusedName(), QStringLiteral("Title 1"));
    }

    // A tap on a slide opens that slide's title, whether it is the centred one or one of those
    // beside it.
    void tappingASlideOpensIt_data()
    {
        QTest::addColumn<int>("where"); // -1 the slide at the left edge, 0 the centred one, 1 the right edge
        QTest::newRow("slide at the left") << -1;
        QTest::newRow("centred slide") << 0;
        QTest::newRow("slide at the right") << 1;
    }
    void tappingASlideOpensIt()
    {
        QFETCH(int, where);
        // Replaces the two slides from init(), since three are needed for one on either side of
        // the centre. The last id is 2^53 + 1, which a double would round to 9007199254740992, so
        // the test fails if the id passes through a JavaScript number.
        m_server->reply("GET", "/slider",
                        Reply::json(200, j("[{'final_id':500,'title':'Crimson'},{'final_id':501,'title':'Dawn'},"
                                           "{'final_id':9007199254740993,'title':'Ember'}]")));
        m_server->reply("GET", "/homepage-sections", Reply::json(200, sectionsOf({ { "جدیدترین", 3 } })));
        auto engine = openHome();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        // Both lists keep the order of the reply, so a slide's index picks its id and its title.
        const QList<qint64> ids = { 500, 501, 9007199254740993 };
        const QStringList titles = { "Crimson", "Dawn", "Ember" };
        // Where a slide can be clicked: the middle of its part inside the window.
        const QRectF shown(QPointF(0, 0), QSizeF(w->size()));
        const auto visiblePart = [&](QQuickItem *slide) {
            // A side slide reaches beyond the window. One spanning x from -300 to 100 has its
            // middle at -100, where no click can land; the part inside spans 0 to 100 and is
            // clicked at 50.
            return slide->mapRectToScene(QRectF(0, 0, slide->width(), slide->height())).intersected(shown);
        };
        QList<QQuickItem *> slides;
        // The lookup is repeated at each poll, so slides holds the result of the last one.
        QTRY_COMPARE((slides = findItems(page, "carouselSlide")).size(), 3);
        QQuickItem *tapped = nullptr;
        for (QQuickItem *slide : slides) {
            const QRectF part = visiblePart(slide);
            const bool centred = slide->property("centred").toBool();
            // The width test matters: a slide wholly outside the window yields an empty rectangle
            // whose left edge is 0, which would otherwise pass as the slide at the left edge.
            if ((where == 0 && centred) || (where < 0 && !centred && part.left() <= 0 && part.width() > 20)
                || (where > 0 && !centred && part.right() >= w->width() && part.width() > 20))
                tapped = slide;
        }
        QVERIFY(tapped);
        // The expected title follows the slide's own index, so the order in which findItems()
        // returns the slides does not matter.
        const int index = tapped->property("index").toInt();

        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, visiblePart(tapped).center().toPoint());
        QTRY_COMPARE(m_program->navigation().requests().size(), 1);
        const auto &opened = m_program->navigation().requests().first();
        QCOMPARE(opened.view, QStringLiteral("TitleScreen"));
        QCOMPARE(opened.properties.value("animeId").toLongLong(), ids.at(index));
        QCOMPARE(opened.properties.value("animeTitle").toString(), titles.at(index));
    }

    // Nobody sees the carousel while another shell page or another screen covers it or the window
    // is minimised: it waits on its slide, and moves on a full interval after it is seen again.
    void carouselWaitsWhileUnseen_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::newRow("another page of the shell") << "page";
        QTest::newRow("another screen over the shell") << "screen";
        QTest::newRow("the window minimised") << "minimised";
    }
    void carouselWaitsWhileUnseen()
    {
        QFETCH(QString, cover);
        m_server->reply("GET", "/homepage-sections", Reply::json(200, sectionsOf({ { "جدیدترین", 6 } })));
        auto engine = openHome(QStringLiteral("MainShell"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *shell = currentScreen(*engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        auto *model = page->property("model").value<QObject *>();
        QObject *shellModel = shell->property("model").value<QObject *>();
        // The model is known here only as a QObject, so the signal is named by its signature
        // string.
        QSignalSpy advances(model, SIGNAL(carouselAdvance()));
        QTRY_VERIFY(model->property("shown").toBool());
        // A full interval moves the carousel from slide 0 to slide 1, so the later checks can tell
        // a kept position from a reset one.
        m_program->clock().advance(Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 1);
        QTRY_COMPARE(model->property("carouselIndex").toInt(), 1);

        if (cover == "page")
            QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 1));
        else if (cover == "screen")
            Navigation::instance()->push(Screens::settings());
        else
            w->showMinimized();
        // The clock may move only once the model knows it is unseen; before that, the carousel
        // could still rightly advance.
        QTRY_VERIFY(!model->property("shown").toBool());
        m_program->clock().advance(3 * Durations::CarouselAdvance);
        QCOMPARE(advances.count(), 1);

        // Undoes the matching cover above; in the shell, the home page is page 2.
        if (cover == "page")
            QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 2));
        else if (cover == "screen")
            Navigation::instance()->pop();
        else
            w->showNormal();
        QTRY_VERIFY(model->property("shown").toBool());
        QCOMPARE(model->property("carouselIndex").toInt(), 1);
        // Tests the edge of the interval: one unit short brings no advance, and the last unit
        // brings the second.
        m_program->clock().advance(Durations::CarouselAdvance - 1);
        QCOMPARE(advances.count(), 1);
        m_program->clock().advance(1);
        QCOMPARE(advances.count(), 2);
        QTRY_COMPARE(model->property("carouselIndex").toInt(), 0); // two slides: round to the first
    }

    // Switching to another page of the shell and back keeps the place and fetches nothing.
    void pageSwitchKeepsThePage()
    {
        m_server->reply("GET", "/homepage-sections", Reply::json(200, sectionsOf({ { "جدیدترین", 60 } })));
        auto engine = openHome(QStringLiteral("MainShell"));
        QVERIFY(engine);
        QQuickItem *shell = currentScreen(*engine);
        QQuickItem *page = home(*engine);
        QVERIFY(page);
        auto *content = page->property("content").value<QQuickItem *>();
        // The content must be tall enough for the scroll position 900 set next to be a real place
        // in it.
        QTRY_VERIFY(content->property("contentHeight").toReal() > 2000);
        content->setProperty("contentY", 900.0);
        // Taken after the load has ended, so any later request comes from switching pages.
        const int requests = m_server->requestCount();
        QObject *shellModel = shell->property("model").value<QObject *>();
        auto *pages = shell->property("pageView").value<QQuickItem *>();
        QVERIFY(pages);
        const auto restsOn = [&](int index) {
            QVariant x;
            QMetaObject::invokeMethod(pages, "restingX", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, index));
            // qFuzzyCompare() is relative and hardly matches anything against 0. Adding 1 to both
            // sides makes a resting position of 0 comparable: 0 and 1e-13 become 1 and
            // 1.0000000000001, which count as equal.
            return pages->property("settled").toBool() && qFuzzyCompare(pages->property("contentX").toReal() + 1, x.toReal() + 1);
        };
        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 1));
        // Waits until the other page is fully at rest, so that the home page has really been left
        // before the switch back.
        QTRY_VERIFY(restsOn(1));
        QMetaObject::invokeMethod(shellModel, "choose", Q_ARG(int, 2));
        QTRY_VERIFY(restsOn(2));
        QCOMPARE(content->property("contentY").toReal(), 900.0);
        QCOMPARE(m_server->requestCount(), requests);
        QVERIFY(!page->property("model").value<QObject *>()->property("loading").toBool());
    }
};

// Supplies main(). The Q_OBJECT class is defined in this source file, so the moc output is
// included below it.
QTEST_MAIN(TestHomeView)
#include "tst_homeview.moc"
