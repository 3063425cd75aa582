#include "Download.h"

#include "Clock.h"
#include "CurlTransfer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <system_error>

Q_LOGGING_CATEGORY(lcDownload, "zorvane.download")

namespace {
class DownloadJob;

// "bytes 100-199/1000" or "bytes 100-199/*": (first byte, complete length or -1).
std::optional<std::pair<qint64, qint64>> parseContentRange(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return std::nullopt;
    const QByteArray bounds = text.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    const qsizetype slash = bounds.indexOf('/');
    if (dash <= 0 || slash < dash)
        return std::nullopt;
    bool okFirst = false, okLast = false;
    const qint64 first = bounds.left(dash).toLongLong(&okFirst);
    const qint64 last = bounds.mid(dash + 1, slash - dash - 1).toLongLong(&okLast);
    if (!okFirst || !okLast || first < 0 || last < first)
        return std::nullopt;
    const QByteArray complete = bounds.mid(slash + 1);
    if (complete == "*")
        return std::pair { first, qint64(-1) };
    bool okTotal = false;
    const qint64 total = complete.toLongLong(&okTotal);
    if (!okTotal || total <= last)
        return std::nullopt;
    return std::pair { first, total };
}
}

struct DownloadCancel::State
{
    bool cancelled = false;
    QPointer<DownloadJob> job;
};

struct DownloadPart::State
{
    QUrl url;
    QString filePath;
    std::unique_ptr<QTemporaryFile> file;
    std::optional<QCryptographicHash> hash;
    qint64 size = 0;
    qint64 total = -1;
    // What If-Range sends: a strong ETag, else the Last-Modified date; empty: not resumable.
    QByteArray validator;

    bool matches(const QUrl &u, const QString &path) const { return file && url == u && filePath == path; }

    void discard()
    {
        file.reset(); // removes the temporary file
        hash.reset();
        size = 0;
        total = -1;
        validator.clear();
    }
};

namespace {

class DownloadJob : public QObject
{
public:
    DownloadJob(QUrl url, QString filePath, DownloadOptions options, std::shared_ptr<DownloadPart::State> part)
        : QObject(QCoreApplication::instance()),
          m_url(std::move(url)),
          m_filePath(std::move(filePath)),
          m_options(std::move(options)),
          m_part(std::move(part)),
          m_context(m_options.progressContext)
    {
        m_promise.start();
    }

    Future<QString> future() { return m_promise.future(); }

    void start(const std::shared_ptr<DownloadCancel::State> &cancel)
    {
        if (cancel->cancelled) {
            fail(Download::cancelledFailure(), Keep::Nothing);
            return;
        }
        cancel->job = this;

        const QString scheme = m_url.scheme().toLower();
        if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            fail(Failure::plain(QStringLiteral("Cannot download %1: only http and https URLs are supported")
                                        .arg(m_url.toDisplayString())),
                 Keep::Nothing);
            return;
        }

        const QFileInfo target(m_filePath);
        if (!QDir().mkpath(target.absolutePath())) {
            fail(Failure::plain(QStringLiteral("Cannot create folder %1").arg(target.absolutePath())), Keep::Nothing);
            return;
        }
        if (m_part->matches(m_url, m_filePath) && m_part->size > 0 && !m_part->validator.isEmpty()
            && m_part->hash.has_value() == !m_options.expectedSha256.isEmpty()) {
            // Pressed again after the retries ran out: go on from what is kept.
            m_begun = true;
            m_furthest = m_part->size;
        } else {
            m_part->discard();
            if (!openTemporaryFile())
                return;
        }
        attempt();
    }

    void cancel() { fail(Download::cancelledFailure(), Keep::Nothing); }

private:
    enum class Keep { Nothing, Part };

