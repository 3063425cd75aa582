#pragma once

#include "MpvController.h"

#include <QMatrix4x4>
#include <QRect>
#include <QSGRenderNode>

#include <memory>

class MpvRelay;
class QOpenGLFramebufferObject;
class QQuickWindow;
struct mpv_render_context;

// The video in the scene graph. Lives on the render thread and owns the render context: made on
// the first frame after the core exists, and freed here, on the render thread with the graphics
// context current, before this node lets go of the core.
//
// mpv draws straight into the window's framebuffer, in the scene's stacking order, so whatever
// lies above the video (controls, subtitles, cards) is drawn over it afterwards. No copy of each
// frame is kept and drawn again: that second full-size pass cost as much as mpv's own drawing.
// mpv can only draw at the framebuffer's corner, which is where the player's picture sits (the
// lower edge, the full width). While the item is elsewhere (a page sliding in) the picture goes
// through a framebuffer of its own and is copied into place.
class MpvRenderer : public QSGRenderNode
{
public:
    MpvRenderer(std::shared_ptr<MpvRelay> relay, QQuickWindow *window);
    ~MpvRenderer() override;

    // While the interface thread waits: the core to draw and the item's size.
    void synchronize(const MpvHandle &handle, const QSizeF &itemSize);

    void prepare() override;
    void render(const RenderState *state) override;
    void releaseResources() override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    bool makeContext();
    void freeContext();
    // Where the item lies in the bound framebuffer, in its pixels (origin at the lower left).
    QRect targetRect(const RenderState *state) const;
    static void onUpdate(void *relay);

    std::shared_ptr<MpvRelay> m_relay;
    MpvHandle m_handle;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    int m_largestTarget = 0; // the graphics context's largest texture side, read on the first frame
    QSizeF m_itemSize;
    QMatrix4x4 m_matrix; // the item's place in the scene, as of this frame
    QMetaObject::Connection m_swaps;
    std::unique_ptr<QOpenGLFramebufferObject> m_offCorner; // only while the item is not at the corner
};
