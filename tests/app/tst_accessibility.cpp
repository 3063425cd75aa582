#include "DevServer.h"
#include "Durations.h"
#include "ProgramFixture.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "platform/DownloadsFolder.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QPointer>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace UiTestSupport;

namespace {

// The dialog row: the exit question over the welcome screen, opened as the back key opens it.
const QString kDialog = QStringLiteral("ConfirmDialog");
const QString kExitTitle = QStringLiteral("خروج از برنامه");

// Screens that need inputs to show their controls, with those inputs (set up in initTestCase).
QHash<QString, QVariantMap> s_openedWith;

// Screens that change on their own just after they open: what shows once they have settled
// (waited for generously: the player's video and the keyring are slow on a loaded machine).
// The start screen fails its check at once (the catalogue's port is closed) and offers a retry.
// Without a login, the lists page asks for one after its loading time, and the profile page
// finds no stored token and sends the user back to log in. The player plays the local
// catalogue's sample video with its control bar.
const QHash<QString, QString> kSettledOn
    = { { QStringLiteral("StartScreen"), QStringLiteral("بررسی مجدد") },
        { QStringLiteral("MyListsScreen"),
          QStringLiteral("Exception: برای دسترسی به این بخش، لطفا ابتدا وارد حساب کاربری خود شوید.") },
        { QStringLiteral("ProfileScreen"), QStringLiteral("تایید") },
        { QStringLiteral("PlayerScreen"), QStringLiteral("موقعیت پخش") } };

// Screens that hold a placeholder for a minimum time before they settle: the suite's clock is
// moved on by that much instead of waiting for it.
const QHash<QString, qint64> kMinimumLoading = { { QStringLiteral("MyListsScreen"), Durations::WatchlistMinimumLoading } };

// A screen reader can operate a node when it offers a press or toggle action (switches and
// radio buttons offer only the latter), or type into it.
bool isControl(QAccessibleInterface *node)
{
    if (node->role() == QAccessible::EditableText)
        return true;
    QAccessibleActionInterface *actions = node->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction())
        || names.contains(QAccessibleActionInterface::toggleAction());
}

// Stands in for the desktop when a link is pressed, so no browser starts during the walk.
class UrlSink : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &) { }
};

// Qt creates an item's Accessible attached object on first use, as a child QObject of the item.
bool ignoredByScreenReaders(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    return false;
}

bool isInside(QQuickItem *item, QQuickItem *ancestor)
{
    for (QQuickItem *at = item; at; at = at->parentItem())
        if (at == ancestor)
            return true;
    return false;
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
    return node ? node->text(QAccessible::Name) : QString();
}

QString describe(QQuickItem *item)
{
    const QString text = item->property("text").toString();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(item->metaObject()->className()),
            text.isEmpty() ? accessibleName(item) : text, item->objectName());
}

// Every accessible node with a name, by the object it stands for.
QHash<QObject *, QAccessibleInterface *> namedNodes(QWindow *window)
{
    QHash<QObject *, QAccessibleInterface *> named;
    visitAccessible(window, [&](QAccessibleInterface *node) {
        if (node->object() && !node->text(QAccessible::Name).isEmpty())
            named.insert(node->object(), node);
    });
    return named;
}

// The visible texts a screen reader cannot read: not in the accessibility tree with a name, not
// the label of a named control, and not marked as decoration.
QStringList unreadableTexts(QQuickWindow *window)
{
    const auto named = namedNodes(window);
    const auto insideNamedControl = [&](QQuickItem *item) {
        for (QQuickItem *at = item->parentItem(); at; at = at->parentItem())
            if (QAccessibleInterface *node = named.value(at); node && isControl(node))
                return true;
        return false;
    };
    QStringList faults;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()
            && !named.contains(item) && !ignoredByScreenReaders(item) && !insideNamedControl(item))
            faults.append(describe(item));
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    return faults;
}

// The named controls a user can see and use within `scope`; a disabled one is rightly off the
// Tab chain until it opens.
QList<QQuickItem *> namedControls(QWindow *window, QQuickItem *scope)
{
    QList<QQuickItem *> controls;
    visitAccessible(window, [&](QAccessibleInterface *node) {
        auto *item = qobject_cast<QQuickItem *>(node->object());
        if (item && item->isVisible() && item->isEnabled() && !node->state().invisible && isControl(node)
            && !node->text(QAccessible::Name).isEmpty() && isInside(item, scope))
            controls.append(item);
    });
    return controls;
}