    bool openTemporaryFile()
    {
        const QFileInfo target(m_filePath);
        // The temporary file sits next to the target (so the final rename stays on one file
        // system) under a name that says what it is, should a crash ever leave one behind.
        auto file = std::make_unique<QTemporaryFile>(
                QDir(target.absolutePath()).filePath(temporaryPrefix(target.fileName()) + QStringLiteral(".XXXXXX.part")));
        if (!file->open()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, file->errorString())), Keep::Nothing);
            return false;
        }
        m_part->url = m_url;
        m_part->filePath = m_filePath;
        m_part->file = std::move(file);
        if (!m_options.expectedSha256.isEmpty())
            m_part->hash.emplace(QCryptographicHash::Sha256);
        return true;
    }

    // Empties the kept part, for a fresh answer that carries the whole file.
    bool startOver()
    {
        State &part = *m_part;
        part.size = 0;
        part.total = -1;
        part.validator.clear();
        if (part.hash)
            part.hash->reset();
        if (!part.file->resize(0) || !part.file->seek(0)) {
            m_writeProblem = part.file->errorString();
            return false;
        }
        return true;
    }

    using State = DownloadPart::State;

    void attempt()
    {
        m_retryTimer = nullptr;
        m_askedForRest = m_part->size > 0 && !m_part->validator.isEmpty();
        if (m_part->size > 0 && !m_askedForRest && !startOver()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_writeProblem)), Keep::Nothing);
            return;
        }

        CurlTransfer::Request request;
        request.url = m_url;
        // The file exactly as the server stores it: no transparent decompression, whose size
        // would not match the announced length.
        request.acceptCompressed = false;
        request.ownConnection = true;
        if (m_askedForRest) {
            request.headers = { { "Range", "bytes=" + QByteArray::number(m_part->size) + '-' },
                                { "If-Range", m_part->validator } };
        }
        CurlTransfer::Handlers handlers;
        handlers.head = [this](const CurlTransfer::Head &head) { return takeHead(head); };
        handlers.data = [this](const char *data, qsizetype size) { return write(data, size); };
        handlers.finished = [this](const QString &error) { transferEnded(error); };
        m_transfer = std::make_unique<CurlTransfer>(request, std::move(handlers));
    }

    // False once the answer turned out not to be (the rest of) the file.
    bool takeHead(const CurlTransfer::Head &head)
    {
        State &part = *m_part;
        const int status = head.status;
        if (m_askedForRest && status == 206) {
            const auto range = parseContentRange(head.header("Content-Range"));
            if (!range || range->first != part.size || (part.total >= 0 && range->second >= 0 && range->second != part.total)) {
                // Some other piece: what is kept cannot be trusted with it. Ask again for all.
                m_restartWhole = true;
                return false;
            }
            if (range->second >= 0)
                part.total = range->second;
            m_begun = true;
            return true;
        }
        if (m_askedForRest && !Download::isWholeFileStatus(status)) {
            // Not the rest, nor the whole file (416 when the file shrank, say): ask again for all,
            // and let that answer decide.
            m_restartWhole = true;
            return false;
        }
        if (!Download::isWholeFileStatus(status)) {
            m_statusProblem = status;
            return false;
        }
        if (part.size > 0 && !startOver())
            return false;
        const QByteArray encoding = head.header("Content-Encoding").trimmed().toLower();
        const bool compressed = !encoding.isEmpty() && encoding != "identity";
        bool ok = false;
        const qint64 length = head.header("Content-Length").trimmed().toLongLong(&ok);
        part.total = ok && length >= 0 && !compressed ? length : -1;
        // If-Range takes only a strong validator; a weak ETag or none leaves the date.
        const QByteArray etag = head.header("ETag").trimmed();
        if (!etag.isEmpty() && !etag.startsWith("W/"))
            part.validator = etag;
        else
            part.validator = head.header("Last-Modified").trimmed();
        m_begun = true;
        return true;
    }

    bool write(const char *data, qsizetype size)
    {
        State &part = *m_part;
        if (part.file->write(data, size) != size) {
            m_writeProblem = part.file->errorString();
            return false;
        }
        if (part.hash)
            part.hash->addData(QByteArrayView(data, size));
        part.size += size;
        if (m_options.progress && (!m_options.progressContext || m_context))
            m_options.progress(part.size, part.total);
        return true;
    }

    void transferEnded(const QString &error)
    {
        m_transfer.reset();
        State &part = *m_part;
        if (m_restartWhole) {
            m_restartWhole = false;
            part.validator.clear();
            attempt();
            return;
        }
        if (m_statusProblem) {
            fail(Failure::plain(QStringLiteral("Download failed with status code: %1").arg(m_statusProblem)), Keep::Nothing);
            return;
        }
        if (!m_writeProblem.isEmpty()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_writeProblem)), Keep::Nothing);
            return;
        }
        QString broken = error;
        if (broken.isEmpty() && part.total >= 0 && part.size != part.total)
            broken = QStringLiteral("Connection closed after %1 of %2 bytes").arg(part.size).arg(part.total);
        if (!broken.isEmpty()) {
            retryOrFail(broken);
            return;
        }
        if (part.hash && part.hash->result() != m_options.expectedSha256) {
            qCWarning(lcDownload) << "Downloaded file does not match its expected SHA-256; discarded";
            fail(Download::checksumFailure(), Keep::Nothing);
            return;
        }
        const QString problem = putInPlace();
        if (!problem.isEmpty()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, problem)), Keep::Nothing);
            return;
        }
        finish(m_filePath);
    }

    void retryOrFail(const QString &error)
    {
        const QList<int> delays = Download::retryDelaysMs();
        if (m_part->size > m_furthest) {
            // Further than ever before: a fresh run of retries. (A server that starts over and
            // breaks off at the same place again makes no progress.)
            m_furthest = m_part->size;
            m_retriesInRow = 0;
        }
        if (!m_begun || m_retriesInRow >= delays.size()) {
            qCDebug(lcDownload).noquote() << "Transfer broke off:" << error;
            fail(Failure::transport(error), Keep::Part);
            return;
        }
        const int retry = ++m_retriesInRow;
        qCDebug(lcDownload).noquote() << "Transfer broke off after" << m_part->size << "bytes:" << error
                                      << "- retry" << retry << "of" << delays.size();
        if (m_options.retrying && (!m_options.progressContext || m_context))
            m_options.retrying(retry, int(delays.size()));
        m_retryTimer = Clock::instance()->schedule(delays.at(retry - 1), this, [this] { attempt(); });
    }

    // Empty when the finished temporary file has replaced the target.
    QString putInPlace()
    {
        QTemporaryFile &file = *m_part->file;
        if (!file.flush())
            return file.errorString();
        // The target keeps its permissions when it is replaced; a new file gets the usual ones
        // rather than the owner-only mode of temporary files.
        const QFileInfo existing(m_filePath);
        file.setPermissions(existing.isFile() ? existing.permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                        | QFileDevice::ReadOther);
        const QString temporaryPath = file.fileName();
        file.close();
        // One atomic step that replaces an existing file (rename(2); MoveFileEx with
        // MOVEFILE_REPLACE_EXISTING on Windows), which QFile::rename does not offer. No fsync,
        // like other download tools: it would cost a second per gigabyte for a durability that a
        // re-download restores.
        std::error_code error;
        std::filesystem::rename(QFileInfo(temporaryPath).filesystemAbsoluteFilePath(),
                                QFileInfo(m_filePath).filesystemAbsoluteFilePath(), error);
        if (error)
            return QString::fromLocal8Bit(error.message());
        file.setAutoRemove(false);
        m_part->discard();
        return {};
    }

    static QString temporaryPrefix(const QString &fileName)
    {
        // Short enough that the added suffix never pushes the name past the 255 bytes Linux allows.
        QString prefix = fileName.left(80);
        if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
            prefix.chop(1);
        return prefix.isEmpty() ? QStringLiteral("download") : prefix;
    }

    void fail(const Failure &failure, Keep keep)
    {
        if (m_finished)
            return;
        m_transfer.reset(); // closes the connection
        delete m_retryTimer.data();
        // A part worth keeping is one the server can be asked to continue.
        if (keep == Keep::Nothing || m_part->size == 0 || m_part->validator.isEmpty())
            m_part->discard();
        else if (m_part->file)
            m_part->file->flush();
        finish(failure);
    }

    void finish(Result<QString> result)
    {
        m_finished = true;
        m_promise.addResult(std::move(result));
        m_promise.finish();
        deleteLater();
    }

    QUrl m_url;
    QString m_filePath;
    DownloadOptions m_options;
    std::shared_ptr<State> m_part;
    QPointer<QObject> m_context;
    QPromise<Result<QString>> m_promise;
    std::unique_ptr<CurlTransfer> m_transfer;
    QPointer<QObject> m_retryTimer;
    QString m_writeProblem;
    int m_statusProblem = 0;
    int m_retriesInRow = 0;
    bool m_askedForRest = false;
    bool m_restartWhole = false;
    qint64 m_furthest = 0;
    bool m_begun = false;
    bool m_finished = false;
};

}

