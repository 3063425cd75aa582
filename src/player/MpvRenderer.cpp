#include "MpvRenderer.h"

#include "MpvItem.h"
#include "MpvLibrary.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QtQuick/qquickopenglutils.h>

#include <mpv/render_gl.h>

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}
}

MpvRenderer::MpvRenderer(std::shared_ptr<MpvRelay> relay, QQuickWindow *window) : m_relay(std::move(relay))
{
    // Told on the render thread as each frame reaches the screen: mpv times its frames by it.
    m_swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
        if (m_context)
            MpvLibrary::api().renderContextReportSwap(m_context);
    }, Qt::DirectConnection);
}

MpvRenderer::~MpvRenderer()
{
    QObject::disconnect(m_swaps);
    // The render context goes first, with the graphics context current; only then the core.
    freeContext();
    m_handle.reset();
}

void MpvRenderer::synchronize(const MpvHandle &handle, const QSizeF &itemSize)
{
    if (!m_handle)
        m_handle = handle;
    m_itemSize = itemSize;
}

void MpvRenderer::releaseResources()
{
    // The graphics context is going; the next frame makes a new render context for the same core.
    freeContext();
}

void MpvRenderer::freeContext()
{
    m_offCorner.reset();
    if (m_context)
        MpvLibrary::api().renderContextFree(m_context);
    m_context = nullptr;
}

QSGRenderNode::StateFlags MpvRenderer::changedStates() const
{
    return ViewportState | ScissorState | BlendState | ColorState | RenderTargetState;
}

QSGRenderNode::RenderingFlags MpvRenderer::flags() const
{
    // Not depth-aware on purpose: the scene is then drawn strictly back to front, so an opaque
    // item above the video (the title bar over a full-screen picture) is drawn after it.
    return BoundedRectRendering | OpaqueRendering;
}

QRectF MpvRenderer::rect() const
{
    return QRectF(QPointF(0, 0), m_itemSize);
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

QRect MpvRenderer::targetRect(const RenderState *state) const
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    GLint viewport[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    // The scene's projection takes the item to normalised coordinates; the viewport to pixels.
    const QMatrix4x4 toDevice = *state->projectionMatrix() * m_matrix;
    const QPointF a = toDevice.map(QPointF(0, 0));
    const QPointF b = toDevice.map(QPointF(m_itemSize.width(), m_itemSize.height()));
    auto pixelX = [&](qreal x) { return viewport[0] + (x + 1) / 2 * viewport[2]; };
    auto pixelY = [&](qreal y) { return viewport[1] + (y + 1) / 2 * viewport[3]; };
    const QPointF low(std::min(pixelX(a.x()), pixelX(b.x())), std::min(pixelY(a.y()), pixelY(b.y())));
    const QPointF high(std::max(pixelX(a.x()), pixelX(b.x())), std::max(pixelY(a.y()), pixelY(b.y())));
    const QPoint corner(qRound(low.x()), qRound(low.y()));
    return QRect(corner, QPoint(qRound(high.x()), qRound(high.y())) - QPoint(1, 1));
}

void MpvRenderer::prepare()
{
    // Qt 6.4 points matrix() at a copy that is gone again by the time render() runs.
    if (const QMatrix4x4 *current = matrix())
        m_matrix = *current;
}

void MpvRenderer::render(const RenderState *state)
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions *gl = current->extraFunctions();
    const QRect target = targetRect(state);
    if (m_largestTarget == 0)
        gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_largestTarget);
    // Nothing to draw, or a place no framebuffer could hold (the item scaled out of all measure).
    if (target.isEmpty() || target.width() > m_largestTarget || target.height() > m_largestTarget)
        return;
    GLint bound = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);

    if (!m_context && m_handle && !m_failed)
        m_failed = !makeContext();
    if (!m_context) {
        // Black until there is a picture.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(target.x(), target.y(), target.width(), target.height());
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
        return;
    }

    const MpvApi &mpv = MpvLibrary::api();
    const uint64_t flags = mpv.renderContextUpdate(m_context);
    const bool atCorner = target.topLeft() == QPoint(0, 0);
    if (atCorner)
        m_offCorner.reset();
    else if (!m_offCorner || m_offCorner->size() != target.size())
        m_offCorner = std::make_unique<QOpenGLFramebufferObject>(target.size());

    // Both the window's framebuffer and our own have their origin at the lower left.
    mpv_opengl_fbo fbo { atCorner ? int(bound) : int(m_offCorner->handle()), target.width(), target.height(), 0 };
    int flipY = 1;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_OPENGL_FBO, &fbo },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    // mpv takes OpenGL's default state for granted; the scene leaves whatever its last draw set,
    // and blending left on dims the picture.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mpv.renderContextRender(m_context, params);
    if (!atCorner) {
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_offCorner->handle());
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
        gl->glBlitFramebuffer(0, 0, target.width(), target.height(), target.x(), target.y(),
                              target.x() + target.width(), target.y() + target.height(), GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
    }
    // mpv leaves its own state behind; the scene goes on drawing into the framebuffer it had bound.
    QQuickOpenGLUtils::resetOpenGLState();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    if (flags & MPV_RENDER_UPDATE_FRAME)
        QMetaObject::invokeMethod(m_relay.get(), &MpvRelay::frameShown, Qt::QueuedConnection);
}
