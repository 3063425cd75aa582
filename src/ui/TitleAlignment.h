#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which side a title sits on: Latin titles read from the left, Persian ones (and titles of digits
// only) from the right, and an empty title takes the start side of the right-to-left layout.
class TitleAlignment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Side { Start, Left, Right };
    Q_ENUM(Side)

    explicit TitleAlignment(QObject *parent = nullptr) : QObject(parent) { }

    static Side of(const QString &text);
    // The side as a physical Qt::AlignLeft or Qt::AlignRight, start being the right in our layout.
    // Views that use it turn layout mirroring off for that text, so the side is not flipped again.
    Q_INVOKABLE static int horizontal(const QString &text);
};
