#pragma once

#include "MpvController.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvItem;

// Carries what the render thread and mpv's threads have to say to the item over to the interface
// thread. The renderer holds it until its render context is gone, so mpv never calls into a
// destroyed object; the item may go first.
class MpvRelay : public QObject
{
    Q_OBJECT

public:
    explicit MpvRelay(MpvItem *item) : m_item(item) { }

public slots:
    void requestUpdate();
    void contextMade(bool ok, const QString &message);
    void frameShown();

private:
    QPointer<MpvItem> m_item;
};

// The video view: draws one mpv core's picture through the render API (OpenGL), fitted and centred
// on black by mpv. It is the QML-facing half; the render node behind it owns the render context.
class MpvItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The controller whose core is drawn (a PlayerModel's `controller`).
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The render context exists: the core may now open files.
    Q_PROPERTY(bool renderReady READ renderReady NOTIFY renderReadyChanged)
    // Video frames drawn so far.
    Q_PROPERTY(int framesShown READ framesShown NOTIFY framesShownChanged)

public:
    explicit MpvItem(QQuickItem *parent = nullptr);
    ~MpvItem() override;

    QObject *controller() const { return m_controller; }
    void setController(QObject *controller);
    bool renderReady() const { return m_renderReady; }
    int framesShown() const { return m_framesShown; }
    MpvHandle handle() const { return m_handle; }

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

signals:
    void controllerChanged();
    void renderReadyChanged();
    void framesShownChanged();
    // The render context could not be made; the picture cannot be drawn.
    void renderFailed(const QString &message);

private:
    friend class MpvRelay;
    void takeHandle(const MpvHandle &handle);

    QPointer<QObject> m_controller;
    MpvHandle m_handle;
    std::shared_ptr<MpvRelay> m_relay;
    bool m_renderReady = false;
    int m_framesShown = 0;
};
