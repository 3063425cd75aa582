#pragma once

#include <QString>

#include <optional>

// Where the download screen saves files: the product's own folder inside the user's Downloads
// folder.
namespace DownloadFolder {

inline const QString Name = QStringLiteral("Zorvane");

// The folder's path; nothing when the system names no Downloads folder.
std::optional<QString> path();

// The folder, created with any missing parents; nothing when there is no Downloads folder, or
// the folder cannot be made or written into.
std::optional<QString> ensure();

}
