#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one kind of outside address the program fetches a picture from or hands to the browser:
// http or https with a host. Nothing else that the catalogue's data might hold is ever opened:
// not file: (which on Windows reaches another machine, and hands it the user's credentials, as
// file://host/share), not qrc:, data: or a relative path that would resolve against our views.
namespace WebUrl {
bool isWeb(const QUrl &url);
// `text` read as a URL, when that is a web address; nothing otherwise, "" included. The URL
// returned is the one that was checked, so what is fetched is what was allowed.
std::optional<QUrl> parse(const QString &text);
}
