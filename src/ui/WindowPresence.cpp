#include "WindowPresence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QWindow>

WindowPresence::WindowPresence()
{
    qApp->installEventFilter(this);
    update();
}

WindowPresence *WindowPresence::instance()
{
    // Lives as long as the application; the application deletes its children last.
    static WindowPresence *presence = [] {
        auto *object = new WindowPresence;
        object->setParent(qApp);
        return object;
    }();
    return presence;
}

WindowPresence *WindowPresence::create(QQmlEngine *, QJSEngine *)
{
    WindowPresence *presence = instance();
    QQmlEngine::setObjectOwnership(presence, QQmlEngine::CppOwnership);
    return presence;
}

bool WindowPresence::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
        // The window's own state is updated before its event is delivered; the event itself has
        // not been handled yet, so look once it has.
        if (watched->isWindowType())
            QMetaObject::invokeMethod(this, &WindowPresence::update, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

void WindowPresence::update()
{
    bool shown = false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // A window minimised by the program itself changes its state without an event.
        connect(window, &QWindow::windowStateChanged, this, &WindowPresence::update, Qt::UniqueConnection);
        connect(window, &QWindow::visibleChanged, this, &WindowPresence::update, Qt::UniqueConnection);
        if (window->isVisible() && window->isExposed() && !(window->windowStates() & Qt::WindowMinimized))
            shown = true;
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}
