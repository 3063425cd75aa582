#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class TaskbarProgress;

// One running transfer as the taskbar counts it. Made by TaskbarProgress::begin() and owned by it;
// it lives until finish(), independently of whatever screen started the transfer, so a transfer
// that goes on after its screen closed still counts.
class TaskbarTransfer : public QObject
{
    Q_OBJECT

public:
    // (bytes so far, total bytes or -1 when unknown).
    void report(qint64 received, qint64 total);
    // The transfer ended, well or not; the object goes away.
    void finish();

    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }

signals:
    // Every report, passed on to whoever shows this transfer.
    void reported(qint64 received, qint64 total);

private:
    friend class TaskbarProgress;
    explicit TaskbarTransfer(TaskbarProgress *board);

    TaskbarProgress *m_board;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_finished = false;
};

// The program's running transfers summed up where the desktop shows a program's progress: the
// taskbar button on Windows, the launcher icon on Linux desktops that follow the launcher-entry
// D-Bus interface (docks, the KDE task manager). Reports are coalesced: the desktop hears of a
// change once per turn of the event loop, and only when the shown value (in thousandths) or the
// number of transfers changed, so a fast download costs a few hundred updates, not one per block.
class TaskbarProgress : public QObject
{
    Q_OBJECT

public:
    // Made on first use; lives as long as the application object.
    static TaskbarProgress *instance();

    // A transfer that has just started.
    TaskbarTransfer *begin();

    int running() const { return int(m_transfers.size()); }
    // Bytes received over bytes announced, summed over the running transfers whose size is known;
    // -1 when none is.
    double fraction() const;

    // The desktop identity the launcher entry is sent for: "application://app.zorvane.Zorvane.desktop".
    static QString launcherUri();
    // The properties of one launcher-entry update for `count` transfers at `fraction` (-1: unknown).
    static QVariantMap launcherProperties(int count, double fraction);

signals:
    // After the desktop was told a new state.
    void published(int count, int permille);

private:
    friend class TaskbarTransfer;
    explicit TaskbarProgress(QObject *parent);
    ~TaskbarProgress() override;

    void changed();
    void publish();
    void show(int count, int permille);

    QList<TaskbarTransfer *> m_transfers;
    bool m_publishQueued = false;
    int m_shownCount = 0;
    int m_shownPermille = -1;
    struct Native;
    Native *m_native = nullptr;
};
