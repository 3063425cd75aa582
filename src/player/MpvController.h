#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct mpv_handle;
struct mpv_node;

// One mpv core, shared by the controller and the renderer that draws it. Whoever lets go last
// destroys the core, on a worker thread, so neither the interface nor the render thread waits for
// mpv to wind down; the renderer frees its render context before it lets go.
using MpvHandle = std::shared_ptr<mpv_handle>;
Q_DECLARE_METATYPE(MpvHandle)

// Owns an mpv core on a thread of its own: everything the player asks for arrives as a queued
// call, and everything mpv reports (on its own threads) is read there and sent on as signals.
// Made with create() and ended with dispose(), never deleted directly.
class MpvController : public QObject
{
    Q_OBJECT

public:
    // A controller running on a new thread. `videoOutput`: false plays without a picture
    // (no render context is needed; used where there is no window). `hardwareDecoding`: decode on
    // the graphics card where the machine can, else in software, without a word to the user.
    static MpvController *create(bool videoOutput, bool hardwareDecoding);
    // Ends the controller on its own thread and the thread with it, without waiting; nothing is
    // signalled after this call.
    static void dispose(MpvController *controller);
    // Controllers made and not yet ended; a closed player leaves none behind.
    static int liveCount();

    // Converts mpv's own values (maps, lists, numbers, text) into Qt's.
    static QVariant toVariant(const mpv_node &node);

public slots:
    // Makes, configures and starts the core; answers with started() or startFailed().
    void start();
    // Runs an mpv command, its arguments passed as they are (never parsed as one line). `reply`,
    // when not 0, comes back with commandFinished().
    void command(const QStringList &arguments, quint64 reply);
    void setMpvProperty(const QString &name, const QVariant &value);

signals:
    void started(MpvHandle handle);
    void startFailed(const QString &message);
    void propertyChanged(const QString &name, const QVariant &value);
    void fileLoaded();
    // `message` explains a failed open: mpv's error and the last error it logged.
    void fileFailed(const QString &message);
    void commandFinished(quint64 reply, bool ok, const QString &message);

private:
    MpvController(bool videoOutput, bool hardwareDecoding);
    ~MpvController() override;

    void drain();
    static void wakeUp(void *self);

    bool m_videoOutput;
    bool m_hardwareDecoding;
    MpvHandle m_handle;
    QStringList m_errors; // what mpv logged as errors while opening the current file
    // Counts the files asked for, so a failure told late is dropped once another was.
    quint64 m_fileGeneration = 0;
};
