/*
 * Checks how a colour scheme is chosen and how it reaches the screen. The choices are tested
 * through static functions that take plain values, so the rows can play out a system palette, an
 * accent colour or a failed query without asking the real system. Theme is then driven directly to
 * check animation and derived roles, and a last test joins settings, system colours, controller
 * and theme. Expected colours are computed with the same zcolor functions from a known seed, so
 * these tests pin which seed and mode are used, not the colour arithmetic itself.
 */
#include "AppSettings.h"
#include "ThemeController.h"
#include "color/Harmonize.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <QTest>

// The class holds no fixture state: each test builds the objects it needs as locals.
class TestTheme : public QObject
{
    Q_OBJECT

    static SystemColors::Schemes accentSchemes(zcolor::Argb accent)
    {
        // The empty first answer means no palette was offered, so the accent is used. In the
        // second answer the value comes first and the error flag after it.
        return SystemColors::schemesFrom({}, { accent, false });
    }

private slots:
    // Which scheme the root builds from the settings and what the system offers.
    void schemeFor_data()
    {
        QTest::addColumn<qint64>("colorIndex");
        QTest::addColumn<bool>("useSystemColor");
        QTest::addColumn<bool>("systemOffersAccent");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<quint32>("seed");        // the seed the scheme must come from
        QTest::addColumn<bool>("harmonised");     // whether error roles were harmonised
        const quint32 accent = 0xFF2E7D32;
        QTest::newRow("first run") << qint64(0) << false << false << false << quint32(0xFFEF5350) << false;
        QTest::newRow("index 40") << qint64(40) << false << false << true << quint32(0xFFC2185B) << false;
        QTest::newRow("index -1") << qint64(-1) << false << false << false << quint32(0xFF455A64) << false;
        // With nothing offered, the request for the system colour falls back to the seed of the
        // stored index, here 3, without harmonising.
        QTest::newRow("system colour, none offered") << qint64(3) << true << false << false << quint32(0xFFEC407A) << false;
        QTest::newRow("system colour offered, not asked") << qint64(3) << false << true << true << quint32(0xFFEC407A) << false;
        QTest::newRow("system colour offered, light") << qint64(3) << true << true << false << accent << true;
        QTest::newRow("system colour offered, dark") << qint64(3) << true << true << true << accent << true;
    }
    void schemeFor()
    {
        QFETCH(qint64, colorIndex);
        QFETCH(bool, useSystemColor);
        QFETCH(bool, systemOffersAccent);
        QFETCH(bool, dark);
        QFETCH(quint32, seed);
        QFETCH(bool, harmonised);
        SettingsValues settings;
        settings.colorIndex = colorIndex;
        settings.useSystemColor = useSystemColor;
        // This literal must stay equal to the accent in the data rows, which expect it as their
        // seed. Empty schemes stand for a system that offers no colour.
        const auto system = systemOffersAccent ? accentSchemes(0xFF2E7D32) : SystemColors::Schemes {};
        const zcolor::Scheme scheme = ThemeController::schemeFor(settings, system, dark);
        // Built from the row's seed alone, so a wrong index lookup or a wrong light or dark choice
        // shows up as different roles.
        zcolor::Scheme expected = zcolor::tonalSpotScheme(seed, dark);
        if (harmonised)
            expected = zcolor::harmonizeErrorRoles(expected);
        QCOMPARE(scheme.roles, expected.roles);
        // If harmonising left the colours unchanged, the comparison above would still pass, as
        // both sides go through it. This check rules that out.
        if (harmonised) // the error colour really moved toward the green primary
            QVERIFY(scheme.role("error") != zcolor::tonalSpotScheme(seed, dark).role("error"));
    }

