// The home page's costs, each measured in its own process against a catalogue served from this
// one, all in the same run:
//   1. resident memory of the loaded home page (20 sections of 40 titles, posters loaded) above a
//      bare Qt Quick window of the same size. Goal: <= 80 MiB.
//   2. the main shell left alone on its loaded home page: frames drawn and CPU between carousel
//      moves (goal: no frame, <= 2 % of one core), and over the whole time with the moves (reported);
//      then minimised, and covered by another screen: no frame, no move, <= 0.5 % of one core; and
//      shown again, the carousel on the slide where it stopped, moving again.
//   3. a section of 10,000 titles against one of 100: resident memory and the time from the end
//      of the load to the first frame of the content. Goal: <= 1.2x each.
//   4. a section grid ("نمایش بیشتر") of 10,000 titles against one of 100, each scrolled to its end
//      until every page is loaded: resident memory, and the mean frame time while it scrolls.
//      Goal: <= 1.2x each.
//
//   scripts/sandbox build/bench/home/bench-home [--memory-only | --quick | --section-only]
//   (--quick: the first two figures; --section-only: the fourth, which takes minutes)
//   BENCH_HOME_WRAP="heaptrack -o /tmp/home" runs each measured process under heaptrack;
//   BENCH_HOME_STOP_AT=loaded|scrolled ends the home process there, leaving what was alive unfreed.

#include "BenchSupport.h"
#include "IdleMemoryTrim.h"
#include "Navigation.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "UiTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimer>
#include <QAccessible>
#include <QPainter>
#include <QProcess>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using Reply = TestHttpServer::Reply;

using namespace BenchSupport;

namespace {

constexpr double kMemoryGoalMiB = 80;
constexpr double kCpuGoalPercent = 2;
constexpr double kHiddenCpuGoalPercent = 0.5;
constexpr double kGridGoalRatio = 1.2;
constexpr int kIdleSeconds = 12;
constexpr int kGridPageSize = 50;
constexpr int kScrollFrames = 240;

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
    // The yardstick for the idle figures: a window nobody touches.
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; }, Qt::DirectConnection);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    settle(8000);
    std::printf("idle_cpu %.3f\nidle_frames %d\n", 100.0 * (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9),
                frames);
    return 0;
}

// BENCH_HOME_STOP_AT=loaded|scrolled ends the home child there without tearing anything down, so a
// heap profiler that wraps it (BENCH_HOME_WRAP) reports what was alive at that point as unfreed.
void stopHereIfAsked(const char *point)
{
    if (qgetenv("BENCH_HOME_STOP_AT") != point)
        return;
    std::fflush(stdout);
    std::_Exit(0);
}

int runHome(const QString &apiBaseUrl, bool scrollThrough)
{
    UiTestSupport::prepareProgram();
    // A user without a screen reader: no accessibility bridge asks for anything.
    QAccessible::setActive(false);
    TestSupport::ProgramFixture program(apiBaseUrl);
    auto engine = UiTestSupport::loadView(QStringLiteral("HomePage"));
    if (!engine)
        return 1;
    QQuickWindow *window = UiTestSupport::window(*engine);
    // As in the program's own window: freed memory goes back to the system once nothing is drawn.
    IdleMemoryTrim trim;
    trim.setWindow(window);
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
    // Measured at rest, at the first trim after five seconds of settling: the program has let go
    // of the pictures nothing shows by then, and the carousel has moved since, a frame that drops
    // their textures.
    const auto atRest = [&] {
        settle(5000);
        const int trims = trim.trims();
        if (!QTest::qWaitFor([&] { return trim.trims() > trims; }, 10000))
            std::fprintf(stderr, "no trim within 10 s of rest\n");
    };
    atRest(); // posters arrive and decode; the program settles
    std::printf("rss %.1f\n", residentMiB());
    stopHereIfAsked("loaded");
    // Through every section to the end and back, a screenful each frame or so, then left alone.
    if (auto *content = page->property("content").value<QQuickItem *>(); content && scrollThrough) {
        const qreal step = content->height();
        // Where the page opened, with the carousel in view: the way back ends there.
        const qreal top = content->property("contentY").toReal();
        // The list's height estimate grows as rows are built; the end is where it stops growing.
        const auto end = [&] { return content->property("contentHeight").toReal() - content->height(); };
        qreal y = top;
        for (int guard = 0; y < end() && guard < 10000; ++guard) {
            y = std::min(y + step, end());
            content->setProperty("contentY", y);
            settle(30);
        }
        for (int guard = 0; y > top && guard < 10000; ++guard) {
            y = std::max(top, y - step);
            content->setProperty("contentY", y);
            settle(30);
        }
        atRest();
        std::printf("scrolled %.1f\n", residentMiB());
        stopHereIfAsked("scrolled");
    }
    std::fflush(stdout);
    return 0;
}

