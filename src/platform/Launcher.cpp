/*
 * Checks a target before passing it to QDesktopServices: a path must name an existing file, not a
 * folder, and a URL must satisfy WebUrl::isWeb().
 */
#include "Launcher.h"

#include "WebUrl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Launcher {

bool openFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool isWebUrl(const QUrl &url)
{
    return WebUrl::isWeb(url);
}

bool openWebUrl(const QUrl &url)
{
    if (!isWebUrl(url))
        return false;
    return QDesktopServices::openUrl(url);
}

}