    // In each row the user's own choice and the system's are opposites, so reading the wrong one
    // of the two gives the wrong result.
    void darkInForce_data()
    {
        QTest::addColumn<bool>("useSystemTheme");
        QTest::addColumn<bool>("isDark");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("expected");
        QTest::newRow("own light, system dark") << false << false << true << false;
        QTest::newRow("own dark, system light") << false << true << false << true;
        QTest::newRow("follow system light, dark ignored") << true << true << false << false;
        QTest::newRow("follow system dark") << true << false << true << true;
    }
    void darkInForce()
    {
        QFETCH(bool, useSystemTheme);
        QFETCH(bool, isDark);
        QFETCH(bool, systemDark);
        QFETCH(bool, expected);
        SettingsValues settings;
        settings.useSystemTheme = useSystemTheme;
        settings.isDark = isDark;
        QCOMPARE(ThemeController::darkInForce(settings, systemDark), expected);
    }

    // The order of the system queries: a tonal palette wins, an error on it falls back to the
    // accent colour, an error on the accent colour ends without system colours.
    void systemQueryOrder_data()
    {
        QTest::addColumn<bool>("paletteOffered");
        QTest::addColumn<bool>("paletteError");
        QTest::addColumn<bool>("accentOffered");
        QTest::addColumn<bool>("accentError");
        QTest::addColumn<QString>("expected"); // "palette", "accent" or "none"
        QTest::newRow("palette") << true << false << true << false << "palette";
        QTest::newRow("palette error, accent") << false << true << true << false << "accent";
        QTest::newRow("no palette, accent") << false << false << true << false << "accent";
        QTest::newRow("accent error") << false << true << false << true << "none";
        QTest::newRow("nothing offered") << false << false << false << false << "none";
    }
    void systemQueryOrder()
    {
        QFETCH(bool, paletteOffered);
        QFETCH(bool, paletteError);
        QFETCH(bool, accentOffered);
        QFETCH(bool, accentError);
        QFETCH(QString, expected);
        const zcolor::Argb accent = 0xFF1565C0;
        // The palette and the accent are unrelated colours, so the resulting roles tell which of
        // the two was used, even in the row that offers both.
        const zcolor::CorePalette palette { 0xFF6A1B9A, 0xFF7B6F82, 0xFF8A5A44, 0xFF777777, 0xFF7A7580 };
        SystemColors::Answer<zcolor::CorePalette> paletteAnswer;
        paletteAnswer.error = paletteError;
        if (paletteOffered)
            paletteAnswer.value = palette;
        SystemColors::Answer<quint32> accentAnswer;
        accentAnswer.error = accentError;
        if (accentOffered)
            accentAnswer.value = accent;
        const auto schemes = SystemColors::schemesFrom(paletteAnswer, accentAnswer);
        if (expected == "none") {
            // Light and dark come as a pair or not at all. Returning here keeps the code below
            // from dereferencing empty schemes.
            QVERIFY(!schemes.light && !schemes.dark);
            return;
        }
        QVERIFY(schemes.light && schemes.dark);
        const auto light = expected == "palette" ? zcolor::schemeFromCorePalette(palette, false)
                                                 : zcolor::tonalSpotScheme(accent, false);
        QCOMPARE(schemes.light->roles, light.roles);
    }

    // A change of scheme animates every role linearly from the old colour to the new one.
    void changeAnimatesToTarget()
    {
        Theme theme;
        const auto light = zcolor::tonalSpotScheme(0xFFEF5350, false);
        const auto dark = zcolor::tonalSpotScheme(0xFF1976D2, true);
        // The last argument turns animation off, which is why the surface can be compared on the
        // next line without waiting.
        theme.show(light, false, false);
        QCOMPARE(theme.surface().rgba(), light.role("surface"));
        // The spies are created after the first show, so they count only the signals of the
        // animated change.
        QSignalSpy colors(&theme, &Theme::colorsChanged);
        QSignalSpy darkSpy(&theme, &Theme::darkChanged);
        theme.show(dark, true);
        QVERIFY(theme.dark());
        QCOMPARE(darkSpy.count(), 1);
        // The target is already the new colour right after the call, while the visible roles are
        // still on their way. Role 0 is primary.
        QCOMPARE(theme.targetRole(0).rgba(), dark.role("primary"));
        QTRY_COMPARE(theme.surface().rgba(), dark.role("surface"));
        QVERIFY2(colors.count() > 2, "expected intermediate frames, not a jump");
        // Role numbers and roleNames share one order, so index i must name the same colour in
        // both.
        for (int i = 0; i < Theme::RoleCount; ++i)
            QCOMPARE(theme.role(i).rgba(), dark.role(Theme::roleNames()[i]));
        // The named properties are the roles of the same name.
        QCOMPARE(theme.property("surfaceContainerHighest").value<QColor>().rgba(), dark.role("surfaceContainerHighest"));
        QCOMPARE(theme.property("onErrorContainer").value<QColor>().rgba(), dark.role("onErrorContainer"));
    }

