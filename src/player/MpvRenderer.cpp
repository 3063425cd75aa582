#include "MpvRenderer.h"

#include "MpvItem.h"
#include "MpvLibrary.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QtQuick/qquickopenglutils.h>

#include <mpv/render_gl.h>

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}
}

MpvRenderer::MpvRenderer(std::shared_ptr<MpvRelay> relay) : m_relay(std::move(relay)) { }

MpvRenderer::~MpvRenderer()
{
    // The render context goes first, with the GL context current; only then the core.
    if (m_context)
        MpvLibrary::api().renderContextFree(m_context);
    m_context = nullptr;
    m_handle.reset();
}

QOpenGLFramebufferObject *MpvRenderer::createFramebufferObject(const QSize &size)
{
    return new QOpenGLFramebufferObject(size);
}

void MpvRenderer::synchronize(QQuickFramebufferObject *item)
{
    if (!m_handle)
        m_handle = static_cast<MpvItem *>(item)->handle();
}

bool MpvRenderer::makeContext()
{
    mpv_opengl_init_params gl { &procAddress, nullptr };
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
        { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    const MpvApi &mpv = MpvLibrary::api();
    const int error = mpv.renderContextCreate(&m_context, m_handle.get(), params);
    QQuickOpenGLUtils::resetOpenGLState();
    if (error < 0) {
        m_context = nullptr;
        MpvRelay *relay = m_relay.get();
        QMetaObject::invokeMethod(relay, [relay, message = QString::fromUtf8(mpv.errorString(error))] {
            relay->contextMade(false, message);
        }, Qt::QueuedConnection);
        return false;
    }
    mpv.renderContextSetUpdateCallback(m_context, &MpvRenderer::onUpdate, m_relay.get());
    MpvRelay *relay = m_relay.get();
    QMetaObject::invokeMethod(relay, [relay] { relay->contextMade(true, QString()); }, Qt::QueuedConnection);
    return true;
}

void MpvRenderer::onUpdate(void *relay)
{
    // On an mpv thread: the relay, alive until the render context is freed, forwards it.
    QMetaObject::invokeMethod(static_cast<MpvRelay *>(relay), &MpvRelay::requestUpdate, Qt::QueuedConnection);
}

void MpvRenderer::render()
{
    QOpenGLFramebufferObject *fbo = framebufferObject();
    if (!m_context && m_handle && !m_failed)
        m_failed = !makeContext();
    if (!m_context) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const MpvApi &mpv = MpvLibrary::api();
    const uint64_t flags = mpv.renderContextUpdate(m_context);
    // The framebuffer keeps the last picture: draw again only for a new frame or a new size.
    if (!(flags & MPV_RENDER_UPDATE_FRAME) && fbo->size() == m_drawnSize)
        return;
    m_drawnSize = fbo->size();
    mpv_opengl_fbo target { int(fbo->handle()), fbo->width(), fbo->height(), 0 };
    int flipY = 0;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_OPENGL_FBO, &target },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpv.renderContextRender(m_context, params);
    QQuickOpenGLUtils::resetOpenGLState();
    if (flags & MPV_RENDER_UPDATE_FRAME)
        QMetaObject::invokeMethod(m_relay.get(), &MpvRelay::frameShown, Qt::QueuedConnection);
}
