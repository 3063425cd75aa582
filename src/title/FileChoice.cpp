#include "FileChoice.h"

#include "api/DownloadTarget.h"

#include <QUrl>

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
    return url.contains(QLatin1Char('.')) && (extension == QLatin1String("mp4") || extension == QLatin1String("mkv"));
}

QString downloadFileName(const QString &url)
{
    return DownloadTarget::fileNameFromUrl(QUrl(url), QString());
}

}
