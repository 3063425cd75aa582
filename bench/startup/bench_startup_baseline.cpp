// The start-up benchmark's yardstick: the least a Qt Quick program does to show a window. Same
// graphics API and window size as Zorvane, one rectangle and one line of text; it prints
// `first-frame` at the first frame it swaps and exits.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Window
Window {
    width: 1280
    height: 800
    visible: true
    title: "baseline"
    Rectangle {
        anchors.fill: parent
        color: "#fef7ff"
        Text {
            anchors.centerIn: parent
            text: "Hello"
            font.pixelSize: 32
        }
    }
}
)"));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    // A second swap can be queued before the exit is handled; the line is printed once.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        static bool reported = false;
        if (reported)
            return;
        reported = true;
        std::puts("first-frame");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    return app.exec();
}
