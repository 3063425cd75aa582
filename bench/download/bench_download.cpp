// Download throughput of a large file from a local server, against `curl -o` of the same file in
// the same run, and how far the process's memory grows while the file streams to disk. The file
// is fetched twice per round on our side: by the download operation alone, and the way a user
// gets it, through the download screen's model (folder, progress texts, taskbar).
//
//   bench_download [--bytes N] [--rounds R] [--dir FOLDER]
//
// Goals: throughput ratio (ours / curl) >= 0.9, through the screen as well; peak RSS growth <= 16 MiB.

#include "api/Download.h"
#include "downloads/DownloadFolder.h"
#include "downloads/DownloadScreenModel.h"
#include "platform/DownloadsFolder.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:").
qint64 statusKiB(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key(field);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Makes VmHWM start again from the current RSS (Linux >= 4.0).
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

class BlobServer
{
public:
    BlobServer() : m_chunk(1 << 20, '\0')
    {
        for (size_t i = 0; i < m_chunk.size(); ++i)
            m_chunk[i] = char((i * 131) & 0xFF);
        m_server.Get("/files/blob", [this](const httplib::Request &req, httplib::Response &res) {
            const size_t total = std::stoull(req.get_param_value("bytes"));
            res.set_content_provider(total, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink &sink) {
                                         const size_t start = offset % m_chunk.size();
                                         const size_t n = std::min(length, m_chunk.size() - start);
                                         return sink.write(m_chunk.data() + start, n);
                                     });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BlobServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url(qint64 bytes) const
    {
        return QStringLiteral("http://127.0.0.1:%1/files/blob?bytes=%2").arg(m_port).arg(bytes);
    }

private:
    std::string m_chunk;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

struct Run
{
    double seconds = 0;
    bool ok = false;
    qint64 peakGrowthKiB = -1;
};

Run runCurl(const QString &url, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(QStringLiteral("curl"), { QStringLiteral("-sS"), QStringLiteral("-o"), path, url });
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ok = code == 0;
    return run;
}

Run runOurs(const QString &url, const QString &path)
{
    const bool canReset = resetPeak();
    const qint64 before = statusKiB("VmRSS:");
    qint64 sampledPeak = before;

    DownloadOptions options;
    // Sampling /proc costs time; with a resettable peak the kernel keeps it for us.
    qint64 reports = 0;
    options.progress = [&](qint64, qint64) {
        if (!canReset && ++reports % 64 == 0)
            sampledPeak = std::max(sampledPeak, statusKiB("VmRSS:"));
    };
    QElapsedTimer timer;
    timer.start();
    auto future = Download::toFile(QUrl(url), path, options);
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ok = future.result().ok();
    if (!run.ok)
        std::fprintf(stderr, "download failed: %s\n", qPrintable(future.result().failure().textForm()));
    const qint64 peak = canReset ? std::max(statusKiB("VmHWM:"), sampledPeak) : sampledPeak;
    run.peakGrowthKiB = peak - before;
    return run;
}

// The download screen's path: the model is told the URL and the name, and started, as its view
// does; it saves into <downloads>/Zorvane/<name>.
Run runScreen(const QString &url, const QString &downloads, const QString &name)
{
    DownloadsFolder::setLocator([downloads] { return std::optional<QString>(downloads); });
    const bool canReset = resetPeak();
    const qint64 before = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    DownloadScreenModel model;
    model.setUrl(url);
    model.setFileName(name);
    QString message;
    QObject::connect(&model, &DownloadScreenModel::message, [&message](const QString &text) { message = text; });
    model.start();
    while (model.downloading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ok = model.done();
    if (!run.ok)
        std::fprintf(stderr, "download through the screen failed: %s\n", qPrintable(message));
    run.peakGrowthKiB = canReset ? statusKiB("VmHWM:") - before : 0;
    DownloadsFolder::setLocator({});
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption bytesOption(QStringLiteral("bytes"), QStringLiteral("File size (default 1 GiB)."), QStringLiteral("N"),
                                         QString::number(1LL << 30));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds of each (default 3)."), QStringLiteral("R"),
                                          QStringLiteral("3"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Where the files are written (default: a temporary folder)."),
                                       QStringLiteral("FOLDER"));
    parser.addOptions({ bytesOption, roundsOption, dirOption });
    parser.process(app);
    const qint64 bytes = parser.value(bytesOption).toLongLong();
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    QTemporaryDir temp(parser.isSet(dirOption) ? QDir(parser.value(dirOption)).filePath(QStringLiteral("bench-XXXXXX")) : QString());
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot create a work folder\n");
        return 1;
    }
    BlobServer server;
    const QString url = server.url(bytes);
    const QString curlPath = QDir(temp.path()).filePath(QStringLiteral("curl.bin"));
    const QString oursPath = QDir(temp.path()).filePath(QStringLiteral("ours.bin"));

    std::printf("download of %lld bytes from %s, %d rounds, files in %s\n", bytes, qPrintable(url), rounds, qPrintable(temp.path()));
    const QString screenPath = QDir(QDir(temp.path()).filePath(DownloadFolder::Name)).filePath(QStringLiteral("screen.bin"));
    QList<double> curlTimes, ourTimes, screenTimes;
    qint64 worstGrowth = 0;
    for (int i = 0; i < rounds; ++i) {
        // Alternate who goes first, so neither always meets a warmer page cache.
        for (int turn = 0; turn < 2; ++turn) {
            const bool curlTurn = (turn == 0) == (i % 2 == 0);
            if (curlTurn) {
                const Run run = runCurl(url, curlPath);
                if (!run.ok || QFileInfo(curlPath).size() != bytes) {
                    std::fprintf(stderr, "curl failed\n");
                    return 1;
                }
                curlTimes.append(run.seconds);
                std::printf("  round %d curl: %.3f s (%.1f MiB/s)\n", i + 1, run.seconds, bytes / run.seconds / 1048576.0);
                QFile::remove(curlPath);
            } else {
                const Run screen = runScreen(url, temp.path(), QStringLiteral("screen.bin"));
                if (!screen.ok || QFileInfo(screenPath).size() != bytes)
                    return 1;
                screenTimes.append(screen.seconds);
                worstGrowth = std::max(worstGrowth, screen.peakGrowthKiB);
                std::printf("  round %d screen: %.3f s (%.1f MiB/s), peak RSS growth %.1f MiB\n", i + 1, screen.seconds,
                            bytes / screen.seconds / 1048576.0, screen.peakGrowthKiB / 1024.0);
                QFile::remove(screenPath);

                const Run run = runOurs(url, oursPath);
                if (!run.ok || QFileInfo(oursPath).size() != bytes)
                    return 1;
                ourTimes.append(run.seconds);
                worstGrowth = std::max(worstGrowth, run.peakGrowthKiB);
                std::printf("  round %d ours: %.3f s (%.1f MiB/s), peak RSS growth %.1f MiB\n", i + 1, run.seconds,
                            bytes / run.seconds / 1048576.0, run.peakGrowthKiB / 1024.0);
                QFile::remove(oursPath);
            }
        }
    }
    const double curlMedian = median(curlTimes);
    const double ourMedian = median(ourTimes);
    const double screenMedian = median(screenTimes);
    const double ratio = curlMedian / ourMedian;
    const double screenRatio = curlMedian / screenMedian;
    std::printf("median curl %.3f s, ours %.3f s, through the download screen %.3f s\n", curlMedian, ourMedian, screenMedian);
    std::printf("throughput ratio (ours / curl): %.3f (goal >= 0.9) %s\n", ratio, ratio >= 0.9 ? "MET" : "NOT MET");
    std::printf("throughput ratio through the download screen (ours / curl): %.3f (goal >= 0.9) %s\n", screenRatio,
                screenRatio >= 0.9 ? "MET" : "NOT MET");
    std::printf("peak RSS growth during a download: %.1f MiB (goal <= 16 MiB) %s\n", worstGrowth / 1024.0,
                worstGrowth <= 16 * 1024 ? "MET" : "NOT MET");
    return 0;
}
