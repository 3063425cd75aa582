#include "UiTestSupport.h"

#include <QMetaEnum>
#include <QTest>

using namespace UiTestSupport;

namespace {

// One request of each builder, with values that show whether they arrived. The addresses lead
// nowhere, so the player and the download end at once.
QList<std::pair<const char *, ScreenRequest>> screenRequests()
{
    return {
        { "start, restarted", Screens::start(true) },
        { "update", Screens::update("نسخه تازه", "http://127.0.0.1:9/setup.exe", QString(64, u'a')) },
        { "welcome", Screens::welcome() },
        { "main shell", Screens::mainShell() },
        { "settings", Screens::settings() },
        { "email verification", Screens::emailVerification("reader@example.test") },
        { "password reset", Screens::passwordReset() },
        { "title", Screens::title(5, "Frieren") },
        { "section grid", Screens::sectionGrid("/archive/latest", "جدیدترین") },
        { "genre", Screens::genre("slice-of-life", "Slice of Life") },
        { "player", Screens::player("http://127.0.0.1:9/episode.mkv") },
        { "player, a season", Screens::player(EpisodeQueue { { { "قسمت ۱", "http://127.0.0.1:9/e1.mkv" },
                                                               { "قسمت ۲", "http://127.0.0.1:9/e2.mkv" } },
                                                             1 }) },
        { "download", Screens::download("http://127.0.0.1:9/episode.mkv", "episode.mkv") },
        { "policy text", Screens::policyText("قوانین", "متن") },
    };
}

}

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

    // Every key a screen request carries is a property its view declares, and arrives there: a
    // key spelled differently on either side would be dropped without a word.
    void everyRequestFitsItsView_data()
    {
        QTest::addColumn<int>("request");
        const QList<std::pair<const char *, ScreenRequest>> requests = screenRequests();
        for (qsizetype i = 0; i < requests.size(); ++i)
            QTest::newRow(requests.at(i).first) << int(i);
    }
    void everyRequestFitsItsView()
    {
        QFETCH(int, request);
        const ScreenRequest wanted = screenRequests().at(request).second;
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        Navigation::instance()->push(wanted);
        QTRY_COMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 2);
        QQuickItem *screen = currentScreen(*engine);
        QVERIFY(screen);
        for (auto it = wanted.properties.cbegin(); it != wanted.properties.cend(); ++it) {
            QVERIFY2(screen->metaObject()->indexOfProperty(qPrintable(it.key())) >= 0,
                     qPrintable(QStringLiteral("%1 declares no property %2").arg(Screen::viewName(wanted.screen), it.key())));
            const QVariant arrived = screen->property(qPrintable(it.key()));
            if (it.value().metaType() == QMetaType::fromType<EpisodeQueue>())
                QVERIFY(arrived.value<EpisodeQueue>() == it.value().value<EpisodeQueue>());
            else
                QCOMPARE(arrived.toString(), it.value().toString());
        }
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
