/*
 * Brings up the program's real QML window inside a test and lets the test find, read and operate
 * its controls. Loading goes through loadView(), which prepares the process once, creates the
 * engine and hands it over only when its window is exposed and active. The caller owns that
 * engine, and the items found under it live no longer than it does. Lookups take two routes, the
 * visual item tree by object name and the accessibility tree by accessible name. Warnings are
 * gathered in one list for the whole process, which all collectors share.
 */
#include "UiTestSupport.h"

#include "ProgramFixture.h"
#include "app/StartUp.h"

#include <QAccessible>
#include <QEventLoop>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QQuickStyle>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

namespace UiTestSupport {

namespace {
// Qt calls a message handler on whichever thread logs, so the shared list needs a lock.
QMutex s_mutex;
QStringList s_warnings;
QtMessageHandler s_previous = nullptr;
int s_collectors = 0;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        // The lock covers the append alone; it is released before the earlier handler runs, so no
        // thread waits on it while another prints.
        QMutexLocker lock(&s_mutex);
        s_warnings.append(message);
    }
    if (s_previous)
        s_previous(type, context, message);
}

// Visits the tree depth first until `visit` answers true; returns whether it did.
bool walk(QAccessibleInterface *node, const std::function<bool(QAccessibleInterface *)> &visit, int depth = 0)
{
    // The root is depth 0, so nodes down to depth 64 are visited and deeper ones are cut off,
    // which bounds the recursion.
    if (!node || depth > 64)
        return false;
    if (visit(node))
        return true;
    for (int i = 0; i < node->childCount(); ++i)
        if (walk(node->child(i), visit, depth + 1))
            return true;
    return false;
}
}

void prepareProgram()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    StartUp::configureApplication();
    StartUp::registerRemainingFonts();
    // Suites that need particular services make their own fixture; the rest run on defaults.
    if (!Config::inForce())
        new TestSupport::ProgramFixture; // lives as long as the process
    QAccessible::setActive(true);
}

WarningCollector::WarningCollector()
{
    QMutexLocker lock(&s_mutex);
    // Just the first live collector installs the handler. If a second one did so too, s_previous
    // would become collect itself, and the next message would recurse without end.
    if (s_collectors++ == 0)
        s_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    QMutexLocker lock(&s_mutex);
    if (--s_collectors == 0) {
        qInstallMessageHandler(s_previous);
        s_previous = nullptr;
    }
    s_warnings.clear();
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker lock(&s_mutex);
    return s_warnings;
}

void WarningCollector::clear()
{
    QMutexLocker lock(&s_mutex);
    s_warnings.clear();
}

QStringList viewNames()
{
    const QStringList notPages = { "RootApp", "Icons", "SnackBars", "Dialogs", "ConfirmDialog", "QuickInfoSheet" };
    QDirIterator it(":/Zorvane", { "*.qml" });
    QStringList views;
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).baseName();
        if (!notPages.contains(name))
            views.append(name);
    }
    // A fixed order, whatever order the directory listing has.
    views.sort();
    return views;
}

namespace {
// An engine that lets go of keyboard focus before its window goes, as the program does at exit.
class ViewEngine : public QQmlApplicationEngine
{
public:
    // This body runs before the base class destructor, so the root window still exists here.
    // Callers hold the engine by its base type; the virtual destructor still brings them here.
    ~ViewEngine() override
    {
        if (!rootObjects().isEmpty())
            StartUp::prepareWindowTeardown(qobject_cast<QQuickWindow *>(rootObjects().first()));
    }
};
}

std::unique_ptr<QQmlApplicationEngine> loadRoot(const ScreenRequest &screen)
{
    return loadView(Screen::viewName(screen.screen), screen.properties);
}

