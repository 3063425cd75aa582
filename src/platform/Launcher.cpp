#include "Launcher.h"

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
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openWebUrl(const QUrl &url)
{
    if (!isWebUrl(url))
        return false;
    return QDesktopServices::openUrl(url);
}

}
