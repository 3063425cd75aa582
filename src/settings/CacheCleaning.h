#pragma once

#include <QString>
#include <QStringList>

// What "clear the cache" removes: the posters kept on disk and every other file in the program's
// own cache folder (left-overs of earlier runs). Settings and the login live in the secure store,
// downloads in the user's Downloads folder, lists on the server: none of them is in reach here.
namespace CacheCleaning {
// The program's cache folder; empty when the system offers none.
QString cacheFolder();
// Empties the poster cache in `posterFolder` and removes the other files under `cacheFolder`,
// folders staying in place for the caches that are open. Answers the files that could not be
// removed (in use elsewhere, say).
QStringList clear(const QString &cacheFolder, const QString &posterFolder);
}
