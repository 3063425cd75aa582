/*
 * Checks a colour library in three ways: against reference schemes read from a JSON file, against
 * properties worked out here (contrast, hue turns, round trips), and through a command-line tool
 * run as a child process. initTestCase fills the members once, with either the parsed schemes or
 * an error text; tests that need the reference fail on that text first, while the others run
 * without the file. Colours travel as packed 32-bit values and as "0x" text, converted by hex and
 * parseHex. Comparisons by index rely on the library's name list, the roles array and the Role
 * enum sharing one order.
 */
#include "color/Harmonize.h"
#include "color/Hct.h"
#include "color/Scheme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using zcolor::Argb;
using zcolor::Hct;
using zcolor::Role;
using zcolor::Scheme;

namespace {

// The largest difference in any one channel, alpha included. 0xFF102030 and 0xFF112233 differ by
// 1, 2 and 3, so the result is 3. Taking the maximum and not the sum lets a caller put a bound on
// each channel.
int channelDistance(Argb a, Argb b)
{
    int worst = 0;
    // Each byte becomes an int before the subtraction: in unsigned arithmetic 0x10 - 0x11 would
    // wrap round to a huge value instead of giving -1.
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// Fixed width, so equal colours give equal strings and can be compared as text. The padding
// matters when alpha is small: 0x00FF8800 would otherwise print only six digits.
QString hex(Argb argb)
{
    // The member calls bind before the +, so only the digits are put in upper case; the x of the
    // prefix stays lower case, as parseHex expects.
    return QStringLiteral("0x") + QString::number(argb, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

// The reverse of hex. Text it cannot read ends the whole test program through qFatal instead of
// failing one row; a JSON value that is absent arrives as an empty string and ends there too.
Argb parseHex(const QString &text)
{
    bool ok = false;
    // Reading before the prefix check does no harm: mid(2) of a text shorter than two characters
    // is empty, and toUInt then sets ok to false.
    const Argb value = text.mid(2).toUInt(&ok, 16);
    if (!text.startsWith(QLatin1String("0x")) || !ok)
        qFatal("not a colour: %s", qPrintable(text));
    return value;
}

// Signed turn from hue `from` to hue `to`, in (-180, 180].
double signedTurn(double from, double to)
{
    // For hues in [0, 360) the difference is above -360, so adding 540 keeps fmod's argument
    // positive; fmod of a negative number would be negative. From 350 to 10: 10 - 350 + 540 = 200,
    // less 180 is a turn of 20.
    double turn = std::fmod(to - from + 540.0, 360.0) - 180.0;
    // An exact half turn comes out as -180 (from 0 to 180: 720 mod 360 is 0, less 180), and is
    // reported as +180 to keep to the half-open range.
    return turn == -180.0 ? 180.0 : turn;
}

// WCAG 2 relative luminance and contrast ratio, worked out here independently of the library.
double relativeLuminance(Argb argb)
{
    // Turns an 8-bit sRGB channel into linear light: a straight line near black, a power curve
    // above it. Channel 10 is 0.0392 and takes the line, giving about 0.0030; channel 11 is 0.0431
    // and takes the curve.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. Alpha plays no part. The shift binds
    // before the &, which is why the channels need no inner brackets.
    return 0.2126 * linear(int(argb >> 16 & 0xFF)) + 0.7152 * linear(int(argb >> 8 & 0xFF))
           + 0.0722 * linear(int(argb & 0xFF));
}

// The lighter colour always goes on top, so the order of the arguments does not matter and the
// ratio is at least 1. Black and white give 1.05 / 0.05 = 21.
double contrastRatio(Argb a, Argb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Role names in the order the reference file lists them in its first light scheme.
QStringList referenceRoleOrder(const QByteArray &text)
{
    // The order is taken from the raw text because QJsonObject keeps its keys sorted and so loses
    // the order they were written in.
    const QString all = QString::fromUtf8(text);
    const qsizetype start = all.indexOf(QLatin1String("\"light\""));
    // Stopping at the first closing brace relies on the light scheme holding plain values and no
    // nested object.
    const qsizetype end = all.indexOf(QLatin1Char('}'), start);
    QStringList names;
    // Requiring the value to begin with 0x leaves out keys that do not name a colour, such as
    // "light" itself, which is followed by a brace.
    static const QRegularExpression key(QStringLiteral("\"(\\w+)\"\\s*:\\s*\"0x"));
    for (const auto &match : key.globalMatch(all.mid(start, end - start)))
        names << match.captured(1);
    return names;
}

// The tests use position i in this list as the index into Scheme::roles and as the numeric value
// of Role.
QStringList libraryRoleNames()
{
    QStringList names;
    // The length is passed along because a string_view need not end in a null character.
    for (std::string_view name : zcolor::schemeRoleNames())
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    return names;
}

// The default exit code of -1 stands for a run that gave no normal exit. It differs from the 0 and
// 2 the tests expect, so such a run cannot pass for either.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ZORVANE_SCHEME_TOOL), arguments);
    // waitForFinished is also false when the program could not be started. A child still running
    // after 30 seconds is killed when process is destroyed on return.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestColor : public QObject
{
    Q_OBJECT

private:
    // Empty when the reference was read. The error is kept here because a failure inside
    // initTestCase would make Qt Test run none of the other tests, including those that need no
    // reference.
    QString m_referenceError;
    // Kept beside the parsed schemes because referenceRoleOrder needs the file's own key order.
    QByteArray m_referenceText;
    QJsonArray m_referenceSchemes;

    // Compares a whole scheme with a reference object, role by role, to within 1 per channel.
    void compareWithReference(const QJsonObject &expected, const std::function<Argb(int)> &actual)
    {
        const QStringList names = libraryRoleNames();
        // With equal sizes, finding every library name below also proves that the reference has no
        // role the library lacks. A failing check returns only from this helper, so callers make
        // the call their last step.
        QCOMPARE(expected.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(expected.contains(names[i]), qPrintable(QStringLiteral("reference lacks role ") + names[i]));
            const Argb want = parseHex(expected.value(names[i]).toString());
            const Argb got = actual(i);
            QVERIFY2(channelDistance(got, want) <= 1,
                     qPrintable(QStringLiteral("%1: got %2, reference %3").arg(names[i], hex(got), hex(want))));
        }
    }

    // Seeds are matched as text, so the caller must spell them as the file does. An unknown seed
    // or brightness gives an empty object, which compareWithReference then rejects by its size.
    QJsonObject referenceFor(const QString &seed, const QString &brightness) const
    {
        for (const QJsonValue &entry : m_referenceSchemes) {
            if (entry.toObject().value(QLatin1String("seed")).toString() == seed)
                return entry.toObject().value(brightness).toObject();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(ZORVANE_COLOR_REFERENCE));
        if (!file.open(QIODevice::ReadOnly)) {
            m_referenceError = QStringLiteral("reference schemes missing: cannot read %1").arg(file.fileName());
            return;
        }
        m_referenceText = file.readAll();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(m_referenceText, &parseError);
        m_referenceSchemes = document.object().value(QLatin1String("schemes")).toArray();
        // The count catches valid JSON of the wrong shape, which leaves the array empty or short
        // without a parse error. Each scheme has a light and a dark form, so 36 of them give
        // referenceScheme 72 rows.
        if (parseError.error != QJsonParseError::NoError || m_referenceSchemes.size() != 36)
            m_referenceError = QStringLiteral("reference schemes unreadable in %1: %2, %3 schemes")
                                   .arg(file.fileName(), parseError.errorString())
                                   .arg(m_referenceSchemes.size());
    }

    // --- Schemes against the reference colour utilities ---

    void referenceScheme_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QJsonObject>("expected");
        // One placeholder row gives the test function something to run on, so that it can report
        // the stored error. Its values are not read, because the function fails before fetching
        // them.
        if (!m_referenceError.isEmpty()) {
            QTest::newRow("reference data") << QString() << false << QJsonObject();
            return;
        }
        for (const QJsonValue &entry : m_referenceSchemes) {
            const QJsonObject scheme = entry.toObject();
            const QString seed = scheme.value(QLatin1String("seed")).toString();
            for (const bool dark : {false, true}) {
                const char *brightness = dark ? "dark" : "light";
                QTest::addRow("%s %s", qPrintable(seed), brightness)
                    << seed << dark << scheme.value(QLatin1String(brightness)).toObject();
            }
        }
    }
    // Builds the scheme from the seed and compares role i with the reference value stored under
    // the library's i-th name.
    void referenceScheme()
    {
        if (!m_referenceError.isEmpty())
            QFAIL(qPrintable(m_referenceError));
        QFETCH(QString, seed);
        QFETCH(bool, dark);
        QFETCH(QJsonObject, expected);
        const Scheme scheme = zcolor::tonalSpotScheme(parseHex(seed), dark);
        compareWithReference(expected, [&](int i) { return scheme.roles[std::size_t(i)]; });
    }

    // compareWithReference finds the expected values by name, so it would still pass if names and
    // roles were reordered together. This pins the order itself.
    void roleNamesFollowReferenceOrder()
    {
        if (!m_referenceError.isEmpty())
            QFAIL(qPrintable(m_referenceError));
        QCOMPARE(libraryRoleNames(), referenceRoleOrder(m_referenceText));
    }

    // Rows from both ends of the list and from between them, so a name added or dropped along the
    // way shifts at least the last one.
    void roleByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("first") << "primary" << int(Role::Primary);
        QTest::newRow("error container") << "errorContainer" << int(Role::ErrorContainer);
        QTest::newRow("outline variant") << "outlineVariant" << int(Role::OutlineVariant);
        QTest::newRow("last") << "surfaceContainerHighest" << int(Role::SurfaceContainerHighest);
    }
    // Looking a role up by text, by enum value and by position in the name list must all lead to
    // the same entry.
    void roleByName()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        const Scheme scheme = zcolor::tonalSpotScheme(0xFF1976D2, false);
        QCOMPARE(scheme.role(name.toStdString()), scheme.get(Role(role)));
        QCOMPARE(libraryRoleNames().at(role), name);
    }

    // The lookup is case-sensitive: "Primary" differs from a real role only in its first letter
    // and must still throw, as must the empty name.
    void unknownRoleNameThrows()
    {
        const Scheme scheme = zcolor::tonalSpotScheme(0xFF1976D2, false);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, scheme.role("Primary"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, scheme.role(""));
    }

    // Any seed, however extreme, gives opaque roles whose text sits readably on its background.
    void anySeedGivesReadableScheme_data()
    {
        QTest::addColumn<Argb>("seed");
        QTest::newRow("black") << Argb(0xFF000000);
        QTest::newRow("white") << Argb(0xFFFFFFFF);
        QTest::newRow("grey") << Argb(0xFF808080);
        QTest::newRow("pure yellow") << Argb(0xFFFFFF00);
        QTest::newRow("pure green") << Argb(0xFF00FF00);
        QTest::newRow("pure blue") << Argb(0xFF0000FF);
        QTest::newRow("magenta") << Argb(0xFFFF00FF);
        QTest::newRow("cyan") << Argb(0xFF00FFFF);
        // The seed's alpha is 0, yet the roles must come out opaque, so alpha may not be carried
        // over from the seed.
        QTest::newRow("transparent orange") << Argb(0x00FF8800);
    }
    void anySeedGivesReadableScheme()
    {
        QFETCH(Argb, seed);
        // Text first, background second. OnSurface appears more than once because the same text
        // colour has to be readable on surfaces of different tone.
        const std::pair<Role, Role> pairs[] = {
            {Role::OnPrimary, Role::Primary},
            {Role::OnPrimaryContainer, Role::PrimaryContainer},
            {Role::OnSecondary, Role::Secondary},
            {Role::OnSecondaryContainer, Role::SecondaryContainer},
            {Role::OnTertiary, Role::Tertiary},
            {Role::OnTertiaryContainer, Role::TertiaryContainer},
            {Role::OnError, Role::Error},
            {Role::OnErrorContainer, Role::ErrorContainer},
            {Role::OnBackground, Role::Background},
            {Role::OnSurface, Role::Surface},
            {Role::OnSurface, Role::SurfaceContainerHighest},
            {Role::OnSurface, Role::SurfaceDim},
            {Role::OnSurfaceVariant, Role::SurfaceVariant},
            {Role::InverseOnSurface, Role::InverseSurface},
        };
        for (const bool dark : {false, true}) {
            const Scheme scheme = zcolor::tonalSpotScheme(seed, dark);
            for (std::size_t i = 0; i < zcolor::kRoleCount; ++i)
                QCOMPARE(scheme.roles[i] >> 24, 0xFFu);
            for (const auto &[text, background] : pairs) {
                const double ratio = contrastRatio(scheme.get(text), scheme.get(background));
                // 4.5 is the WCAG AA minimum for normal text. It is a close limit: 0xFF777777 on
                // white reaches only about 4.48 and would fail.
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2 (%3): %4:1")
                                                      .arg(libraryRoleNames().at(int(text)),
                                                           libraryRoleNames().at(int(background)),
                                                           dark ? "dark" : "light")
                                                      .arg(ratio)));
            }
        }
    }

