// Time from process start to the first frame of the window: Zorvane against a minimal Qt Quick
// window (bench-startup-baseline), run alternately in the same session, each median over N runs.
//
//   scripts/sandbox build/bench/startup/bench-startup [--runs N] [--program PATH] [--baseline PATH]
//
// Run it inside scripts/sandbox so both programs share one display (Xvfb) and Zorvane reads its
// secure store from the sandbox's keyring; reading the store is part of its real start-up cost.
// Zorvane is pointed at a closed loopback port: its start screen only starts its requests, so a
// refused connection costs nothing before the first frame and nothing can hang.
//
// Goal: Zorvane's median <= 1.10 x the baseline's median.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kGoalRatio = 1.10;
constexpr int kFirstFrameTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 10000;

struct Subject
{
    QString name;
    QString path;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Milliseconds from QProcess::start to the `first-frame` line; nothing when the run failed.
std::optional<double> timeFirstFrame(const Subject &subject)
{
    QProcess process;
    process.setProcessEnvironment(subject.environment);
    process.setProgram(subject.path);
    process.setArguments(subject.arguments);

    QElapsedTimer timer;
    timer.start();
    process.start();
    bool seen = false;
    double elapsedMs = 0;
    while (!seen) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == "first-frame") {
                elapsedMs = double(timer.nsecsElapsed()) / 1e6;
                seen = true;
                break;
            }
        }
        if (seen)
            break;
        if (timer.elapsed() > kFirstFrameTimeoutMs || process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(250);
    }

    // The next run starts only after this one is gone, so the two never compete for the CPU.
    if (!process.waitForFinished(kExitTimeoutMs)) {
        process.kill();
        process.waitForFinished(kExitTimeoutMs);
    }
    if (!seen || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench-startup: %s did not report a first frame (%s, exit code %d)\n",
                     qPrintable(subject.name),
                     process.error() == QProcess::FailedToStart ? "failed to start" : qPrintable(process.errorString()),
                     process.exitCode());
        const QByteArray errors = process.readAllStandardError();
        if (!errors.isEmpty())
            std::fprintf(stderr, "--- its standard error ---\n%s\n", errors.constData());
        return std::nullopt;
    }
    return elapsedMs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString list(const std::vector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', 0);
    return parts.join(QStringLiteral(" "));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Time from process start to the first frame: Zorvane against a minimal Qt Quick window,\n"
            "run alternately, medians and their ratio (goal <= 1.10x).\n"
            "Run it inside the sandbox, so both share one display and Zorvane a keyring:\n"
            "  scripts/sandbox build/bench/startup/bench-startup"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs of each (default 7)."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("Zorvane's executable (default <build>/src/zorvane)."),
                                           QStringLiteral("PATH"), here + QStringLiteral("/../../src/zorvane"));
    const QCommandLineOption baselineOption(
            QStringLiteral("baseline"), QStringLiteral("The baseline's executable (default beside this one)."),
            QStringLiteral("PATH"), here + QStringLiteral("/bench-startup-baseline"));
    parser.addOptions({runsOption, programOption, baselineOption});
    parser.process(app);

    bool numeric = false;
    const int runs = parser.value(runsOption).toInt(&numeric);
    if (!numeric || runs < 1) {
        std::fprintf(stderr, "bench-startup: --runs needs a positive whole number\n");
        return 2;
    }
    const QString programPath = QFileInfo(parser.value(programOption)).absoluteFilePath();
    const QString baselinePath = QFileInfo(parser.value(baselineOption)).absoluteFilePath();
    for (const QString &path : {programPath, baselinePath}) {
        if (!QFileInfo(path).isExecutable()) {
            std::fprintf(stderr, "bench-startup: no executable at %s\n", qPrintable(path));
            return 2;
        }
    }
    if (qgetenv("ZORVANE_IN_SANDBOX") != "1")
        std::fprintf(stderr, "bench-startup: not inside scripts/sandbox; using this session's display and keyring\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORVANE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));

    // Port 9 on loopback is closed: every request the start screen begins is refused at once.
    const QString nowhere = QStringLiteral("http://127.0.0.1:9");
    const Subject program {QStringLiteral("zorvane"), programPath,
                           {QStringLiteral("--api-base-url"), nowhere,
                            QStringLiteral("--website-url"), nowhere + QStringLiteral("/"),
                            QStringLiteral("--update-manifest-url"), nowhere + QStringLiteral("/update_info_win.json"),
                            QStringLiteral("--download-page-url"), nowhere + QStringLiteral("/download")},
                           environment};
    const Subject baseline {QStringLiteral("baseline"), baselinePath, {}, environment};

    // One untimed run of each first, so neither pays alone for a cold file cache or the keyring's
    // first unlock.
    std::printf("warming up...\n");
    std::fflush(stdout);
    if (!timeFirstFrame(program) || !timeFirstFrame(baseline))
        return 1;

    std::vector<double> programTimes;
    std::vector<double> baselineTimes;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so a slow patch of the machine falls on both alike.
        const bool programFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isProgram = (k == 0) == programFirst;
            const std::optional<double> ms = timeFirstFrame(isProgram ? program : baseline);
            if (!ms)
                return 1;
            (isProgram ? programTimes : baselineTimes).push_back(*ms);
        }
        std::printf("run %d/%d: zorvane %.0f ms, baseline %.0f ms\n", i + 1, runs, programTimes.back(),
                    baselineTimes.back());
        std::fflush(stdout);
    }

    const double programMedian = median(programTimes);
    const double baselineMedian = median(baselineTimes);
    const double ratio = programMedian / baselineMedian;
    std::printf("\nstart to first frame, %d runs each (ms):\n", runs);
    std::printf("  zorvane   median %7.1f   [%s]\n", programMedian, qPrintable(list(programTimes)));
    std::printf("  baseline  median %7.1f   [%s]\n", baselineMedian, qPrintable(list(baselineTimes)));
    std::printf("ratio zorvane/baseline: %.2fx\n", ratio);
    std::printf("goal <= %.2fx: %s\n", kGoalRatio, ratio <= kGoalRatio ? "met" : "not met");
    return 0;
}
