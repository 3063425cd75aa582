#include "Config.h"
#include "BuiltInTexts.h"
#include "InformationContent.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ThemeController.h"
#include "ThemePalette.h"
#include "UiTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/SystemColors.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QJSValue>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace UiTestSupport;

namespace {

// Receives what the desktop would open, so no browser starts during tests.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

const QString kConfirm = QStringLiteral("تایید");
const QString kCancel = QStringLiteral("لغو");
const QString kDataSaverOff = QStringLiteral("حالت ذخیره داده غیرفعال شد.");
const QString kRestored = QStringLiteral("تنظیمات به حالت پیش‌فرض بازگردانده شد.");

QString screenName(QQuickItem *screen)
{
    return screen ? QString::fromLatin1(screen->metaObject()->className()).section('_', 0, 0) : QString();
}

bool disabled(QWindow *w, const QString &name)
{
    QAccessibleInterface *node = findAccessible(w, name);
    auto *item = node ? qobject_cast<QQuickItem *>(node->object()) : nullptr;
    return item && !item->isEnabled();
}

}

// The settings screen and the information pages in a real window: what the switches allow, the
// colour grid re-theming the program, the confirmations and their messages, links and copying.
class TestSettingsView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<SystemColors> m_system;
    std::unique_ptr<ThemeController> m_themes;
    UrlCatcher m_desktop;

    void put(const SettingsValues &values)
    {
        AppSettings &s = m_program->settings();
        s.setUseSystemTheme(values.useSystemTheme);
        s.setIsDark(values.isDark);
        s.setUseSystemColor(values.useSystemColor);
        s.setColorIndex(values.colorIndex);
        s.setDataSaverEnabled(values.dataSaverEnabled);
    }
    static std::unique_ptr<QQmlApplicationEngine> openSettings()
    {
        auto engine = loadView(QStringLiteral("SettingsScreen"));
        if (engine && !waitForFrames(window(*engine)))
            return nullptr;
        return engine;
    }
    // The message the snack bar shows now, as screen readers hear it.
    static QString snackBarText(QQmlApplicationEngine &engine)
    {
        QString text;
        visitAccessible(window(engine), [&](QAccessibleInterface *node) {
            if (node->role() == QAccessible::AlertMessage && !node->state().invisible)
                text = node->text(QAccessible::Name);
        });
        return text;
    }

