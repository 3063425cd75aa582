// Renders the program's screens into PNG files, light and dark, for reviews and the README.
//   zorvane-capture --out DIR [--only NAME_PREFIX] [--api-base-url URL ...]   (the program's own options)
// Nothing is stored: the secure store is kept in memory for the run.

#include "BuiltInTexts.h"
#include "ResumePositions.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "api/AccountClient.h"
#include "app/ProgramServices.h"
#include "app/StartUp.h"

#include <QDir>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QImage>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <functional>
#include <optional>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

namespace {

struct Shot
{
    QString name;
    ScreenRequest screen;
    // Runs once the screen is shown, before the picture is taken.
    std::function<void(QQuickWindow *)> action;
    int settleMs = 1500;
    // Run before the window is made, and after the picture to undo what `before` changed.
    std::function<void()> before = {};
    std::function<void()> after = {};
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QQuickItem *currentScreen(QQuickWindow *window)
{
    auto *stack = window->property("stack").value<QQuickItem *>();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// Screens in the navigation stack hang together by the item tree, not by object parents.
QQuickItem *itemNamed(QQuickItem *scope, QLatin1String name)
{
    if (!scope || scope->objectName() == name)
        return scope;
    const QList<QQuickItem *> children = scope->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

std::function<void(QQuickWindow *)> showShellPage(int index)
{
    return [index](QQuickWindow *window) {
        if (QQuickItem *shell = currentScreen(window))
            QMetaObject::invokeMethod(shell->property("model").value<QObject *>(), "choose", Q_ARG(int, index));
    };
}

// The demo account's token, so a shot of a logged-out page can log in again afterwards.
QString s_demoToken;

void settle(const QFuture<Result<Done>> &future)
{
    QEventLoop loop;
    QFutureWatcher<Result<Done>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
}

// A shell page as a user whose login is gone sees it; the login comes back after the shot.
Shot loggedOut(const QString &name, int page, int settleMs)
{
    return { name, Screens::mainShell(), showShellPage(page), settleMs,
             [] { settle(SessionStore::instance()->clear()); },
             [] { settle(SessionStore::instance()->saveLogin(QStringLiteral("demo@zorvane.local"), s_demoToken)); } };
}

// Local ends that never answer (a search stays pending) or hang up at once (a search fails), for
// the views the demo catalogue never shows by itself.
QTcpServer *silentServer()
{
    static QTcpServer *server = [] {
        auto *s = new QTcpServer(qApp);
        s->listen(QHostAddress::LocalHost);
        return s;
    }();
    return server;
}

QTcpServer *hangingUpServer()
{
    static QTcpServer *server = [] {
        auto *s = new QTcpServer(qApp);
        QObject::connect(s, &QTcpServer::newConnection, s, [s] {
            while (QTcpSocket *socket = s->nextPendingConnection())
                socket->abort();
        });
        s->listen(QHostAddress::LocalHost);
        return s;
    }();
    return server;
}

// Shows the shell's search page and submits `query`, sent to `server` when one is given.
std::function<void(QQuickWindow *)> searchFor(const QString &query, QTcpServer *server = nullptr)
{
    return [query, server](QQuickWindow *window) {
        showShellPage(1)(window);
        wait(500);
        QQuickItem *page = itemNamed(window->contentItem(), QLatin1String("searchPage"));
        if (!page)
            return;
        page->property("field").value<QQuickItem *>()->setProperty("text", query);
        std::optional<Config> elsewhere;
        std::optional<Config::Scope> inForce;
        if (server) {
            ConfigValues values = Config::instance()->values();
            values.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort());
            elsewhere.emplace(values);
            inForce.emplace(&*elsewhere);
        }
        QMetaObject::invokeMethod(page->property("model").value<QObject *>(), "submit", Q_ARG(QString, query));
    };
}

QList<Shot> plan()
{
    QList<Shot> shots;
    // A restarted start screen pauses before checking, which holds it in its checking state.
    shots.append({ QStringLiteral("start"), Screens::start(true), {}, 400 });
    shots.append({ QStringLiteral("update"),
                   Screens::update(QStringLiteral("نسخهٔ تازه با پخش‌کنندهٔ سریع‌تر و رفع چند اشکال."),
                                   Config::instance()->apiBaseUrl() + QStringLiteral("/files/ZorvaneSetup-1.3.0.exe"),
                                   QString()),
                   {} });
    shots.append({ QStringLiteral("welcome"), Screens::welcome(), {} });
    // The forms as they answer a press with empty fields.
    shots.append({ QStringLiteral("welcome-checked"), Screens::welcome(), [](QQuickWindow *window) {
                      for (const char *form : { "loginForm", "registrationForm" })
                          if (QQuickItem *item = itemNamed(window->contentItem(), QLatin1String(form)))
                              QMetaObject::invokeMethod(item, "submit");
                  } });
    shots.append({ QStringLiteral("email-verification"), Screens::emailVerification(QStringLiteral("demo@zorvane.local")), {} });
    shots.append({ QStringLiteral("password-reset"), Screens::passwordReset(), {} });
    // The code stage, reached with a real request for the demo account.
    shots.append({ QStringLiteral("password-reset-code"), Screens::passwordReset(), [](QQuickWindow *window) {
                      if (QObject *model = currentScreen(window)->property("model").value<QObject *>()) {
                          model->setProperty("email", QStringLiteral("demo@zorvane.local"));
                          QMetaObject::invokeMethod(model, "submit");
                      }
                  } });
    const char *pages[] = { "genres", "search", "home", "lists", "profile" };
    for (int i = 0; i < 5; ++i)
        shots.append({ QStringLiteral("shell-%1-%2").arg(i).arg(QString::fromLatin1(pages[i])), Screens::mainShell(),
                       showShellPage(i) });
    // The home page once its minimum loading time has passed, with the hearts of the demo account.
    shots.append({ QStringLiteral("home-loaded"), Screens::mainShell(), showShellPage(2), 7000 });
    shots.append({ QStringLiteral("exit-dialog"), Screens::mainShell(),
                   [](QQuickWindow *window) { QMetaObject::invokeMethod(window, "goBack"); } });
    shots.append({ QStringLiteral("logout-dialog"), Screens::mainShell(), [](QQuickWindow *window) {
                      showShellPage(4)(window);
                      wait(5500); // the log-out waits for the account
                      if (QQuickItem *profile = itemNamed(window->contentItem(), QLatin1String("profilePage")))
                          QMetaObject::invokeMethod(profile, "askLogOut");
                  } });
    // The lists page: the watchlist, the history, and the request to log in; the profile page
    // while it loads, loaded, and refusing a session that is gone.
    shots.append({ QStringLiteral("lists-watchlist"), Screens::mainShell(), showShellPage(3), 5000 });
    shots.append({ QStringLiteral("lists-history"), Screens::mainShell(), [](QQuickWindow *window) {
                      showShellPage(3)(window);
                      wait(4500);
                      if (QQuickItem *page = itemNamed(window->contentItem(), QLatin1String("myListsScreen")))
                          page->property("model").value<QObject *>()->setProperty("tabIndex", 1);
                  } });
    shots.append(loggedOut(QStringLiteral("lists-login"), 3, 5000));
    shots.append({ QStringLiteral("profile-loading"), Screens::mainShell(), showShellPage(4), 1000 });
    shots.append({ QStringLiteral("profile"), Screens::mainShell(), showShellPage(4), 6000 });
    shots.append(loggedOut(QStringLiteral("profile-relogin"), 4, 1500));
    shots.append({ QStringLiteral("settings"), Screens::settings(), {} });
    // The colour grid and the questions opened, and the reset's question.
    shots.append({ QStringLiteral("settings-expanded"), Screens::settings(), [](QQuickWindow *window) {
                      currentScreen(window)->setProperty("colorsExpanded", true);
                      currentScreen(window)->setProperty("faqExpanded", true);
                  } });
    shots.append({ QStringLiteral("settings-reset-dialog"), Screens::settings(), [](QQuickWindow *window) {
                      QMetaObject::invokeMethod(currentScreen(window), "askRestoreDefaults");
                  } });
    shots.append({ QStringLiteral("policy-terms"),
                   Screens::policyText(QStringLiteral("قوانین و مقررات"), BuiltInTexts::terms()), {} });
    shots.append({ QStringLiteral("policy-privacy"),
                   Screens::policyText(QStringLiteral("سیاست حریم خصوصی"), BuiltInTexts::privacy()), {} });
    // A title of the demo catalogue: while it loads, loaded with its first group and season open,
    // its related titles, and an id the catalogue does not know.
    const ScreenRequest title = Screens::title(1001);
    shots.append({ QStringLiteral("title-loading"), title, {}, 300 });
    shots.append({ QStringLiteral("title-files"), title, [](QQuickWindow *window) {
                      wait(3000);
                      for (const char *section : { "fileGroup0", "fileSeason0" })
                          if (QQuickItem *item = itemNamed(window->contentItem(), QLatin1String(section)))
                              item->setProperty("expanded", true);
                  } });
    // The same, after the first episode was watched and the second left at 40 %, in either quality.
    shots.append({ QStringLiteral("title-files-watched"), title,
                   [](QQuickWindow *window) {
                       wait(3000);
                       for (const char *section : { "fileGroup0", "fileSeason0" })
                           if (QQuickItem *item = itemNamed(window->contentItem(), QLatin1String(section)))
                               item->setProperty("expanded", true);
                   },
                   1000,
                   [] {
                       const QString media = Config::instance()->apiBaseUrl() + QStringLiteral("/media/1001/");
                       for (const char *quality : { "1080p/S01E0%1.mkv", "720p/S01E0%1.mp4" }) {
                           ResumePositions().storeWatched(media + QString::fromLatin1(quality).arg(1));
                           ResumePositions().store(media + QString::fromLatin1(quality).arg(2), 576, 1440);
                       }
                   },
                   [] { QFile::remove(ResumePositions::defaultFile()); } });
    shots.append({ QStringLiteral("title-related"), title, [](QQuickWindow *window) {
                      wait(3000);
                      currentScreen(window)->setProperty("selectedTab", 1);
                  } });
    shots.append({ QStringLiteral("title-error"), Screens::title(999999), {}, 3000 });
    // The download screen: a paced file under way, a finished one, and one the server does not have.
    const auto startDownload = [](QQuickWindow *window) {
        if (QObject *model = currentScreen(window)->property("model").value<QObject *>())
            QMetaObject::invokeMethod(model, "start");
    };
    const QString files = Config::instance()->apiBaseUrl() + QStringLiteral("/files/");
    shots.append({ QStringLiteral("download-progress"),
                   Screens::download(files + QStringLiteral("blob?bytes=104857600&rate=20971520"),
                                     QStringLiteral("Frieren S01E01 1080p.mkv")),
                   startDownload, 1300 });
    // Broken off after 8 MiB: the pause before the first retry.
    shots.append({ QStringLiteral("download-resuming"),
                   Screens::download(files + QStringLiteral("blob?bytes=104857600&rate=20971520&cut=8388608"),
                                     QStringLiteral("Frieren S01E03 1080p.mkv")),
                   startDownload, 900 });
    shots.append({ QStringLiteral("download-done"),
                   Screens::download(files + QStringLiteral("blob?bytes=3145728"), QStringLiteral("Frieren S01E02 720p.mp4")),
                   startDownload, 1500 });
    shots.append({ QStringLiteral("download-failed"),
                   Screens::download(files + QStringLiteral("missing.mkv"), QStringLiteral("missing.mkv")), startDownload,
                   1000 });
    shots.append({ QStringLiteral("download-no-name"), Screens::download(files, QString()), {} });
    // A home section's "نمایش بیشتر", a genre from the list, and the search page in each view.
    shots.append({ QStringLiteral("section-grid"), Screens::sectionGrid(QStringLiteral("/archive/latest"),
                                                                         QStringLiteral("جدیدترین انیمه‌ها")),
                   {}, 2500 });
    shots.append({ QStringLiteral("section-grid-filtered"),
                   Screens::sectionGrid(QStringLiteral("/archive/top-rated"), QStringLiteral("برترین انیمه‌ها")),
                   [](QQuickWindow *window) {
                       wait(1500);
                       QQuickItem *screen = currentScreen(window);
                       screen->property("field").value<QQuickItem *>()->setProperty("text", QStringLiteral("Crimson"));
                       QMetaObject::invokeMethod(screen->property("controller").value<QObject *>(), "submitQuery",
                                                 Q_ARG(QString, QStringLiteral("Crimson")));
                   },
                   2000 });
    shots.append({ QStringLiteral("genre-list"), Screens::mainShell(), showShellPage(0), 2500 });
    shots.append({ QStringLiteral("genre-grid"), Screens::genre(QStringLiteral("slice-of-life"), QStringLiteral("Slice of Life")),
                   {}, 2500 });
    shots.append({ QStringLiteral("search-results"), Screens::mainShell(), searchFor(QStringLiteral("the")), 2500 });
    shots.append({ QStringLiteral("search-pending"), Screens::mainShell(), searchFor(QStringLiteral("Crimson"), silentServer()), 800 });
    shots.append({ QStringLiteral("search-empty"), Screens::mainShell(), searchFor(QStringLiteral("zzzz")), 1500 });
    shots.append({ QStringLiteral("search-error"), Screens::mainShell(), searchFor(QStringLiteral("Crimson"), hangingUpServer()), 1500 });
    // An episode playing with a subtitle file from the capture data loaded from disk.
    const auto playWithSubtitle = [](const char *file) {
        return [file](QQuickWindow *window) {
            QObject *model = currentScreen(window)->property("model").value<QObject *>();
            for (int i = 0; i < 100 && model && !model->property("subtitleButtonEnabled").toBool(); ++i)
                wait(100);
            if (model)
                QMetaObject::invokeMethod(model, "addSubtitle",
                                          Q_ARG(QUrl, QUrl::fromLocalFile(QStringLiteral(ZORVANE_CAPTURE_DATA "/")
                                                                          + QString::fromLatin1(file))));
        };
    };
    const ScreenRequest sample = Screens::player(Config::instance()->apiBaseUrl() + QStringLiteral("/media/sample.mp4"));
    // A Persian SubRip file, in the program's style; the control bar has gone by the time the
    // picture is taken, 5 s on, past the message that the subtitle was loaded.
    shots.append({ QStringLiteral("player"), sample, playWithSubtitle("episode.fa.srt"), 5000 });
    // The same lines styled (ASS), which mpv draws as the file styles them.
    shots.append({ QStringLiteral("player-styled-subtitle"), sample, playWithSubtitle("episode.fa.ass"), 5000 });
    // An episode of a season in its last ten seconds (all of the 10 s sample), held still: the
    // card that counts down to the next one.
    EpisodeQueue season;
    for (int e = 1; e <= 3; ++e)
        season.episodes.append({ QStringLiteral("قسمت ") + QLocale(QLocale::Persian).toString(e),
                                 Config::instance()->apiBaseUrl() + QStringLiteral("/media/1001/1080p/S01E0%1.mkv").arg(e) });
    shots.append({ QStringLiteral("player-up-next"), Screens::player(season), [](QQuickWindow *window) {
                      QObject *model = currentScreen(window)->property("model").value<QObject *>();
                      for (int i = 0; i < 100 && model && !model->property("subtitleButtonEnabled").toBool(); ++i)
                          wait(100);
                      wait(1500);
                      if (model)
                          QMetaObject::invokeMethod(model, "setPaused", Q_ARG(bool, true));
                  } });
    return shots;
}

bool capture(const Shot &shot, const QString &path)
{
    if (shot.before)
        shot.before();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({ { QStringLiteral("initialScreen"), Screen::viewName(shot.screen.screen) },
                                  { QStringLiteral("initialProps"), shot.screen.properties } });
    engine.load(QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    wait(500);
    if (shot.action)
        shot.action(window);
    wait(shot.settleMs);
    const QImage image = window->grabWindow();
    StartUp::prepareWindowTeardown(window);
    if (shot.after)
        shot.after();
    return !image.isNull() && image.save(path);
}

}

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    StartUp::configureApplication();

    QStringList arguments = app.arguments();
    QString out = QStringLiteral("screenshots");
    const qsizetype outAt = arguments.indexOf(QStringLiteral("--out"));
    if (outAt > 0 && outAt + 1 < arguments.size()) {
        out = arguments.at(outAt + 1);
        arguments.remove(outAt, 2);
    }
    // "--only download" renders just the shots whose names begin so.
    QString only;
    const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
    if (onlyAt > 0 && onlyAt + 1 < arguments.size()) {
        only = arguments.at(onlyAt + 1);
        arguments.remove(onlyAt, 2);
    }
    const auto parsed = Config::parse(arguments, QProcessEnvironment::systemEnvironment(), QString());
    if (!parsed.error.isEmpty() || parsed.helpRequested) {
        std::fprintf(stderr, "usage: zorvane-capture --out DIR [--only NAME_PREFIX] [program options]\n%s\n",
                     qPrintable(parsed.error));
        return 2;
    }
    SecureStore::setMemoryOnly(true);
    StartUp::registerRemainingFonts();
    ProgramServices services(parsed.values, SettingsValues {});
    AppSettings &settings = services.settings;

    // Logged in as the demo account, so the pages show what a user sees (the home page's hearts).
    {
        QEventLoop loop;
        QFutureWatcher<Result<AccountOutcome>> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(AccountClient::login(QStringLiteral("demo@zorvane.local"), QStringLiteral("zorvane-demo")));
        loop.exec();
        const Result<AccountOutcome> outcome = watcher.result();
        if (outcome && !outcome.value().token.isEmpty()) {
            s_demoToken = outcome.value().token;
            QFutureWatcher<Result<Done>> saved;
            QObject::connect(&saved, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            saved.setFuture(services.session.saveLogin(QStringLiteral("demo@zorvane.local"), outcome.value().token));
            loop.exec();
        }
    }

    QDir().mkpath(out);
    int failures = 0;
    for (const bool dark : { false, true }) {
        settings.setIsDark(dark);
        for (const Shot &shot : plan()) {
            if (!shot.name.startsWith(only))
                continue;
            const QString path = QDir(out).filePath(QStringLiteral("%1-%2.png").arg(shot.name, dark ? "dark" : "light"));
            const bool ok = capture(shot, path);
            std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
            failures += ok ? 0 : 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
