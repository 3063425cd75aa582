/*
 * Decides from a file row's label and URL what a press does, and builds the episode queue and the
 * file name for what follows. The functions share no state, and their results depend on their
 * arguments alone.
 */
#include "FileChoice.h"

#include "api/DownloadTarget.h"

#include <QUrl>

#include <algorithm>

namespace FileChoice {

namespace {
const QString kSubtitle = QStringLiteral("زیرنویس");
}

Press pressAction(const QString &label, const QString &url)
{
    if (url.isEmpty())
        return Press::InvalidLink;
    if (!label.contains(kSubtitle))
        return Press::AskPlayOrDownload;
    // The bare subtitle label opens outside even when its URL ends in ".zip"; only longer labels
    // reach the endings below.
    if (label == kSubtitle)
        return Press::OpenOutside;
    const QString lower = url.toLower();
    if (lower.endsWith(QLatin1String(".zip")))
        return Press::AskDownloadOnly;
    if (lower.endsWith(QLatin1String(".mp4")) || lower.endsWith(QLatin1String(".mkv")))
        return Press::AskPlayOrDownload;
    return Press::OpenOutside;
}

bool canPlay(const QString &url)
{
    const QString extension = url.section(QLatin1Char('.'), -1).toLower();
    // The test for a dot is needed because section() returns the whole text when there is none, so
    // a plain "mp4" would pass.
    return url.contains(QLatin1Char('.')) && (extension == QLatin1String("mp4") || extension == QLatin1String("mkv"));
}

std::optional<EpisodeQueue> seasonQueue(const QList<AnimeDetail::FileGroup> &groups, const QString &url)
{
    for (const AnimeDetail::FileGroup &group : groups) {
        for (const AnimeDetail::Season &season : group.seasons) {
            const bool holds = std::any_of(season.files.cbegin(), season.files.cend(),
                                           [&](const AnimeDetail::File &file) { return file.url == url; });
            if (!holds)
                continue;
            EpisodeQueue queue;
            queue.current = -1;
            for (const AnimeDetail::File &file : season.files) {
                // The chosen file is kept whatever its kind, and its index counts kept entries
                // only: for e1.mkv, s.zip, e2.mkv with e2.mkv chosen, the archive is skipped and
                // current is 1.
                if (file.url == url && queue.current < 0)
                    queue.current = int(queue.episodes.size());
                else if (file.kind != AnimeDetail::File::Kind::Episode || !canPlay(file.url))
                    continue;
                queue.episodes.append({ file.label, file.url });
            }
            return queue;
        }
    }
    return std::nullopt;
}

QString downloadFileName(const QString &url)
{
    return DownloadTarget::fileNameFromUrl(QUrl(url), QString());
}

}
