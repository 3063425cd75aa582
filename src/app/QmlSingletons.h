#pragma once

#include "AppSettings.h"
#include "Config.h"
#include "Navigator.h"
#include "SessionStore.h"
#include "ui/Theme.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The program-wide objects as QML singletons. Each exists once, made by start-up (or on first
// use); QML must be handed that object. Registering the classes themselves would let Qt 6.4 build
// a fresh copy from their default constructors, which nothing else would ever see.

struct AppSettingsForQml
{
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON
public:
    static AppSettings *create(QQmlEngine *engine, QJSEngine *js) { return AppSettings::create(engine, js); }
};

struct ConfigForQml
{
    Q_GADGET
    QML_FOREIGN(Config)
    QML_NAMED_ELEMENT(Config)
    QML_SINGLETON
public:
    static Config *create(QQmlEngine *engine, QJSEngine *js) { return Config::create(engine, js); }
};

struct SessionStoreForQml
{
    Q_GADGET
    QML_FOREIGN(SessionStore)
    QML_NAMED_ELEMENT(SessionStore)
    QML_SINGLETON
public:
    static SessionStore *create(QQmlEngine *engine, QJSEngine *js) { return SessionStore::create(engine, js); }
};

struct ThemeForQml
{
    Q_GADGET
    QML_FOREIGN(Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static Theme *create(QQmlEngine *engine, QJSEngine *js) { return Theme::create(engine, js); }
};

struct NavigatorForQml
{
    Q_GADGET
    QML_FOREIGN(Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static Navigator *create(QQmlEngine *engine, QJSEngine *js) { return Navigator::create(engine, js); }
};
