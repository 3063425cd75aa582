#include "GraphicsWarmUp.h"

#include <QGuiApplication>

#if defined(Q_OS_LINUX)
#include <QOpenGLContext>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

#include <GL/glx.h>
#include <cstring>

namespace {
// Qt's check draws into a pixel buffer, except with these GLX vendors, where it makes a hidden
// window instead: a window belongs to the GUI thread, so with them only the context is made here.
bool checkDrawsIntoPixelBuffer(Display *display)
{
    const char *vendor = glXGetClientString(display, GLX_VENDOR);
    return !vendor || (std::strcmp(vendor, "ATI") != 0 && std::strcmp(vendor, "Chromium") != 0);
}
}
#endif

GraphicsWarmUp::GraphicsWarmUp()
{
#if defined(Q_OS_LINUX)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    // The X11 plugin loads its OpenGL part on first use, unguarded: that happens here, on this
    // thread, before the other one starts. It only looks for the GLX extension; the driver itself
    // is loaded on the other thread.
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    if (!display || !integration || !integration->hasCapability(QPlatformIntegration::OpenGL))
        return;
    m_thread = std::thread([display] {
        if (checkDrawsIntoPixelBuffer(display)) {
            QOpenGLContext::supportsThreadedOpenGL();
        } else {
            QOpenGLContext context;
            context.create();
        }
    });
#endif
}

GraphicsWarmUp::~GraphicsWarmUp()
{
    wait();
}

void GraphicsWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
