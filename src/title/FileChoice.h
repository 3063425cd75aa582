#pragma once

#include "EpisodeQueue.h"
#include "api/AnimeDetail.h"

#include <QString>

#include <optional>

// What a press on a file row of a title leads to, and the names a chosen file is played and saved
// under. Pure rules, so they can be checked without a window.
namespace FileChoice {

enum class Press {
    InvalidLink,       // no URL: say so
    AskPlayOrDownload, // the choice dialog with both buttons
    AskDownloadOnly,   // the choice dialog with "دانلود" alone (a packed subtitle archive)
    OpenOutside,       // a subtitle: handed to the system's browser
};

// The first rule that matches `label` (empty when the row has none) and `url` wins.
Press pressAction(const QString &label, const QString &url);

// Whether the player takes `url`: the piece after its last ".", lower-cased, is mp4 or mkv. The
// whole URL counts, query included, so ".mp4?v=1" is refused.
bool canPlay(const QString &url);

// The episodes the player goes through when `url` is played: the playable episodes of the season
// that holds it, in the same group (quality), in order, starting at `url`. Nothing when `url` is
// no episode of a season (a film, a plain link): the player then plays that file alone.
std::optional<EpisodeQueue> seasonQueue(const QList<AnimeDetail::FileGroup> &groups, const QString &url);

// The name a download of `url` is saved under: the last segment of its path, percent-decoded and
// made safe for the download folder; empty when the URL has none, which the download screen
// explains instead of saving a file under a made-up name.
QString downloadFileName(const QString &url);

}
