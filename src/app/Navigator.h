#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The program's single navigation stack, as requests. Screens and their models ask for moves
// here; RootApp's StackView carries them out. A screen is named by its QML file.
class Navigator : public QObject
{
    Q_OBJECT

public:
    explicit Navigator(QObject *parent = nullptr);

    Q_INVOKABLE void push(const QString &screen, const QVariantMap &props = {});
    // Puts `screen` in place of the top screen.
    Q_INVOKABLE void replace(const QString &screen, const QVariantMap &props = {});
    // Removes every screen and shows only `screen`.
    Q_INVOKABLE void clear(const QString &screen, const QVariantMap &props = {});
    Q_INVOKABLE void pop();
    // A back navigation (Esc, Alt+Left, the mouse's back button): pops, unless the top screen
    // refuses, in which case it asks whether to leave the program.
    Q_INVOKABLE void back();

    static Navigator *instance();

signals:
    void requested(const QString &operation, const QString &screen, const QVariantMap &props);
};
