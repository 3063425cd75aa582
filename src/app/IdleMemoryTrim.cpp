#include "IdleMemoryTrim.h"

#include "Clock.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

IdleMemoryTrim::IdleMemoryTrim(QObject *parent) : QObject(parent) { }

void IdleMemoryTrim::keepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // Setting the bound at all is what fixes it; 128 KiB is the library's own starting value.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void IdleMemoryTrim::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // Frames are swapped on the render thread; they are counted on this one.
    if (m_window)
        connect(m_window, &QQuickWindow::frameSwapped, this, &IdleMemoryTrim::frameSwapped, Qt::QueuedConnection);
    emit windowChanged();
}

void IdleMemoryTrim::frameSwapped()
{
    // One check at a time, however many frames: a still window has no timer left running. The
    // check looks whether anything was drawn after it was set.
    if (m_pending)
        m_drewSince = true;
    else
        m_pending = Clock::instance()->schedule(QuietMs, this, [this] { check(); });
}

void IdleMemoryTrim::check()
{
    m_pending = nullptr;
    if (std::exchange(m_drewSince, false)) {
        m_pending = Clock::instance()->schedule(QuietMs, this, [this] { check(); });
        return;
    }
    ++m_trims;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
