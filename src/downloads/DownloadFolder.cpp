/*
 * Composes the download folder's path and, through ensure(), creates and checks that folder,
 * giving nothing at the first step that fails.
 */
#include "DownloadFolder.h"

#include "platform/DownloadsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownloadFolder, "zorvane.downloads")

namespace DownloadFolder {

std::optional<QString> path()
{
    const auto downloads = DownloadsFolder::locate();
    // An empty path counts as none; otherwise Name would resolve against the current directory.
    if (!downloads || downloads->isEmpty())
        return std::nullopt;
    return QDir(*downloads).filePath(Name);
}

std::optional<QString> ensure()
{
    const auto folder = path();
    if (!folder) {
        qCDebug(lcDownloadFolder) << "The system names no Downloads folder";
        return std::nullopt;
    }
    // mkpath also succeeds when the folder already exists, so ensure() can run before each
    // download.
    if (!QDir().mkpath(*folder)) {
        qCDebug(lcDownloadFolder).noquote() << "Could not create the download folder" << *folder;
        return std::nullopt;
    }
    // A folder we may not write into would only fail later, after the request has gone out.
    const QFileInfo info(*folder);
    if (!info.isDir() || !info.isWritable()) {
        qCDebug(lcDownloadFolder).noquote() << "The download folder cannot be written into:" << *folder;
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

}
