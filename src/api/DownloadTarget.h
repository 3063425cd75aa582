#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Where a downloaded file lands. A URL comes from a server, so its name is treated as hostile:
// whatever it holds, the result is one plain file name that stays inside the chosen folder on
// Windows and on Linux.
namespace DownloadTarget {

// The last segment of the URL's path (query and fragment play no part), percent-decoded, then
// passed through safeFileName().
QString fileNameFromUrl(const QUrl &url, const QString &fallback);

// Separators, control and direction-override characters, characters Windows refuses, leading
// dots and spaces, trailing dots and spaces and Windows device names (CON, NUL, COM1, ... with
// any extension) are made harmless; an over-long name is shortened keeping its extension; an
// empty result gives `fallback`.
QString safeFileName(const QString &name, const QString &fallback);

// `fileName` made safe and joined to `folder`; the result is always directly inside `folder`.
QString pathIn(const QString &folder, const QString &fileName);

// Empty when `url` may be downloaded and run as an installer (https, or http to this computer
// only); otherwise an English reason.
QString checkInstallerUrl(const QString &url);

// 64 hexadecimal digits (either case, surrounding white space allowed) as 32 raw bytes.
std::optional<QByteArray> parseSha256(const QString &text);

}