    // A core palette whose key colours carry the seed's palettes (tone 50, where every hue can
    // hold chroma 36) must reproduce the seed's scheme; the error roles share the very same palette.
    void corePaletteMatchesSeedScheme_data()
    {
        QTest::addColumn<Argb>("seed");
        for (const Argb seed : {0xFFEF5350u, 0xFFE65100u, 0xFF689F38u, 0xFF0097A7u, 0xFF1976D2u, 0xFF7B1FA2u,
                                0xFF8D6E63u, 0xFF455A64u}) {
            QTest::addRow("%s", qPrintable(hex(seed))) << Argb(seed);
        }
    }
    void corePaletteMatchesSeedScheme()
    {
        QFETCH(Argb, seed);
        const Hct source = Hct::fromArgb(seed);
        // Only the seed's hue is used; its own chroma and tone are not. The third key colour is
        // moved on by 60 degrees without wrapping, so a hue of 330 is handed to toArgb as 390.
        const zcolor::CorePalette core{
            Hct::toArgb(source.hue, 36, 50),
            Hct::toArgb(source.hue, 16, 50),
            Hct::toArgb(source.hue + 60, 24, 50),
            Hct::toArgb(source.hue, 6, 50),
            Hct::toArgb(source.hue, 8, 50),
        };
        const QStringList names = libraryRoleNames();
        for (const bool dark : {false, true}) {
            const Scheme fromSeed = zcolor::tonalSpotScheme(seed, dark);
            const Scheme fromCore = zcolor::schemeFromCorePalette(core, dark);
            for (std::size_t i = 0; i < zcolor::kRoleCount; ++i) {
                // One step per channel is allowed because the key colours are 8-bit, and the hue
                // and chroma read back from them are slightly off the values asked for.
                QVERIFY2(channelDistance(fromCore.roles[i], fromSeed.roles[i]) <= 1,
                         qPrintable(QStringLiteral("%1: core %2, seed %3")
                                        .arg(names.at(int(i)), hex(fromCore.roles[i]), hex(fromSeed.roles[i]))));
            }
            // No key colour for the error roles is passed in, so there is no rounding to allow for
            // and they must match exactly.
            for (const Role role : {Role::Error, Role::OnError, Role::ErrorContainer, Role::OnErrorContainer})
                QCOMPARE(fromCore.get(role), fromSeed.get(role));
        }
    }