// What the program does over a stretch of time: each frame swapped, each step of the carousel's
// slide, and the process's CPU time every 100 ms.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(QQuickWindow *window, QObject *carousel)
    {
        m_clock.start();
        connect(window, &QQuickWindow::frameSwapped, this, [this] { m_frames.append(m_clock.nsecsElapsed()); },
                Qt::DirectConnection);
        if (carousel) {
            connect(carousel, SIGNAL(offsetChanged()), this, SLOT(step()));
            // A move begins when its animation starts: the frame that starts it is drawn before the
            // slides have moved at all.
            if (QObject *move = carousel->findChild<QObject *>(QStringLiteral("carouselMove")))
                connect(move, SIGNAL(started()), this, SLOT(step()));
        }
    }

    struct Span
    {
        double seconds = 0;
        double cpuPercent = 0;
        int frames = 0;
    };

    // Runs for `ms`; returns the whole span, and in `still` the parts between carousel moves.
    Span record(int ms, Span *still = nullptr, int *moves = nullptr)
    {
        m_frames.clear();
        m_steps.clear();
        m_samples.clear();
        const qint64 from = m_clock.nsecsElapsed();
        m_samples.append({ from, cpuSeconds() });
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sampler, &QTimer::timeout, this, [&] { m_samples.append({ m_clock.nsecsElapsed(), cpuSeconds() }); });
        sampler.start(100);
        settle(ms);
        sampler.stop();
        const qint64 to = m_clock.nsecsElapsed();
        m_samples.append({ to, cpuSeconds() });

        Span whole = spanOf(from, to);
        if (still || moves) {
            // A move is a run of slide steps; the still part starts 400 ms after its last step
            // (its last frame, and the dots' 300 ms colour change begun halfway) and ends at the
            // next move's first step.
            QList<std::pair<qint64, qint64>> gaps;
            qint64 start = from;
            int count = 0;
            for (int i = 0; i < m_steps.size(); ++i) {
                const bool firstOfMove = i == 0 || m_steps[i] - m_steps[i - 1] > 400'000'000;
                if (firstOfMove) {
                    ++count;
                    if (m_steps[i] > start)
                        gaps.append({ start, m_steps[i] });
                }
                start = m_steps[i] + 400'000'000;
            }
            if (to > start)
                gaps.append({ start, to });
            if (still) {
                *still = {};
                double cpu = 0;
                for (const auto &[a, b] : gaps) {
                    const Span part = spanOf(a, b);
                    still->seconds += part.seconds;
                    still->frames += part.frames;
                    cpu += part.cpuPercent * part.seconds;
                }
                still->cpuPercent = still->seconds > 0 ? cpu / still->seconds : -1;
            }
            if (moves)
                *moves = count;
        }
        return whole;
    }

public slots:
    void step() { m_steps.append(m_clock.nsecsElapsed()); }

