#include "Config.h"
#include "Durations.h"
#include "Result.h"
#include "SecureStore.h"
#include "SettingsStore.h"
#include "app/ProgramServices.h"
#include "api/CurlLibrary.h"
#include "api/PosterCache.h"
#include "app/StartUp.h"
#include "platform/GraphicsWarmUp.h"
#include "player/MpvLibrary.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <atomic>
#include <cstdio>
#include <utility>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

namespace {
Q_LOGGING_CATEGORY(lcMain, "zorvane.startup")
// Off unless asked for (QT_LOGGING_RULES="zorvane.startup.timeline.info=true"): when each step of
// start-up ended, in milliseconds since main() began.
Q_LOGGING_CATEGORY(lcTimeline, "zorvane.startup.timeline", QtWarningMsg)

QElapsedTimer s_sinceMain;
constexpr int kCurlLoadLatestMs = 1000;
void mark(const char *step)
{
    qCInfo(lcTimeline, "%7.1f ms  %s", double(s_sinceMain.nsecsElapsed()) / 1e6, step);
}


// Runs the event loop until `future` completes or `deadline` passes.
template<typename T>
Result<T> awaitUntil(const Future<T> &future, const QDeadlineTimer &deadline)
{
    const Future<T> limited = StartUp::withinLimit(future, int(deadline.remainingTime()), QStringLiteral("The secure store"));
    if (!limited.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<Result<T>> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(limited);
        if (!limited.isFinished())
            loop.exec();
    }
    return limited.result();
}

void reportStoreUnreachable(const Failure &failure)
{
    qCWarning(lcMain).noquote() << "Secure store unreachable; settings and log-in are kept for this run only:"
                                << failure.textForm();
    SecureStore::setMemoryOnly(true);
}
}

int main(int argc, char *argv[])
{
    s_sinceMain.start();
    // The video view renders through OpenGL; the choice must precede the application object.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // The graphics driver loads beside everything up to the window's creation.
    GraphicsWarmUp graphicsWarmUp;
    StartUp::configureApplication();
    mark("application object, style and start fonts");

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

    // The views compile on the engine's loader thread while the store is read.
    PosterCache posterCache; // outlives the engine, which asks it for the pictures' network access
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&posterCache);
    QQmlComponent rootComponent(&engine, QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")),
                                QQmlComponent::Asynchronous);
    QObject::connect(&rootComponent, &QQmlComponent::statusChanged, &app, [] { mark("window view loaded"); });
    // The stack creates the start screen from its name; loaded here, it is ready by then.
    QQmlComponent startComponent(&engine, QUrl(QStringLiteral("qrc:/Zorvane/StartScreen.qml")),
                                 QQmlComponent::Asynchronous);
    QObject::connect(&startComponent, &QQmlComponent::statusChanged, &app, [] { mark("start screen view loaded"); });

    // The settings decide the first frame's colours, so they are read before it; the views'
    // compilation takes longer anyway. An unreachable store means this run keeps everything in
    // memory only.
    // All of start-up's waits on the secure store share one limit. A store that neither answers nor
    // fails (a keyring service that D-Bus tries and fails to start takes 25 s to give up) must not
    // hold the program back: past the limit it counts as unreachable.
    const QDeadlineTimer storeDeadline(Durations::StoreStartLimit);
    const Result<SettingsValues> loaded = awaitUntil(SettingsStore::load(), storeDeadline);
    const bool storeUnavailable = !loaded.ok();
    if (storeUnavailable)
        reportStoreUnreachable(loaded.failure());
    mark("settings read");
    ProgramServices services(parsed.values, loaded.ok() ? loaded.value() : SettingsValues {});
    mark("services made");

    // The stored login is read while the first frame is built; the start screen takes this read
    // over when it checks the session.
    std::optional<Future<Done>> sessionLoad;
    if (!storeUnavailable) {
        sessionLoad = StartUp::withinLimit(services.session.load(), int(storeDeadline.remainingTime()),
                                           QStringLiteral("The secure store"));
        services.session.shareLoad(*sessionLoad);
    }

    services.systemColors.start();
    StartUp::prepareStartScreenFaces();
    if (rootComponent.isLoading()) {
        QEventLoop loop;
        QObject::connect(&rootComponent, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    mark("views compiled");
    graphicsWarmUp.wait();
    mark("graphics driver loaded");
    // The start screen's first requests wait for libcurl, which loads after the first frame.
    CurlLibrary::holdBackUntilBegun();
    const std::unique_ptr<QObject> root(rootComponent.createWithInitialProperties(
            { { QStringLiteral("storeUnavailable"), storeUnavailable } }));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qCCritical(lcMain).noquote() << "The window could not be built:" << rootComponent.errorString();
        return 1;
    }
    mark("window and start screen created");
    // libcurl loads after the first frame (StartUp::afterFirstFrame); should no frame come, as
    // with a window that is never exposed, it loads a moment later all the same.
    QTimer::singleShot(kCurlLoadLatestMs, &app, [] { CurlLibrary::begin(); });
    if (sessionLoad) {
        onReady(Futures::share(*sessionLoad), window, [window](const Result<Done> &read) {
            mark("stored login read");
            if (!read) {
                reportStoreUnreachable(read.failure());
                window->setProperty("storeUnavailable", true);
            }
        });
    }
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlEngine::exit, &app, &QCoreApplication::exit, Qt::QueuedConnection);

    const bool quitAfterFirstFrame = qEnvironmentVariableIsSet("ZORVANE_QUIT_AFTER_FIRST_FRAME");
    // Start-up checks run the whole of start-up, the video library's loading included, then end.
    const bool quitAfterVideoLibrary = qEnvironmentVariableIsSet("ZORVANE_QUIT_AFTER_VIDEO_LIBRARY");
    // Marked on the render thread as the frame is swapped: the start screen's pulse has the next
    // frame under way before this thread would see a queued signal.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [quitAfterFirstFrame] {
        static std::atomic_bool seen = false;
        if (seen.exchange(true))
            return;
        mark("first frame");
        // The start-up benchmark asks to be told of the first frame, then ends the run.
        if (quitAfterFirstFrame) {
            std::puts("first-frame");
            std::fflush(stdout);
        }
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [window, &services, quitAfterFirstFrame,
                                                                  quitAfterVideoLibrary] {
        static bool seen = false; // a second frame may be queued before anything below takes effect
        if (std::exchange(seen, true))
            return;
        if (quitAfterFirstFrame) {
            QCoreApplication::exit(0);
            return;
        }
        StartUp::afterFirstFrame(window, services.config.mpvLibrary());
        if (quitAfterVideoLibrary) {
            // A library that cannot be loaded keeps the program open for its message, as always.
            onReady(MpvLibrary::ready(), window, [](const Result<Done> &loaded) {
                mark("video library loaded");
                if (!loaded)
                    return;
                std::puts("video-library-loaded");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
    }, Qt::QueuedConnection);
    const int status = app.exec();
    StartUp::prepareWindowTeardown(window);
    return status;
}
