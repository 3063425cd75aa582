#pragma once

#include "api/Download.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// State and actions of the download screen: one file from its URL into the download folder,
// with its progress, a cancel, and opening the finished file. The view creates it, so what the
// transfer reports after the screen closed reaches nothing; the transfer itself goes on to its
// end and puts the whole file in place. A transfer that breaks off is tried again on its own
// (the status says so), and once those tries are used up, starting again resumes where it stopped.
class DownloadScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // What the screen was opened with.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY inputChanged)
    // Empty when the file name can be saved under; otherwise why the start button cannot start.
    Q_PROPERTY(QString fileNameProblem READ fileNameProblem NOTIFY inputChanged)

    Q_PROPERTY(bool downloading READ downloading NOTIFY stateChanged)
    Q_PROPERTY(bool done READ done NOTIFY stateChanged)
    // The line above the bar: downloading, waiting to try again after a broken transfer, or done.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY stateChanged)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY stateChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY stateChanged)
    // Where the last started transfer writes, as the system writes paths; empty before a start.
    Q_PROPERTY(QString filePath READ filePath NOTIFY stateChanged)

public:
    static inline const QString FolderFailedText = QStringLiteral("خطا در ایجاد پوشه دانلود.");
    static inline const QString SucceededText = QStringLiteral("دانلود با موفقیت انجام شد.");
    static inline const QString CancelledText = QStringLiteral("دانلود لغو شد.");
    static inline const QString FailedText = QStringLiteral("خطا در هنگام دانلود");
    static inline const QString NoFileNameText = QStringLiteral("این لینک نام فایلی ندارد؛ دانلود ممکن نیست");
    static inline const QString DownloadingText = QStringLiteral("در حال دانلود...");
    static inline const QString DoneText = QStringLiteral("دانلود کامل شد");
    // "اتصال قطع شد؛ تلاش دوباره (۲ از ۵)…"
    static QString retryTextFor(int retry, int retries);
    static inline const QString UnusableFileNameText
            = QStringLiteral("نام این فایل برای ذخیره مناسب نیست؛ دانلود ممکن نیست");

    // "25.0%": hundredths of the total with one decimal, rounded half up.
    static QString percentTextFor(qint64 received, qint64 total);
    // "5.00 MB": mebibytes with two decimals, rounded half up.
    static QString megabytesText(qint64 bytes);

    explicit DownloadScreenModel(QObject *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    QString fileNameProblem() const;

    bool downloading() const { return m_downloading; }
    bool done() const { return m_done; }
    QString statusText() const;
    double progress() const { return m_progress; }
    QString percentText() const { return m_percentText; }
    QString receivedText() const { return m_receivedText; }
    QString totalText() const { return m_totalText; }
    QString filePath() const;

    // "شروع دانلود": only while neither downloading nor done, and with a usable file name.
    Q_INVOKABLE void start();
    // "لغو دانلود": only while downloading.
    Q_INVOKABLE void cancel();
    // "باز کردن فایل": only once done; a file the system cannot open is let be.
    Q_INVOKABLE void openFile();

    // One report of the running transfer: (bytes so far, total or -1). Reports without a known
    // total change nothing but ending a retry's notice.
    void reportProgress(qint64 received, qint64 total);
    // The transfer broke off and will be tried again: (which retry, how many there may be).
    void reportRetry(int retry, int retries);

signals:
    void inputChanged();
    // Every state change, made in one step.
    void stateChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    void finish(const Result<QString> &result);

    QString m_url;
    QString m_fileName;
    bool m_downloading = false;
    bool m_done = false;
    double m_progress = 0;
    QString m_percentText;
    QString m_receivedText;
    QString m_totalText;
    QString m_filePath;
    QString m_retryText;
    DownloadCancel m_cancel;
    // The bytes of a transfer that broke off for good, which the next start resumes from. It
    // goes with the screen (or with a transfer still running when the screen has gone).
    DownloadPart m_part;
};
