#pragma once

#include "MpvController.h"

#include <QQuickFramebufferObject>
#include <QSize>

#include <memory>

class MpvRelay;
struct mpv_render_context;

// Lives on the render thread and owns the render context: made on the first frame after the core
// exists, drawn into the item's framebuffer on each frame mpv asks for, and freed here, on the
// render thread, before this renderer lets go of the core.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(std::shared_ptr<MpvRelay> relay);
    ~MpvRenderer() override;

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void synchronize(QQuickFramebufferObject *item) override;
    void render() override;

private:
    bool makeContext();
    static void onUpdate(void *relay);

    std::shared_ptr<MpvRelay> m_relay;
    MpvHandle m_handle;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    QSize m_drawnSize; // the framebuffer size last drawn at
};
