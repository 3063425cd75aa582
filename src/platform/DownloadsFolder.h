#pragma once

#include <QString>

#include <functional>
#include <optional>

// The user's Downloads folder as the system names it (the Downloads known folder on Windows, the
// XDG user directory on Linux). The folder may not exist yet; callers create it when they write.
namespace DownloadsFolder {
std::optional<QString> locate();

// Replaces the system query, for tests of a machine that reports no Downloads folder. An empty
// function restores the system query.
void setLocator(std::function<std::optional<QString>()> locator);
}
