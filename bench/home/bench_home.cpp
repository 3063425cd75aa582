// The home page's costs, each measured in its own process against a catalogue served from this
// one, all in the same run:
//   1. resident memory of the loaded home page (20 sections of 40 titles, posters loaded) above a
//      bare Qt Quick window of the same size. Goal: <= 80 MiB.
//   2. CPU while the loaded page sits idle with its carousel running. Goal: <= 2 % of one core.
//   3. a section of 10,000 titles against one of 100: resident memory and the time from the end
//      of the load to the first frame of the content. Goal: <= 1.2x each.
//   4. a section grid ("نمایش بیشتر") of 10,000 titles against one of 100, each scrolled to its end
//      until every page is loaded: resident memory, and the mean frame time while it scrolls.
//      Goal: <= 1.2x each.
//
//   scripts/sandbox build/bench/home/bench-home [--section-only]   (the fourth figure alone)

#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "UiTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>

#include <cstdio>
#include <ctime>

using Reply = TestHttpServer::Reply;

namespace {

constexpr double kMemoryGoalMiB = 80;
constexpr double kCpuGoalPercent = 2;
constexpr double kGridGoalRatio = 1.2;
constexpr int kIdleSeconds = 12;
constexpr int kGridPageSize = 50;
constexpr int kScrollFrames = 240;

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void settle(int ms)
{
    QTest::qWait(ms);
}

// --- the catalogue, in the parent ---

QByteArray posterPng(int id)
{
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((id * 37) % 360, 120, 200));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((id * 91) % 360, 90, 240));
    painter.drawEllipse(40 + id % 60, 80, 200, 200);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray sectionsBody(const QString &base, int sections, int titles)
{
    QJsonArray array;
    int id = 1;
    const QStringList names = { "جدیدترین", "برترین", "اکشن", "کمدی", "فانتزی" };
    for (int s = 0; s < sections; ++s) {
        QJsonArray animes;
        for (int t = 0; t < titles; ++t, ++id)
            animes.append(QJsonObject { { "id", id }, { "title", QStringLiteral("Title %1").arg(id) },
                                        { "poster_url", QStringLiteral("%1/posters/%2.png").arg(base).arg(id % 200) } });
        array.append(QJsonObject { { "title", names.at(s % names.size()) + QStringLiteral(" %1").arg(s) },
                                   { "animes", animes } });
    }
    return QJsonDocument(QJsonObject { { "sections", array } }).toJson(QJsonDocument::Compact);
}

void serveCatalogue(TestHttpServer &server)
{
    const QString base = server.baseUrl();
    const QByteArray home = sectionsBody(base, 20, 40);
    const QByteArray grid100 = sectionsBody(base, 1, 100);
    const QByteArray grid10000 = sectionsBody(base, 1, 10000);
    QJsonArray slides;
    for (int i = 0; i < 6; ++i)
        slides.append(QJsonObject { { "final_id", 900 + i }, { "title", QStringLiteral("Slide %1").arg(i) },
                                    { "poster_url", QStringLiteral("%1/posters/%2.png").arg(base).arg(i) } });
    const QByteArray slider = QJsonDocument(slides).toJson(QJsonDocument::Compact);
    auto posters = std::make_shared<QHash<int, QByteArray>>();
    for (int i = 0; i < 200; ++i)
        posters->insert(i, posterPng(i));
    server.fallback([=](const TestHttpServer::Request &request) {
        const QByteArray path = request.path;
        if (path.endsWith("/slider"))
            return Reply::json(200, slider);
        if (path == "/home/homepage-sections")
            return Reply::json(200, home);
        if (path == "/g100/homepage-sections")
            return Reply::json(200, grid100);
        if (path == "/g10000/homepage-sections")
            return Reply::json(200, grid10000);
        if (path.endsWith("/archive/latest")) {
            const int total = path.startsWith("/s10000/") ? 10000 : 100;
            const int page = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue("page").toInt();
            QJsonArray results;
            for (int id = (page - 1) * kGridPageSize + 1; page > 0 && id <= std::min(total, page * kGridPageSize); ++id)
                results.append(QJsonObject { { "id", id }, { "title", QStringLiteral("Title %1").arg(id) },
                                             { "mal_rating", 7.5 }, { "release_year", "2020" },
                                             { "poster_url", QStringLiteral("%1/posters/%2.png").arg(base).arg(id % 200) } });
            return Reply::json(200, QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact));
        }
        if (path.startsWith("/posters/")) {
            Reply r;
            r.contentType = "image/png";
            r.body = posters->value(path.mid(9).chopped(4).toInt());
            r.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "public, max-age=86400"));
            return r;
        }
        return Reply::json(404, "{}");
    });
}

