/*
 * Turns one on/off switch into the platform's request to keep the display on. setActive() passes
 * only real changes to inhibit() and release(), which are chosen per platform and do nothing
 * outside Windows and Linux. On Linux the request is asynchronous: its reply brings a cookie,
 * which must be sent back to end the inhibition.
 */
#include "KeepAwake.h"

#include <QLoggingCategory>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif

namespace {
Q_LOGGING_CATEGORY(lcAwake, "zorvane.platform")
#if defined(Q_OS_LINUX)
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
#endif
}

KeepAwake::KeepAwake(QObject *parent) : QObject(parent) { }

KeepAwake::~KeepAwake()
{
    setActive(false);
}

void KeepAwake::setActive(bool active)
{
    if (m_active == active)
        return;
    // Set before inhibit(), because the reply handler on Linux reads it to decide whether to keep
    // the cookie.
    m_active = active;
    if (active)
        inhibit();
    else
        release();
}

#if defined(Q_OS_WIN)

void KeepAwake::inhibit()
{
    // ES_CONTINUOUS makes the flags last until the next such call on the same thread, so release()
    // has to run on the thread that called this.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void KeepAwake::release()
{
    SetThreadExecutionState(ES_CONTINUOUS);
}

#elif defined(Q_OS_LINUX)

void KeepAwake::inhibit()
{
    // Switching off and on again while a reply is pending sends no second request: the first reply
    // then finds m_active true and its cookie is kept.
    if (m_cookie != 0 || m_pending)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Zorvane") << QStringLiteral("Playing a video");
    m_pending = true;
    // The answer is awaited even when this object goes first, so an inhibition granted late is
    // still given back.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QPointer<KeepAwake> self(this);
    // The watcher itself is the context object and has no parent, so the handler still runs after
    // this object is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (self)
            self->m_pending = false;
        if (reply.isError()) {
            qCDebug(lcAwake).noquote() << "The display cannot be kept awake:" << reply.error().message();
            return;
        }
        if (self && self->m_active) {
            self->m_cookie = reply.value();
            return;
        }
        // Playback stopped, or the player closed, while the answer was on its way.
        QDBusMessage undo = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        undo << reply.value();
        QDBusConnection::sessionBus().send(undo);
    });
}

void KeepAwake::release()
{
    if (m_cookie == 0)
        return; // none held; one on its way is released when it arrives
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << m_cookie;
    m_cookie = 0;
    QDBusConnection::sessionBus().send(call);
}

#else

void KeepAwake::inhibit() { }
void KeepAwake::release() { }

#endif
