#include "MpvController.h"

#include "MpvLibrary.h"
#include "MpvNames.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcMpv, "zorvane.player")

std::atomic<int> s_live { 0 };

// Threads of controllers still winding down; the application waits for them as it ends, so no
// core is cut off mid-way.
QMutex s_threadsMutex;
QSet<QThread *> s_threads;

void waitForControllerThreads()
{
    QList<QThread *> threads;
    {
        QMutexLocker lock(&s_threadsMutex);
        threads = s_threads.values();
    }
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait(5000);
    }
}

void destroyCore(mpv_handle *handle)
{
    // mpv_terminate_destroy waits for playback to stop; a worker waits, not the caller.
    QThreadPool::globalInstance()->start([handle] { MpvLibrary::api().terminateDestroy(handle); });
}

// The properties the player follows, with the form each is read in.
struct Observed
{
    const char *name;
    mpv_format format;
};
constexpr Observed kObserved[] = {
    { MpvProperty::TimePos, MPV_FORMAT_DOUBLE }, { MpvProperty::Duration, MPV_FORMAT_DOUBLE },
    { MpvProperty::Pause, MPV_FORMAT_FLAG },     { MpvProperty::Volume, MPV_FORMAT_DOUBLE },
    { MpvProperty::Mute, MPV_FORMAT_FLAG },      { MpvProperty::TrackList, MPV_FORMAT_NODE },
    { MpvProperty::SubDelay, MPV_FORMAT_DOUBLE }, { MpvProperty::SubText, MPV_FORMAT_STRING },
    { MpvProperty::HwdecCurrent, MPV_FORMAT_STRING }, { MpvProperty::EofReached, MPV_FORMAT_FLAG },
};

QVariant valueOf(mpv_format format, void *data)
{
    if (!data)
        return {};
    switch (format) {
    case MPV_FORMAT_DOUBLE:
        return *static_cast<double *>(data);
    case MPV_FORMAT_FLAG:
        return *static_cast<int *>(data) != 0;
    case MPV_FORMAT_INT64:
        return qlonglong(*static_cast<int64_t *>(data));
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(*static_cast<char **>(data));
    case MPV_FORMAT_NODE:
        return MpvController::toVariant(*static_cast<mpv_node *>(data));
    default:
        return {};
    }
}
}

