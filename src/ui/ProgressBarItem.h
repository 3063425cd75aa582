#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The base of our progress bars: a value from 0 to 1 that screen readers read as a progress bar's
// value. Qt 6.4 gives Qt Quick items a value to read only for sliders, spin boxes, dials and
// scroll bars, so a progress bar would be announced by its name alone; this item brings its own
// accessible interface with the value, its range, and a notice at every change.
class ProgressBarItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal minimumValue READ minimumValue CONSTANT)
    Q_PROPERTY(qreal maximumValue READ maximumValue CONSTANT)

public:
    explicit ProgressBarItem(QQuickItem *parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);
    qreal minimumValue() const { return 0; }
    qreal maximumValue() const { return 1; }

signals:
    void valueChanged();

private:
    qreal m_value = 0;
};
