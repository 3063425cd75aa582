#include "IdleMemoryTrim.h"

#include "Clock.h"
#include "ui/DecodedPictures.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

IdleMemoryTrim::IdleMemoryTrim(QObject *parent) : QObject(parent) { }

void IdleMemoryTrim::keepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // Setting the bound at all is what fixes it; 128 KiB is the library's own starting value.
    // The library may have raised both bounds by now; the trim bound goes back to its own start.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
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
    // One check at a time, however many frames: a still window has no timer left running.
    m_lastFrameMs = Clock::instance()->now().toMSecsSinceEpoch();
    if (!m_pending)
        m_pending = Clock::instance()->schedule(QuietMs, this, [this] { check(); });
}

void IdleMemoryTrim::check()
{
    m_pending = nullptr;
    // Drawn since the check was set: look again once the last frame is a quiet spell old. Looking
    // again a whole spell later instead would keep step with an animation that repeats every two
    // spells, such as the carousel's, and see a frame in every look however long it rests between.
    const qint64 stillFor = Clock::instance()->now().toMSecsSinceEpoch() - m_lastFrameMs;
    if (stillFor < QuietMs) {
        // A clock set back counts as a frame just drawn.
        const qint64 wait = std::min<qint64>(QuietMs, QuietMs - stillFor);
        m_pending = Clock::instance()->schedule(wait, this, [this] { check(); });
        return;
    }
    ++m_trims;
    // Pictures scrolled past would otherwise stay decoded for half a minute, and their textures
    // with them until the next frame after that.
    DecodedPictures::dropUnused();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
