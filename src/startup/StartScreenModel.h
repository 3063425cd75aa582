#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The first screen of every run: checks that the website answers, whether the update manifest
// offers another version, and whether the stored session still holds, then hands over to the
// update screen, the main shell or the welcome screen. Every step runs only while this model
// (and so its screen) exists.
class StartScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // Each half of the title's pulse, in milliseconds.
    Q_PROPERTY(int pulseDuration READ pulseDuration CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    // Set on the screen that replaces one whose session check failed for a reason other than a
    // refused token; such a screen pauses before it checks again.
    Q_PROPERTY(bool restarted READ restarted WRITE setRestarted NOTIFY stateChanged)

public:
    explicit StartScreenModel(QObject *parent = nullptr);

    QString versionText() const;
    static int pulseDuration();
    QString statusText() const { return m_statusText; }
    bool checking() const { return m_checking; }

    // How long a restarted screen waits before it checks again: without it, a server that keeps
    // failing the session check would be asked again and again as fast as it answers.
    static constexpr int RestartPause = 2'000;

    bool restarted() const { return m_restarted; }
    void setRestarted(bool restarted);

    // The view calls this once when the screen is created: the start check, after RestartPause
    // on a restarted screen.
    Q_INVOKABLE void begin();
    // Runs the whole sequence; also the "بررسی مجدد" button.
    Q_INVOKABLE void startCheck();
    // The view closed the "خطای احراز هویت" dialog.
    Q_INVOKABLE void authDialogClosed();

signals:
    void stateChanged();
    // The server refused the stored token: the view shows the dialog with `message` and reports
    // back through authDialogClosed().
    void authRejected(const QString &message);

private:
    void checkFailed();
    void checkForUpdate();
    void checkSession();

    QString m_statusText;
    bool m_checking = true;
    bool m_running = false;
    bool m_restarted = false;
    bool m_awaitingAuthDialog = false;
};
