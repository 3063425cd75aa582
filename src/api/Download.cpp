#include "Download.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <system_error>

Q_LOGGING_CATEGORY(lcDownload, "zorvane.download")

namespace {
// How much the network layer may hold for us before it stops reading the socket, and how much we
// move to disk per read: together they bound the memory of a download whatever the file's size.
constexpr qint64 kReadBufferSize = 512 * 1024;
constexpr qint64 kChunkSize = 256 * 1024;

class DownloadJob;
}

struct DownloadCancel::State
{
    bool cancelled = false;
    QPointer<DownloadJob> job;
};

namespace {

class DownloadJob : public QObject
{
public:
    DownloadJob(QUrl url, QString filePath, DownloadOptions options)
        : QObject(QCoreApplication::instance()),
          m_url(std::move(url)),
          m_filePath(std::move(filePath)),
          m_options(std::move(options)),
          m_context(m_options.progressContext)
    {
        m_promise.start();
    }

    Future<QString> future() { return m_promise.future(); }

    void start(const std::shared_ptr<DownloadCancel::State> &cancel)
    {
        if (cancel->cancelled) {
            fail(Download::cancelledFailure());
            return;
        }
        cancel->job = this;

        const QString scheme = m_url.scheme().toLower();
        if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            fail(Failure::plain(QStringLiteral("Cannot download %1: only http and https URLs are supported")
                                        .arg(m_url.toDisplayString())));
            return;
        }

        const QFileInfo target(m_filePath);
        if (!QDir().mkpath(target.absolutePath())) {
            fail(Failure::plain(QStringLiteral("Cannot create folder %1").arg(target.absolutePath())));
            return;
        }
        // The temporary file sits next to the target (so the final rename stays on one file
        // system) under a name that says what it is, should a crash ever leave one behind.
        m_file = std::make_unique<QTemporaryFile>(
                QDir(target.absolutePath()).filePath(temporaryPrefix(target.fileName()) + QStringLiteral(".XXXXXX.part")));
        if (!m_file->open()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_file->errorString())));
            return;
        }
        if (!m_options.expectedSha256.isEmpty())
            m_hash.emplace(QCryptographicHash::Sha256);
        m_buffer.resize(kChunkSize);

        // A client of its own per download: nothing is shared with other calls.
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(m_url);
        // The file exactly as the server stores it: no transparent decompression (whose size
        // would not match the announced length) and no decompression-ratio limits on big files.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        m_reply = manager->get(request);
        m_reply->setReadBufferSize(kReadBufferSize);
        connect(m_reply, &QNetworkReply::readyRead, this, &DownloadJob::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &DownloadJob::onFinished);
    }

    void cancel() { fail(Download::cancelledFailure()); }

private:
    // False once the answer turned out not to be the file.
    bool checkHeaders()
    {
        if (m_headersChecked)
            return true;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            fail(Failure::transport(m_reply->errorString()));
            return false;
        }
        if (!Download::isWholeFileStatus(status.toInt())) {
            fail(Failure::plain(QStringLiteral("Download failed with status code: %1").arg(status.toInt())));
            return false;
        }
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_compressed = !encoding.isEmpty() && encoding != "identity";
        if (length.isValid() && !m_compressed) {
            bool ok = false;
            const qint64 value = length.toLongLong(&ok);
            if (ok && value >= 0)
                m_total = value;
        }
        m_headersChecked = true;
        return true;
    }

    void onReadyRead()
    {
        if (m_finished || !checkHeaders())
            return;
        bool wrote = false;
        for (;;) {
            const qint64 n = m_reply->read(m_buffer.data(), m_buffer.size());
            if (n <= 0)
                break;
            if (m_file->write(m_buffer.constData(), n) != n) {
                fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_file->errorString())));
                return;
            }
            if (m_hash)
                m_hash->addData(QByteArrayView(m_buffer.constData(), n));
            m_received += n;
            wrote = true;
        }
        if (wrote && m_options.progress && (!m_options.progressContext || m_context))
            m_options.progress(m_received, m_total);
    }

    void onFinished()
    {
        if (m_finished)
            return;
        if (m_reply->error() != QNetworkReply::NoError
            && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            fail(Failure::transport(m_reply->errorString()));
            return;
        }
        if (!checkHeaders())
            return;
        onReadyRead(); // whatever arrived together with the end
        if (m_finished)
            return;
        if (m_reply->error() != QNetworkReply::NoError) {
            fail(Failure::transport(m_reply->errorString()));
            return;
        }
        if (m_total >= 0 && m_received != m_total) {
            fail(Failure::transport(QStringLiteral("Connection closed after %1 of %2 bytes").arg(m_received).arg(m_total)));
            return;
        }
        if (m_hash && m_hash->result() != m_options.expectedSha256) {
            qCWarning(lcDownload) << "Downloaded file does not match its expected SHA-256; discarded";
            fail(Download::checksumFailure());
            return;
        }
        const QString problem = putInPlace();
        if (!problem.isEmpty()) {
            fail(Failure::plain(QStringLiteral("Cannot write %1: %2").arg(m_filePath, problem)));
            return;
        }
        finish(m_filePath);
    }

    // Empty when the finished temporary file has replaced the target.
    QString putInPlace()
    {
        if (!m_file->flush())
            return m_file->errorString();
        // The target keeps its permissions when it is replaced; a new file gets the usual ones
        // rather than the owner-only mode of temporary files.
        const QFileInfo existing(m_filePath);
        m_file->setPermissions(existing.isFile() ? existing.permissions()
                                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const QString temporaryPath = m_file->fileName();
        m_file->close();
        // One atomic step that replaces an existing file (rename(2); MoveFileEx with
        // MOVEFILE_REPLACE_EXISTING on Windows), which QFile::rename does not offer. No fsync,
        // like other download tools: it would cost a second per gigabyte for a durability that a
        // re-download restores.
        std::error_code error;
        std::filesystem::rename(QFileInfo(temporaryPath).filesystemAbsoluteFilePath(),
                                QFileInfo(m_filePath).filesystemAbsoluteFilePath(), error);
        if (error)
            return QString::fromLocal8Bit(error.message());
        m_file->setAutoRemove(false);
        m_file.reset();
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

    void fail(const Failure &failure)
    {
        if (m_finished)
            return;
        // The temporary file goes with its object; the target is untouched.
        m_file.reset();
        if (m_reply) {
            // Deleting the reply closes the connection. abort() would do the same but races the
            // error of an error status that Qt is still delivering, and Qt complains of that.
            m_reply->disconnect(this);
            m_reply->deleteLater();
        }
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
    QPointer<QObject> m_context;
    QPromise<Result<QString>> m_promise;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_file;
    std::optional<QCryptographicHash> m_hash;
    QByteArray m_buffer;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_compressed = false;
    bool m_headersChecked = false;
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

Future<QString> Download::toFile(const QUrl &url, const QString &filePath, DownloadOptions options)
{
    const auto cancelState = options.cancel.m_state;
    auto *job = new DownloadJob(url, filePath, std::move(options));
    auto future = job->future();
    job->start(cancelState);
    return future;
}

bool Download::isWholeFileStatus(int status)
{
    // We never ask for a range, so 206 Partial Content is a piece of some file, not ours whole.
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
