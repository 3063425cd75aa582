/*
 * Turns each navigation call into one `requested` signal that carries the operation's name as a
 * string. No stack is kept here, so whoever handles the signal must match these exact words.
 */
#include "Navigator.h"


Navigator::Navigator(QObject *parent) : QObject(parent) { }

void Navigator::push(const QString &screen, const QVariantMap &props)
{
    emit requested(QStringLiteral("push"), screen, props);
}

void Navigator::replace(const QString &screen, const QVariantMap &props)
{
    emit requested(QStringLiteral("replace"), screen, props);
}

void Navigator::clear(const QString &screen, const QVariantMap &props)
{
    emit requested(QStringLiteral("clear"), screen, props);
}

void Navigator::pop()
{
    emit requested(QStringLiteral("pop"), {}, {});
}

void Navigator::back()
{
    emit requested(QStringLiteral("back"), {}, {});
}

Navigator *Navigator::instance()
{
    // Built on the first call; later calls return the same object.
    static Navigator navigator;
    return &navigator;
}

