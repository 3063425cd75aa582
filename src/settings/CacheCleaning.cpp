#include "CacheCleaning.h"

#include "api/PosterCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace CacheCleaning {

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QStringList clear(const QString &cacheFolder, const QString &posterFolder)
{
    // The poster cache clears itself, so the views' open caches keep their folders and go on.
    PosterCache::clear(posterFolder);

    QStringList kept;
    if (cacheFolder.isEmpty() || !QFileInfo(cacheFolder).isDir())
        return kept;
    const QString posters = QDir::cleanPath(QFileInfo(posterFolder).absoluteFilePath()) + QLatin1Char('/');
    // Files only, links removed as links: nothing outside the folder is ever followed.
    QDirIterator it(QFileInfo(cacheFolder).absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        if (path.startsWith(posters))
            continue;
        if (!QFile::remove(path))
            kept.append(path);
    }
    return kept;
}

}