    // --- HCT ---

    void hctOfKnownColours_data()
    {
        QTest::addColumn<Argb>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        // Tones are L* of the primaries' luminance weights (116·∛Y − 16); hue and chroma are CAM16
        // under the standard viewing conditions.
        QTest::newRow("red") << Argb(0xFFFF0000) << 27.408 << 113.357 << 53.233;
        // Worked tone: green's luminance weight is 0.7152, its cube root 0.8943, and 116 × 0.8943
        // − 16 = 87.74.
        QTest::newRow("green") << Argb(0xFF00FF00) << 142.140 << 108.410 << 87.737;
        QTest::newRow("blue") << Argb(0xFF0000FF) << 282.788 << 87.231 << 32.303;
        // White keeps a small chroma in this model, which gives it a definite hue to compare.
        QTest::newRow("white") << Argb(0xFFFFFFFF) << 209.492 << 2.869 << 100.0;
    }
    void hctOfKnownColours()
    {
        QFETCH(Argb, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct hct = Hct::fromArgb(argb);
        // A plain difference is enough while no expected hue lies close to 0 or 360. A row near
        // that point would need signedTurn.
        QVERIFY2(std::abs(hct.hue - hue) < 0.05, qPrintable(QString::number(hct.hue, 'f', 4)));
        QVERIFY2(std::abs(hct.chroma - chroma) < 0.05, qPrintable(QString::number(hct.chroma, 'f', 4)));
        QVERIFY2(std::abs(hct.tone - tone) < 0.01, qPrintable(QString::number(hct.tone, 'f', 4)));
    }

    void hctRoundTrip_data()
    {
        QTest::addColumn<Argb>("argb");
        QTest::newRow("black") << Argb(0xFF000000);
        QTest::newRow("white") << Argb(0xFFFFFFFF);
        QTest::newRow("mid grey") << Argb(0xFF808080);
        QTest::newRow("red") << Argb(0xFFFF0000);
        QTest::newRow("yellow") << Argb(0xFFFFFF00);
        QTest::newRow("deep purple") << Argb(0xFF311B92);
        QTest::newRow("near black") << Argb(0xFF010203);
        QTest::newRow("pale") << Argb(0xFFFEDCBA);
        QTest::newRow("teal") << Argb(0xFF26A69A);
    }
    void hctRoundTrip()
    {
        QFETCH(Argb, argb);
        const Hct hct = Hct::fromArgb(argb);
        // Compared as text so that a failure shows the two colours in hexadecimal and not as
        // decimal numbers.
        QCOMPARE(hex(hct.toArgb()), hex(argb));
    }

    // 17 divides 255, so the steps run from 0 to 255 with both ends included: 16 levels per
    // channel, 4096 colours. Rows of hctRoundTrip such as near black and teal lie between these
    // steps.
    void hctRoundTripOfColourGrid()
    {
        for (int r = 0; r < 256; r += 17) {
            for (int g = 0; g < 256; g += 17) {
                for (int b = 0; b < 256; b += 17) {
                    const Argb argb = zcolor::argbFromRgb(r, g, b);
                    QCOMPARE(hex(Hct::fromArgb(argb).toArgb()), hex(argb));
                }
            }
        }
    }

    // Asking for more chroma than sRGB holds keeps hue and tone and settles on the gamut's edge,
    // so any request beyond it gives the same colour.
    void chromaBeyondGamutIsClamped_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("tone");
        QTest::newRow("error red, light container") << 25.0 << 90.0;
        QTest::newRow("yellow, dark") << 100.0 << 20.0;
        QTest::newRow("blue, mid") << 282.0 << 50.0;
        QTest::newRow("cyan, light") << 200.0 << 80.0;
    }
    void chromaBeyondGamutIsClamped()
    {
        QFETCH(double, hue);
        QFETCH(double, tone);
        // 150 is well above the 113.357 of pure red, the highest chroma listed in
        // hctOfKnownColours_data. The check that the result is below 150 proves that clamping took
        // place.
        const Argb edge = Hct::toArgb(hue, 150, tone);
        const Hct hct = Hct::fromArgb(edge);
        QVERIFY2(std::abs(hct.tone - tone) < 0.5, qPrintable(QString::number(hct.tone)));
        // signedTurn keeps the comparison right if the hue read back falls on the other side of 0.
        QVERIFY2(std::abs(signedTurn(hue, hct.hue)) < 2.0, qPrintable(QString::number(hct.hue)));
        QVERIFY(hct.chroma < 150);
        QVERIFY(channelDistance(Hct::toArgb(hue, 400, tone), edge) <= 1);
        // Just inside the edge the requested chroma is met.
        const Hct inside = Hct::fromArgb(Hct::toArgb(hue, hct.chroma - 3, tone));
        // The tolerance is half of the 3 taken off, so a colour that stayed on the edge would be 3
        // away and fail.
        QVERIFY2(std::abs(inside.chroma - (hct.chroma - 3)) < 1.5, qPrintable(QString::number(inside.chroma)));
    }

