#include "MpvItem.h"

#include "MpvRenderer.h"

void MpvRelay::requestUpdate()
{
    if (m_item)
        m_item->update();
}

void MpvRelay::contextMade(bool ok, const QString &message)
{
    if (!m_item)
        return;
    if (!ok) {
        emit m_item->renderFailed(message);
        return;
    }
    if (!m_item->m_renderReady) {
        m_item->m_renderReady = true;
        emit m_item->renderReadyChanged();
    }
}

void MpvRelay::frameShown()
{
    if (!m_item)
        return;
    ++m_item->m_framesShown;
    emit m_item->framesShownChanged();
}

MpvItem::MpvItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_relay(new MpvRelay(this), [](MpvRelay *relay) { relay->deleteLater(); })
{
    setFlag(ItemHasContents);
}

MpvItem::~MpvItem() = default;

QSGNode *MpvItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // On the render thread while this thread waits. The node lives until the item leaves the
    // scene or the scene's graphics go; either way it frees the render context on that thread.
    auto *video = static_cast<MpvRenderer *>(node);
    if (!video)
        video = new MpvRenderer(m_relay, window());
    video->synchronize(m_handle, size());
    video->markDirty(QSGNode::DirtyMaterial);
    return video;
}

void MpvItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void MpvItem::setController(QObject *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (auto *mpv = qobject_cast<MpvController *>(controller))
        connect(mpv, &MpvController::started, this, &MpvItem::takeHandle);
    emit controllerChanged();
}

void MpvItem::takeHandle(const MpvHandle &handle)
{
    // The render node picks the core up at its next synchronisation and makes its context then.
    if (!m_handle)
        m_handle = handle;
    update();
}
