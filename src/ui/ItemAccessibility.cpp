#include "ItemAccessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

// Qt Quick's interface for an item, with the one state it leaves out. The AT-SPI bridge turns
// "not disabled" into ENABLED and SENSITIVE, so without this every control is announced as usable.
class ItemAccessible : public QAccessibleQuickItem
{
public:
    explicit ItemAccessible(QQuickItem *item) : QAccessibleQuickItem(item) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleQuickItem::state();
        s.disabled = !item()->isEnabled(); // isEnabled() already counts disabled ancestors
        return s;
    }

    // Qt lists hidden items too, only marked invisible; a screen reader should not meet what is
    // not on screen (the shell's other pages, a closed panel), so hidden children are left out.
    // Links of a text come first, as Qt orders them.
    int childCount() const override { return linkCount() + shownChildren().size(); }
    QAccessibleInterface *child(int index) const override
    {
        const int links = linkCount();
        if (index < links)
            return QAccessibleQuickItem::child(index);
        const QList<QQuickItem *> shown = shownChildren();
        index -= links;
        return index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int links = linkCount();
        const int index = shownChildren().indexOf(qobject_cast<QQuickItem *>(child->object()));
        if (index >= 0)
            return links + index;
        const int link = QAccessibleQuickItem::indexOfChild(child);
        return link >= 0 && link < links ? link : -1;
    }

private:
    int linkCount() const { return QAccessibleQuickItem::childCount() - int(childItems().size()); }
    QList<QQuickItem *> shownChildren() const
    {
        QList<QQuickItem *> shown = childItems();
        // isVisible() is false under any hidden ancestor too.
        shown.removeIf([](const QQuickItem *child) { return !child->isVisible(); });
        return shown;
    }
};

// A screen reader keeps what it learnt of an object until told it changed.
void announceEnabledChange(QQuickItem *item)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *itemFactory(const QString &className, QObject *object)
{
    // Qt asks the factories for each class of an object, most derived first. Answering only at
    // QQuickItem, where Qt Quick's own factory answers, leaves the more particular interfaces to
    // their makers: Qt's for pages and popups, ours for progress bars.
    if (className != QLatin1String("QQuickItem"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr; // as Qt Quick's factory: such an item is not in the tree
    // Qt keeps one interface per object for the object's life, so this connects once.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] { announceEnabledChange(item); });
    return new ItemAccessible(item);
}

}

void ItemAccessibility::install()
{
    // Factories installed later are asked first; Qt Quick installs its own when its library loads.
    static const bool installed = [] {
        QAccessible::installFactory(itemFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