    // --- Harmonising ---

    void harmonizeTurnsTowardSource_data()
    {
        // The expected turn is half the way to the source but at most 15, and its sign follows the
        // shorter way round: 20 ahead gives 10, while 170 ahead would give 85 and stops at 15.
        QTest::addColumn<double>("designHue");
        QTest::addColumn<double>("sourceHue");
        QTest::addColumn<double>("expectedTurn");
        QTest::newRow("100° ahead turns 15°") << 120.0 << 220.0 << 15.0;
        QTest::newRow("100° behind turns 15° back") << 220.0 << 120.0 << -15.0;
        QTest::newRow("170° ahead turns 15°") << 100.0 << 270.0 << 15.0;
        QTest::newRow("170° behind turns 15° back") << 270.0 << 100.0 << -15.0;
        QTest::newRow("20° ahead turns 10°") << 120.0 << 140.0 << 10.0;
        QTest::newRow("20° behind turns 10° back") << 140.0 << 120.0 << -10.0;
        QTest::newRow("4° ahead turns 2°") << 200.0 << 204.0 << 2.0;
        // From 350 to 10 is 20 degrees forward through 0, so half is 10. Subtracting without
        // wrapping would see 340 degrees backward and turn the wrong way.
        QTest::newRow("across 360 upward") << 350.0 << 10.0 << 10.0;
        QTest::newRow("across 360 downward") << 10.0 << 350.0 << -10.0;
        QTest::newRow("far across 360 upward") << 300.0 << 40.0 << 15.0;
    }
    void harmonizeTurnsTowardSource()
    {
        QFETCH(double, designHue);
        QFETCH(double, sourceHue);
        QFETCH(double, expectedTurn);
        // Both colours are 8-bit, so each hue reading carries a few tenths of a degree of rounding.
        const Argb design = Hct::toArgb(designHue, 40, 60);
        const Argb source = Hct::toArgb(sourceHue, 40, 50);
        // The turn is measured from the hue the 8-bit design colour really has, not from
        // designHue, so its rounding does not count as part of the turn.
        const Hct before = Hct::fromArgb(design);
        const Hct after = Hct::fromArgb(zcolor::harmonize(design, source));
        const double turn = signedTurn(before.hue, after.hue);
        QVERIFY2(std::abs(turn - expectedTurn) < 1.0, qPrintable(QStringLiteral("turned %1°").arg(turn)));
        // Harmonising may change the hue only, so tone and chroma are held to their values before
        // the turn.
        QVERIFY2(std::abs(after.tone - before.tone) < 0.5, qPrintable(QString::number(after.tone)));
        QVERIFY2(std::abs(after.chroma - before.chroma) < 1.0, qPrintable(QString::number(after.chroma)));
    }

