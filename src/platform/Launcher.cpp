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

}
