// The player against the mpv command-line player, both opening the same loopback URL of a 720p
// h264 file (made with ffmpeg into a temporary folder, served by the local catalogue):
//   1. time from pressing play to the first video frame: Zorvane from the moment the player
//      screen is pushed in a running window, mpv from the moment its process starts; medians;
//      goal <= 1.3x;
//   2. CPU time used while playing for 20 s, both drawing through OpenGL (mpv's gpu output, our
//      render API in Qt Quick), same window size, same mpv settings; goal <= 1.2x;
//   3. frames dropped from the start of playing to the end of that time, from mpv's own counters
//      in both (frames the decoder skipped, and frames the output dropped); ours no worse.
//
//   scripts/sandbox build/bench/player/bench-player [--runs N] [--seconds S]
//
// Each Zorvane run is this same executable started with --subject URL, so both players are
// separate processes measured the same way (/proc/PID/stat), apart from the server.

#include "MpvController.h"
#include "MpvItem.h"
#include "MpvLibrary.h"
#include "Navigation.h"
#include "PlayerModel.h"
#include "SecureStore.h"
#include "app/ProgramServices.h"
#include "app/StartUp.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

namespace {

constexpr double kFrameGoal = 1.3;
constexpr double kCpuGoal = 1.2;
constexpr int kVideoSeconds = 32;
// The settings our player gives its mpv core, so the command-line player runs the same decoder,
// cache and output path, and differs only in its front end.
const QStringList kMpvSettings = {
    "--no-config", "--load-scripts=no", "--osc=no", "--ytdl=no", "--hwdec=no", "--keep-open=yes",
    "--sub-visibility=no", "--sub-auto=no", "--audio-display=no", "--cache=yes", "--demuxer-max-bytes=64MiB",
    "--network-timeout=30", "--vo=gpu", "--gpu-api=opengl", "--gpu-context=x11egl", "--gpu-sw", "--geometry=1280x720",
};

// Frames dropped so far: by the decoder (frame-drop-count) and by the output (vo-drop-frame-count).
struct Drops
{
    qint64 decoder = -1;
    qint64 output = -1;
};

// Reads the drop counters of our player's core; mpv_get_property is looked up in the libmpv the
// player already loaded, as the player itself needs no such call.
Drops readDrops(mpv_handle *handle)
{
    using GetProperty = int (*)(mpv_handle *, const char *, mpv_format, void *);
    static GetProperty getProperty = [] {
        void *library = dlopen(qPrintable(MpvLibrary::fileName(QString())), RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<GetProperty>(dlsym(library, "mpv_get_property")) : nullptr;
    }();
    Drops drops;
    if (getProperty && handle) {
        getProperty(handle, "frame-drop-count", MPV_FORMAT_INT64, &drops.decoder);
        getProperty(handle, "vo-drop-frame-count", MPV_FORMAT_INT64, &drops.output);
    }
    return drops;
}

// The same counters of the command-line player, asked over its IPC socket.
Drops askDrops(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    Drops drops;
    if (!socket.waitForConnected(2000))
        return drops;
    socket.write(R"({"command":["get_property","frame-drop-count"],"request_id":1})" "\n"
                 R"({"command":["get_property","vo-drop-frame-count"],"request_id":2})" "\n");
    socket.flush();
    QByteArray pending;
    QElapsedTimer timer;
    timer.start();
    while ((drops.decoder < 0 || drops.output < 0) && timer.elapsed() < 3000) {
        socket.waitForReadyRead(100);
        pending += socket.readAll();
        qsizetype at;
        while ((at = pending.indexOf('\n')) >= 0) {
            const QJsonObject answer = QJsonDocument::fromJson(pending.left(at)).object();
            pending.remove(0, at + 1);
            const int id = answer.value(QStringLiteral("request_id")).toInt();
            const qint64 value = answer.value(QStringLiteral("data")).toInteger(0);
            if (id == 1)
                drops.decoder = value;
            else if (id == 2)
                drops.output = value;
        }
    }
    return drops;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// --subject: plays `url` in the program's own window and reports on standard output.
int runSubject(QGuiApplication &app, const QString &url)
{
    StartUp::configureApplication();
    StartUp::registerRemainingFonts();
    SecureStore::setMemoryOnly(true);
    Q_UNUSED(app);
    ProgramServices services(Config::defaults(), SettingsValues {});
    MpvLibrary::begin(QString());
    QQmlApplicationEngine engine;
    engine.setInitialProperties({ { QStringLiteral("initialScreen"), QStringLiteral("SettingsScreen") } });
    engine.load(QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    // The video gets 1280 x 720 below the title bar, as mpv's own window does.
    window->resize(1280, 720 + 64);
    wait(1500); // settled: fonts, the first screen, the video library
    QElapsedTimer sincePlay;
    sincePlay.start();
    Navigation::instance()->push(Screens::player(url));
    QQuickItem *video = nullptr;
    bool reported = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (reported)
            return;
        if (!video) {
            auto *stack = window->property("stack").value<QQuickItem *>();
            auto *screen = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
            const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
                if (!item)
                    return nullptr;
                if (item->objectName() == QLatin1String("video"))
                    return item;
                for (QQuickItem *child : item->childItems())
                    if (QQuickItem *found = find(child))
                        return found;
                return nullptr;
            };
            video = find(screen);
        }
        if (video && video->property("framesShown").toInt() > 0) {
            reported = true;
            std::printf("first-frame %.1f\n", double(sincePlay.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
        }
    }, Qt::DirectConnection);
    // How many window frames each 5 s (beside the video's own), to see what the picture costs.
    int swaps = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swaps] { ++swaps; }, Qt::DirectConnection);
    QTimer tally;
    QObject::connect(&tally, &QTimer::timeout, &tally, [&] {
        std::printf("window-frames %d video-frames %d\n", swaps, video ? video->property("framesShown").toInt() : -1);
        std::fflush(stdout);
        swaps = 0;
    });
    tally.start(5000);
    // The drop counters each second; the last line before the run is ended counts.
    QTimer dropTally;
    QObject::connect(&dropTally, &QTimer::timeout, &dropTally, [&] {
        auto *item = qobject_cast<MpvItem *>(video);
        if (!item || !item->handle())
            return;
        const Drops drops = readDrops(item->handle().get());
        std::printf("drops %lld %lld\n", static_cast<long long>(drops.decoder), static_cast<long long>(drops.output));
        std::fflush(stdout);
    });
    dropTally.start(1000);
    const int status = app.exec();
    StartUp::prepareWindowTeardown(window);
    return status;
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which sits in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Run
{
    double firstFrameMs = -1;
    double cpuSeconds = -1;
    Drops drops;
};

// Starts `program`, waits for the line that marks its first frame, then optionally measures its
// CPU time over `cpuWindowS` seconds and reads its dropped frames (`askDrops`, or else the last
// "drops" line it printed), and ends it.
std::optional<Run> measure(const QString &name, const QString &program, const QStringList &arguments,
                           const QByteArray &marker, bool timeFromStart, int cpuWindowS,
                           const std::function<Drops()> &askDrops = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    QByteArray pending;
    while (run.firstFrameMs < 0 && timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        pending += process.readAll();
        qsizetype at;
        while ((at = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(at).trimmed();
            pending.remove(0, at + 1);
            if (line.contains(marker)) {
                run.firstFrameMs = timeFromStart ? double(timer.nsecsElapsed()) / 1e6
                                                 : line.mid(line.indexOf(marker) + marker.size()).trimmed().toDouble();
                break;
            }
        }
    }
    if (run.firstFrameMs >= 0 && cpuWindowS > 0) {
        QThread::msleep(1000); // past the start of playing
        const double before = cpuSeconds(process.processId());
        QThread::msleep(quint64(cpuWindowS) * 1000);
        const double after = cpuSeconds(process.processId());
        run.cpuSeconds = before >= 0 && after >= 0 && process.state() == QProcess::Running ? after - before : -1;
        if (askDrops) {
            run.drops = askDrops();
        } else {
            // What it printed while this thread slept is still in the pipe.
            while (process.waitForReadyRead(200))
                pending += process.readAll();
            pending += process.readAll();
            const qsizetype at = pending.lastIndexOf("drops ");
            if (at >= 0) {
                const QList<QByteArray> counts = pending.mid(at + 6).split('\n').value(0).trimmed().split(' ');
                run.drops = { counts.value(0).toLongLong(), counts.value(1).toLongLong() };
            }
        }
    }
    process.kill();
    process.waitForFinished(10000);
    if (run.firstFrameMs < 0 || (cpuWindowS > 0 && run.cpuSeconds < 0)) {
        std::fprintf(stderr, "bench-player: %s gave no first frame or stopped early\n%s\n", qPrintable(name),
                     (pending + process.readAll()).right(3000).constData());
        return std::nullopt;
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zorvane's player against the mpv command-line player."));
    parser.addHelpOption();
    const QCommandLineOption subjectOption(QStringLiteral("subject"), QStringLiteral("(internal) play URL."), QStringLiteral("URL"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed openings of each (default 5)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("CPU window in seconds (default 20)."),
                                           QStringLiteral("S"), QStringLiteral("20"));
    parser.addOptions({ subjectOption, runsOption, secondsOption });
    parser.process(app);
    if (parser.isSet(subjectOption))
        return runSubject(app, parser.value(subjectOption));

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (mpv.isEmpty() || ffmpeg.isEmpty()) {
        std::fprintf(stderr, "bench-player: needs mpv and ffmpeg (scripts/setup installs them)\n");
        return 2;
    }
    if (qgetenv("ZORVANE_IN_SANDBOX") != "1")
        std::fprintf(stderr, "bench-player: not inside scripts/sandbox; using this session's display\n");

    // A 720p h264 file, served by the local catalogue as its sample mp4.
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("media"));
    const QString file = data.filePath(QStringLiteral("media/sample.mp4"));
    std::printf("making a %d s 720p h264 file...\n", kVideoSeconds);
    std::fflush(stdout);
    const int made = QProcess::execute(ffmpeg, { "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                 QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(kVideoSeconds),
                                                 "-f", "lavfi", "-i",
                                                 QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kVideoSeconds),
                                                 "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50",
                                                 "-c:a", "aac", "-b:a", "128k", "-shortest", "-movflags", "+faststart", file });
    if (made != 0 || !QFile::copy(file, data.filePath(QStringLiteral("media/sample-tracks.mkv")))) {
        std::fprintf(stderr, "bench-player: ffmpeg could not make the file\n");
        return 1;
    }
    QProcess server;
    server.start(QStringLiteral(ZORVANE_DEVSERVER), { "--port", "0", "--data", data.path() });
    QString base;
    for (int i = 0; i < 600 && base.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        const QString out = QString::fromUtf8(server.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("listening on "));
        if (at >= 0)
            base = out.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "bench-player: the local catalogue did not start\n");
        return 1;
    }
    const QString url = base + QStringLiteral("/media/sample.mp4");
    const QString self = QCoreApplication::applicationFilePath();
    const QString ipcSocket = data.filePath(QStringLiteral("mpv.socket"));
    const QStringList mpvArguments = kMpvSettings + QStringList { "--msg-level=all=warn,cplayer=v",
                                                                  "--input-ipc-server=" + ipcSocket, url };
    const QByteArray mpvMarker = "first video frame after restart shown";

    auto ours = [&](int cpu) { return measure("zorvane", self, { "--subject", url }, "first-frame ", false, cpu); };
    auto theirs = [&](int cpu) {
        return measure("mpv", mpv, mpvArguments, mpvMarker, true, cpu, [&] { return askDrops(ipcSocket); });
    };

    std::printf("warming up...\n");
    std::fflush(stdout);
    if (!ours(0) || !theirs(0))
        return 1;
    std::vector<double> ourFrames;
    std::vector<double> theirFrames;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == (i % 2 == 0);
            const auto run = isOurs ? ours(0) : theirs(0);
            if (!run)
                return 1;
            (isOurs ? ourFrames : theirFrames).push_back(run->firstFrameMs);
        }
        std::printf("run %d/%d: zorvane %.0f ms, mpv %.0f ms\n", i + 1, runs, ourFrames.back(), theirFrames.back());
        std::fflush(stdout);
    }
    std::printf("CPU over %d s of playing each...\n", seconds);
    std::fflush(stdout);
    const auto ourCpu = ours(seconds);
    const auto theirCpu = theirs(seconds);
    server.kill();
    server.waitForFinished();
    if (!ourCpu || !theirCpu)
        return 1;

