#include "DownloadScreenModel.h"

#include "DownloadFolder.h"
#include "api/DownloadTarget.h"
#include "platform/Launcher.h"
#include "platform/TaskbarProgress.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDownloadScreen, "zorvane.downloads")

namespace {
const QString kZeroPercent = QStringLiteral("0.0%");
const QString kZeroMegabytes = QStringLiteral("0 MB");

// `value` / `unit` with exactly `decimals` digits after the point, rounded half up in integers,
// so that an exact half never rounds down as binary floating point may.
QString fixedPoint(qint64 value, qint64 unit, int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 scaled = (std::max<qint64>(value, 0) * scale * 2 + unit) / (2 * unit);
    return QStringLiteral("%1.%2").arg(scaled / scale).arg(scaled % scale, decimals, 10, QLatin1Char('0'));
}
}

QString DownloadScreenModel::percentTextFor(qint64 received, qint64 total)
{
    if (total <= 0)
        return kZeroPercent;
    // received × 2000 stays far inside 64 bits for any real file.
    return fixedPoint(std::min(received, total) * 100, total, 1) + QLatin1Char('%');
}

QString DownloadScreenModel::retryTextFor(int retry, int retries)
{
    auto persian = [](int n) {
        QString digits = QString::number(n);
        for (QChar &c : digits)
            c = QChar(u'\u06F0' + (c.unicode() - u'0'));
        return digits;
    };
    return QStringLiteral("اتصال قطع شد؛ تلاش دوباره (%1 از %2)…").arg(persian(retry), persian(retries));
}

QString DownloadScreenModel::megabytesText(qint64 bytes)
{
    return fixedPoint(bytes, 1024 * 1024, 2) + QStringLiteral(" MB");
}

DownloadScreenModel::DownloadScreenModel(QObject *parent)
    : QObject(parent), m_percentText(kZeroPercent), m_receivedText(kZeroMegabytes), m_totalText(kZeroMegabytes)
{
}

void DownloadScreenModel::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit inputChanged();
}

void DownloadScreenModel::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit inputChanged();
}

QString DownloadScreenModel::fileNameProblem() const
{
    if (m_fileName.isEmpty())
        return NoFileNameText;
    // The name is shown and saved as it is, so only a name that is already a plain, safe file
    // name is taken: nothing that climbs out of the folder, hides, or names a device.
    if (DownloadTarget::safeFileName(m_fileName, QString()) != m_fileName)
        return UnusableFileNameText;
    return {};
}

QString DownloadScreenModel::statusText() const
{
    if (m_done)
        return DoneText;
    return m_retryText.isEmpty() ? DownloadingText : m_retryText;
}

QString DownloadScreenModel::filePath() const
{
    return QDir::toNativeSeparators(m_filePath);
}

void DownloadScreenModel::start()
{
    if (m_downloading || m_done || !fileNameProblem().isEmpty())
        return;
    const auto folder = DownloadFolder::ensure();
    if (!folder) {
        emit message(FolderFailedText);
        return;
    }
    m_filePath = QDir(*folder).filePath(m_fileName);
    m_cancel = DownloadCancel();
    m_downloading = true;
    m_done = false;
    m_retryText.clear();
    m_progress = 0;
    m_percentText = kZeroPercent;
    m_receivedText = kZeroMegabytes;
    m_totalText = kZeroMegabytes;
    emit stateChanged();

    // The taskbar's record of the transfer lives as long as the transfer, not as the screen: it
    // carries the reports, and this model hears them only while it exists.
    TaskbarTransfer *transfer = TaskbarProgress::instance()->begin();
    connect(transfer, &TaskbarTransfer::reported, this, &DownloadScreenModel::reportProgress);
    DownloadOptions options;
    options.progressContext = transfer;
    options.progress = [transfer](qint64 received, qint64 total) { transfer->report(received, total); };
    // The retry notice is the screen's alone; the taskbar keeps showing the bar.
    QPointer<DownloadScreenModel> self(this);
    options.retrying = [self](int retry, int retries) {
        if (self)
            self->reportRetry(retry, retries);
    };
    options.cancel = m_cancel;
    options.part = m_part;
    const Future<QString> saved = Download::toFile(QUrl(m_url), m_filePath, std::move(options));
    // Each waits on a copy of its own: the screen going must not take the taskbar's result away.
    onReady(Futures::share(saved), transfer, [transfer](const Result<QString> &) { transfer->finish(); });
    onReady(Futures::share(saved), this, [this](const Result<QString> &result) { finish(result); });
}

void DownloadScreenModel::finish(const Result<QString> &result)
{
    m_downloading = false;
    m_retryText.clear();
    if (result) {
        m_done = true;
        emit stateChanged();
        emit message(SucceededText);
        return;
    }
    const bool cancelled = Download::isCancelled(result.failure());
    if (!cancelled)
        qCDebug(lcDownloadScreen).noquote() << "Download failed:" << result.failure().textForm();
    emit stateChanged();
    emit message(cancelled ? CancelledText : FailedText);
}

void DownloadScreenModel::cancel()
{
    if (m_downloading)
        m_cancel.cancel();
}

void DownloadScreenModel::openFile()
{
    if (!m_done)
        return;
    if (!Launcher::openFile(m_filePath))
        qCDebug(lcDownloadScreen) << "Could not open the downloaded file";
}

void DownloadScreenModel::reportRetry(int retry, int retries)
{
    if (!m_downloading)
        return;
    m_retryText = retryTextFor(retry, retries);
    emit stateChanged();
}

void DownloadScreenModel::reportProgress(qint64 received, qint64 total)
{
    if (!m_downloading)
        return;
    const bool wasRetrying = !m_retryText.isEmpty();
    m_retryText.clear(); // bytes flow again
    if (total <= 0) {
        if (wasRetrying)
            emit stateChanged();
        return;
    }
    m_progress = std::clamp(double(received) / double(total), 0.0, 1.0);
    m_percentText = percentTextFor(received, total);
    m_receivedText = megabytesText(received);
    m_totalText = megabytesText(total);
    emit stateChanged();
}
