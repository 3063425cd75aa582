// Download throughput of a large file from a local server, against `curl -o` of the same file in
// the same run, and how far the process's memory grows while the file streams to disk. The file
// is fetched twice per round on our side: by the download operation alone, and the way a user
// gets it, through the download screen's model (folder, progress texts, taskbar).
//
//   bench_download [--bytes N] [--rounds R] [--dir FOLDER]
//
// Goals: throughput ratio (ours / curl) >= 0.9, through the screen as well; peak RSS growth <= 16 MiB.
//
// Then the same file cut off at five random places: the download resumes each time (Range with
// If-Range), lands with the right SHA-256, fetches at most 1 % more than the file, and takes at
// most 1.3 times the uncut download with the digest checked alike. The retries' own pauses (one
// second each, as a cut that moved the file forward starts the count again) are reported apart.

#include "Clock.h"
#include "api/Download.h"
#include "downloads/DownloadFolder.h"
#include "downloads/DownloadScreenModel.h"
#include "platform/DownloadsFolder.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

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
        // The handler answers Range itself; httplib would cut its answer down once more.
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            const_cast<httplib::Request &>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get("/files/blob", [this](const httplib::Request &req, httplib::Response &res) {
            const size_t total = std::stoull(req.get_param_value("bytes"));
            const std::string etag = "\"blob-" + std::to_string(total) + "\"";
            res.set_header("ETag", etag);
            res.set_header("Accept-Ranges", "bytes");
            size_t first = 0;
            const std::string range = req.get_header_value("Range");
            if (range.rfind("bytes=", 0) == 0 && range.back() == '-' && req.get_header_value("If-Range") == etag) {
                first = std::stoull(range.substr(6));
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(total - 1) + "/"
                                                        + std::to_string(total));
            }
            // Where this answer breaks off: the first cut not used yet that falls inside it.
            size_t stop = total;
            {
                std::lock_guard lock(m_mutex);
                for (size_t &cut : m_cuts) {
                    if (cut > first && cut < total) {
                        stop = cut;
                        cut = 0;
                        break;
                    }
                }
            }
            res.set_content_provider(total - first, "application/octet-stream",
                                     [this, first, stop](size_t offset, size_t length, httplib::DataSink &sink) {
                                         const size_t at = first + offset;
                                         if (at >= stop)
                                             return false; // the connection breaks here
                                         const size_t start = at % m_chunk.size();
                                         const size_t n = std::min({ length, m_chunk.size() - start, stop - at });
                                         m_served += n;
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
    // The next answers break off at these offsets of the file, each once.
    void cutAt(std::vector<size_t> offsets)
    {
        std::sort(offsets.begin(), offsets.end());
        std::lock_guard lock(m_mutex);
        m_cuts = std::move(offsets);
    }
    qint64 takeServed() { return m_served.exchange(0); }
    // The SHA-256 of the file of `bytes` bytes this server sends.
    QByteArray digest(qint64 bytes) const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (qint64 done = 0; done < bytes;) {
            const qint64 n = std::min<qint64>(qint64(m_chunk.size()), bytes - done);
            hash.addData(QByteArrayView(m_chunk.data(), n));
            done += n;
        }
        return hash.result();
    }

private:
    std::mutex m_mutex;
    std::vector<size_t> m_cuts;
    std::atomic<qint64> m_served { 0 };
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

// A download with its digest checked, and the retries it made (with their pauses).
struct Resumed
{
    double seconds = 0;
    bool ok = false;
    int retries = 0;
    double pausedSeconds = 0;
};

Resumed runChecked(const QString &url, const QString &path, const QByteArray &digest)
{
    DownloadOptions options;
    options.expectedSha256 = digest;
    Resumed run;
    options.retrying = [&](int retry, int) {
        ++run.retries;
        run.pausedSeconds += Download::retryDelaysMs().at(retry - 1) / 1000.0;
    };
    QElapsedTimer timer;
    timer.start();
    auto future = Download::toFile(QUrl(url), path, options);
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ok = future.result().ok();
    if (!run.ok)
        std::fprintf(stderr, "download failed: %s\n", qPrintable(future.result().failure().textForm()));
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
    SystemClock clock; // the retries' pauses
    const Clock::Scope clockInForce(&clock);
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

    // Resuming: the same file whole, then cut off at five random places, both with the digest.
    const QByteArray digest = server.digest(bytes);
    QList<double> wholeTimes, cutTimes, cutTransferTimes;
    qint64 worstExtra = 0;
    for (int i = 0; i < rounds; ++i) {
        server.takeServed();
        const Resumed whole = runChecked(url, oursPath, digest);
        if (!whole.ok || whole.retries != 0)
            return 1;
        QFile::remove(oursPath);
        server.takeServed();
        std::vector<size_t> cuts;
        for (int c = 0; c < 5; ++c)
            cuts.push_back(size_t(QRandomGenerator::global()->bounded(quint64(1), quint64(bytes))));
        server.cutAt(cuts);
        const Resumed cut = runChecked(url, oursPath, digest);
        const qint64 served = server.takeServed();
        if (!cut.ok || QFileInfo(oursPath).size() != bytes) {
            std::fprintf(stderr, "the resumed download did not land whole\n");
            return 1;
        }
        QFile::remove(oursPath);
        wholeTimes.append(whole.seconds);
        cutTimes.append(cut.seconds);
        cutTransferTimes.append(cut.seconds - cut.pausedSeconds);
        worstExtra = std::max(worstExtra, served - bytes);
        std::printf("  round %d whole: %.3f s; cut 5 times: %.3f s, of which %.0f s the retries' pauses (%d retries), "
                    "%lld bytes fetched (%+.4f %%)\n",
                    i + 1, whole.seconds, cut.seconds, cut.pausedSeconds, cut.retries, served,
                    100.0 * double(served - bytes) / double(bytes));
    }
    const double wholeMedian = median(wholeTimes);
    const double cutRatio = median(cutTimes) / wholeMedian;
    const double transferRatio = median(cutTransferTimes) / wholeMedian;
    const double extraPercent = 100.0 * double(worstExtra) / double(bytes);
    std::printf("resume: right SHA-256 every round; extra bytes fetched at most %.4f %% (goal <= 1 %%) %s\n", extraPercent,
                extraPercent <= 1.0 ? "MET" : "NOT MET");
    std::printf("resume: time cut 5 times / whole: %.3f (goal <= 1.3) %s; without the retries' pauses: %.3f %s\n", cutRatio,
                cutRatio <= 1.3 ? "MET" : "NOT MET", transferRatio, transferRatio <= 1.3 ? "MET" : "NOT MET");
    return 0;
}