DownloadCancel::DownloadCancel() : m_state(std::make_shared<State>()) { }

void DownloadCancel::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    if (m_state->job)
        m_state->job->cancel();
}

bool DownloadCancel::isCancelled() const
{
    return m_state->cancelled;
}

DownloadPart::DownloadPart() : m_state(std::make_shared<State>()) { }

qint64 DownloadPart::size() const
{
    return m_state->file ? m_state->size : 0;
}

Future<QString> Download::toFile(const QUrl &url, const QString &filePath, DownloadOptions options)
{
    const auto cancelState = options.cancel.m_state;
    auto part = options.part.m_state;
    auto *job = new DownloadJob(url, filePath, std::move(options), std::move(part));
    auto future = job->future();
    job->start(cancelState);
    return future;
}

QList<int> Download::retryDelaysMs()
{
    return { 1000, 2000, 4000, 8000, 16000 };
}

bool Download::isWholeFileStatus(int status)
{
    // 206 Partial Content answers a Range; to a request without one it is some piece of a file.
    return status >= 200 && status <= 299 && status != 206;
}

Failure Download::cancelledFailure()
{
    return Failure::plain(QStringLiteral("Download cancelled"));
}

Failure Download::checksumFailure()
{
    return Failure::plain(QStringLiteral("The downloaded file does not match its expected SHA-256 digest"));
}
