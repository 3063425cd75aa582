#pragma once

#include "api/Download.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// State and actions of the update screen: the installer named by the update manifest is
// downloaded into the Downloads folder and started only when the user asks for it.
class UpdateScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Given by the start screen from the manifest; set once when the screen is built.
    Q_PROPERTY(QString updateText READ updateText WRITE setUpdateText NOTIFY stateChanged)
    Q_PROPERTY(QString installerUrl READ installerUrl WRITE setInstallerUrl NOTIFY stateChanged)
    // Optional hexadecimal SHA-256 of the installer; empty when the manifest names none.
    Q_PROPERTY(QString sha256 READ sha256 WRITE setSha256 NOTIFY stateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY stateChanged)
    Q_PROPERTY(bool downloaded READ downloaded NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString installerPath READ installerPath NOTIFY stateChanged)

public:
    // A name for the installer when its URL gives none that can be used.
    static QString fallbackFileName() { return QStringLiteral("ZorvaneSetup.exe"); }
    // "1.5MB / 10.0MB": mebibytes with one decimal digit.
    static QString progressTextFor(qint64 received, qint64 total);

    explicit UpdateScreenModel(QObject *parent = nullptr);

    QString updateText() const { return m_updateText; }
    QString installerUrl() const { return m_installerUrl; }
    QString sha256() const { return m_sha256; }
    bool downloading() const { return m_downloading; }
    bool downloaded() const { return m_downloaded; }
    double progress() const { return m_progress; }
    QString progressText() const { return m_progressText; }
    QString installerPath() const { return m_installerPath; }

    void setUpdateText(const QString &text);
    void setInstallerUrl(const QString &url);
    void setSha256(const QString &hex);

    // The "دانلود" button.
    Q_INVOKABLE void download();
    // The "اجرای نصب‌کننده" button; only after a finished download.
    Q_INVOKABLE void runInstaller();
    // The screen's one main button: the download, then, once it has finished, the installer.
    Q_INVOKABLE void proceed();
    // The "بررسی مجدد" button: a fresh start screen runs every check again.
    Q_INVOKABLE void checkAgain();

    // One report of the running download: (bytes so far, total or -1). Reports without a known
    // total change nothing.
    void reportProgress(qint64 received, qint64 total);

signals:
    // Every state change, made in one step so the view never shows a half-updated screen.
    void stateChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    QString m_updateText;
    QString m_installerUrl;
    QString m_sha256;
    bool m_downloading = false;
    bool m_downloaded = false;
    double m_progress = 0;
    QString m_progressText;
    QString m_installerPath;
    // What a download that broke off for good kept; pressing the button again resumes from it.
    DownloadPart m_part;
};