private slots:
    void initTestCase()
    {
        // Clearing the cache works on the test's own folders, never a user's.
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::useIsolatedSecureStore(QStringLiteral("settingsview"));
        TestSupport::wipeSecureStore();
        // Nothing answers on the catalogue's port: the shell's session check has no session to check.
        ConfigValues values = TestSupport::ProgramFixture::configFor(
                QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        m_program = std::make_unique<TestSupport::ProgramFixture>(values);
        m_system = std::make_unique<SystemColors>();
        m_themes = std::make_unique<ThemeController>(&m_program->settings(), m_system.get(), Theme::instance());
        for (const char *scheme : { "http", "https" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_desktop, "open");
        prepareProgram();
    }
    void init()
    {
        put({});
        m_desktop.opened.clear();
    }
    void cleanupTestCase()
    {
        for (const char *scheme : { "http", "https" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        m_themes.reset();
        m_program.reset();
        TestSupport::wipeSecureStore();
    }

    // The shell's settings button and the profile page's both open the screen.
    void openedFromShellAndProfile_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("shell") << "MainShell";
        QTest::newRow("profile") << "ProfileScreen";
    }
    void openedFromShellAndProfile()
    {
        QFETCH(QString, view);
        auto engine = loadView(view);
        QVERIFY(engine);
        QVERIFY(pressAccessible(window(*engine), QStringLiteral("تنظیمات")));
        QTRY_COMPARE(screenName(currentScreen(*engine)), QStringLiteral("SettingsScreen"));
    }

    // Dark on locks the system-theme switch; turning dark off frees it, and turning it on then
    // locks the dark switch. The theme follows each change.
    void switchesLockEachOther()
    {
        put({ true, 0, false, false, false });
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        const QString system = QStringLiteral("استفاده از تم سیستم");
        const QString dark = QStringLiteral("تم دارک");
        QVERIFY(Theme::instance()->dark());
        QVERIFY(disabled(w, system));
        QVERIFY(!disabled(w, dark));
        QVERIFY(findAccessible(w, dark)->state().checked);
        QVERIFY(disabled(w, QStringLiteral("استفاده از رنگ تم سیستم")));

        QVERIFY(pressAccessible(w, dark));
        QVERIFY(!m_program->settings().isDark());
        QVERIFY(!Theme::instance()->dark());
        QTRY_VERIFY(!disabled(w, system));
        QVERIFY(pressAccessible(w, system));
        QVERIFY(m_program->settings().useSystemTheme());
        QTRY_VERIFY(disabled(w, dark));
        QVERIFY(findAccessible(w, system)->state().checked);
    }

    // A swatch stores its index, the check mark moves to it and the program takes its colours.
    // Tab reaches every swatch, each named by number and colour. While system colours are on the
    // grid is dimmed and takes no press.
    void colourGrid()
    {
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        QVERIFY(!screen->property("colorsExpanded").toBool());
        QVERIFY(pressAccessible(w, QStringLiteral("رنگ‌های تم")));
        QVERIFY(screen->property("colorsExpanded").toBool());

        const QString fifth = QStringLiteral("رنگ ۵، #C2185B");
        QVERIFY(pressAccessible(w, fifth));
        QCOMPARE(m_program->settings().colorIndex(), qint64(4));
        QCOMPARE(Theme::instance()->targetRole(0),
                 QColor::fromRgb(zcolor::tonalSpotScheme(0xFFC2185B, false).role("primary")));
        QTRY_COMPARE(Theme::instance()->primary(), Theme::instance()->targetRole(0));
        QVERIFY(findAccessible(w, fifth)->state().checked);
        QVERIFY(!findAccessible(w, QStringLiteral("رنگ ۱، #EF5350"))->state().checked);
        QVERIFY(findItem(screen, "swatch4")->property("selected").toBool());

        // Tab from the grid's header visits the 36 swatches in palette order.
        auto *header = qobject_cast<QQuickItem *>(findAccessible(w, QStringLiteral("رنگ‌های تم"))->object());
        header->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 36; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            QCOMPARE(w->activeFocusItem(), findItem(screen, QStringLiteral("swatch%1").arg(i)));
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w->activeFocusItem());
            QCOMPARE(node->text(QAccessible::Name),
                     QStringLiteral("رنگ %1، %2")
                         .arg(QLocale(QLocale::Persian).toString(i + 1),
                              QColor::fromRgb(ThemePalette::colors().at(i)).name().toUpper()));
        }
        QTest::keyClick(w, Qt::Key_Space);
        QCOMPARE(m_program->settings().colorIndex(), qint64(35));

        m_program->settings().setUseSystemColor(true);
        QQuickItem *grid = findItem(screen, "colorGrid");
        QTRY_COMPARE(grid->opacity(), 0.5);
        QVERIFY(disabled(w, fifth));
        QVERIFY(pressAccessible(w, fifth)); // a screen reader's press on a disabled swatch
        QCOMPARE(m_program->settings().colorIndex(), qint64(35));
        QTest::mouseClick(w, Qt::LeftButton, {}, findItem(screen, "swatch4")->mapToScene({ 22, 22 }).toPoint());
        QCOMPARE(m_program->settings().colorIndex(), qint64(35));
    }

    // Cancel and a click outside change nothing and say nothing; confirming restores the defaults
    // and shows the data saver's message, then the reset's.
    void restoreDefaultsThroughTheDialog()
    {
        const SettingsValues changed { true, 17, false, true, true };
        put(changed);
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        const QString row = QStringLiteral("بازگردانی به تنظیمات پیش‌فرض");
        const QString title = QStringLiteral("بازگردانی تنظیمات");

        QVERIFY(pressAccessible(w, row));
        QTRY_VERIFY(findAccessible(w, title));
        QVERIFY(pressAccessible(w, kCancel));
        QTRY_VERIFY(!findAccessible(w, title));

        QVERIFY(pressAccessible(w, row));
        QTRY_VERIFY(findAccessible(w, title));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() - 4));
        QTRY_VERIFY(!findAccessible(w, title));
        QTest::qWait(100); // negative check: closing it changes no setting and shows no message
        QCOMPARE(m_program->settings().values(), changed);
        QCOMPARE(snackBarText(*engine), QString());

        QVERIFY(pressAccessible(w, row));
        QTRY_VERIFY(findAccessible(w, title));
        QVERIFY(pressAccessible(w, kConfirm));
        QTRY_VERIFY(!findAccessible(w, title));
        QCOMPARE(m_program->settings().values(), SettingsValues {});
        QTRY_COMPARE(snackBarText(*engine), kDataSaverOff);
        QVERIFY(findAccessible(w, kDataSaverOff));
        QTRY_COMPARE_WITH_TIMEOUT(snackBarText(*engine), kRestored, 12000);
        QVERIFY(!disabled(w, QStringLiteral("رنگ‌های تم")));
    }

    // Clearing the cache asks first, then says it is done.
    void clearCacheThroughTheDialog()
    {
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(pressAccessible(w, QStringLiteral("پاک کردن حافظه پنهان")));
        QTRY_VERIFY(findAccessible(w, QStringLiteral("آیا از پاک کردن حافظه پنهان مطمئن هستید؟")));
        QVERIFY(pressAccessible(w, kConfirm));
        QTRY_COMPARE(snackBarText(*engine), QStringLiteral("حافظه پنهان با موفقیت پاک شد."));
    }

    // The questions open on demand and are closed again on the next opening of the screen; the
    // terms and the privacy policy open in their page, without their markers.
    void informationPages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("terms") << "قوانین و مقررات" << BuiltInTexts::terms();
        QTest::newRow("privacy") << "سیاست حریم خصوصی" << BuiltInTexts::privacy();
    }
    void informationPages()
    {
        QFETCH(QString, row);
        QFETCH(QString, text);
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        const QString question = BuiltInTexts::faq().first().question;
        QVERIFY(!findAccessible(w, question));
        QVERIFY(pressAccessible(w, QStringLiteral("سوالات متداول (FAQ)")));
        QTRY_VERIFY(findAccessible(w, question));
        QVERIFY(findAccessible(w, BuiltInTexts::faq().last().answer));

        QVERIFY(pressAccessible(w, row));
        QTRY_COMPARE(screenName(currentScreen(*engine)), QStringLiteral("PolicyTextPage"));
        QQuickItem *page = currentScreen(*engine);
        QCOMPARE(page->property("title").toString(), row);
        QQuickItem *body = findItem(page, "policyText");
        QCOMPARE(body->property("text").toString(), InformationContent::removeMarkers(text));
        QVERIFY(!body->property("text").toString().contains(QStringLiteral("**")));
        QCOMPARE(body->property("lineHeight").toReal(), 1.8);
        QCOMPARE(body->property("horizontalAlignment").toInt(), int(Qt::AlignJustify));
        QVERIFY(findAccessible(w, row)); // the title

        // The keyboard scrolls the text.
        auto *flick = page->property("body").value<QQuickItem *>();
        QTest::keyClick(w, Qt::Key_PageDown);
        QTRY_VERIFY(flick->property("contentY").toReal() > 0);
        QTest::keyClick(w, Qt::Key_Home);
        QTRY_COMPARE(flick->property("contentY").toReal(), 0.0);

        QVERIFY(pressAccessible(w, QStringLiteral("بازگشت")));
        QTRY_COMPARE(screenName(currentScreen(*engine)), QStringLiteral("SettingsScreen"));
        Navigation::instance()->push(Screens::settings());
        QTRY_VERIFY(currentScreen(*engine)->property("faqExpanded").isValid());
        QTRY_COMPARE(w->property("stack").value<QQuickItem *>()->property("depth").toInt(), 2);
        QVERIFY(!currentScreen(*engine)->property("faqExpanded").toBool());
    }

    // Link chips take the palette colour of the colour index (modulo the palette) and open their
    // link; the copy buttons put the address on the clipboard and say so each time.
    void developerCards()
    {
        put({ false, 40, false, false, false });
        auto engine = openSettings();
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        const DeveloperEntry first = Config::instance()->values().developers.first();
        const QString telegram = QStringLiteral("Telegram ") + first.handle;
        QAccessibleInterface *chip = findAccessible(w, telegram);
        QVERIFY(chip);
        const QColor fill = chip->object()->property("fillColor").value<QColor>();
        const QColor entry4 = QColor::fromRgb(ThemePalette::colors().at(4));
        QCOMPARE(fill.rgb(), entry4.rgb());
        QVERIFY(qAbs(fill.alphaF() - 0.8) < 0.01);

        QVERIFY(pressAccessible(w, telegram));
        QCOMPARE(m_desktop.opened, QList<QUrl> { QUrl(first.chatUrl) });
        QVERIFY(pressAccessible(w, QStringLiteral("Website ") + Config::instance()->values().developers.at(1).handle));
        QCOMPARE(m_desktop.opened.last(), QUrl(Config::instance()->websiteUrl()));
        QCOMPARE(snackBarText(*engine), QString());

        const QString copy = QStringLiteral("کپی کردن آدرس USDT (ERC20) ") + first.handle;
        QVERIFY(pressAccessible(w, copy));
        QVERIFY(pressAccessible(w, copy));
        QCOMPARE(Clipboard::text(), first.erc20Address);
        QTRY_COMPARE(snackBarText(*engine), QStringLiteral("آدرس کپی شد!"));
        QCOMPARE(findAccessible(w, copy)->text(QAccessible::Description), first.erc20Address);
    }

    // A change of theme reaches the screens below at once: the shell under the settings screen
    // takes the dark surface.
    void themeReachesOpenScreens()
    {
        auto engine = loadView(QStringLiteral("MainShell"));
        QVERIFY(engine);
        QQuickItem *shell = currentScreen(*engine);
        Navigation::instance()->push(Screens::settings());
        QTRY_COMPARE(screenName(currentScreen(*engine)), QStringLiteral("SettingsScreen"));
        QVERIFY(pressAccessible(window(*engine), QStringLiteral("تم دارک")));
        const QColor darkSurface = QColor::fromRgb(zcolor::tonalSpotScheme(0xFFEF5350, true).role("surface"));
        QTRY_COMPARE(shell->property("color").value<QColor>(), darkSurface);
        QTRY_COMPARE(currentScreen(*engine)->childItems().first()->property("color").value<QColor>(), darkSurface);
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
