/*
 * Checks three things: how stored setting texts become typed values, how a colour index picks a
 * palette seed, and how AppSettings changes reach the store. The parser and palette tests are
 * table-driven, each with a _data method that feeds rows to the method of the same name. The store
 * tests write to an isolated secure store and read back through SettingsStore::load(). They depend
 * on the wipe before each test, since leftover keys would change what load() returns.
 */
#include "AppSettings.h"
#include "SecureStore.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "ThemePalette.h"

#include <QSignalSpy>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useIsolatedSecureStore(QStringLiteral("settings")); }
    // Qt Test runs this before each test function, so emptyStoreLoadsDefaults finds no keys from
    // loadFromStore.
    void init() { TestSupport::wipeSecureStore(); }
    void cleanupTestCase() { TestSupport::wipeSecureStore(); }

    void parseColorIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("expected");
        // An invalid QVariant stands for a key that is absent; the test body turns it into
        // nullopt. The "empty" row is different: a valid, zero-length text.
        QTest::newRow("absent") << QVariant() << qint64(0);
        QTest::newRow("abc") << QVariant("abc") << qint64(0);
        QTest::newRow("37") << QVariant("37") << qint64(37);
        QTest::newRow("-1") << QVariant("-1") << qint64(-1);
        QTest::newRow("empty") << QVariant("") << qint64(0);
        QTest::newRow("decimal point") << QVariant("1.5") << qint64(0);
        QTest::newRow("beyond 64 bits") << QVariant("99999999999999999999") << qint64(0);
        // The largest qint64 still parses in full, while the 20-digit text in the row above does
        // not fit and falls back to 0.
        QTest::newRow("64-bit max") << QVariant("9223372036854775807") << qint64(9223372036854775807LL);
    }
    void parseColorIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, expected);
        const auto text = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QCOMPARE(SettingsStore::parseColorIndex(text), expected);
    }

    void parseFlag_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("true") << QVariant("true") << true;
        QTest::newRow("false") << QVariant("false") << false;
        // The match is exact: another case, a "1" or a trailing space all count as off.
        QTest::newRow("True") << QVariant("True") << false;
        QTest::newRow("1") << QVariant("1") << false;
        QTest::newRow("true with space") << QVariant("true ") << false;
    }
    void parseFlag()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        const auto text = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QCOMPARE(SettingsStore::parseFlag(text), expected);
    }

    // A setting that starts on (hardware decoding) is turned off only by the exact text the
    // program writes; anything else, or nothing, leaves it on.
    void parseFlagOnByDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("true") << QVariant("true") << true;
        QTest::newRow("false") << QVariant("false") << false;
        QTest::newRow("False") << QVariant("False") << true;
        QTest::newRow("0") << QVariant("0") << true;
        QTest::newRow("empty") << QVariant("") << true;
    }
    void parseFlagOnByDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        const auto text = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QCOMPARE(SettingsStore::parseFlagOnByDefault(text), expected);
    }

    void seedIsIndexModuloPalette_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QRgb>("seed");
        QTest::newRow("0") << qint64(0) << QRgb(0xFFEF5350);
        QTest::newRow("35") << qint64(35) << QRgb(0xFF455A64);
        // The palette has 36 entries, so 36 % 36 = 0 gives the first seed again, and 37 gives the
        // second.
        QTest::newRow("36 wraps") << qint64(36) << QRgb(0xFFEF5350);
        QTest::newRow("37") << qint64(37) << QRgb(0xFFD32F2F);
        QTest::newRow("40") << qint64(40) << QRgb(0xFFC2185B);
        // C++ gives -1 % 36 = -1, so a negative remainder has to be moved up by 36: -1 becomes 35,
        // the last entry.
        QTest::newRow("-1") << qint64(-1) << QRgb(0xFF455A64);
        QTest::newRow("-36") << qint64(-36) << QRgb(0xFFEF5350);
        // -2^63 leaves remainder -8, and -8 + 36 = 28. The value has no positive counterpart in
        // qint64, so negating it first would overflow.
        QTest::newRow("min int64") << std::numeric_limits<qint64>::min() << ThemePalette::colors().at(28);
    }
    void seedIsIndexModuloPalette()
    {
        QFETCH(qint64, index);
        QFETCH(QRgb, seed);
        // The expected seeds above hold only for 36 colours; a changed palette length fails here
        // first.
        QCOMPARE(ThemePalette::colors().size(), 36);
        QCOMPARE(ThemePalette::seedFor(index), seed);
    }

    // The whole round: stored texts in the real keyring come back as the settings.
    void loadFromStore()
    {
        // "True" and "1" are not the exact text "true", so both must load as false. useSystemColor
        // is left out to show that one absent key does not fail the load.
        const QList<std::pair<QString, QString>> stored = {
            { "isDark", "True" }, { "colorIndex", "37" }, { "useSystemTheme", "true" }, { "dataSaverEnabled", "1" },
            { "hardwareDecoding", "false" }
        };
        for (const auto &[key, value] : stored) {
            const auto written = TestSupport::await(SecureStore::write(key, value));
            QVERIFY2(written.ok(), qPrintable(written.failure().textForm()));
        }
        const auto loaded = TestSupport::await(SettingsStore::load());
        QVERIFY(loaded.ok());
        const SettingsValues v = loaded.value();
        QCOMPARE(v.isDark, false);
        // The index comes back as stored, not reduced to 1; the wrap happens in
        // ThemePalette::seedFor.
        QCOMPARE(v.colorIndex, 37);
        QCOMPARE(v.useSystemTheme, true);
        QCOMPARE(v.useSystemColor, false);
        QCOMPARE(v.dataSaverEnabled, false);
        QCOMPARE(v.hardwareDecoding, false);
    }

    void emptyStoreLoadsDefaults()
    {
        const auto loaded = TestSupport::await(SettingsStore::load());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value(), SettingsValues {});
        // Defaults are not all false: hardware decoding starts on.
        QVERIFY(loaded.value().hardwareDecoding);
    }

    // Setters store, write without waiting, then notify — even for an unchanged value.
    void settersWriteAndNotify()
    {
        AppSettings settings;
        QSignalSpy changed(&settings, &AppSettings::changed);
        settings.setColorIndex(-7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.colorIndex(), -7);
        settings.setIsDark(false);
        QCOMPARE(changed.count(), 2);
        settings.setIsDark(true);
        settings.setUseSystemColor(true);
        // Two more setter calls since the count of 2, one signal each.
        QCOMPARE(changed.count(), 4);

        // The writes were started, not awaited; reads queue behind them on the same service.
        const auto loaded = TestSupport::await(SettingsStore::load());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value().colorIndex, -7);
        // isDark was written false and then true, so reading true also shows that the two writes
        // kept their order.
        QCOMPARE(loaded.value().isDark, true);
        QCOMPARE(loaded.value().useSystemColor, true);
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