std::unique_ptr<QQmlApplicationEngine> loadView(const QString &screen, const QVariantMap &props)
{
    prepareProgram();
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<ViewEngine>();
    // Must come before load(), because the values are applied while the root object is being
    // created.
    engine->setInitialProperties({ { QStringLiteral("initialScreen"), screen },
                                   { QStringLiteral("initialProps"), props } });
    engine->load(QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")));
    // load() returns nothing, so an empty root list is the sign of failure. Each early return
    // below destroys the engine and its window with it.
    if (engine->rootObjects().isEmpty())
        return nullptr;
    QQuickWindow *w = window(*engine);
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    // Keyboard shortcuts only reach the active window.
    w->requestActivate();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return engine;
}

QQuickWindow *window(QQmlApplicationEngine &engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

bool waitForFrames(QQuickWindow *window, int frames, int timeoutMs)
{
    if (!window)
        return false;
    // frameSwapped comes from the render thread. It is counted on this thread through a queued
    // connection: a QSignalSpy would be written to from the render thread, even as it went.
    int swapped = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject counter; // goes first: no count is delivered after the wait
    QObject::connect(window, &QQuickWindow::frameSwapped, &counter, [&] {
        ++swapped;
        loop.quit();
    }, Qt::QueuedConnection);
    deadline.start(timeoutMs);
    // Each pass asks for one redraw and sleeps until a frame or the deadline ends the loop. With
    // `frames` 2, the first swap makes the count 1 and a second pass follows; the next makes it 2
    // and the wait ends. Once the single-shot timer has fired it is inactive, which stops the loop
    // as well.
    while (swapped < frames && deadline.isActive()) {
        window->update(); // a window at rest draws nothing until asked
        loop.exec();
    }
    return swapped >= frames;
}

QQuickItem *currentScreen(QQmlApplicationEngine &engine)
{
    QQuickWindow *w = window(engine);
    if (!w)
        return nullptr;
    // A missing property yields an invalid QVariant, which converts to nullptr here.
    auto *stack = w->property("stack").value<QQuickItem *>();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QQuickItem *findItem(QQuickItem *scope, const QString &objectName)
{
    if (!scope)
        return nullptr;
    // The scope itself counts as a match, and the search is depth first, so the first match in
    // tree order wins.
    if (scope->objectName() == objectName)
        return scope;
    for (QQuickItem *child : scope->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

QList<QQuickItem *> findItems(QQuickItem *scope, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!scope)
        return found;
    if (scope->objectName() == objectName)
        found.append(scope);
    for (QQuickItem *child : scope->childItems())
        found += findItems(child, objectName);
    return found;
}

QAccessibleInterface *findAccessible(QWindow *window, const QString &name)
{
    QAccessibleInterface *found = nullptr;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        // The name must match exactly. A hidden node is passed over, but its children are still
        // searched.
        if (node->isValid() && !node->state().invisible && node->text(QAccessible::Name) == name) {
            found = node;
            return true;
        }
        return false;
    });
    return found;
}

QStringList accessibleNames(QWindow *window)
{
    QStringList names;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        if (node->isValid() && !node->state().invisible && !node->text(QAccessible::Name).isEmpty())
            names.append(node->text(QAccessible::Name));
        // Answering false keeps the walk going through the whole tree, so a name used twice is
        // listed twice.
        return false;
    });
    return names;
}

void visitAccessible(QWindow *window, const std::function<void(QAccessibleInterface *)> &visit)
{
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        if (node->isValid())
            visit(node);
        return false;
    });
}

bool pressAccessible(QWindow *window, const QString &name)
{
    QAccessibleInterface *node = findAccessible(window, name);
    if (!node || !node->actionInterface()) {
        // As a Qt warning, this also lands in the list of a live WarningCollector.
        qWarning() << "pressAccessible: no pressable" << name << (node ? node->role() : -1);
        return false;
    }
    // The result true means that the action was requested, not that the control reacted to it.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool shows(QQmlApplicationEngine &engine, const char *view)
{
    QQuickItem *screen = currentScreen(engine);
    // The class name of a QML type can carry a generated suffix after the view's name, hence the
    // comparison by prefix.
    return screen && QByteArray(screen->metaObject()->className()).startsWith(view);
}

QQuickItem *fieldInput(QQuickItem *scope, const char *objectName)
{
    QQuickItem *field = findItem(scope, QString::fromLatin1(objectName));
    return field ? field->property("input").value<QQuickItem *>() : nullptr;
}

void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    // A failed check returns from this function alone; the calling test carries on unless it looks
    // at QTest::currentTestFailed().
    QVERIFY(field);
    field->forceActiveFocus(Qt::MouseFocusReason);
    // Keys go to the window, which passes them to the focused item, so typing has to wait for the
    // focus.
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(window, text);
    // Compares the whole content, so the field has to start empty: typing "ab" where "x" already
    // stands fails here.
    QCOMPARE(field->property("text").toString(), text);
}

}