// --- the measured processes ---

int runBare()
{
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    settle(3000);
    std::printf("rss %.1f\n", residentMiB());
    return 0;
}

int runHome(const QString &apiBaseUrl, bool idle)
{
    UiTestSupport::prepareProgram();
    TestSupport::ProgramFixture program(apiBaseUrl);
    auto engine = UiTestSupport::loadView(QStringLiteral("HomePage"));
    if (!engine)
        return 1;
    QQuickWindow *window = UiTestSupport::window(*engine);
    QQuickItem *page = UiTestSupport::currentScreen(*engine);
    QObject *model = page->property("model").value<QObject *>();
    if (!QTest::qWaitFor([&] { return !model->property("loading").toBool(); }, 20000))
        return 1;
    // From the end of the load to the first frame that shows the content.
    QElapsedTimer built;
    built.start();
    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    if (!QTest::qWaitFor([&] { return swapped; }, 10000))
        return 1;
    std::printf("build %.2f\n", double(built.nsecsElapsed()) / 1e6);
    settle(4000); // posters arrive and decode
    std::printf("rss %.1f\n", residentMiB());
    if (idle) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        settle(kIdleSeconds * 1000);
        std::printf("cpu %.2f\n", 100.0 * (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9));
    }
    std::fflush(stdout);
    return 0;
}

// A section grid scrolled to its end until the path is exhausted; then its memory, and the mean
// time between frames while it scrolls back up a screenful at a time, one step a frame.
int runSectionGrid(const QString &apiBaseUrl)
{
    UiTestSupport::prepareProgram();
    TestSupport::ProgramFixture program(apiBaseUrl);
    auto engine = UiTestSupport::loadRoot(Screens::sectionGrid(QStringLiteral("/archive/latest"), QStringLiteral("جدیدترین")));
    if (!engine)
        return 1;
    QQuickWindow *window = UiTestSupport::window(*engine);
    QQuickItem *screen = UiTestSupport::currentScreen(*engine);
    QObject *controller = screen->property("controller").value<QObject *>();
    auto *grid = screen->property("grid").value<QQuickItem *>();
    if (!QTest::qWaitFor([&] { return controller->property("gridShown").toBool(); }, 20000))
        return 1;
    QElapsedTimer loading;
    loading.start();
    while (!controller->property("reachedEnd").toBool()) {
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTest::qWait(5);
        if (loading.elapsed() > 300000)
            return 1;
    }
    settle(4000); // the last posters arrive and decode
    std::printf("rss %.1f\n", residentMiB());

    const qreal top = -grid->property("topMargin").toReal();
    qreal y = grid->property("contentY").toReal();
    int frames = 0;
    QElapsedTimer timer;
    QObject::connect(window, &QQuickWindow::frameSwapped, grid, [&] {
        if (frames == 0)
            timer.start();
        ++frames;
        y = std::max(top, y - 40);
        grid->setProperty("contentY", y > top ? y : top);
        if (y <= top)
            y = grid->property("contentHeight").toReal();
        window->update();
    });
    window->update();
    if (!QTest::qWaitFor([&] { return frames > kScrollFrames; }, 120000))
        return 1;
    std::printf("frame %.3f\n", double(timer.nsecsElapsed()) / 1e6 / (frames - 1));
    std::fflush(stdout);
    return 0;
}

