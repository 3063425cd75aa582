#include "UiTestSupport.h"

#include <QMetaEnum>
#include <QTest>

using namespace UiTestSupport;

// Every view of the program loads, as the first screen of a real window, without a warning.
class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareProgram(); }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("view");
        const QStringList views = viewNames();
        QVERIFY(views.contains("MainShell"));
        for (const QString &view : views)
            QTest::newRow(qPrintable(view)) << view;
    }
    void loadsWithoutWarnings()
    {
        QFETCH(QString, view);
        WarningCollector collector;
        auto engine = loadView(view);
        QVERIFY2(engine, qPrintable(collector.warnings().join('\n')));
        QVERIFY(waitForFrames(window(*engine))); // bindings settled and first frames drawn
        QVERIFY(currentScreen(*engine));
        QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join('\n')));
    }

    // Every screen that navigation can name opens its own view through the window's stack.
    void everyScreenOpensItsView_data()
    {
        QTest::addColumn<int>("screen");
        const QMetaEnum screens = QMetaEnum::fromType<Screen::Id>();
        for (int i = 0; i < screens.keyCount(); ++i)
            QTest::newRow(screens.key(i)) << screens.value(i);
    }
    void everyScreenOpensItsView()
    {
        QFETCH(int, screen);
        const auto id = Screen::Id(screen);
        WarningCollector collector;
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        Navigation::instance()->push(ScreenRequest { id, {} });
        QTRY_COMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 2);
        const QString shown = QString::fromLatin1(currentScreen(*engine)->metaObject()->className()).section('_', 0, 0);
        QCOMPARE(shown, Screen::viewName(id));
        QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join('\n')));
    }

    // The shared dialog, including its blur, renders without complaint in both directions.
    void confirmDialogLoads()
    {
        WarningCollector collector;
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QVERIFY(QMetaObject::invokeMethod(window(*engine), "goBack"));
        QTRY_VERIFY(findAccessible(window(*engine), "خروج از برنامه"));
        QVERIFY(waitForFrames(window(*engine)));
        QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join('\n')));
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
