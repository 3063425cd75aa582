#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Gives memory the program has freed back to the system once its window has drawn nothing for a
// while, after letting go of the decoded pictures that no view shows. Loading a page frees much
// more than it keeps (downloaded bodies, pictures before their upload, parsed answers), and the C
// library holds on to freed pages until told otherwise.
class IdleMemoryTrim : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    static constexpr int QuietMs = 2000;

    explicit IdleMemoryTrim(QObject *parent = nullptr);

    // Called once the first frame is on screen, before any picture is decoded: from then on,
    // blocks of 128 KiB and more (decoded pictures, texture data) get pages of their own and go
    // back to the system when freed. By default the C library raises that bound to the largest
    // block freed so far, and pictures scrolled past then leave the heap full of holes that no
    // trim can return. Not earlier: with the bound fixed, the graphics driver's many large blocks
    // while it loads and draws the first frame would each be a mapping of their own.
    static void keepLargeBlocksApart();

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // How many times memory was given back.
    int trims() const { return m_trims; }

signals:
    void windowChanged();

private:
    void frameSwapped();
    void check();

    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_pending;
    qint64 m_lastFrameMs = 0;
    int m_trims = 0;
};
