/*
 * Finds where downloads go: a replacement function, when one is set, is asked instead of Qt's
 * standard paths, whose empty answer becomes nullopt.
 */
#include "DownloadsFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace DownloadsFolder {

namespace {
std::function<std::optional<QString>()> &locator()
{
    // Local to the function, so it is constructed by its first use.
    static std::function<std::optional<QString>()> instance;
    return instance;
}
}

std::optional<QString> locate()
{
    if (locator())
        return locator()();
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(path);
}

void setLocator(std::function<std::optional<QString>()> replacement)
{
    locator() = std::move(replacement);
}

}
