#pragma once

#include "Navigation.h"

#include <QAccessibleInterface>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Loading real views in tests: the program-wide objects, fonts and style that main() sets up,
// and ways to find and press controls through the accessibility tree, as a screen reader would.
namespace UiTestSupport {

// Once per test process: fonts, the Basic style, right-to-left, and default services unless the
// suite has put its own fixture in force.
void prepareProgram();

// Collects every warning the QML engine (or Qt) prints while it lives.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();
    QStringList warnings() const;
    void clear();
};

// Every view of the program by name, each loadable as a first screen: the singletons, the window
// itself and popups are left out (they are exercised through the screens that use them).
QStringList viewNames();

// Loads RootApp with `screen` as its first screen; nullptr when it failed to load.
std::unique_ptr<QQmlApplicationEngine> loadRoot(const ScreenRequest &screen);
// The same with any view as the first screen, named by its file (pages and forms too).
std::unique_ptr<QQmlApplicationEngine> loadView(const QString &view, const QVariantMap &props = {});
QQuickWindow *window(QQmlApplicationEngine &engine);
// Runs the event loop until `window` has drawn `frames` more frames: bindings and layouts that
// moved since are polished and shown by then. False after `timeoutMs`.
bool waitForFrames(QQuickWindow *window, int frames = 1, int timeoutMs = 10000);
QQuickItem *currentScreen(QQmlApplicationEngine &engine);

// The visual item called `objectName` under `scope` (by the item tree, which is how screens in the
// navigation stack hang together), or nullptr.
QQuickItem *findItem(QQuickItem *scope, const QString &objectName);

// Every visual item called `objectName` under `scope`, in tree order.
QList<QQuickItem *> findItems(QQuickItem *scope, const QString &objectName);

// Whether the screen on top is the view `view` (by its QML type's name).
bool shows(QQmlApplicationEngine &engine, const char *view);
// The text input of the OutlinedTextField called `objectName` under `scope`, or nullptr.
QQuickItem *fieldInput(QQuickItem *scope, const char *objectName);
// Types `text` (plain ASCII) key by key, as a keyboard does.
void typeText(QWindow *window, const QString &text);
// Focuses `field` as a click would and types `text` into it.
void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text);

// The accessible object named `name` under `window`, or nullptr.
QAccessibleInterface *findAccessible(QWindow *window, const QString &name);
QStringList accessibleNames(QWindow *window);
// Calls `visit` for every node of the window's accessibility tree, hidden ones included.
void visitAccessible(QWindow *window, const std::function<void(QAccessibleInterface *)> &visit);
// Triggers the press action of the control named `name`; false when there is none.
bool pressAccessible(QWindow *window, const QString &name);

}
