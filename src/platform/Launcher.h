#pragma once

#include <QString>
#include <QUrl>

// Hands things to the desktop: the system decides which application opens them.
namespace Launcher {
// Opens a local file with its default application without waiting for it; false when the system
// refused or had nothing to open it with.
bool openFile(const QString &path);
// Opens a web address in the default browser; false when the system could not. Only http and
// https are handed over: a link from a server must not open a local file, run a script or start
// whatever application claims a custom scheme.
bool openWebUrl(const QUrl &url);
// Whether openWebUrl would hand `url` to the system at all.
bool isWebUrl(const QUrl &url);
}
