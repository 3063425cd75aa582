#include "Navigation.h"
#include "UiTestSupport.h"

#include <QPointer>
#include <QQmlComponent>
#include <QSignalSpy>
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

    // Each message goes after its own four seconds on the host's real timer, also when the next
    // one is already waiting and when it repeats the previous text.
    void eachMessageTimesOutInTurn_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("two") << QStringList { "به لیست تماشا اضافه شد", "خطا در بروزرسانی لیست تماشا" };
        QTest::newRow("three") << QStringList { "یک", "دو", "سه" };
        QTest::newRow("same text twice") << QStringList { "تکرار", "تکرار" };
    }
    void eachMessageTimesOutInTurn()
    {
        QFETCH(QStringList, messages);
        QQuickItem *screen = currentScreen(*m_engine);
        QObject *timer = findItem(window(*m_engine)->contentItem(), "snackBar")->findChild<QObject *>("snackBarTimer");
        QVERIFY(timer);
        QSignalSpy fired(timer, SIGNAL(triggered()));
        for (const QString &text : messages)
            show(text, screen);
        for (int i = 0; i < messages.size(); ++i) {
            QCOMPARE(shown(), messages.at(i));
            QVERIFY(timer->property("running").toBool());
            // Well within two message durations: a message that never times out fails here.
            QTRY_COMPARE_WITH_TIMEOUT(fired.count(), i + 1, 9000);
        }
        QCOMPARE(shown(), QString());
        QVERIFY(!timer->property("running").toBool());
        // A message after a quiet spell is timed too.
        show("دوباره", screen);
        QVERIFY(timer->property("running").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QString(), 9000);
    }

    // A screen destroyed by a stack clear takes its messages with it: the one on show and the
    // ones waiting. A message given no owner is not mistaken for one whose owner is gone.
    void droppedWhenTheirScreenIsDestroyed()
    {
        WarningCollector collector;
        QPointer<QQuickItem> welcome = currentScreen(*m_engine);
        QObject *timer = findItem(window(*m_engine)->contentItem(), "snackBar")->findChild<QObject *>("snackBarTimer");
        QVERIFY(timer);
        QSignalSpy fired(timer, SIGNAL(triggered()));
        show("روی خوش‌آمد", welcome);
        show("در صف خوش‌آمد", welcome);
        show("برای همه", nullptr);
        QCOMPARE(shown(), QString("روی خوش‌آمد"));
        Navigation::instance()->clear(Screens::settings());
        QTRY_VERIFY(!welcome);
        QTRY_COMPARE(shown(), QString("برای همه"));
        QCOMPARE(fired.count(), 0); // dropped when its screen went, not when its time ran out
        QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join('\n')));
    }
};

QTEST_MAIN(TestSnackBars)
#include "tst_snackbars.moc"
