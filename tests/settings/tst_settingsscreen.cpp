/*
 * Drives a SettingsScreenModel, and the helpers for shipped texts, configuration and cache
 * cleaning, through their public calls and compares results with fixed expectations. One program
 * fixture, built once, is shared by the tests, and its settings go back to defaults before each
 * data row. A typical test puts settings directly into the program, creates a fresh model, calls
 * one action, then checks the model, the settings object, the text in the secure store and the
 * messages emitted. Test mode and the isolated store have to be chosen before the fixture exists,
 * since everything later reads and writes through them.
 */
#include "CacheCleaning.h"
#include "Config.h"
#include "BuiltInTexts.h"
#include "InformationContent.h"
#include "ProgramFixture.h"
#include "SecureStore.h"
#include "SettingsScreenModel.h"
#include "TestSupport.h"
#include "ThemePalette.h"
#include "api/PosterCache.h"
#include "platform/DownloadsFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QNetworkDiskCache>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Receives what the desktop would open, so no browser starts during tests.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by its name, passed as the string "open", and hands it a
    // single QUrl. Renaming it or changing its parameter still compiles, but the links would no
    // longer arrive here.
    void open(const QUrl &url) { opened.append(url); }
};

// A spy is a list of emissions, each a list of arguments, so taking the first argument gives the
// message texts in the order they were sent. Comparing the whole list checks the count and the
// order as well as the wording.
QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.first().toString());
    return texts;
}

// Reads the store itself rather than the settings object, so a value that was changed in memory
// but not written is noticed. A failed read and a missing key both give "<absent>", which differs
// from every value the tests expect.
QString stored(const QString &key)
{
    const auto read = TestSupport::await(SecureStore::read(key));
    return read.ok() && read.value() ? *read.value() : QStringLiteral("<absent>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a QFile for writing does not create missing parent folders, and paths such as
    // "older/run.bin" need one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper, not from the test that called it. A failed open marks the
    // test as failed, yet the caller continues with its next line.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are flushed when the QFile is destroyed at the end of this function, so callers
    // can read the file straight afterwards.
    file.write(bytes);
}

// The headings of a long text: its lines wrapped in "**", without the markers.
QStringList headingsOf(const QString &text)
{
    // MultilineOption lets ^ and $ match at each line, and the dot does not match a newline, so a
    // heading cannot run across lines. Bold text inside a longer line is not counted. The pattern
    // is static so that it is compiled once.
    static const QRegularExpression heading(QStringLiteral("^\\*\\*(.+)\\*\\*$"), QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = heading.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

// How many list items follow each heading, in order.
QList<int> itemsPerHeading(const QString &text)
{
    // One counter per heading, the last being the current one. "**A**", "- x", "- y", "**B**" on
    // four lines gives {2, 0}. Items before the first heading have no counter to go to and are
    // skipped, which also keeps last() off an empty list.
    QList<int> counts;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("**")))
            counts.append(0);
        else if (line.startsWith(QLatin1String("- ")) && !counts.isEmpty())
            ++counts.last();
    }
    return counts;
}

}

// Lets a SettingsValues travel inside a QVariant, which a test data column of that type relies on.
Q_DECLARE_METATYPE(SettingsValues)

// The settings screen's rules and actions, run against the program's settings and the real
// secure store, without a window.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Writes all six settings straight to the program, past the model's locks and range checks.
    // That is how a test reaches states the screen itself refuses to produce, such as dark and
    // system theme both on, or a colour index of 40.
    void put(const SettingsValues &values)
    {
        AppSettings &s = m_program->settings();
        s.setUseSystemTheme(values.useSystemTheme);
        s.setIsDark(values.isDark);
        s.setUseSystemColor(values.useSystemColor);
        s.setColorIndex(values.colorIndex);
        s.setDataSaverEnabled(values.dataSaverEnabled);
        s.setHardwareDecoding(values.hardwareDecoding);
    }

