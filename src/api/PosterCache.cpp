#include "PosterCache.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

PosterCache::PosterCache(QString folder) : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)) { }

QNetworkAccessManager *PosterCache::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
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
