#include "PosterCache.h"

#include "WebUrl.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPosters, "zorvane.posters")

namespace {

// A disk cache that keeps only pictures. The network layer caches any answer it may, and a
// server's error page sent as 200, or a picture whose own data stops short, would otherwise be
// shown from disk on every later visit instead of being fetched again. A body is held in memory
// until it has arrived whole, then kept only if it decodes.
class PictureDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        if (!metaData.isValid() || !metaData.url().isValid() || !metaData.saveToDisk())
            return nullptr;
        // As the plain disk cache does: what announces itself larger than the cache is not kept.
        for (const auto &[name, value] : metaData.rawHeaders()) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 && value.trimmed().toLongLong() > maximumCacheSize())
                return nullptr;
        }
        auto *buffer = new QBuffer(this);
        buffer->open(QIODevice::ReadWrite);
        m_pending.insert(buffer, metaData);
        return buffer;
    }

    void insert(QIODevice *device) override
    {
        const auto pending = m_pending.constFind(device);
        if (pending == m_pending.constEnd())
            return;
        const QNetworkCacheMetaData metaData = pending.value();
        m_pending.erase(pending);
        const QByteArray bytes = static_cast<QBuffer *>(device)->data();
        device->deleteLater();
        if (!isPicture(bytes)) {
            qCDebug(lcPosters).noquote() << "Not kept, not a whole picture:" << metaData.url().toDisplayString(QUrl::RemoveQuery);
            return;
        }
        QIODevice *file = QNetworkDiskCache::prepare(metaData);
        if (!file)
            return;
        if (file->write(bytes) != bytes.size()) {
            QNetworkDiskCache::remove(metaData.url());
            return;
        }
        QNetworkDiskCache::insert(file);
    }

    bool remove(const QUrl &url) override
    {
        // A transfer that failed is removed before it was inserted: drop what it had so far.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it.value().url() == url) {
                it.key()->deleteLater();
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        return QNetworkDiskCache::remove(url);
    }

private:
    static bool isPicture(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        QImage image;
        return reader.read(&image) && !image.isNull();
    }

    QHash<QIODevice *, QNetworkCacheMetaData> m_pending;
};

// The views' network access: web addresses only, as the picture boxes load (WebUrl). Anything
// else that reaches it (file:, data:, qrc:, a scheme of the platform's) gets an error reply, made
// for a URL no protocol handles, and nothing is read.
class PictureAccess : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        if (WebUrl::isWeb(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, data);
        qCDebug(lcPosters).noquote() << "Not fetched, not a web address:" << request.url().scheme();
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(operation, refused, data);
    }
};

}

PosterCache::PosterCache(QString folder) : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)) { }

QNetworkAccessManager *PosterCache::create(QObject *parent)
{
    auto *manager = new PictureAccess(parent);
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(MaximumBytes);
    manager->setCache(cache);
    return manager;
}

QString PosterCache::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("posters"));
}

void PosterCache::clear(const QString &folder)
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(folder);
    cache.clear();
}