// The items Tab (or Shift+Tab) visits from `from`, once round; `from` itself last when the
// chain comes back to it (a screen may open with a field already focused).
QList<QQuickItem *> focusChain(QQuickItem *from, bool forward)
{
    QList<QQuickItem *> chain;
    QQuickItem *item = from;
    while (chain.size() < 500) {
        item = item->nextItemInFocusChain(forward);
        if (!item || chain.contains(item))
            break;
        chain.append(item);
        if (item == from)
            break;
    }
    return chain;
}

// The popups (dialogs, menus, sheets) open on the window.
QList<QObject *> openPopups(QQuickWindow *window)
{
    QList<QObject *> open;
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects)
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            open.append(object);
    return open;
}

QList<QQuickItem *> visibleRings(QQuickItem *root)
{
    QList<QQuickItem *> rings;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == QLatin1String("focusRing"))
            rings.append(item);
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(root);
    return rings;
}

}

// Every screen, and the shared dialog, for screen-reader and keyboard-only users: each text that
// shows can be read, each control is reached with Tab and Shift+Tab, shows a focus ring then, and
// is pressed with Enter, Return or Space.
class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    QTemporaryDir m_downloads;
    QTemporaryDir m_media;
    std::unique_ptr<devserver::DevServer> m_catalogue; // serves the player's sample video
    UrlSink m_desktop;

    // A window of keysPressTheFocusedButton with what it showed when it opened. Most presses
    // leave their screen as it was; the next row of the same view then goes on in this window
    // rather than paying for a fresh one.
    struct KeptWindow
    {
        QString view;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QPointer<QQuickItem> screen; // on top of the navigation stack
        int depth = 0;
        QList<QObject *> popups;
    };
    std::optional<KeptWindow> m_kept;

    // The buttons of each view, listed on a fresh window by a case that opened the view anyway,
    // so that keysPressTheFocusedButton_data need not open it a further time just to list them.
    QHash<QString, QStringList> m_buttons;

    // The view as a user meets it: loaded, settled, and for the dialog row the dialog open.
    // Time stands still on the suite's manual clock unless moved here, so a screen never turns
    // into another state (a loading page's error, say) halfway through a case.
    std::unique_ptr<QQmlApplicationEngine> open(const QString &view)
    {
        auto engine = loadView(view == kDialog ? QStringLiteral("WelcomeScreen") : view, s_openedWith.value(view));
        if (!engine)
            return nullptr;
        QQuickWindow *w = window(*engine);
        if (view == kDialog) {
            QMetaObject::invokeMethod(w, "goBack");
            if (!QTest::qWaitFor([&] { return findAccessible(w, kExitTitle) != nullptr; }))
                return nullptr;
        }
        if (kMinimumLoading.contains(view)) {
            ManualClock &clock = m_program->clock();
            if (!QTest::qWaitFor([&] { return clock.pendingTimers() > 0; }, 30000))
                return nullptr;
            clock.advance(kMinimumLoading[view]);
        }
        if (kSettledOn.contains(view)
            && !QTest::qWaitFor([&] { return findAccessible(w, kSettledOn[view]) != nullptr; }, 30000)) {
            qWarning().noquote() << view << "did not settle; it shows:" << accessibleNames(w).join(QStringLiteral(" | "));
            return nullptr;
        }
        if (!waitForFrames(w)) // bindings settled and laid out, and drawn
            return nullptr;
        return engine;
    }

    // open(), listing the view's buttons on the way.
    std::unique_ptr<QQmlApplicationEngine> openAndList(const QString &view)
    {
        auto engine = open(view);
        if (engine)
            m_buttons.insert(view, buttonsOf(*engine, view));
        return engine;
    }

    // The named controls within reach that a key press clicks.
    static QStringList buttonsOf(QQmlApplicationEngine &engine, const QString &view)
    {
        QStringList buttons;
        for (QQuickItem *control : namedControls(window(engine), focusScope(engine, view)))
            if (control->metaObject()->indexOfSignal("clicked()") >= 0)
                buttons.append(accessibleName(control));
        return buttons;
    }

    static int stackDepth(QQmlApplicationEngine &engine)
    {
        QQuickWindow *w = window(engine);
        auto *stack = w ? w->property("stack").value<QQuickItem *>() : nullptr;
        return stack ? stack->property("depth").toInt() : -1;
    }

    // The window the previous row left, when its press changed nothing that stops `button` being
    // checked there: no move asked of the navigation, the same screen on top, no popup opened or
    // closed, the view still settled, and the button still there, visible, enabled and on the
    // Tab chain. Else a fresh window. (No timer fires to change it later: the clock stands still.)
    KeptWindow keptOrOpened(const QString &view, const QString &button)
    {
        std::optional<KeptWindow> kept = std::exchange(m_kept, std::nullopt);
        if (kept && kept->view == view && stillCheckable(*kept, button))
            return std::move(*kept);
        kept.reset(); // one window at a time
        KeptWindow opened;
        opened.view = view;
        opened.engine = open(view);
        if (opened.engine) {
            opened.screen = currentScreen(*opened.engine);
            opened.depth = stackDepth(*opened.engine);
            opened.popups = openPopups(window(*opened.engine));
            m_program->navigation().clear();
        }
        return opened;
    }

    bool stillCheckable(const KeptWindow &kept, const QString &button)
    {
        QQuickWindow *w = window(*kept.engine);
        // A frame lets what the press set going (a reply, a binding, a layout) show first.
        if (!waitForFrames(w) || !w->isActive() || !m_program->navigation().requests().isEmpty()
            || currentScreen(*kept.engine) != kept.screen || stackDepth(*kept.engine) != kept.depth
            || openPopups(w) != kept.popups
            || (kSettledOn.contains(kept.view) && !findAccessible(w, kSettledOn[kept.view])))
            return false;
        QAccessibleInterface *node = findAccessible(w, button);
        auto *target = node ? qobject_cast<QQuickItem *>(node->object()) : nullptr;
        QQuickItem *focused = w->activeFocusItem() ? w->activeFocusItem() : w->contentItem();
        return target && target->isVisible() && target->isEnabled()
            && (focused == target || focusChain(focused, true).contains(target));
    }

    // Where keyboard focus may go: inside the open dialog, else the whole window.
    static QQuickItem *focusScope(QQmlApplicationEngine &engine, const QString &view)
    {
        QQuickWindow *w = window(engine);
        if (view == kDialog) {
            auto *panel = qobject_cast<QQuickItem *>(findAccessible(w, kExitTitle)->object());
            return panel ? panel->parentItem() : nullptr; // the popup's own item
        }
        return w->contentItem();
    }

    // A probe component's colour as the views see the theme.
    static QColor themeColor(QQmlEngine &engine, const QString &role)
    {
        QQmlComponent probe(&engine);
        probe.setData(
            QStringLiteral("import QtQuick\nimport Zorvane\nQtObject { property color value: Theme.%1 }")
                .arg(role)
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/Zorvane/ThemeProbe.qml")));
        std::unique_ptr<QObject> object(probe.create());
        return object ? object->property("value").value<QColor>() : QColor();
    }

    static void addViewRows()
    {
        QTest::addColumn<QString>("view");
        const QStringList views = viewNames();
        QVERIFY(views.contains("MainShell"));
        for (const QString &view : views)
            QTest::newRow(qPrintable(view)) << view;
        QTest::newRow(qPrintable(kDialog)) << kDialog;
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        TestSupport::useIsolatedSecureStore(QStringLiteral("accessibility"));
        TestSupport::wipeSecureStore();
        // Nothing answers: screens that check the catalogue settle on their failure state at once.
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort());
        ConfigValues values = TestSupport::ProgramFixture::configFor(nowhere);
        values.websiteUrl = nowhere + QStringLiteral("/");
        values.updateManifestUrl = nowhere + QStringLiteral("/update_info_win.json");
        values.downloadPageUrl = nowhere + QStringLiteral("/download");
        m_program = std::make_unique<TestSupport::ProgramFixture>(values, TestSupport::ProgramFixture::Time::Manual);
        // A file to download from nowhere, into a folder of this run's own.
        s_openedWith.insert(QStringLiteral("DownloadScreen"),
                            { { QStringLiteral("url"), nowhere + QStringLiteral("/media/e01.mkv") },
                              { QStringLiteral("fileName"), QStringLiteral("e01.mkv") } });
        const QString downloads = m_downloads.path();
        DownloadsFolder::setLocator([downloads] { return std::optional<QString>(downloads); });
        devserver::DevServerOptions media;
        media.port = 0;
        media.dataDir = m_media.path();
        media.log = [](const QString &) {};
        m_catalogue = std::make_unique<devserver::DevServer>(media);
        QVERIFY(m_catalogue->start());
        s_openedWith.insert(QStringLiteral("PlayerScreen"),
                            { { QStringLiteral("url"), m_catalogue->baseUrl() + QStringLiteral("/media/sample.mp4") } });
        for (const char *scheme : { "http", "https" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_desktop, "open");
    }
    // A switch pressed by one row must not lock another row's control: each starts from the
    // first run's settings.
    void init()
    {
        if (qstrcmp(QTest::currentTestFunction(), "keysPressTheFocusedButton") != 0)
            m_kept.reset();
        // Only what a row changed is set back: each setter writes to the keyring, whose jobs run
        // one at a time, and a read a screen makes would wait behind hundreds of them.
        AppSettings &settings = m_program->settings();
        if (settings.useSystemTheme())
            settings.setUseSystemTheme(false);
        if (settings.isDark())
            settings.setIsDark(false);
        if (settings.useSystemColor())
            settings.setUseSystemColor(false);
        if (settings.colorIndex() != 0)
            settings.setColorIndex(0);
        if (settings.dataSaverEnabled())
            settings.setDataSaverEnabled(false);
    }
    void cleanupTestCase()
    {
        for (const char *scheme : { "http", "https" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        m_kept.reset();
        DownloadsFolder::setLocator({});
        m_program.reset();
        TestSupport::wipeSecureStore();
    }

    // The finder itself: what it must report and what it must let pass.
    void unreadableTextIsFound_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("reported");
        QTest::newRow("bare text") << R"(Text { text: "MARK" })" << true;
        QTest::newRow("text with a role but no name")
            << R"(Text { text: "MARK"; Accessible.role: Accessible.StaticText })" << true;
        QTest::newRow("label of an unnamed control")
            << R"(Button { Accessible.role: Accessible.Button; contentItem: Text { text: "MARK" } })" << true;
        QTest::newRow("inside a named pane, not a control")
            << R"(Item { Accessible.role: Accessible.Pane; Accessible.name: "x"; Text { text: "MARK" } })"
            << true;
        QTest::newRow("design-system text") << R"(AppText { text: "MARK" })" << false;
        QTest::newRow("named text") << R"(Text { text: "MARK"; Accessible.name: text })" << false;
        QTest::newRow("decoration") << R"(Text { text: "MARK"; Accessible.ignored: true })" << false;
        QTest::newRow("icon glyph") << R"(Icon { name: "home"; objectName: "MARK" })" << false;
        QTest::newRow("label of a named button") << R"(TextButton { text: "MARK" })" << false;
        QTest::newRow("label of a named plain button")
            << R"(Button { Accessible.name: "x"; contentItem: Text { text: "MARK" } })" << false;
        QTest::newRow("hidden text") << R"(Item { visible: false; Text { text: "MARK" } })" << false;
        QTest::newRow("empty text") << R"(Text { objectName: "MARK" })" << false;
    }
    void unreadableTextIsFound()
    {
        QFETCH(QString, probe);
        QFETCH(bool, reported);
        auto engine = open(QStringLiteral("WelcomeScreen"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY2(unreadableTexts(w).isEmpty(), qPrintable(unreadableTexts(w).join('\n')));

        QQmlComponent component(engine.get());
        component.setData(
            ("import QtQuick\nimport QtQuick.Controls.Basic\nimport Zorvane\n" + probe).toUtf8(),
            QUrl(QStringLiteral("qrc:/Zorvane/Probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(currentScreen(*engine));
        const QStringList faults = unreadableTexts(w);
        QCOMPARE(faults.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY2(faults.first().contains("MARK"), qPrintable(faults.first()));
    }

    // Each visible text of each screen, and of the open dialog, can be read by a screen reader.
    void everyTextIsReadable_data() { addViewRows(); }
    void everyTextIsReadable()
    {
        QFETCH(QString, view);
        auto engine = openAndList(view);
        QVERIFY(engine);
        const QStringList faults = unreadableTexts(window(*engine));
        QVERIFY2(faults.isEmpty(), qPrintable("Not read by screen readers:\n" + faults.join('\n')));
    }

    // Each named control is on the Tab chain both ways; real Tab and Shift+Tab presses reach it,
    // and while it has keyboard focus its focus ring, and only its, shows in the theme's colour.
    void keyboardReachesEveryControl_data() { addViewRows(); }
    void keyboardReachesEveryControl()
    {
        QFETCH(QString, view);
        auto engine = openAndList(view);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *scope = focusScope(*engine, view);
        QVERIFY(scope);
        const QColor ringColor = themeColor(*engine, QStringLiteral("focusRing"));
        QVERIFY(ringColor.isValid() && ringColor.alpha() == 255);
        const QList<QQuickItem *> controls = namedControls(w, scope);
        QQuickItem *start = w->activeFocusItem() ? w->activeFocusItem() : w->contentItem();
        const QList<QQuickItem *> forward = focusChain(start, true);
        const QList<QQuickItem *> backward = focusChain(start, false);
        for (QQuickItem *control : controls) {
            QVERIFY2(forward.contains(control), qPrintable("Tab skips " + accessibleName(control)));
            QVERIFY2(backward.contains(control), qPrintable("Shift+Tab skips " + accessibleName(control)));
        }
        // Before any Tab no ring shows, but that of a dialog's first button, which has the
        // keyboard from the moment the dialog opens.
        for (QQuickItem *ring : visibleRings(w->contentItem()))
            QVERIFY2(w->activeFocusItem() && isInside(ring, w->activeFocusItem()),
                     qPrintable("a ring shows away from the focus: " + describe(ring->parentItem())));

        for (const Qt::KeyboardModifiers modifiers :
            { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier) }) {
            QList<QQuickItem *> reached;
            for (qsizetype i = 0; i <= forward.size(); ++i) {
                QTest::keyClick(w, Qt::Key_Tab, modifiers);
                QQuickItem *focused = w->activeFocusItem();
                QVERIFY(focused);
                if ((focused == start && !controls.contains(start)) || !isInside(focused, scope)
                    || reached.contains(focused))
                    continue; // nothing here takes keyboard focus, or the chain came round
                reached.append(focused);
                const QList<QQuickItem *> rings = visibleRings(w->contentItem());
                QVERIFY2(rings.size() == 1 && isInside(rings.first(), focused),
                    qPrintable(QStringLiteral("%1 rings shown while %2 has focus")
                                   .arg(rings.size())
                                   .arg(describe(focused))));
                QCOMPARE(
                    rings.first()->property("border").value<QObject *>()->property("color").value<QColor>(),
                    ringColor);
            }
            for (QQuickItem *control : controls)
                QVERIFY2(reached.contains(control),
                    qPrintable(QStringLiteral("%1 does not reach %2")
                                   .arg(modifiers ? "Shift+Tab" : "Tab", accessibleName(control))));
        }
    }

    // A button reached with Tab is pressed, once, by Enter, Return and Space.
    void keysPressTheFocusedButton_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        const QList<std::pair<const char *, Qt::Key>> keys
            = { { "Return", Qt::Key_Return }, { "Enter", Qt::Key_Enter }, { "Space", Qt::Key_Space } };
        m_kept.reset();
        QStringList views = viewNames();
        views.append(kDialog);
        int rows = 0;
        for (const QString &view : views) {
            if (!m_buttons.contains(view)) { // not opened yet in this run
                auto engine = open(view);
                QVERIFY2(engine, qPrintable(view));
                m_buttons.insert(view, buttonsOf(*engine, view));
            }
            for (const QString &button : m_buttons.value(view)) {
                for (const auto &[name, key] : keys) {
                    QTest::addRow("%s %s %s", qPrintable(view), qPrintable(button), name)
                        << view << button << int(key);
                    ++rows;
                }
            }
        }
        QVERIFY(rows > 0);
    }
    void keysPressTheFocusedButton()
    {
        QFETCH(QString, view);
        QFETCH(QString, button);
        QFETCH(int, key);
        // A press may leave or change the screen: the next row goes on in this window only when
        // it did not.
        KeptWindow at = keptOrOpened(view, button);
        QVERIFY(at.engine);
        QQuickWindow *w = window(*at.engine);
        QAccessibleInterface *node = findAccessible(w, button);
        QVERIFY(node);
        QPointer<QQuickItem> target = qobject_cast<QQuickItem *>(node->object());
        QQuickItem *start = w->activeFocusItem() ? w->activeFocusItem() : w->contentItem();
        const qsizetype stops = focusChain(start, true).size() + 1;
        for (qsizetype i = 0; i < stops && w->activeFocusItem() != target; ++i)
            QTest::keyClick(w, Qt::Key_Tab);
        QVERIFY2(w->activeFocusItem() == target, "Tab does not reach it");
        QSignalSpy clicked(target.data(), SIGNAL(clicked()));
        QTest::keyClick(w, Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
        m_kept = std::move(at);
    }

    // The browsing screens with titles to show (the rows above meet them empty): every card,
    // heart and row is read and reached with Tab and Shift+Tab, one ring at a time.
    void loadedBrowseScreens_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<QString>("query"); // submitted on the search page
        QTest::newRow("SectionGridScreen") << "SectionGridScreen"
                                           << QVariantMap { { "cataloguePath", "/archive/latest" }, { "sectionTitle", "جدیدترین" } }
                                           << QString();
        QTest::newRow("GenreScreen") << "GenreScreen" << QVariantMap { { "slug", "action" }, { "genreName", "Action" } }
                                     << QString();
        QTest::newRow("GenreListScreen") << "GenreListScreen" << QVariantMap() << QString();
        QTest::newRow("SearchScreen") << "SearchScreen" << QVariantMap() << "Title";
    }
    void loadedBrowseScreens()
    {
        QFETCH(QString, view);
        QFETCH(QVariantMap, props);
        QFETCH(QString, query);
        TestHttpServer server;
        const QByteArray page = R"({"results":[{"id":1,"title":"Title 1"},{"id":2,"title":"Title 2"},{"id":3,"title":"Title 3"}]})";
        server.route("GET", "/archive/latest", [page](const TestHttpServer::Request &r) {
            return TestHttpServer::Reply::json(200, r.query == "page=1" ? page : QByteArray(R"({"results":[]})"));
        });
        server.route("GET", "/genre/action", [page](const TestHttpServer::Request &r) {
            return TestHttpServer::Reply::json(200, r.query == "page=1" ? page : QByteArray(R"({"results":[]})"));
        });
        server.reply("GET", "/search", TestHttpServer::Reply::json(200, page));
        server.reply("GET", "/genres", TestHttpServer::Reply::json(200, R"({"genres":["Action","Drama"]})"));
        const ConfigValues before = m_program->config().values();
        m_program->setConfig(TestSupport::ProgramFixture::configFor(server.baseUrl()));
        auto restore = qScopeGuard([&] { m_program->setConfig(before); });

        auto engine = loadView(view, props);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        if (!query.isEmpty())
            QMetaObject::invokeMethod(currentScreen(*engine)->property("model").value<QObject *>(), "submit",
                                      Q_ARG(QString, query));
        const QString last = view == "GenreListScreen" ? QStringLiteral("Drama") : QStringLiteral("Title 3");
        const auto shown = [&] {
            const QList<QQuickItem *> list = namedControls(w, w->contentItem());
            return std::any_of(list.cbegin(), list.cend(), [&](QQuickItem *item) { return accessibleName(item).startsWith(last); });
        };
        QTRY_VERIFY(shown());
        QVERIFY(waitForFrames(w));
        const QStringList faults = unreadableTexts(w);
        QVERIFY2(faults.isEmpty(), qPrintable("Not read by screen readers:\n" + faults.join('\n')));

        const QList<QQuickItem *> controls = namedControls(w, w->contentItem());
        QQuickItem *start = w->activeFocusItem() ? w->activeFocusItem() : w->contentItem();
        for (QQuickItem *control : controls) {
            QVERIFY2(focusChain(start, true).contains(control), qPrintable("Tab skips " + accessibleName(control)));
            QVERIFY2(focusChain(start, false).contains(control), qPrintable("Shift+Tab skips " + accessibleName(control)));
        }
        for (const Qt::KeyboardModifiers modifiers :
             { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier) }) {
            QList<QQuickItem *> reached;
            for (qsizetype i = 0; i <= 2 * controls.size() + 2; ++i) {
                QTest::keyClick(w, Qt::Key_Tab, modifiers);
                QQuickItem *focused = w->activeFocusItem();
                QVERIFY(focused);
                if (!controls.contains(focused) || reached.contains(focused))
                    continue;
                reached.append(focused);
                const QList<QQuickItem *> rings = visibleRings(w->contentItem());
                QVERIFY2(rings.size() == 1 && isInside(rings.first(), focused),
                         qPrintable(QStringLiteral("%1 rings shown while %2 has focus").arg(rings.size()).arg(describe(focused))));
            }
            for (QQuickItem *control : controls)
                QVERIFY2(reached.contains(control),
                         qPrintable(QStringLiteral("%1 does not reach %2")
                                            .arg(modifiers ? "Shift+Tab" : "Tab", accessibleName(control))));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