QVariant MpvController::toVariant(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qlonglong(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(toVariant(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

MpvController *MpvController::create(bool videoOutput, bool hardwareDecoding)
{
    static const bool registered = [] {
        qRegisterMetaType<MpvHandle>();
        qAddPostRoutine(waitForControllerThreads);
        return true;
    }();
    Q_UNUSED(registered);
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("mpv controller"));
    {
        QMutexLocker lock(&s_threadsMutex);
        s_threads.insert(thread);
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            QMutexLocker lock(&s_threadsMutex);
            s_threads.remove(thread);
        }
        thread->deleteLater();
    });
    auto *controller = new MpvController(videoOutput, hardwareDecoding);
    controller->moveToThread(thread);
    thread->start();
    return controller;
}

void MpvController::dispose(MpvController *controller)
{
    if (!controller)
        return;
    // From here on the core reports to no one; what was already on its way dies with the
    // receivers, which go with their screen.
    controller->disconnect();
    controller->deleteLater(); // on its own thread, which it then ends
}

int MpvController::liveCount()
{
    return s_live.load();
}

MpvController::MpvController(bool videoOutput, bool hardwareDecoding)
    : m_videoOutput(videoOutput), m_hardwareDecoding(hardwareDecoding)
{
    ++s_live;
}

MpvController::~MpvController()
{
    if (m_handle)
        MpvLibrary::api().setWakeupCallback(m_handle.get(), nullptr, nullptr);
    m_handle.reset();
    --s_live;
    thread()->quit();
}

void MpvController::start()
{
    const MpvApi &mpv = MpvLibrary::api();
    mpv_handle *raw = mpv.create ? mpv.create() : nullptr;
    if (!raw) {
        emit startFailed(QStringLiteral("Could not create a player"));
        return;
    }
    m_handle = MpvHandle(raw, destroyCore);
    // The program's own settings, whatever the user's mpv configuration says: no scripts, no
    // outside downloaders, no key bindings of mpv's own, no position saving of mpv's own.
    const std::pair<const char *, const char *> options[] = {
        { "config", "no" },
        { "load-scripts", "no" },
        { "ytdl", "no" },
        { "osc", "no" },
        { "input-default-bindings", "no" },
        { "input-vo-keyboard", "no" },
        { "resume-playback", "no" },
        { "terminal", "no" },
        { "vo", m_videoOutput ? "libmpv" : "null" },
        // mpv's own list of decoders that are known to decode correctly, direct ones (the frame
        // stays on the card, where the OpenGL interop can take it) before copying ones; one that
        // cannot start is passed over, and without any the file plays in software.
        { "hwdec", m_hardwareDecoding ? "auto-safe" : "no" },
        { "keep-open", "yes" }, // the last frame stays at the end, as the user left it
        { "idle", "yes" },
        // Plain subtitles are drawn by the screen from sub-text, in the program's own face and
        // style; the player turns mpv's own drawing on for a styled (ASS) track only.
        { "sub-visibility", "no" },
        // libass lays a styled line out left to right unless its style asks it to detect the
        // direction (Encoding -1), which most files never do: a Persian line would end with its
        // full stop on the wrong side. Detected per line, Persian reads right to left and Latin
        // text left to right.
        { "sub-ass-force-style", "Encoding=-1" },
        { "sub-auto", "no" },
        { "audio-display", "no" },
        // Without a sound device the picture still plays, in time.
        { "audio-fallback-to-null", "yes" },
        { "cache", "yes" },
        { "demuxer-max-bytes", "64MiB" },
        { "network-timeout", "30" },
    };
    for (const auto &[name, value] : options) {
        const int error = mpv.setOptionString(raw, name, value);
        if (error < 0)
            qCWarning(lcMpv) << "mpv refused option" << name << mpv.errorString(error);
    }
    if (const int error = mpv.initialize(raw); error < 0) {
        emit startFailed(QStringLiteral("Could not start the player: %1").arg(QString::fromUtf8(mpv.errorString(error))));
        m_handle.reset();
        return;
    }
    mpv.requestLogMessages(raw, "warn");
    for (const Observed &observed : kObserved)
        mpv.observeProperty(raw, 0, observed.name, observed.format);
    mpv.setWakeupCallback(raw, &MpvController::wakeUp, this);
    emit started(m_handle);
    drain();
}

void MpvController::wakeUp(void *self)
{
    // On an mpv thread: only hand over to the controller's own.
    QMetaObject::invokeMethod(static_cast<MpvController *>(self), &MpvController::drain, Qt::QueuedConnection);
}

void MpvController::command(const QStringList &arguments, quint64 reply)
{
    if (!m_handle) {
        if (reply)
            emit commandFinished(reply, false, QStringLiteral("The player is not running"));
        return;
    }
    std::vector<QByteArray> texts;
    texts.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        texts.push_back(argument.toUtf8());
    std::vector<mpv_node> items(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = texts[i].data();
    }
    mpv_node_list list {};
    list.num = int(items.size());
    list.values = items.data();
    mpv_node node {};
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    // A failure still being told of belongs to the file this replaces.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String(MpvCommand::LoadFile))
        ++m_fileGeneration;
    // mpv copies the command before this returns.
    const int error = MpvLibrary::api().commandNodeAsync(m_handle.get(), reply, &node);
    if (error < 0 && reply)
        emit commandFinished(reply, false, QString::fromUtf8(MpvLibrary::api().errorString(error)));
}

void MpvController::setMpvProperty(const QString &name, const QVariant &value)
{
    if (!m_handle)
        return;
    const MpvApi &mpv = MpvLibrary::api();
    const QByteArray key = name.toUtf8();
    switch (value.typeId()) {
    case QMetaType::Bool: {
        int flag = value.toBool() ? 1 : 0;
        mpv.setPropertyAsync(m_handle.get(), 0, key.constData(), MPV_FORMAT_FLAG, &flag);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        int64_t number = value.toLongLong();
        mpv.setPropertyAsync(m_handle.get(), 0, key.constData(), MPV_FORMAT_INT64, &number);
        break;
    }
    case QMetaType::Double: {
        double number = value.toDouble();
        mpv.setPropertyAsync(m_handle.get(), 0, key.constData(), MPV_FORMAT_DOUBLE, &number);
        break;
    }
    default: {
        QByteArray text = value.toString().toUtf8();
        char *data = text.data();
        mpv.setPropertyAsync(m_handle.get(), 0, key.constData(), MPV_FORMAT_STRING, &data);
        break;
    }
    }
}

void MpvController::drain()
{
    if (!m_handle)
        return;
    const MpvApi &mpv = MpvLibrary::api();
    for (;;) {
        mpv_event *event = mpv.waitEvent(m_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            emit propertyChanged(QString::fromUtf8(property->name), valueOf(property->format, property->data));
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            m_errors.clear();
            emit fileLoaded();
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                // mpv hands out its log after its events, so the cause may still be on its way:
                // it is given a moment to arrive.
                const QString error = QString::fromUtf8(mpv.errorString(end->error));
                QTimer::singleShot(200, this, [this, error, generation = m_fileGeneration] {
                    if (generation != m_fileGeneration)
                        return; // another file was asked for meanwhile
                    emit fileFailed(m_errors.isEmpty() ? error
                                                       : QStringLiteral("%1 (%2)").arg(error, m_errors.join(QStringLiteral("; "))));
                });
            }
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata)
                emit commandFinished(event->reply_userdata, event->error >= 0,
                                     event->error >= 0 ? QString() : QString::fromUtf8(mpv.errorString(event->error)));
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *log = static_cast<mpv_event_log_message *>(event->data);
            const QString line = QString::fromUtf8(log->text).trimmed();
            qCDebug(lcMpv).noquote() << log->prefix << line;
            // Probing for a hardware decoder that the machine lacks is no error of the file.
            if (line.startsWith(QLatin1String("AVHWDeviceContext:")))
                break;
            // The cause is usually logged first ("HTTP error 404"), the consequence last.
            if (!m_errors.contains(line))
                m_errors.append(line);
            while (m_errors.size() > 3)
                m_errors.removeFirst();
            break;
        }
        case MPV_EVENT_SHUTDOWN:
            return;
        default:
            break;
        }
    }
}
