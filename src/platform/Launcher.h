#pragma once

#include <QString>

// Hands things to the desktop: the system decides which application opens them.
namespace Launcher {
// Opens a local file with its default application without waiting for it; false when the system
// refused or had nothing to open it with.
bool openFile(const QString &path);
}
