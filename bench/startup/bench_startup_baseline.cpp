// The start-up benchmark's yardstick: the least a Qt Quick program does to show a window. Same
// graphics API and window size as Zorvane, one rectangle and one line of text; it prints
// `first-frame` at the first frame it swaps and exits.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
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
    // Told on the render thread as the frame is swapped, as Zorvane tells it; the line is printed
    // once, whatever swaps follow before the exit is handled.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        static std::atomic_bool reported = false;
        if (reported.exchange(true))
            return;
        std::puts("first-frame");
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    return app.exec();
}
