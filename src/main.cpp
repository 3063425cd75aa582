#include "AppSettings.h"
#include "Config.h"
#include "SecureStore.h"
#include "SettingsStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(ZorvanePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zorvane"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.2.0"));

    const auto parsed = Config::parse(app.arguments(), QProcessEnvironment::systemEnvironment(), QString());
    if (parsed.helpRequested) {
        std::fputs(qPrintable(parsed.helpText), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "zorvane: %s\n", qPrintable(parsed.error));
        return 2;
    }
    Config config(parsed.values);
    Config::setInstance(&config);
    AppSettings settings;
    AppSettings::setInstance(&settings);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Zorvane/RootApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