QHash<QString, double> measure(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QHash<QString, double> values;
    // Scrolling a section grid of 10,000 titles to its end loads 200 pages one after another,
    // each laid out and its posters fetched: minutes, not seconds.
    if (!child.waitForFinished(900000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench-home: %s failed\n", qPrintable(arguments.join(' ')));
        return values;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return values;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

}

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--child")) {
        const QString mode = args.at(2);
        if (mode == QLatin1String("bare"))
            return runBare();
        if (mode == QLatin1String("section"))
            return runSectionGrid(args.value(3));
        return runHome(args.value(3), mode == QLatin1String("home"));
    }

    TestHttpServer server;
    serveCatalogue(server);
    const QString base = server.baseUrl();
    // Each measured twice; the smaller figure counts, as the quieter run.
    auto best = [](const QStringList &arguments, const QString &key) {
        const double a = measure(arguments).value(key, -1);
        const double b = measure(arguments).value(key, -1);
        return a < 0 ? b : b < 0 ? a : std::min(a, b);
    };
    const auto section100 = measure({ "--child", "section", base + "/s100" });
    const auto section10000 = measure({ "--child", "section", base + "/s10000" });
    const double sectionMemory = section10000.value("rss", -1) / section100.value("rss", -1);
    const double sectionFrame = section10000.value("frame", -1) / section100.value("frame", -1);
    std::printf("section grid scrolled to its end, 10,000 titles against 100: memory %.1f / %.1f MiB = %.2fx, "
                "frame while scrolling %.2f / %.2f ms = %.2fx (goal <= %.1fx each): %s\n",
                section10000.value("rss", -1), section100.value("rss", -1), sectionMemory,
                section10000.value("frame", -1), section100.value("frame", -1), sectionFrame, kGridGoalRatio,
                verdict(sectionMemory > 0 && sectionFrame > 0 && sectionMemory <= kGridGoalRatio
                        && sectionFrame <= kGridGoalRatio));
    std::fflush(stdout);
    // The section grid alone takes minutes; "--section-only" stops here.
    if (args.contains(QLatin1String("--section-only")))
        return 0;

    const double bare = best({ "--child", "bare" }, "rss");
    const auto home = measure({ "--child", "home", base + "/home" });
    const double homeRss = home.value("rss", -1);
    const double homeCpu = home.value("cpu", -1);
    const double rss100 = best({ "--child", "grid", base + "/g100" }, "rss");
    const double rss10000 = best({ "--child", "grid", base + "/g10000" }, "rss");
    const double build100 = best({ "--child", "grid", base + "/g100" }, "build");
    const double build10000 = best({ "--child", "grid", base + "/g10000" }, "build");

    const double above = homeRss - bare;
    std::printf("home page (20 x 40, posters loaded): %.1f MiB resident, bare window %.1f MiB: %.1f MiB above "
                "(goal <= %.0f MiB): %s\n",
                homeRss, bare, above, kMemoryGoalMiB, verdict(homeRss > 0 && bare > 0 && above <= kMemoryGoalMiB));
    std::printf("idle with the carousel running: %.2f %% of one core over %d s (goal <= %.0f %%): %s\n", homeCpu,
                kIdleSeconds, kCpuGoalPercent, verdict(homeCpu >= 0 && homeCpu <= kCpuGoalPercent));
    const double memoryRatio = rss10000 / rss100;
    const double buildRatio = build10000 / build100;
    std::printf("10,000 titles against 100: memory %.1f / %.1f MiB = %.2fx, build %.1f / %.1f ms = %.2fx "
                "(goal <= %.1fx each): %s\n",
                rss10000, rss100, memoryRatio, build10000, build100, buildRatio, kGridGoalRatio,
                verdict(memoryRatio <= kGridGoalRatio && buildRatio <= kGridGoalRatio));
    return 0;
}