    void harmonizeKeepsEqualColours_data()
    {
        QTest::addColumn<Argb>("argb");
        QTest::newRow("error red") << Argb(0xFFBA1A1A);
        QTest::newRow("grey") << Argb(0xFF777777);
        QTest::newRow("white") << Argb(0xFFFFFFFF);
        QTest::newRow("deep purple") << Argb(0xFF311B92);
    }
    // With no distance between the hues there is nothing to turn. The match must be exact, so the
    // trip to HCT and back may not cost a single step either.
    void harmonizeKeepsEqualColours()
    {
        QFETCH(Argb, argb);
        QCOMPARE(hex(zcolor::harmonize(argb, argb)), hex(argb));
    }

    // Only the four error roles move, each toward the scheme's primary; near-colourless ones
    // (white onError) have no hue to turn.
    void harmonizeErrorRoles_data()
    {
        QTest::addColumn<Argb>("seed");
        QTest::addColumn<bool>("dark");
        QTest::newRow("blue light") << Argb(0xFF1976D2) << false;
        QTest::newRow("blue dark") << Argb(0xFF1976D2) << true;
        QTest::newRow("green light") << Argb(0xFF388E3C) << false;
        QTest::newRow("pink dark") << Argb(0xFFC2185B) << true;
        QTest::newRow("red light") << Argb(0xFFEF5350) << false;
    }
    void harmonizeErrorRoles()
    {
        QFETCH(Argb, seed);
        QFETCH(bool, dark);
        const Scheme original = zcolor::tonalSpotScheme(seed, dark);
        const Scheme harmonized = zcolor::harmonizeErrorRoles(original);
        // The distances are measured from the primary of the original scheme, which the loop also
        // shows to be left unchanged.
        const Hct primary = Hct::fromArgb(original.primary());
        const Role errorRoles[] = {Role::Error, Role::OnError, Role::ErrorContainer, Role::OnErrorContainer};
        for (std::size_t i = 0; i < zcolor::kRoleCount; ++i) {
            const Role role = Role(i);
            const QString name = libraryRoleNames().at(int(i));
            const Hct before = Hct::fromArgb(original.get(role));
            const Hct after = Hct::fromArgb(harmonized.get(role));
            // Two groups must stay identical to the last bit: roles outside the error four, and
            // error roles with a chroma below 5.
            if (std::find(std::begin(errorRoles), std::end(errorRoles), role) == std::end(errorRoles)
                || before.chroma < 5.0) {
                QVERIFY2(harmonized.get(role) == original.get(role), qPrintable(name));
                continue;
            }
            const double distanceBefore = zcolor::hueDifference(before.hue, primary.hue);
            const double distanceAfter = zcolor::hueDifference(after.hue, primary.hue);
            // The same half-way rule, seen as distance lost: a role 100 degrees from the primary
            // ends 85 away, one 20 degrees away ends at 10. Turning the wrong way would make the
            // distance grow and fail the check.
            const double expectedGain = std::min(distanceBefore * 0.5, 15.0);
            QVERIFY2(std::abs(distanceBefore - distanceAfter - expectedGain) < 1.0,
                     qPrintable(QStringLiteral("%1: %2° from primary became %3°").arg(name).arg(distanceBefore).arg(distanceAfter)));
            QVERIFY2(std::abs(after.tone - before.tone) < 0.5, qPrintable(name));
        }
    }