    const double frameRatio = median(ourFrames) / median(theirFrames);
    const double cpuRatio = ourCpu->cpuSeconds / theirCpu->cpuSeconds;
    std::printf("\nplay to first video frame, median of %d (ms): zorvane %.1f, mpv %.1f\n", runs, median(ourFrames),
                median(theirFrames));
    std::printf("ratio zorvane/mpv: %.2fx  goal <= %.1fx: %s\n", frameRatio, kFrameGoal, frameRatio <= kFrameGoal ? "met" : "not met");
    std::printf("CPU while playing 720p for %d s (s): zorvane %.2f, mpv %.2f\n", seconds, ourCpu->cpuSeconds,
                theirCpu->cpuSeconds);
    std::printf("ratio zorvane/mpv: %.2fx  goal <= %.1fx: %s\n", cpuRatio, kCpuGoal, cpuRatio <= kCpuGoal ? "met" : "not met");
    const qint64 ourDrops = ourCpu->drops.decoder + ourCpu->drops.output;
    const qint64 theirDrops = theirCpu->drops.decoder + theirCpu->drops.output;
    std::printf("frames dropped while playing (decoder + output): zorvane %lld + %lld, mpv %lld + %lld  "
                "goal: no more than mpv: %s\n",
                static_cast<long long>(ourCpu->drops.decoder), static_cast<long long>(ourCpu->drops.output),
                static_cast<long long>(theirCpu->drops.decoder), static_cast<long long>(theirCpu->drops.output),
                ourCpu->drops.decoder < 0 || theirCpu->drops.decoder < 0 ? "unknown"
                        : ourDrops <= theirDrops ? "met" : "not met");
    return 0;
}