private:
    // CPU between the samples nearest inside [a, b], and frames swapped in it.
    Span spanOf(qint64 a, qint64 b) const
    {
        Span span;
        int first = -1, last = -1;
        for (int i = 0; i < m_samples.size(); ++i) {
            if (m_samples[i].first >= a && first < 0)
                first = i;
            if (m_samples[i].first <= b)
                last = i;
        }
        if (first >= 0 && last > first) {
            span.seconds = double(m_samples[last].first - m_samples[first].first) / 1e9;
            span.cpuPercent = 100.0 * (m_samples[last].second - m_samples[first].second) / span.seconds;
        }
        for (qint64 t : m_frames)
            span.frames += t >= a && t < b;
        return span;
    }

    QElapsedTimer m_clock;
    QList<qint64> m_frames;
    QList<qint64> m_steps;
    QList<std::pair<qint64, double>> m_samples;
};
// The program as a user leaves it: the main shell on its home page, loaded, nobody touching it.
// Then minimised, then covered by another screen, each for a while, and shown again.
int runIdle(const QString &apiBaseUrl)
{
    UiTestSupport::prepareProgram();
    QAccessible::setActive(false);
    TestSupport::ProgramFixture program(apiBaseUrl);
    auto engine = UiTestSupport::loadRoot(Screens::mainShell());
    if (!engine)
        return 1;
    QQuickWindow *window = UiTestSupport::window(*engine);
    QQuickItem *page = UiTestSupport::findItem(window->contentItem(), QStringLiteral("homePage"));
    QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
    if (!model || !QTest::qWaitFor([&] { return !model->property("loading").toBool(); }, 20000))
        return 1;
    settle(4000); // posters arrive and decode
    QQuickItem *carousel = UiTestSupport::findItem(page, QStringLiteral("carouselView"));
    if (!carousel)
        return 1;
    Recorder recorder(window, carousel);
    auto print = [](const char *name, const Recorder::Span &span, int moves) {
        std::printf("%s_cpu %.3f\n%s_frames %d\n%s_moves %d\n", name, span.cpuPercent, name, span.frames, name, moves);
    };

    Recorder::Span still;
    int moves = 0;
    const Recorder::Span active = recorder.record(kIdleSeconds * 1000, &still, &moves);
    print("active", active, moves);
    std::printf("still_cpu %.3f\nstill_frames %d\nstill_seconds %.2f\n", still.cpuPercent, still.frames, still.seconds);

    window->showMinimized();
    settle(1000);
    std::fprintf(stderr, "bench-home: minimised: window states %d, exposed %d\n", int(window->windowStates()),
                 int(window->isExposed()));
    const Recorder::Span minimised = recorder.record(8000, nullptr, &moves);
    print("minimised", minimised, moves);
    const int index = model->property("carouselIndex").toInt();
    window->showNormal();
    window->requestActivate();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    settle(200);
    std::printf("minimised_kept %d\n", model->property("carouselIndex").toInt() == index ? 1 : 0);
    const Recorder::Span restored = recorder.record(kIdleSeconds * 1000, nullptr, &moves);
    print("restored", restored, moves);

    Navigation::instance()->push(Screens::settings());
    settle(1500); // the push's slide
    const Recorder::Span covered = recorder.record(8000, nullptr, &moves);
    print("covered", covered, moves);
    const int coveredIndex = model->property("carouselIndex").toInt();
    Navigation::instance()->pop();
    settle(1000);
    std::printf("covered_kept %d\n", model->property("carouselIndex").toInt() == coveredIndex ? 1 : 0);
    const Recorder::Span uncovered = recorder.record(kIdleSeconds * 1000, nullptr, &moves);
    print("uncovered", uncovered, moves);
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

// Scrolling a section grid of 10,000 titles to its end loads 200 pages one after another, each
// laid out and its posters fetched: minutes, not seconds.
constexpr int kChildTimeout = 900000;

// BENCH_HOME_WRAP runs each measured process under a tool, e.g. "heaptrack -o /tmp/home".
QHash<QString, double> measure(const QStringList &arguments)
{
    return runChild(arguments, kChildTimeout, QString::fromLocal8Bit(qgetenv("BENCH_HOME_WRAP")).split(' ', Qt::SkipEmptyParts));
}

}

