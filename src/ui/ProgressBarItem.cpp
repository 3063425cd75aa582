/*
 * Gives a progress bar item its value and an interface through which screen readers can read it.
 * The constructor registers a factory with QAccessible, once per process. When Qt asks for an
 * item's interface, the factory wraps the item in an adapter that keeps no state of its own and
 * answers from the item, its window and its Accessible attached object. setValue() clamps and
 * stores the value, tells QML, then sends an accessibility event, whose receiver can read the new
 * value back through the adapter.
 */
#include "ProgressBarItem.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Qt Quick creates an item's Accessible attached object, which holds its name, description and
// whether it is ignored, as a child object of the item.
QObject *accessibleAttached(const QQuickItem *item)
{
    // The class is private to Qt Quick, so the child is matched by its class name. An item that
    // uses no Accessible property has no such child and gives null.
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

bool isAccessibleItem(const QQuickItem *item)
{
    const QObject *attached = accessibleAttached(item);
    return attached && !attached->property("ignored").toBool();
}

// A progress bar as screen readers see it: a leaf with a name, a description, its place on the
// screen and a value within its range.
class ProgressBarAccessible : public QAccessibleObject, public QAccessibleValueInterface
{
public:
    explicit ProgressBarAccessible(ProgressBarItem *item) : QAccessibleObject(item) { }

    ProgressBarItem *item() const { return static_cast<ProgressBarItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    // The nearest ancestor that screen readers see, as Qt Quick's own items find theirs.
    QAccessibleInterface *parent() const override
    {
        for (QQuickItem *at = item()->parentItem(); at; at = at->parentItem()) {
            if (at == item()->window()->contentItem())
                break;
            if (isAccessibleItem(at))
                return QAccessible::queryAccessibleInterface(at);
        }
        return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const QObject *attached = accessibleAttached(item());
        if (!attached)
            return {};
        switch (t) {
        case QAccessible::Name:
            return attached->property("name").toString();
        case QAccessible::Description:
            return attached->property("description").toString();
        case QAccessible::Value:
            // Rounded to a whole percent: 0.456 becomes 45.6 and is read as "46%".
            return QString::number(qRound(item()->value() * 100)) + QLatin1Char('%');
        default:
            return {};
        }
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !item()->isVisible();
        s.readOnly = true;
        if (const QQuickWindow *w = item()->window()) {
            // An empty rectangle intersects nothing, so a bar of zero width or height counts as
            // off screen. Without a window the flag stays false.
            const QRectF onScene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
            s.offscreen = !onScene.intersects(QRectF(QPointF(0, 0), w->size()));
        }
        return s;
    }
    QRect rect() const override
    {
        const QQuickWindow *w = item()->window();
        if (!w || !item()->isVisible())
            return {};
        const QRectF onScene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return QRect(w->mapToGlobal(onScene.topLeft().toPoint()), onScene.size().toSize());
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The value interface is the second base class, so the cast must shift the pointer to that
        // part of the object; a plain `this` would point at the wrong one.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    QVariant currentValue() const override { return item()->value(); }
    void setCurrentValue(const QVariant &) override { } // shows progress; nobody sets it
    QVariant maximumValue() const override { return item()->maximumValue(); }
    QVariant minimumValue() const override { return item()->minimumValue(); }
    QVariant minimumStepSize() const override { return 0.0; }
};

QAccessibleInterface *progressBarFactory(const QString &, QObject *object)
{
    // Null for other objects lets Qt go on to the next factory.
    if (auto *item = qobject_cast<ProgressBarItem *>(object))
        return new ProgressBarAccessible(item);
    return nullptr;
}

}

ProgressBarItem::ProgressBarItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Installed after Qt Quick's own factory, so it is asked first for these items.
    static const bool installed = [] {
        QAccessible::installFactory(progressBarFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

void ProgressBarItem::setValue(qreal value)
{
    value = std::clamp<qreal>(value, 0, 1);
    // qFuzzyCompare() is relative and useless next to 0, so both sides are shifted to between 1
    // and 2.
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    emit valueChanged();
    // Sent after m_value is stored, so a reader that asks back gets the new value.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}
