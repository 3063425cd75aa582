#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether any of the program's windows can be seen: shown, not minimised, and exposed by the
// window system. Animations, the carousel and anything else that only exists to be looked at
// stop while it is false, so a program left minimised all evening draws nothing and costs nothing.
class WindowPresence : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    // One per process; QML's singleton is this same object.
    static WindowPresence *instance();
    static WindowPresence *create(QQmlEngine *, QJSEngine *);

    bool shown() const { return m_shown; }

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowPresence();
    void update();

    bool m_shown = false;
};
