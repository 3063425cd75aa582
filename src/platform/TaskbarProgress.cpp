/*
 * Sums up the running transfers and shows their number and progress on the Windows taskbar or, on
 * Linux, through a launcher-entry D-Bus signal. begin() hands out a TaskbarTransfer, whose
 * report() and finish() change its own state and call changed() on the board. That queues a single
 * publish(), which computes the totals, drops them when they match what was last shown, and
 * otherwise passes them through show() to the platform's Native. Nothing here is locked, so the
 * board and its transfers have to be used from one thread.
 */
#include "TaskbarProgress.h"

#include "core/AppVersion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#endif
#if defined(Q_OS_WIN)
#include <QWindow>
#include <windows.h>
#include <shobjidl.h>
#endif

Q_LOGGING_CATEGORY(lcTaskbar, "zorvane.platform")

namespace {
#if defined(Q_OS_LINUX)
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kLauncherPath = QStringLiteral("/com/canonical/unity/launcherentry/zorvane");
#endif
}

TaskbarTransfer::TaskbarTransfer(TaskbarProgress *board) : QObject(board), m_board(board) { }

void TaskbarTransfer::report(qint64 received, qint64 total)
{
    // Deletion is deferred, so a late report can still reach a finished transfer; it is ignored.
    if (m_finished)
        return;
    m_received = received;
    m_total = total;
    // Sent at once for each report, unlike the board's coalesced updates. A listener may call
    // finish() from here, as the object outlives this call.
    emit reported(received, total);
    m_board->changed();
}

void TaskbarTransfer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_board->m_transfers.removeOne(this);
    m_board->changed();
    deleteLater();
}

#if defined(Q_OS_WIN)
struct TaskbarProgress::Native
{
    ITaskbarList3 *taskbar = nullptr;
    QPointer<QWindow> window;

    ~Native()
    {
        if (taskbar)
            taskbar->Release();
    }

    // The program's one main window, once it is shown.
    QWindow *mainWindow()
    {
        // The QPointer clears itself when the window is destroyed; a hidden or lost window leads
        // to a new search.
        if (window && window->isVisible())
            return window;
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *candidate : windows) {
            // The type check passes over dialogs, popups and tool windows.
            if (candidate->isVisible() && candidate->type() == Qt::Window) {
                window = candidate;
                return candidate;
            }
        }
        return nullptr;
    }

    void show(int count, int permille)
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (!taskbar) {
            // A failure here or in HrInit() leaves the pointer null, so the next show() tries
            // again.
            if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&taskbar)))) {
                taskbar = nullptr;
                return;
            }
            if (FAILED(taskbar->HrInit())) {
                taskbar->Release();
                taskbar = nullptr;
                return;
            }
        }
        QWindow *w = mainWindow();
        if (!w)
            return;
        const HWND hwnd = reinterpret_cast<HWND>(w->winId());
        // No transfers removes the bar; a negative permille means that no running transfer has a
        // known size.
        if (count == 0) {
            taskbar->SetProgressState(hwnd, TBPF_NOPROGRESS);
        } else if (permille < 0) {
            taskbar->SetProgressState(hwnd, TBPF_INDETERMINATE);
        } else {
            taskbar->SetProgressState(hwnd, TBPF_NORMAL);
            taskbar->SetProgressValue(hwnd, ULONGLONG(permille), 1000);
        }
    }
};
#else
struct TaskbarProgress::Native
{
    void show(int count, int permille)
    {
#if defined(Q_OS_LINUX)
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // A signal is a broadcast, so a successful send does not tell whether a launcher was
        // listening.
        QDBusMessage update = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
        update << TaskbarProgress::launcherUri()
               << TaskbarProgress::launcherProperties(count, permille < 0 ? -1.0 : permille / 1000.0);
        if (!bus.send(update))
            qCDebug(lcTaskbar) << "Could not send the launcher entry's progress";
#else
        Q_UNUSED(count)
        Q_UNUSED(permille)
#endif
    }
};
#endif

TaskbarProgress::TaskbarProgress(QObject *parent) : QObject(parent), m_native(new Native) { }

TaskbarProgress::~TaskbarProgress()
{
    delete m_native;
}

TaskbarProgress *TaskbarProgress::instance()
{
    // The application object owns the board. Once it has deleted it, the QPointer is null and the
    // next call makes a new one.
    static QPointer<TaskbarProgress> board;
    if (!board)
        board = new TaskbarProgress(QCoreApplication::instance());
    return board;
}

TaskbarTransfer *TaskbarProgress::begin()
{
    auto *transfer = new TaskbarTransfer(this);
    m_transfers.append(transfer);
    changed();
    return transfer;
}

double TaskbarProgress::fraction() const
{
    qint64 received = 0;
    qint64 total = 0;
    for (const TaskbarTransfer *transfer : m_transfers) {
        if (transfer->total() > 0) {
            // Capped at the transfer's own total, so an overrun cannot hide what another still
            // lacks: 150 of 100 and 50 of 300 give 150/400, or 0.375.
            received += std::min(transfer->received(), transfer->total());
            total += transfer->total();
        }
    }
    return total > 0 ? double(received) / double(total) : -1.0;
}

QString TaskbarProgress::launcherUri()
{
    QString id = QGuiApplication::desktopFileName();
    if (id.isEmpty())
        id = AppIdentity::desktopFileId();
    if (!id.endsWith(QLatin1String(".desktop")))
        id += QStringLiteral(".desktop");
    return QStringLiteral("application://") + id;
}

QVariantMap TaskbarProgress::launcherProperties(int count, double fraction)
{
    // An unknown fraction of -1 is clamped to 0 and its bar hidden, while the count still shows
    // for several transfers.
    return {
        { QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0) },
        { QStringLiteral("progress-visible"), count > 0 && fraction >= 0 },
        { QStringLiteral("count"), qint64(count) },
        // One transfer speaks through its bar; a number says more only when there are several.
        { QStringLiteral("count-visible"), count > 1 },
    };
}

void TaskbarProgress::changed()
{
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    QMetaObject::invokeMethod(this, &TaskbarProgress::publish, Qt::QueuedConnection);
}

void TaskbarProgress::publish()
{
    // Cleared first, so a change made by a listener of published() queues another round.
    m_publishQueued = false;
    const int count = running();
    const double shown = fraction();
    // Rounded down, so 1000 stands for completion only: 999,999 of 1,000,000 bytes gives 999.
    const int permille = shown < 0 ? -1 : int(std::floor(shown * 1000.0));
    // With no transfers the permille is irrelevant. As the shown count starts at 0, a first
    // transfer that begins and finishes before this runs never reaches the desktop.
    if (count == m_shownCount && (count == 0 || permille == m_shownPermille))
        return;
    m_shownCount = count;
    m_shownPermille = permille;
    show(count, permille);
}

void TaskbarProgress::show(int count, int permille)
{
    m_native->show(count, permille);
    emit published(count, permille);
}
