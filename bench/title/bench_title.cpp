// How a long series opens: the title screen for a title with 20 seasons of 500 episodes each,
// against a title with one season of 12, each in a process of its own. Printed: the time from
// opening the screen to the first frame that shows the title, and the memory the screen added,
// as medians of five runs, with the ratio of the two and its goal.
//
//   scripts/sandbox build/bench/title/bench-title

#include "BenchSupport.h"
#include "Durations.h"
#include "IdleMemoryTrim.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

using Reply = TestHttpServer::Reply;

using namespace BenchSupport;

namespace {

constexpr double kGoalRatio = 1.2;
constexpr int kRuns = 7;
constexpr int kSmallId = 1;
constexpr int kLongId = 2;

// A title record with one quality group of `seasons` seasons of `episodes` episodes each.
QByteArray detailBody(int id, int seasons, int episodes)
{
    QJsonArray seasonList;
    for (int s = 1; s <= seasons; ++s) {
        QJsonArray episodeList;
        for (int e = 1; e <= episodes; ++e)
            episodeList.append(QJsonObject {
                    { "episodes_name", QStringLiteral("قسمت %1").arg(e) },
                    { "file_url", QStringLiteral("https://cdn.test/t%1/s%2/e%3.mkv").arg(id).arg(s).arg(e) } });
        seasonList.append(QJsonObject { { "seasons_name", QStringLiteral("فصل %1").arg(s) }, { "episodes", episodeList } });
    }
    const QJsonObject detail {
        { "id", id },
        { "title", QStringLiteral("Title %1").arg(id) },
        { "poster_url", "" },
        { "story", QStringLiteral("داستان") },
        { "release_year", "2020" },
        { "mal_rating", 8.1 },
        { "genre", QJsonArray { QJsonObject { { "name", "Action" } } } },
        { "download_data",
          QJsonObject { { "seasons_meta", QJsonArray { QJsonObject {
                                                  { "title", "Web-DL 1080p" },
                                                  { "links", QJsonObject { { "season", seasonList } } } } } } } },
    };
    return QJsonDocument(detail).toJson(QJsonDocument::Compact);
}

// Runs the event loop until `done` holds, looked at each time `sender` emits `changed`: no sleep
// between looks adds to the time measured. False when it did not hold within `timeoutMs`.
bool runUntil(const std::function<bool()> &done, QObject *sender, const QMetaMethod &changed, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(sender, changed, &loop, loop.metaObject()->method(loop.metaObject()->indexOfSlot("quit()")));
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    while (!done() && deadline.isActive())
        loop.exec();
    return done();
}

// The title screen for `id`, from its opening to the first frame that shows the title; `ms` is
// that time. Nothing when it did not open.
std::unique_ptr<QQmlApplicationEngine> open(TestSupport::ProgramFixture &program, int id, double *ms)
{
    QElapsedTimer timer;
    timer.start();
    auto engine = UiTestSupport::loadView(QStringLiteral("TitleScreen"), { { "animeId", id } });
    if (!engine) {
        std::fprintf(stderr, "bench-title: the title screen's window for title %d did not come up\n", id);
        return nullptr;
    }
    QQuickItem *screen = UiTestSupport::currentScreen(*engine);
    QQuickWindow *window = UiTestSupport::window(*engine);
    // No minimum wait: the time measured is the program's own.
    program.clock().advance(Durations::TitleMinimumLoading);
    const QQmlProperty showsContent(screen, QStringLiteral("showsContent"));
    if (!runUntil([&] { return showsContent.read().toBool(); }, screen, showsContent.property().notifySignal(), 120000)) {
        std::fprintf(stderr, "bench-title: title %d did not show\n", id);
        return nullptr;
    }
    // Frames are swapped on the render thread; the flag is set on this one, in the loop below.
    bool swapped = false;
    QEventLoop loop;
    const QMetaObject::Connection seen = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    window->update();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool drawn = swapped;
    QObject::disconnect(seen);
    if (!drawn) {
        std::fprintf(stderr, "bench-title: no frame for title %d\n", id);
        return nullptr;
    }
    *ms = double(timer.nsecsElapsed()) / 1e6;
    return engine;
}

// The child: opens the small title once so that the views are compiled, then `id`, measured.
// Memory is read once the window has been still long enough for the program's idle trim to give
// back what loading freed, as it does in the program.
int runOpen(const QString &apiBaseUrl, int id)
{
    const int still = IdleMemoryTrim::QuietMs + 1000;
    UiTestSupport::prepareProgram();
    QAccessible::setActive(false);
    TestSupport::ProgramFixture program(apiBaseUrl, TestSupport::ProgramFixture::Time::Manual);
    double ms = 0;
    if (!open(program, kSmallId, &ms))
        return 1;
    settle(still);
    const double before = residentMiB();
    const auto engine = open(program, id, &ms);
    if (!engine)
        return 1;
    settle(still);
    std::printf("open %.2f\nmemory %.2f\n", ms, residentMiB() - before);
    std::fflush(stdout);
    return 0;
}

QHash<QString, double> measure(const QString &baseUrl, int id)
{
    return runChild({ "--child", baseUrl, QString::number(id) }, 300000);
}

}

int main(int argc, char *argv[])
{
    // The child allocates as the program does: the bound is fixed before any picture is decoded.
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        IdleMemoryTrim::keepLargeBlocksApart();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--child"))
        return runOpen(args.at(2), args.at(3).toInt());

    TestHttpServer server;
    const QByteArray small = detailBody(kSmallId, 1, 12);
    const QByteArray longSeries = detailBody(kLongId, 20, 500);
    // With a charset the local server leaves the body uncompressed: squeezing a megabyte of
    // JSON would be the server's time, counted as the program's.
    const auto plain = [](const QByteArray &body) {
        Reply reply = Reply::json(200, body);
        reply.contentType = "application/json; charset=utf-8";
        return reply;
    };
    server.fallback([=](const TestHttpServer::Request &request) {
        if (request.path.endsWith("/animes/1"))
            return plain(small);
        if (request.path.endsWith("/animes/2"))
            return plain(longSeries);
        return Reply::json(404, "{}");
    });
    QList<double> smallMs, longMs, smallMemory, longMemory;
    for (int run = 0; run < kRuns; ++run) {
        const auto a = measure(server.baseUrl(), kSmallId);
        const auto b = measure(server.baseUrl(), kLongId);
        if (a.isEmpty() || b.isEmpty())
            return 1;
        smallMs.append(a.value("open"));
        longMs.append(b.value("open"));
        smallMemory.append(a.value("memory"));
        longMemory.append(b.value("memory"));
    }
    const double timeRatio = median(longMs) / median(smallMs);
    std::printf("title of 20 seasons x 500 episodes against one of 1 x 12, median of %d runs each:\n", kRuns);
    std::printf("  open to first frame: %.1f ms against %.1f ms = %.2fx (goal <= %.1fx): %s\n", median(longMs),
                median(smallMs), timeRatio, kGoalRatio, verdict(timeRatio <= kGoalRatio));
    // The memory a screen adds is a few MiB; the goal is on the difference, as a share of the
    // small title's.
    const double memoryRatio = median(longMemory) / std::max(0.1, median(smallMemory));
    std::printf("  memory the screen added: %.1f MiB against %.1f MiB = %.2fx (goal <= %.1fx): %s\n",
                median(longMemory), median(smallMemory), memoryRatio, kGoalRatio, verdict(memoryRatio <= kGoalRatio));
    return 0;
}
