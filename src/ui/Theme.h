/*
 * Hands views their colours, fonts, state opacities and shared durations as read-only properties.
 * The scheme's colours sit in arrays indexed by role number, and the named getters read fixed
 * positions of the array of shown colours, so a view sees whatever that array holds at the moment,
 * in-between colours of a fade included. Translucent roles are worked out from those getters on
 * each read and stored nowhere. One signal covers the colours and another the brightness, while
 * fonts, families, durations and opacities are constant and have none. New colours come in through
 * show(), and views have to read again after a signal to see them.
 */
#pragma once

#include "Durations.h"
#include "ProgramWide.h"
#include "color/Scheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <array>

// The colours and type scale every view draws with. It shows one scheme at a time (the light or the
// dark one in force) and moves between schemes with a 200 ms linear colour animation, so a change
// of mode or seed re-themes every open screen at once without rebuilding any of them.
class Theme : public QObject, public ProgramWide<Theme>
{
    Q_OBJECT
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    // Derived roles: the scheme's colours at the opacities Material gives their uses, so views
    // never mix translucent colours of their own.
    Q_PROPERTY(QColor onSurfaceDisabled READ onSurfaceDisabled NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDisabled READ surfaceDisabled NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceMuted READ onSurfaceMuted NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceSupporting READ onSurfaceSupporting NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariantFaint READ onSurfaceVariantFaint NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryTrack READ primaryTrack NOTIFY colorsChanged)
    Q_PROPERTY(QColor modalScrim READ modalScrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor frostedSurface READ frostedSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor frostedOutline READ frostedOutline NOTIFY colorsChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY colorsChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // The loading sheen's two shades: neutral greys for the scheme's brightness, not its colours.
    Q_PROPERTY(QColor sheenBase READ sheenBase NOTIFY darkChanged)
    Q_PROPERTY(QColor sheenHighlight READ sheenHighlight NOTIFY darkChanged)
    Q_PROPERTY(QString bodyFamily READ bodyFamily CONSTANT)
    Q_PROPERTY(QString titleFamily READ titleFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString outlinedIconFamily READ outlinedIconFamily CONSTANT)
    // Motion the views share, from the program's one table of durations.
    Q_PROPERTY(int slideDuration READ slideDuration CONSTANT)
    Q_PROPERTY(int messageDuration READ messageDuration CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)
    // The announcement line of a screen: between titleLarge and headlineSmall, heavier than both.
    Q_PROPERTY(QFont titleEmphasized READ titleEmphasized CONSTANT)
    // The program's name drawn as its word mark, in the display face.
    Q_PROPERTY(QFont wordmarkLarge READ wordmarkLarge CONSTANT)
    Q_PROPERTY(QFont wordmarkMedium READ wordmarkMedium CONSTANT)
    // State layers over a control while hovered, focused or pressed.
    Q_PROPERTY(qreal hoverOpacity READ hoverOpacity CONSTANT)
    Q_PROPERTY(qreal focusOpacity READ focusOpacity CONSTANT)
    Q_PROPERTY(qreal pressedOpacity READ pressedOpacity CONSTANT)
    // The keyboard focus ring: its stroke and its gap from the control's edge.
    Q_PROPERTY(int focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(int focusRingOffset READ focusRingOffset CONSTANT)

public:
    // Sizes the three colour arrays at compile time. The getters below read positions 0 to 36 as
    // plain numbers, so the count must stay at 37 or more.
    static constexpr int RoleCount = int(zcolor::kRoleCount);
    // Returned by reference, and string views do not own their characters, so a caller neither
    // frees nor changes what it gets.
    static const std::vector<std::string_view> &roleNames();

    explicit Theme(QObject *parent = nullptr);

    // Shows `scheme` as the `dark` or light scheme; animated unless `animate` is false (the first one).
    void show(const zcolor::Scheme &scheme, bool dark, bool animate = true);
    // The index is not checked: it must lie between 0 and RoleCount - 1, as std::array reads out
    // of bounds otherwise. Numbers are those of the getters below, so role(5) is the same colour
    // as secondary(). During a fade this may be a passing mixture; use targetRole() to learn which
    // colour a role is heading for.
    QColor role(int index) const { return m_shown[index]; }
    QColor targetRole(int index) const { return m_target[index]; }

    // From here to surfaceContainerHighest() the position in the array is the role's identity, and
    // nothing but the order ties a getter to its colour. Adding a role in the middle of the scheme
    // would shift the later ones without a compile error: one put in at 5 would make secondary()
    // return the new colour and onSecondary() return secondary's. Such a change needs these
    // numbers moved along with it.
    QColor primary() const { return m_shown[0]; }
    QColor onPrimary() const { return m_shown[1]; }
    QColor primaryContainer() const { return m_shown[2]; }
    QColor onPrimaryContainer() const { return m_shown[3]; }
    // This role stands alone between the primary and secondary families, so the step of four from
    // family to family does not hold here: primary starts at 0, but secondary at 5, tertiary at 9
    // and error at 13.
    QColor inversePrimary() const { return m_shown[4]; }
    QColor secondary() const { return m_shown[5]; }
    QColor onSecondary() const { return m_shown[6]; }
    QColor secondaryContainer() const { return m_shown[7]; }
    QColor onSecondaryContainer() const { return m_shown[8]; }
    QColor tertiary() const { return m_shown[9]; }
    QColor onTertiary() const { return m_shown[10]; }
    QColor tertiaryContainer() const { return m_shown[11]; }
    QColor onTertiaryContainer() const { return m_shown[12]; }
    QColor error() const { return m_shown[13]; }
    QColor onError() const { return m_shown[14]; }
    QColor errorContainer() const { return m_shown[15]; }
    QColor onErrorContainer() const { return m_shown[16]; }
    QColor background() const { return m_shown[17]; }
    QColor onBackground() const { return m_shown[18]; }
    QColor surface() const { return m_shown[19]; }
    QColor onSurface() const { return m_shown[20]; }
    QColor surfaceVariant() const { return m_shown[21]; }
    QColor onSurfaceVariant() const { return m_shown[22]; }
    QColor inverseSurface() const { return m_shown[23]; }
    QColor inverseOnSurface() const { return m_shown[24]; }
    QColor outline() const { return m_shown[25]; }
    QColor outlineVariant() const { return m_shown[26]; }
    QColor shadow() const { return m_shown[27]; }
    QColor scrim() const { return m_shown[28]; }
    QColor surfaceTint() const { return m_shown[29]; }
    QColor surfaceDim() const { return m_shown[30]; }
    QColor surfaceBright() const { return m_shown[31]; }
    QColor surfaceContainerLowest() const { return m_shown[32]; }
    QColor surfaceContainerLow() const { return m_shown[33]; }
    QColor surfaceContainer() const { return m_shown[34]; }
    QColor surfaceContainerHigh() const { return m_shown[35]; }
    QColor surfaceContainerHighest() const { return m_shown[36]; }
    // This and the getters down to frostedOutline() start from a shown colour, not a target one,
    // so they move along with a fade and share its colorsChanged signal. The second argument is a
    // fraction of full opacity: 0.38 is about 97 on a scale of 255.
    QColor onSurfaceDisabled() const { return withAlpha(onSurface(), 0.38); }
    // Fainter than onSurfaceDisabled() though both come from onSurface, so a disabled label at
    // 0.38 still stands out from its disabled container at 0.12.
    QColor surfaceDisabled() const { return withAlpha(onSurface(), 0.12); }
    QColor onSurfaceMuted() const { return withAlpha(onSurface(), 0.6); }
    QColor onSurfaceSupporting() const { return withAlpha(onSurface(), 0.8); }
    QColor onSurfaceVariantFaint() const { return withAlpha(onSurfaceVariant(), 0.3); }
    QColor primaryTrack() const { return withAlpha(primary(), 0.2); }
    // Built on scrim(), which is the plain role. At 0.3 about seven tenths of the page behind
    // still comes through; a view that took scrim() by mistake would get the role without this
    // reduction.
    QColor modalScrim() const { return withAlpha(scrim(), 0.3); }
    QColor frostedSurface() const { return withAlpha(surfaceContainer(), 0.85); }
    // Taken from onSurface and not from outline, whatever the name suggests, so a change to the
    // outline role leaves this edge as it is.
    QColor frostedOutline() const { return withAlpha(onSurface(), 0.1); }
    // An alias without a slot of its own in the arrays: a scheme changes the ring by changing
    // secondary.
    QColor focusRing() const { return secondary(); }
    bool dark() const { return m_dark; }
    // Chosen by the flag alone, so the two greys swap in one step where the roles fade, and they
    // are announced by darkChanged. The highlight is the lighter of the pair in both modes: 97
    // over 48 in the dark, 245 over 224 in the light.
    QColor sheenBase() const { return m_dark ? QColor(48, 48, 48) : QColor(224, 224, 224); }
    QColor sheenHighlight() const { return m_dark ? QColor(97, 97, 97) : QColor(245, 245, 245); }

    // These must match the family names inside the fonts available to the program. Qt reports no
    // error for an unknown family but quietly substitutes another font, and an icon font replaced
    // that way no longer draws its icons.
    static QString bodyFamily() { return QStringLiteral("yekan"); }
    static QString titleFamily() { return QStringLiteral("saman"); }
    static QString iconFamily() { return QStringLiteral("Material Icons"); }
    static QString outlinedIconFamily() { return QStringLiteral("Material Icons Outlined"); }
    // Declared CONSTANT like the fonts below, so QML bindings do not watch them: a value that
    // changed while the program runs would not reach views already open.
    static int slideDuration() { return Durations::PageSlide; }
    static int messageDuration() { return Durations::SnackBar; }
    // Sizes are pixels, not points, and weights are on Qt 6's scale, where 400 is normal, 500
    // medium and 600 semi-bold. Some styles share a size and differ by weight alone, such as
    // titleMedium and bodyLarge at 16.
    static QFont displayLarge() { return typeScale(57, 400); }
    static QFont displayMedium() { return typeScale(45, 400); }
    static QFont displaySmall() { return typeScale(36, 400); }
    static QFont headlineLarge() { return typeScale(32, 400); }
    static QFont headlineMedium() { return typeScale(28, 400); }
    static QFont headlineSmall() { return typeScale(24, 400); }
    static QFont titleLarge() { return typeScale(22, 400); }
    static QFont titleMedium() { return typeScale(16, 500); }
    static QFont titleSmall() { return typeScale(14, 500); }
    static QFont bodyLarge() { return typeScale(16, 400); }
    static QFont bodyMedium() { return typeScale(14, 400); }
    static QFont bodySmall() { return typeScale(12, 400); }
    // Same size and weight as titleSmall. The two are separate properties, so one can change
    // without touching the views that use the other.
    static QFont labelLarge() { return typeScale(14, 500); }
    static QFont labelMedium() { return typeScale(12, 500); }
    static QFont labelSmall() { return typeScale(11, 500); }
    static QFont titleEmphasized() { return typeScale(20, 600); }
    static QFont wordmarkLarge() { return wordmark(70); }
    static QFont wordmarkMedium() { return wordmark(55); }
    // Fractions from 0 to 1, not colours: a view applies them to a layer of its own choosing.
    // Focus and press share 0.12, so opacity alone does not tell these two states apart.
    static qreal hoverOpacity() { return 0.08; }
    static qreal focusOpacity() { return 0.12; }
    static qreal pressedOpacity() { return 0.12; }
    static int focusRingWidth() { return 3; }
    // Gap and stroke add up: the ring's outer edge lies 2 + 3 = 5 beyond the control, room that a
    // clipping parent has to leave free.
    static int focusRingOffset() { return 2; }


signals:
    // The single notice for the roles and their translucent forms. Code that writes to the shown
    // colours must emit it, or bindings keep the old ones; each emission makes every binding on a
    // colour run again, so one per step is enough, not one per role.
    void colorsChanged();
    // Covers the sheen greys as well as the flag, since both are read from it.
    void darkChanged();

private:
    // Static, so it cannot see the scheme or the mode. That is what lets the font properties be
    // CONSTANT.
    static QFont typeScale(int pixelSize, int weight);
    static QFont wordmark(int pixelSize);
    // Takes its colour by value, so the stored role keeps its own opacity.
    static QColor withAlpha(QColor color, double alpha);

    // The three arrays share one numbering, so the same index means the same role in each. They
    // start out filled with invalid QColors, which is no usable point to fade from; that is why
    // the first scheme is shown without animation.
    std::array<QColor, RoleCount> m_from {};
    std::array<QColor, RoleCount> m_target {};
    std::array<QColor, RoleCount> m_shown {};
    bool m_dark = false;
    // Held by value and declared last, so it is destroyed before the colour arrays above it.
    QVariantAnimation m_animation;
};
