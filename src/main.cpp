#include "AppSettings.h"
#include "Config.h"
#include "Result.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "SettingsStore.h"
#include "app/StartUp.h"
#include "app/ThemeController.h"
#include "platform/SystemColors.h"
#include "ui/Theme.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <utility>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

namespace {
Q_LOGGING_CATEGORY(lcMain, "zorvane.startup")

// Start-up awaits each step before the next; before the first frame there is nothing else to do.
// A secure store that neither answers nor fails (a keyring service that D-Bus tries and fails to
// start takes 25 s to give up) must not hold the window back: past the limit it counts as
// unreachable.
constexpr int kStoreStartLimitMs = 5000;

template<typename T>
Result<T> waitAtMost(const Future<T> &future, int limitMs)
{
    QEventLoop loop;
    QFutureWatcher<Result<T>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    if (!future.isFinished())
        return Failure::timeout(QStringLiteral("The secure store did not answer within %1 seconds").arg(limitMs / 1000));
    return future.result();
}
}

int main(int argc, char *argv[])
{
    // The video view renders through OpenGL; the choice must precede the application object.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    StartUp::configureApplication();

    const QString defaultConfig =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/zorvane.json");
    const auto parsed = Config::parse(app.arguments(), QProcessEnvironment::systemEnvironment(), defaultConfig);
    if (parsed.helpRequested) {
        std::fputs(qPrintable(parsed.helpText), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "zorvane: %s\n", qPrintable(parsed.error));
        return 2;
    }
    Config config(parsed.values);
    Config::setInstance(&config);

    // The views compile on the engine's loader thread while the store is read; nothing is drawn
    // until the root is built from them at the end.
    QQmlApplicationEngine engine;
    QQmlComponent rootComponent(&engine, QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")),
                                QQmlComponent::Asynchronous);

    // The five settings; an unreachable store means this run keeps everything in memory only.
    bool storeUnavailable = false;
    const Result<SettingsValues> loaded = waitAtMost(SettingsStore::load(), kStoreStartLimitMs);
    if (!loaded.ok()) {
        qCWarning(lcMain).noquote() << "Secure store unreachable; settings and log-in are kept for this run only:"
                                    << loaded.failure().textForm();
        storeUnavailable = true;
        SecureStore::setMemoryOnly(true);
    }
    AppSettings settings(loaded.ok() ? loaded.value() : SettingsValues {});
    AppSettings::setInstance(&settings);

    // The stored login: an unreadable store leaves the session empty for this run.
    SessionStore session;
    SessionStore::setInstance(&session);
    if (!storeUnavailable) {
        const Result<Done> sessionLoaded = waitAtMost(session.load(), kStoreStartLimitMs);
        if (!sessionLoaded.ok()) {
            qCWarning(lcMain).noquote() << "Secure store unreachable; settings and log-in are kept for this run only:"
                                        << sessionLoaded.failure().textForm();
            storeUnavailable = true;
            SecureStore::setMemoryOnly(true);
        }
    }

    QString videoError;
    if (!StartUp::videoLibraryAvailable(&videoError)) {
        qCCritical(lcMain) << "Video playback library could not be loaded:" << videoError;
        return 1;
    }

    SystemColors *system = SystemColors::instance();
    ThemeController themeController(&settings, system, Theme::instance());
    system->start();

    if (rootComponent.isLoading()) {
        QEventLoop loop;
        QObject::connect(&rootComponent, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const std::unique_ptr<QObject> root(rootComponent.createWithInitialProperties(
            { { QStringLiteral("storeUnavailable"), storeUnavailable } }));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qCCritical(lcMain).noquote() << "The window could not be built:" << rootComponent.errorString();
        return 1;
    }
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The start-up benchmark asks to be told of the first frame, then ends the run.
    if (qEnvironmentVariableIsSet("ZORVANE_QUIT_AFTER_FIRST_FRAME")) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
            static bool told = false; // a second frame may be queued before the exit takes effect
            if (std::exchange(told, true))
                return;
            std::puts("first-frame");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }, Qt::QueuedConnection);
    }
    return app.exec();
}