    // Derived roles are a scheme role at a fixed opacity; they follow a change of scheme and
    // notify with the roles, so every binding on them re-themes too.
    void derivedRolesFollowTheScheme_data()
    {
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("opacity");
        QTest::newRow("disabled content") << "onSurfaceDisabled" << "onSurface" << 0.38;
        QTest::newRow("disabled container") << "surfaceDisabled" << "onSurface" << 0.12;
        QTest::newRow("muted text") << "onSurfaceMuted" << "onSurface" << 0.6;
        QTest::newRow("supporting text") << "onSurfaceSupporting" << "onSurface" << 0.8;
        QTest::newRow("faint glyph") << "onSurfaceVariantFaint" << "onSurfaceVariant" << 0.3;
        QTest::newRow("progress track") << "primaryTrack" << "primary" << 0.2;
        QTest::newRow("modal scrim") << "modalScrim" << "scrim" << 0.3;
        QTest::newRow("frosted panel") << "frostedSurface" << "surfaceContainer" << 0.85;
        QTest::newRow("frosted outline") << "frostedOutline" << "onSurface" << 0.1;
        QTest::newRow("focus ring") << "focusRing" << "secondary" << 1.0;
    }
    void derivedRolesFollowTheScheme()
    {
        QFETCH(QString, derived);
        QFETCH(QString, base);
        QFETCH(double, opacity);
        Theme theme;
        // An unknown name gives index -1 and with it an invalid property, which the next check
        // catches.
        const QMetaProperty property = theme.metaObject()->property(theme.metaObject()->indexOfProperty(qPrintable(derived)));
        QVERIFY(property.isValid());
        QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(&Theme::colorsChanged));
        // One theme goes through both schemes, so a derived colour computed once and kept would
        // fail on the second pass.
        for (const auto &[seed, dark] : { std::pair { 0xFFEF5350u, false }, std::pair { 0xFF1976D2u, true } }) {
            const auto scheme = zcolor::tonalSpotScheme(seed, dark);
            theme.show(scheme, dark, false);
            const QColor color = property.read(&theme).value<QColor>();
            // rgb() ignores alpha, so this compares only the base colour; the opacity is checked
            // separately below.
            QCOMPARE(color.rgb(), QColor::fromRgba(scheme.role(base.toStdString())).rgb());
            // Whole percents absorb the rounding of stored alpha: 0.38 kept as 97 of 255 reads
            // back as about 0.3804, and both sides round to 38.
            QCOMPARE(qRound(color.alphaF() * 100), qRound(opacity * 100));
        }
    }

    // Settings changes re-theme at once through the controller.
    void controllerFollowsSettings()
    {
        AppSettings settings;
        Theme theme;
        SystemColors system;
        // Declared last, so it is destroyed before the three objects it was given pointers to.
        ThemeController controller(&settings, &system, &theme);
        // There is no wait here: the controller has to apply the starting scheme during
        // construction.
        QCOMPARE(theme.primary().rgba(), zcolor::tonalSpotScheme(0xFFEF5350, false).role("primary"));
        settings.setColorIndex(37);
        settings.setIsDark(true);
        QVERIFY(theme.dark());
        // The dark flag switches at once, but the colour animates, so this has to wait for it to
        // arrive. Index 37 gives the seed 0xFFD32F2F.
        QTRY_COMPARE(theme.primary().rgba(), zcolor::tonalSpotScheme(0xFFD32F2F, true).role("primary"));
    }
};

// Generates a main that runs the private slots as tests, feeding each one the rows of its namesake
// ending in _data. The include below is needed because a Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
