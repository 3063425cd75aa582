#include "Navigation.h"
#include "UiTestSupport.h"

#include <QQmlComponent>
#include <QTest>

using namespace UiTestSupport;

// The one snack-bar service: messages wait their turn, and a message whose screen is no longer
// shown is dropped, whether it is waiting or already on show.
class TestSnackBars : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QObject *m_service = nullptr;

    QString shown() const
    {
        return m_service->property("currentText").toString();
    }
    void show(const QString &text, QObject *owner)
    {
        QMetaObject::invokeMethod(m_service, "show", Q_ARG(QVariant, text), Q_ARG(QVariant, QVariant::fromValue(owner)));
    }

private slots:
    void init()
    {
        m_engine = loadRoot(Screens::welcome());
        QVERIFY(m_engine);
        // The singleton as the views see it.
        QQmlComponent probe(m_engine.get());
        probe.setData("import QtQuick\nQtObject { property var service: SnackBars }", QUrl("qrc:/Zorvane/Probe.qml"));
        std::unique_ptr<QObject> object(probe.create());
        QVERIFY2(object, qPrintable(probe.errorString()));
        m_service = object->property("service").value<QObject *>();
        QVERIFY(m_service);
    }
    void cleanup()
    {
        QMetaObject::invokeMethod(m_service, "next");
        m_engine.reset();
    }

    void messagesWaitTheirTurn()
    {
        QQuickItem *screen = currentScreen(*m_engine);
        show("یک", screen);
        show("دو", screen);
        QCOMPARE(shown(), QString("یک"));
        QTRY_VERIFY(findAccessible(window(*m_engine), "یک"));
        QMetaObject::invokeMethod(m_service, "next"); // what the four-second timer does
        QCOMPARE(shown(), QString("دو"));
        QMetaObject::invokeMethod(m_service, "next");
        QCOMPARE(shown(), QString());
    }

    void droppedWhenTheirScreenIsGone()
    {
        WarningCollector collector;
        QQuickItem *welcome = currentScreen(*m_engine);
        show("روی خوش‌آمد", welcome);
        show("هم روی خوش‌آمد", welcome);
        QCOMPARE(shown(), QString("روی خوش‌آمد"));
        // Another screen covers the welcome screen: the message on show and the waiting one go.
        Navigation::instance()->push(Screens::settings());
        QTRY_COMPARE(shown(), QString());
        // A message without an owner belongs to the whole window and always shows.
        show("برای همه", nullptr);
        QCOMPARE(shown(), QString("برای همه"));
        QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join('\n')));
    }
};

QTEST_MAIN(TestSnackBars)
#include "tst_snackbars.moc"