int main(int argc, char *argv[])
{
    // The program's measured processes fix the bound before any picture is decoded, as the program
    // does once its first frame is on screen; the bare window stays bare.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "bare") != 0)
        IdleMemoryTrim::keepLargeBlocksApart();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--child")) {
        const QString mode = args.at(2);
        if (mode == QLatin1String("bare"))
            return runBare();
        if (mode == QLatin1String("section"))
            return runSectionGrid(args.value(3));
        if (mode == QLatin1String("idle"))
            return runIdle(args.value(3));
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
    const bool sectionOnly = args.contains(QLatin1String("--section-only"));
    const bool quick = args.contains(QLatin1String("--quick"));

    if (!sectionOnly) {
        const auto bareRun = measure({ "--child", "bare" });
        const double bare = std::min(bareRun.value("rss", 1e9), measure({ "--child", "bare" }).value("rss", 1e9));
        const double bareCpu = bareRun.value("idle_cpu", -1);
        const auto homeA = measure({ "--child", "home", base + "/home" });
        const auto homeB = measure({ "--child", "home", base + "/home" });
        const auto &home = homeA.value("rss", 1e9) <= homeB.value("rss", 1e9) ? homeA : homeB;
        const double homeRss = home.value("rss", -1);
        const double scrolledRss = home.value("scrolled", -1);
        const double above = homeRss - bare;
        const double scrolledAbove = scrolledRss - bare;
        std::printf("home page (20 x 40, posters loaded): %.1f MiB resident, bare window %.1f MiB: %.1f MiB above "
                    "(goal <= %.0f MiB): %s\n",
                    homeRss, bare, above, kMemoryGoalMiB, verdict(homeRss > 0 && bare > 0 && above <= kMemoryGoalMiB));
        std::printf("the same after scrolling through all 20 sections and back: %.1f MiB resident, %.1f MiB above "
                    "(goal <= %.0f MiB): %s\n",
                    scrolledRss, scrolledAbove, kMemoryGoalMiB,
                    verdict(scrolledRss > 0 && bare > 0 && scrolledAbove <= kMemoryGoalMiB));
        std::fflush(stdout);

        if (args.contains(QLatin1String("--memory-only")))
            return 0;
        const auto idle = measure({ "--child", "idle", base + "/home" });
        std::printf("a bare window left alone for 8 s, for comparison: %.0f frames, %.2f %% of one core\n",
                    bareRun.value("idle_frames", -1), bareCpu);
        auto v = [&](const char *key) { return idle.value(QString::fromLatin1(key), -1); };
        std::printf("idle on the home page, between carousel moves (%.1f s of %d s): %.0f frames (goal 0), "
                    "%.2f %% of one core (goal <= %.0f %%): %s\n",
                    v("still_seconds"), kIdleSeconds, v("still_frames"), v("still_cpu"), kCpuGoalPercent,
                    verdict(v("still_frames") == 0 && v("still_cpu") >= 0 && v("still_cpu") <= kCpuGoalPercent));
        std::printf("idle on the home page, the whole %d s with %.0f carousel moves: %.0f frames, %.2f %% of one core "
                    "(reported, no goal)\n",
                    kIdleSeconds, v("active_moves"), v("active_frames"), v("active_cpu"));
        std::printf("minimised for 8 s: %.0f frames, %.0f carousel moves (goal 0 each), %.2f %% of one core "
                    "(goal <= %.1f %%): %s\n",
                    v("minimised_frames"), v("minimised_moves"), v("minimised_cpu"), kHiddenCpuGoalPercent,
                    verdict(v("minimised_frames") == 0 && v("minimised_moves") == 0 && v("minimised_cpu") >= 0
                            && v("minimised_cpu") <= kHiddenCpuGoalPercent));
        std::printf("covered by another screen for 8 s: %.0f frames, %.0f carousel moves (goal 0 each), "
                    "%.2f %% of one core (goal <= %.1f %%): %s\n",
                    v("covered_frames"), v("covered_moves"), v("covered_cpu"), kHiddenCpuGoalPercent,
                    verdict(v("covered_frames") == 0 && v("covered_moves") == 0 && v("covered_cpu") >= 0
                            && v("covered_cpu") <= kHiddenCpuGoalPercent));
        std::printf("shown again: the carousel on the slide it stopped at (%s, %s) and moving again "
                    "(%.0f and %.0f moves in %d s): %s\n",
                    v("minimised_kept") == 1 ? "after minimising" : "NOT after minimising",
                    v("covered_kept") == 1 ? "after covering" : "NOT after covering", v("restored_moves"),
                    v("uncovered_moves"), kIdleSeconds,
                    verdict(v("minimised_kept") == 1 && v("covered_kept") == 1 && v("restored_moves") >= 2
                            && v("uncovered_moves") >= 2));
        std::fflush(stdout);
        if (quick)
            return 0;

        const double rss100 = best({ "--child", "grid", base + "/g100" }, "rss");
        const double rss10000 = best({ "--child", "grid", base + "/g10000" }, "rss");
        const double build100 = best({ "--child", "grid", base + "/g100" }, "build");
        const double build10000 = best({ "--child", "grid", base + "/g10000" }, "build");
        const double memoryRatio = rss10000 / rss100;
        const double buildRatio = build10000 / build100;
        std::printf("a home section of 10,000 titles against 100: memory %.1f / %.1f MiB = %.2fx, build %.1f / %.1f ms "
                    "= %.2fx (goal <= %.1fx each): %s\n",
                    rss10000, rss100, memoryRatio, build10000, build100, buildRatio, kGridGoalRatio,
                    verdict(memoryRatio <= kGridGoalRatio && buildRatio <= kGridGoalRatio));
        std::fflush(stdout);
    }

    // The section grid takes minutes.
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
    return 0;
}

#include "bench_home.moc"