private slots:
    void initTestCase()
    {
        // Redirects the standard paths to test locations. It has to come before anything asks for
        // a cache or settings folder, and clearCache depends on it because it really deletes
        // files.
        QStandardPaths::setTestModeEnabled(true);
        // The isolated store is selected before the wipe, so the wipe acts on that store and the
        // fixture then starts with no saved settings.
        TestSupport::useIsolatedSecureStore(QStringLiteral("settingsscreen"));
        TestSupport::wipeSecureStore();
        m_program = std::make_unique<TestSupport::ProgramFixture>();
    }
    // Qt Test calls this before every data row as well as before each plain test, so no row sees
    // the settings of the one before. A login is not covered, so a test that saves one has to
    // clear it itself.
    void init() { put({}); }
    void cleanupTestCase()
    {
        // The program is destroyed first, so it is no longer using the store when the store is
        // wiped.
        m_program.reset();
        TestSupport::wipeSecureStore();
    }

    // The system-theme and dark switches lock each other; the system-colour switch never opens;
    // the grid closes while system colours are on. A change through a locked control is ignored.
    void switchEnablement_data()
    {
        QTest::addColumn<bool>("useSystemTheme");
        QTest::addColumn<bool>("isDark");
        QTest::addColumn<bool>("useSystemColor");
        QTest::addColumn<bool>("systemThemeOpen");
        QTest::addColumn<bool>("darkOpen");
        QTest::addColumn<bool>("gridOpen");
        // The expectations follow three rules: system theme is open while dark is off, dark is
        // open while system theme is off, and the grid is open while system colours are off. With
        // both theme switches on, as a store may hold, both are locked.
        QTest::newRow("first run") << false << false << false << true << true << true;
        QTest::newRow("dark on") << false << true << false << false << true << true;
        QTest::newRow("system theme on") << true << false << false << true << false << true;
        QTest::newRow("both from the store") << true << true << false << false << false << true;
        QTest::newRow("system colour from the store") << false << false << true << true << true << false;
    }
    void switchEnablement()
    {
        QFETCH(bool, useSystemTheme);
        QFETCH(bool, isDark);
        QFETCH(bool, useSystemColor);
        QFETCH(bool, systemThemeOpen);
        QFETCH(bool, darkOpen);
        QFETCH(bool, gridOpen);
        // The braces fill isDark, colorIndex, useSystemTheme, useSystemColor and dataSaverEnabled
        // in that order; hardware decoding keeps its default. The model is created afterwards, so
        // it starts from this state.
        put({ isDark, 7, useSystemTheme, useSystemColor, false });
        SettingsScreenModel model;
        QCOMPARE(model.systemThemeSwitchEnabled(), systemThemeOpen);
        QCOMPARE(model.darkSwitchEnabled(), darkOpen);
        QCOMPARE(model.systemColorSwitchEnabled(), false);
        QCOMPARE(model.colorGridEnabled(), gridOpen);

        model.setUseSystemTheme(!useSystemTheme);
        QCOMPARE(model.useSystemTheme(), systemThemeOpen ? !useSystemTheme : useSystemTheme);
        // Undoes the attempt before dark is tried. In the first-run row the line above really
        // turned system theme on, which would lock dark and make the next check fail. Where the
        // switch is locked this call is ignored too, and the value is already the wanted one.
        model.setUseSystemTheme(useSystemTheme);
        model.setDark(!isDark);
        QCOMPARE(model.isDark(), darkOpen ? !isDark : isDark);
        model.setDark(isDark);
        model.chooseColor(3);
        // 3 differs from the starting 7, so an accepted choice and an ignored one give different
        // results.
        QCOMPARE(model.colorIndex(), qint64(gridOpen ? 3 : 7));
    }

    // Turning dark off opens the system-theme switch at once, and the other way round.
    void unlockingFollowsTheOtherSwitch()
    {
        put({ true, 0, false, false, false });
        SettingsScreenModel model;
        QSignalSpy changed(&model, &SettingsScreenModel::settingsChanged);
        QVERIFY(!model.systemThemeSwitchEnabled());
        model.setDark(false);
        QVERIFY(model.systemThemeSwitchEnabled());
        model.setUseSystemTheme(true);
        QVERIFY(!model.darkSwitchEnabled());
        // One signal for each accepted change: dark off, then system theme on. The second is
        // accepted because the first opened its switch within the same model.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(stored(AppSettings::UseSystemThemeKey), QStringLiteral("true"));
    }

    // A swatch stores its palette index; out-of-range indexes never reach the settings.
    void chooseColor_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("expected");
        // The palette has 36 entries, so 0 and 35 are the valid limits and 36 and -1 lie just
        // outside them. The test starts from 12, which no row chooses, so a refused index shows up
        // as an unchanged 12.
        QTest::newRow("first") << 0 << qint64(0);
        QTest::newRow("last") << 35 << qint64(35);
        QTest::newRow("past the palette") << 36 << qint64(12);
        QTest::newRow("negative") << -1 << qint64(12);
    }
    void chooseColor()
    {
        QFETCH(int, index);
        QFETCH(qint64, expected);
        m_program->settings().setColorIndex(12);
        SettingsScreenModel model;
        model.chooseColor(index);
        QCOMPARE(m_program->settings().colorIndex(), expected);
        // The store is compared too, so a refused index must leave the earlier 12 there and an
        // accepted one must replace it.
        QCOMPARE(stored(AppSettings::ColorIndexKey), QString::number(expected));
    }

    // Each switch stores its value and says so in a message, whichever way it goes.
    void switchMessage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("turnedOn");
        QTest::addColumn<QString>("text");
        QTest::newRow("data saver on") << AppSettings::DataSaverEnabledKey << true << "حالت ذخیره داده فعال شد.";
        QTest::newRow("data saver off") << AppSettings::DataSaverEnabledKey << false << "حالت ذخیره داده غیرفعال شد.";
        QTest::newRow("hardware decoding on") << AppSettings::HardwareDecodingKey << true << "رمزگشایی سخت‌افزاری فعال شد.";
        QTest::newRow("hardware decoding off") << AppSettings::HardwareDecodingKey << false
                                               << "رمزگشایی سخت‌افزاری غیرفعال شد.";
    }
    void switchMessage()
    {
        QFETCH(QString, key);
        QFETCH(bool, turnedOn);
        QFETCH(QString, text);
        // The key decides which setter and getter pair the row uses, so one test body serves both
        // switches.
        const bool dataSaver = key == AppSettings::DataSaverEnabledKey;
        AppSettings &settings = m_program->settings();
        // Starts from the opposite value so the model's call is a real change. It is set on the
        // settings before the spy exists, so the single expected message can come only from the
        // model's own call.
        dataSaver ? settings.setDataSaverEnabled(!turnedOn) : settings.setHardwareDecoding(!turnedOn);
        SettingsScreenModel model;
        QSignalSpy messages(&model, &SettingsScreenModel::message);
        dataSaver ? model.setDataSaver(turnedOn) : model.setHardwareDecoding(turnedOn);
        QCOMPARE(messagesOf(messages), QStringList { text });
        QCOMPARE(dataSaver ? settings.dataSaverEnabled() : settings.hardwareDecoding(), turnedOn);
        QCOMPARE(dataSaver ? model.dataSaverEnabled() : model.hardwareDecoding(), turnedOn);
        QCOMPARE(stored(key), QString::fromLatin1(turnedOn ? "true" : "false"));
    }

    // Every setting back to its first-run value, each written to the store, then two messages in
    // order: the data saver's (even when it was already off), then the reset's own.
    void restoreDefaults_data()
    {
        QTest::addColumn<SettingsValues>("before");
        // The sixth value turns hardware decoding off because its default is on; for the other
        // switches, true is the changed state. 40 and -3 are outside the palette's range, so the
        // reset has to cope with stored indexes that chooseColor would refuse.
        QTest::newRow("everything changed") << SettingsValues { true, 40, true, true, true, false };
        QTest::newRow("already the defaults") << SettingsValues {};
        QTest::newRow("negative colour") << SettingsValues { false, -3, false, false, false };
    }
    void restoreDefaults()
    {
        QFETCH(SettingsValues, before);
        put(before);
        SettingsScreenModel model;
        QSignalSpy messages(&model, &SettingsScreenModel::message);
        // Created after put, so the six writes made there are not counted.
        QSignalSpy changed(&m_program->settings(), &AppSettings::changed);
        model.restoreDefaults();
        QCOMPARE(m_program->settings().values(), SettingsValues {});
        // One change for each of the six settings, even in the row that starts from the defaults.
        // A reset that skipped values already equal to their defaults would fail here.
        QCOMPARE(changed.count(), 6);
        QCOMPARE(messagesOf(messages),
                 (QStringList { "حالت ذخیره داده غیرفعال شد.", "تنظیمات به حالت پیش‌فرض بازگردانده شد." }));
        // The stored text is spelled out instead of being derived from SettingsValues, so a
        // changed default, or a changed way of writing booleans and numbers, is noticed. Hardware
        // decoding is the one switch expected to be "true".
        QCOMPARE(stored(AppSettings::UseSystemThemeKey), QStringLiteral("false"));
        QCOMPARE(stored(AppSettings::IsDarkKey), QStringLiteral("false"));
        QCOMPARE(stored(AppSettings::UseSystemColorKey), QStringLiteral("false"));
        QCOMPARE(stored(AppSettings::ColorIndexKey), QStringLiteral("0"));
        QCOMPARE(stored(AppSettings::DataSaverEnabledKey), QStringLiteral("false"));
        QCOMPARE(stored(AppSettings::HardwareDecodingKey), QStringLiteral("true"));
        QVERIFY(model.colorGridEnabled() && model.systemThemeSwitchEnabled() && model.darkSwitchEnabled());
    }

    // The link chips' colour: the palette entry of the index modulo 36 unless system colours are
    // on, then the theme's primary.
    void accentColor_data()
    {
        QTest::addColumn<qint64>("colorIndex");
        QTest::addColumn<bool>("useSystemColor");
        QTest::addColumn<QRgb>("expected");
        const QRgb primary = 0xFF123456;
        // 40 modulo 36 is 4. For -1 the C++ remainder is -1, not 35, so a negative index has to be
        // shifted up by 36 to reach the last entry.
        QTest::newRow("index 40 is entry 4") << qint64(40) << false << ThemePalette::colors().at(4);
        QTest::newRow("index 0") << qint64(0) << false << QRgb(0xFFEF5350);
        QTest::newRow("index -1 is the last") << qint64(-1) << false << QRgb(0xFF455A64);
        QTest::newRow("system colours") << qint64(40) << true << primary;
    }
    void accentColor()
    {
        QFETCH(qint64, colorIndex);
        QFETCH(bool, useSystemColor);
        QFETCH(QRgb, expected);
        SettingsValues values;
        values.colorIndex = colorIndex;
        values.useSystemColor = useSystemColor;
        // The primary is passed in, so this part does not depend on the running theme. rgba()
        // includes the alpha byte, which is why the expected colours begin with FF.
        QCOMPARE(SettingsScreenModel::accentFor(values, QColor::fromRgb(0xFF123456)).rgba(), expected);
        // The first row takes its expected colour from the palette itself and would follow any
        // edit to it. This fixes entry 4 to a known value.
        QCOMPARE(ThemePalette::colors().at(4), QRgb(0xFFC2185B));

        // The model itself, on the program's settings and theme.
        put(values);
        SettingsScreenModel model;
        const QColor shown = model.accentColor();
        // The model takes its primary from the live theme, not from the colour passed to accentFor
        // above, so the system-colour row compares with the theme here.
        QCOMPARE(shown, useSystemColor ? Theme::instance()->primary() : QColor::fromRgb(expected));
    }

    // Indexes count from 0 but the names count from 1, in Persian digits, followed by the colour
    // in Latin hex: index 35 is named 36. The swatch list hands over maps whose "color" entry
    // holds a QColor.
    void swatchNames()
    {
        QCOMPARE(SettingsScreenModel::swatchName(0), QStringLiteral("رنگ ۱، #EF5350"));
        QCOMPARE(SettingsScreenModel::swatchName(35), QStringLiteral("رنگ ۳۶، #455A64"));
        SettingsScreenModel model;
        QCOMPARE(model.swatches().size(), 36);
        QCOMPARE(model.swatches().at(4).toMap().value("color").value<QColor>(), QColor::fromRgb(0xFFC2185B));
    }

    // Asterisks are removed in pairs from left to right, and what remains is not scanned again. A
    // run of five loses two pairs and keeps one; a run of three keeps one; a lone asterisk, as in
    // a multiplication, is left alone.
    void removeMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("heading") << "**عنوان**\nمتن" << "عنوان\nمتن";
        QTest::newRow("three keep one") << "a***b" << "a*b";
        QTest::newRow("four go") << "****" << "";
        QTest::newRow("five keep one") << "*****" << "*";
        QTest::newRow("single stays") << "۲ * ۳" << "۲ * ۳";
        QTest::newRow("empty") << "" << "";
    }
    void removeMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(InformationContent::removeMarkers(text), shown);
    }

    // The content shipped with the program keeps the order and openings its pages are built on.
    void shippedQuestions()
    {
        const QList<BuiltInTexts::FaqEntry> &faq = BuiltInTexts::faq();
        const QList<std::pair<QString, QString>> expected = {
            { "چگونه می‌توانم یک قسمت را دانلود کنم؟",
              "در صفحه اطلاعات انیمه، روی بخش دانلود (معمولاً به شکل فلش رو به پایین) ضربه بزنید" },
            { "آیا استفاده از اپلیکیشن رایگان است؟", "بله، استفاده از تمامی امکانات اپلیکیشن کاملاً رایگان است." },
            { "فراموشی رمز عبور، چه کار کنم؟", "در صفحه ورود، روی گزینه «فراموشی رمز عبور» کلیک کنید." },
            { "منبع محتوای شما از کجاست؟",
              "محتوای موجود در اپلیکیشن از منابع و وب‌سایت‌های شخص ثالث جمع‌آوری و نمایه‌گذاری می‌شود." },
            { "ویدیو پخش نمی‌شود یا با مشکل مواجه است، راه‌حل چیست؟", "ابتدا از اتصال اینترنت خود مطمئن شوید." },
            { "چگونه می‌توانم انیمه مورد علاقه‌ام را درخواست دهم؟", "ما همیشه از پیشنهادات کاربران استقبال می‌کنیم." },
        };
        // Checked before the loop, because QList::at needs a valid index and the loop uses the
        // same index in both lists.
        QCOMPARE(faq.size(), expected.size());
        for (qsizetype i = 0; i < faq.size(); ++i) {
            QCOMPARE(faq.at(i).question, expected.at(i).first);
            // Only the opening of each answer is fixed, so the rest may be reworded. The
            // exceptions are the two checks after the loop: how the first answer ends, and a
            // phrase the fifth must contain.
            QVERIFY2(faq.at(i).answer.startsWith(expected.at(i).second), qPrintable(faq.at(i).answer));
        }
        QVERIFY(faq.first().answer.endsWith(QStringLiteral("دانلودها / Zorvane")));
        QVERIFY(faq.at(4).answer.contains(QStringLiteral("پاک کردن حافظه پنهان")));
    }

    void shippedLongTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("about");
        // Both texts carry the same date line. It is wrapped in markers like a heading, so it
        // appears second in both lists.
        const QString date = QStringLiteral("تاریخ آخرین بروزرسانی: ۲۶ آگوست ۲۰۲۵");
        QTest::newRow("terms") << BuiltInTexts::terms()
                               << QStringList { "قوانین و مقررات استفاده", date, "۱. حساب کاربری و ثبت‌نام",
                                                "۲. استفاده از سرویس", "۳. محتوا", "۴. محدودیت مسئولیت",
                                                "۵. مالکیت معنوی", "۶. خاتمه دسترسی", "۷. تغییرات در قوانین",
                                                "تماس با ما" }
                               << 2100;
        QTest::newRow("privacy") << BuiltInTexts::privacy()
                                 << QStringList { "سیاست حریم خصوصی", date, "۱. اطلاعاتی که جمع‌آوری می‌کنیم",
                                                  "الف) اطلاعاتی که شما مستقیماً ارائه می‌دهید:",
                                                  "ب) اطلاعاتی که به صورت خودکار جمع‌آوری می‌شود:",
                                                  "۲. نحوه استفاده از اطلاعات", "۳. اشتراک‌گذاری اطلاعات",
                                                  "۴. امنیت اطلاعات", "۵. کنترل و دسترسی شما به اطلاعات",
                                                  "۶. تغییرات در این سیاست", "۷. تماس با ما" }
                                 << 2250;
    }
    void shippedLongTexts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, headings);
        QFETCH(int, about);
        QCOMPARE(headingsOf(text), headings);
        // Allows less than a tenth either way, which catches a cut or doubled text but not small
        // edits. For 2100 the margin is 210, so lengths from 1891 to 2309 pass; for 2250 it is
        // 225, so 2026 to 2474 pass.
        QVERIFY2(qAbs(text.size() - about) < about / 10, qPrintable(QString::number(text.size())));
        // The terms' numbered sections each hold one to four list items.
        if (headings.first() == QStringLiteral("قوانین و مقررات استفاده")) {
            // Skips the title and the date, then takes the seven numbered sections. The closing
            // contact heading, tenth in the list, is left out of the one-to-four rule.
            const QList<int> items = itemsPerHeading(text).mid(2, 7);
            for (int count : items)
                QVERIFY2(count >= 1 && count <= 4, qPrintable(QString::number(count)));
        }
        // Nothing but headings carries markers, so a page shows no stray asterisk.
        QVERIFY(!InformationContent::removeMarkers(text).contains(QLatin1Char('*')));
    }

    // The developer cards come from the configuration file; shipped placeholders otherwise, the
    // second one's site following WebsiteUrl wherever that was set.
    void developersFromConfiguration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");      // part of the expected error, empty for none
        QTest::addColumn<int>("entries");
        // A file without the key gives the two shipped entries, while an empty array gives none:
        // leaving the key out and giving an empty list are different choices.
        QTest::newRow("shipped") << QByteArray("{}") << QString() << 2;
        QTest::newRow("one of our own")
            << QByteArray("{\"Developers\":[{\"Handle\":\"@a\",\"ChatUrl\":\"https://chat.example.org/a\","
                          "\"Trc20Address\":\"TAAA\"}]}")
            << QString() << 1;
        QTest::newRow("none") << QByteArray("{\"Developers\":[]}") << QString() << 0;
        // The expected text includes the position and the field, so the error has to point to the
        // exact entry. In rows with an error the entry count is not compared.
        QTest::newRow("a local file link")
            << QByteArray("{\"Developers\":[{\"CodeUrl\":\"file:///etc/passwd\"}]}") << "Developers[0].CodeUrl" << 0;
        QTest::newRow("plain http elsewhere")
            << QByteArray("{\"Developers\":[{\"WebsiteUrl\":\"http://example.org/\"}]}") << "must use https" << 0;
        QTest::newRow("not a string") << QByteArray("{\"Developers\":[{\"Handle\":7}]}") << "must be a string" << 0;
        QTest::newRow("not an array") << QByteArray("{\"Developers\":{}}") << "must be an array" << 0;
    }
    void developersFromConfiguration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QFETCH(int, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("zorvane.json");
        writeFile(path, file);
        // The website address is given on the command line in every row, which lets the shipped
        // row show it reaching the second card. The empty environment keeps variables of the
        // machine running the tests out of the result.
        const auto parsed = Config::parse({ "zorvane", "--config", path, "--website-url", "https://zorvane.example/" },
                                          QProcessEnvironment(), QString());
        if (!error.isEmpty()) {
            QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
            return;
        }
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const QList<DeveloperEntry> &developers = parsed.values.developers;
        QCOMPARE(developers.size(), entries);
        if (QTest::currentDataTag() == QLatin1String("shipped")) {
            QCOMPARE(developers, Config::defaultDevelopers("https://zorvane.example/"));
            QCOMPARE(developers.at(0).role, QStringLiteral("Developer & Designer"));
            QCOMPARE(developers.at(1).role, QStringLiteral("Back-End Developer"));
            QCOMPARE(developers.at(1).websiteUrl, QStringLiteral("https://zorvane.example/"));
        } else if (entries == 1) {
            QCOMPARE(developers.first().handle, QStringLiteral("@a"));
            QCOMPARE(developers.first().chatUrl, QStringLiteral("https://chat.example.org/a"));
            QCOMPARE(developers.first().trc20Address, QStringLiteral("TAAA"));
            // A field left out of an entry stays empty instead of being filled from a shipped
            // placeholder.
            QVERIFY(developers.first().codeUrl.isEmpty());
        }
    }

    // Only web links are handed to the desktop; anything else is refused and named.
    void openLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/chat/a" << true;
        QTest::newRow("http") << "http://127.0.0.1:8787/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "steam://run/1" << false;
        QTest::newRow("empty") << "" << false;
        // A web scheme alone is not enough: this address has no host and has to be refused as
        // well.
        QTest::newRow("no host") << "https:///path" << false;
    }
    void openLink()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        UrlCatcher desktop;
        // The refused schemes get the catcher too, so a link let through by mistake is recorded
        // and fails the comparison instead of starting a program.
        for (const char *scheme : { "http", "https", "file", "javascript", "steam" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
        SettingsScreenModel model;
        QSignalSpy messages(&model, &SettingsScreenModel::message);
        model.openLink(url);
        // Done before the comparisons, since a failing QCOMPARE returns at once and the handlers
        // would be left pointing at a destroyed local object.
        for (const char *scheme : { "http", "https", "file", "javascript", "steam" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(desktop.opened, opened ? QList<QUrl> { QUrl(url) } : QList<QUrl> {});
        QCOMPARE(messagesOf(messages), opened ? QStringList {} : QStringList { "Could not launch " + url });
    }

    // Clearing the cache empties the poster cache, even one a view holds open, and removes the
    // other files of the cache folder; settings, login and downloads stay as they were.
    void clearCache()
    {
        const QString cacheFolder = CacheCleaning::cacheFolder();
        // Stops the test before anything is written or cleared if the folder is not the redirected
        // one.
        QVERIFY(cacheFolder.contains(QStringLiteral(".qttest"))); // the test's own folder, never a user's
        const QString posters = PosterCache::defaultFolder();
        QVERIFY(posters.startsWith(cacheFolder));
        const QUrl poster(QStringLiteral("https://img.example/p/1.jpg"));
        // Plays the part of the view's cache. It stays alive while the model clears the same
        // folder, and is used again afterwards to show that it still works.
        QNetworkDiskCache openCache;
        openCache.setCacheDirectory(posters);
        QNetworkCacheMetaData meta;
        meta.setUrl(poster);
        // QNetworkDiskCache::prepare returns null for an entry that is not marked for saving to
        // disk.
        meta.setSaveToDisk(true);
        QIODevice *body = openCache.prepare(meta);
        QVERIFY(body);
        body->write(QByteArray(4096, 'p'));
        openCache.insert(body);
        // Shows that the poster was really stored, so its absence later is the result of the
        // clearing. The file in a subfolder below checks that cleaning goes deeper than the top
        // level.
        QVERIFY(openCache.metaData(poster).isValid());
        writeFile(QDir(cacheFolder).filePath("leftover.tmp"), "x");
        writeFile(QDir(cacheFolder).filePath("older/run.bin"), "y");

        // Dark, index 9 and data saver all differ from the defaults, so settings that were reset
        // could not pass for settings that were kept.
        put({ true, 9, false, false, true });
        QVERIFY(TestSupport::await(m_program->session().saveLogin("reader@example.com", "secret-token")).ok());
        QTemporaryDir downloads;
        // The locator holds a reference to the local downloads folder, so it is reset right after
        // clearCache, before any check can leave the function early.
        DownloadsFolder::setLocator([&] { return std::optional<QString>(downloads.path()); });
        const QString episode = QDir(downloads.path()).filePath("Zorvane/episode-1.mp4");
        writeFile(episode, "video");

        SettingsScreenModel model;
        QSignalSpy messages(&model, &SettingsScreenModel::message);
        model.clearCache();
        DownloadsFolder::setLocator({});
        QCOMPARE(messagesOf(messages), QStringList { "حافظه پنهان با موفقیت پاک شد." });

        // A second cache object on the same folder has to look at the disk, so the result does not
        // depend on anything openCache may remember.
        QNetworkDiskCache fresh;
        fresh.setCacheDirectory(posters);
        QVERIFY(!fresh.metaData(poster).isValid());
        QCOMPARE(fresh.cacheSize(), qint64(0));
        QVERIFY(!QFile::exists(QDir(cacheFolder).filePath("leftover.tmp")));
        QVERIFY(!QFile::exists(QDir(cacheFolder).filePath("older/run.bin")));
        // The open cache goes on storing.
        QIODevice *next = openCache.prepare(meta);
        QVERIFY(next);
        next->write("again");
        openCache.insert(next);
        QVERIFY(openCache.metaData(poster).isValid());

        QCOMPARE(m_program->settings().values(), (SettingsValues { true, 9, false, false, true }));
        QCOMPARE(stored(AppSettings::IsDarkKey), QStringLiteral("true"));
        QCOMPARE(stored(AppSettings::ColorIndexKey), QStringLiteral("9"));
        QCOMPARE(stored(AppSettings::DataSaverEnabledKey), QStringLiteral("true"));
        QCOMPARE(stored(QStringLiteral("user_email")), QStringLiteral("reader@example.com"));
        QVERIFY(m_program->session().isLoggedIn());
        QVERIFY(QFile::exists(episode));
        // Logs out again, because the program is shared and the reset before each test covers only
        // the settings.
        QVERIFY(TestSupport::await(m_program->session().clear()).ok());
    }
};

// Both Q_OBJECT classes are defined in this source file, so their generated moc code is included
// below, after the definitions it needs.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
