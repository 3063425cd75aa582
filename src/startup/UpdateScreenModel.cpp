/*
 * Downloads the installer and hands it to the system to open, keeping the state the update screen
 * shows. A download passes through three gates, the folder, the URL and the digest, before any
 * transfer starts, and each way out clears the downloading flag so that the button works again.
 * Progress reports and the final result come back to this model, which changes its fields first
 * and signals afterwards. A successful result sets the downloaded flag, which turns the main
 * button from downloading to running.
 */
#include "UpdateScreenModel.h"

#include "Navigation.h"
#include "Result.h"
#include "api/Download.h"
#include "api/DownloadTarget.h"
#include "platform/DownloadsFolder.h"
#include "platform/Launcher.h"

#include <QDir>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUpdate, "zorvane.update")

namespace {
const QString kFolderNotFound = QStringLiteral("پوشه دانلود یافت نشد.");
const QString kDownloaded = QStringLiteral("دانلود با موفقیت انجام شد.");
const QString kDownloadFailed =
        QStringLiteral("خطا در دانلود. لطفاً اتصال اینترنت خود را بررسی کرده و دوباره تلاش کنید.");
const QString kChecksumMismatch = QStringLiteral("فایل دانلودشده سالم نیست و حذف شد. لطفاً دوباره تلاش کنید.");
const QString kRunFailed = QStringLiteral("خطا در اجرای فایل نصب.");

// Mebibytes with one decimal digit, computed in integers so that an exact half (1.25 MiB) always
// rounds up to "1.3", as decimal rounding does, and never down as binary floating point may.
QString mebibytes(qint64 bytes)
{
    // Twenty times the bytes over two mebibytes gives tenths, and the added mebibyte is the half
    // that rounds. For 1572864 bytes the sum is 32505856, divided by 2097152 gives 15, shown as
    // "1.5MB". Negative counts are shown as zero.
    const qint64 tenths = (std::max<qint64>(bytes, 0) * 20 + 1024 * 1024) / (2 * 1024 * 1024);
    return QStringLiteral("%1.%2MB").arg(tenths / 10).arg(tenths % 10);
}
}

QString UpdateScreenModel::progressTextFor(qint64 received, qint64 total)
{
    return mebibytes(received) + QStringLiteral(" / ") + mebibytes(total);
}

UpdateScreenModel::UpdateScreenModel(QObject *parent)
    : QObject(parent), m_progressText(QStringLiteral("0 MB / 0 MB"))
{
}

void UpdateScreenModel::setUpdateText(const QString &text)
{
    if (text == m_updateText)
        return;
    m_updateText = text;
    emit stateChanged();
}

void UpdateScreenModel::setInstallerUrl(const QString &url)
{
    if (url == m_installerUrl)
        return;
    m_installerUrl = url;
    emit stateChanged();
}

void UpdateScreenModel::setSha256(const QString &hex)
{
    if (hex == m_sha256)
        return;
    m_sha256 = hex;
    emit stateChanged();
}

void UpdateScreenModel::download()
{
    // A second press while a transfer runs must not start another one on the same path and kept
    // part.
    if (m_downloading)
        return;
    m_downloading = true;
    m_progress = 0;
    m_progressText = QStringLiteral("0 MB / 0 MB");
    emit stateChanged();

    const auto folder = DownloadsFolder::locate();
    // No folder and an empty folder name are treated alike, since an empty one would make the path
    // relative to the working directory.
    if (!folder || folder->isEmpty()) {
        m_downloading = false;
        emit stateChanged();
        emit message(kFolderNotFound);
        return;
    }

    // The installer is a program the user will run: it comes only from https (or from this
    // computer), and when the manifest names its digest nothing else is put in place.
    const QString urlProblem = DownloadTarget::checkInstallerUrl(m_installerUrl);
    std::optional<QByteArray> digest;
    if (!m_sha256.isEmpty())
        digest = DownloadTarget::parseSha256(m_sha256);
    // An empty digest text means no digest was named and is accepted. A text that does not parse
    // is refused, so a garbled digest never turns into a download without the comparison.
    if (!urlProblem.isEmpty() || (!m_sha256.isEmpty() && !digest)) {
        qCDebug(lcUpdate).noquote() << "Refusing to download the installer:"
                                    << (urlProblem.isEmpty() ? QStringLiteral("malformed SHA-256") : urlProblem);
        m_downloading = false;
        emit stateChanged();
        emit message(kDownloadFailed);
        return;
    }

    const QUrl url(m_installerUrl);
    // The path is set before the transfer starts, so it alone does not mean that the file is
    // there; the downloaded flag does.
    m_installerPath = QDir(*folder).filePath(DownloadTarget::fileNameFromUrl(url, fallbackFileName()));
    emit stateChanged();

    DownloadOptions options;
    options.progressContext = this;
    options.progress = [this](qint64 received, qint64 total) { reportProgress(received, total); };
    if (digest)
        options.expectedSha256 = *digest;
    options.part = m_part;
    // Bound to this model: when the screen has gone, the transfer finishes unseen.
    onReady(Download::toFile(url, m_installerPath, std::move(options)), this, [this](const Result<QString> &result) {
        // Cleared before the outcome is looked at, so both branches signal a state in which the
        // transfer is over.
        m_downloading = false;
        if (result) {
            m_downloaded = true;
            emit stateChanged();
            emit message(kDownloaded);
            return;
        }
        qCDebug(lcUpdate).noquote() << "Installer download failed:" << result.failure().textForm();
        emit stateChanged();
        // A digest mismatch gets its own text, because the general one would send the user to
        // check the connection.
        emit message(Download::isChecksumMismatch(result.failure()) ? kChecksumMismatch : kDownloadFailed);
    });
}

void UpdateScreenModel::reportProgress(qint64 received, qint64 total)
{
    // This also guards the division below. With an unknown total the last shown values stay.
    if (total <= 0)
        return;
    // For 1572864 of 10485760 bytes the progress is 0.15 and the text "1.5MB / 10.0MB".
    m_progress = double(received) / double(total);
    m_progressText = progressTextFor(received, total);
    emit stateChanged();
}

void UpdateScreenModel::proceed()
{
    if (m_downloaded)
        runInstaller();
    else
        download();
}

void UpdateScreenModel::runInstaller()
{
    // Tested again because the view can call this directly, without going through proceed().
    if (!m_downloaded || m_installerPath.isEmpty())
        return;
    if (!Launcher::openFile(m_installerPath))
        emit message(kRunFailed);
}

void UpdateScreenModel::checkAgain()
{
    Navigation::instance()->replace(Screens::start());
}
