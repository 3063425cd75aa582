#pragma once

#include "AppSettings.h"
#include "Config.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "ui/Theme.h"

#include <QJSEngine>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The program-wide objects as QML singletons. Each exists once, put in force by start-up (or a
// test's fixture); QML must be handed that object. Registering the classes themselves would let Qt 6.4 build
// a fresh copy from their default constructors, which nothing else would ever see.

// The engine must not delete what start-up owns.
template<typename T>
T *sharedWithQml(T *object)
{
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct AppSettingsForQml
{
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON
public:
    static AppSettings *create(QQmlEngine *, QJSEngine *) { return sharedWithQml(AppSettings::instance()); }
};

struct ConfigForQml
{
    Q_GADGET
    QML_FOREIGN(Config)
    QML_NAMED_ELEMENT(Config)
    QML_SINGLETON
public:
    static Config *create(QQmlEngine *, QJSEngine *) { return sharedWithQml(Config::instance()); }
};

struct SessionStoreForQml
{
    Q_GADGET
    QML_FOREIGN(SessionStore)
    QML_NAMED_ELEMENT(SessionStore)
    QML_SINGLETON
public:
    static SessionStore *create(QQmlEngine *, QJSEngine *) { return sharedWithQml(SessionStore::instance()); }
};

struct ThemeForQml
{
    Q_GADGET
    QML_FOREIGN(Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static Theme *create(QQmlEngine *, QJSEngine *) { return sharedWithQml(Theme::instance()); }
};

struct NavigatorForQml
{
    Q_GADGET
    QML_FOREIGN(Navigation)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static Navigation *create(QQmlEngine *, QJSEngine *) { return sharedWithQml(Navigation::instance()); }
};
