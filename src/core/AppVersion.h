#pragma once

#include "ZorvaneVersion.h"

#include <QString>

namespace AppVersion {
// Compared as text with the update manifest's "version" and shown on the start screen.
inline QString text()
{
    return QStringLiteral(ZORVANE_VERSION_TEXT);
}
}

namespace AppIdentity {
// The desktop entry's id: what the installed .desktop file, the AppStream metadata, docks and
// the taskbar know the program by.
inline QString desktopFileId()
{
    return QStringLiteral("app.zorvane.Zorvane");
}
}