    // --- The zorvane-scheme tool ---

    void toolPrintsScheme_data()
    {
        // Each seed must occur in the reference file in exactly this spelling, since referenceFor
        // looks it up as text.
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("brightness");
        QTest::newRow("blue dark") << "0xFF1976D2" << "dark";
        QTest::newRow("brown light") << "0xFF8D6E63" << "light";
    }
    void toolPrintsScheme()
    {
        if (!m_referenceError.isEmpty())
            QFAIL(qPrintable(m_referenceError));
        QFETCH(QString, seed);
        QFETCH(QString, brightness);
        const ToolRun run = runTool({seed, brightness});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());

        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &parseError);
        QVERIFY2(parseError.error == QJsonParseError::NoError && document.isObject(), run.out.constData());

        // Names in the printed order, and every value written as uppercase 0xAARRGGBB.
        static const QRegularExpression entry(QStringLiteral("\"(\\w+)\"\\s*:\\s*\"([^\"]*)\""));
        QStringList printedOrder;
        // The value pattern takes any string, so a badly written colour is caught by the check
        // inside the loop and not silently passed over. That check also has to come before
        // parseHex, which would end the program on bad text.
        for (const auto &match : entry.globalMatch(QString::fromUtf8(run.out))) {
            printedOrder << match.captured(1);
            QVERIFY2(QRegularExpression(QStringLiteral("^0x[0-9A-F]{8}$")).match(match.captured(2)).hasMatch(),
                     qPrintable(match.captured(2)));
        }
        QCOMPARE(printedOrder, referenceRoleOrder(m_referenceText));

        const QJsonObject printed = document.object();
        const QStringList names = libraryRoleNames();
        compareWithReference(referenceFor(seed, brightness),
                             [&](int i) { return parseHex(printed.value(names[i]).toString()); });
    }

    void toolHarmonizes_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("source");
        QTest::newRow("error red toward blue") << "0xFFBA1A1A" << "0xFF1976D2";
        QTest::newRow("error container toward green") << "0xFFFFDAD6" << "0xFF388E3C";
        QTest::newRow("equal colours") << "0xFF6750A4" << "0xFF6750A4";
    }
    void toolHarmonizes()
    {
        QFETCH(QString, design);
        QFETCH(QString, source);
        const ToolRun run = runTool({QStringLiteral("--harmonize"), design, source});
        QCOMPARE(run.exitCode, 0);
        // The tool must print exactly what the library computes, in the form hex gives, followed
        // by one newline and nothing else.
        QCOMPARE(QString::fromUtf8(run.out), hex(zcolor::harmonize(parseHex(design), parseHex(source))) + u'\n');
    }

    void toolRejectsBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("seed only") << QStringList{"0xFF1976D2"};
        QTest::newRow("unknown brightness") << QStringList{"0xFF1976D2", "dim"};
        QTest::newRow("not hex") << QStringList{"0xFF1976ZZ", "light"};
        // Six digits would be a usual way to write a colour without alpha; the tool insists on all
        // eight.
        QTest::newRow("too short") << QStringList{"0x1976D2", "light"};
        QTest::newRow("no prefix") << QStringList{"FF1976D2", "light"};
        QTest::newRow("extra argument") << QStringList{"0xFF1976D2", "light", "dark"};
        QTest::newRow("harmonize with one colour") << QStringList{"--harmonize", "0xFF1976D2"};
        QTest::newRow("harmonize with bad colour") << QStringList{"--harmonize", "0xFF1976D2", "red"};
    }
    void toolRejectsBadArguments()
    {
        QFETCH(QStringList, arguments);
        const ToolRun run = runTool(arguments);
        // A usage error has its own exit code. A tool that crashed or never started gives -1 from
        // runTool, so it cannot pass as a proper refusal.
        QCOMPARE(run.exitCode, 2);
        // The message goes to standard error alone, so a program reading standard output finds
        // nothing it could take for a scheme.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith("usage: zorvane-scheme"), run.err.constData());
    }
};

// The tests need an event-capable application object but no window. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestColor)
#include "tst_color.moc"
