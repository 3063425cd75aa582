/*
 * Builds a light or dark colour scheme from six tonal palettes. The palettes come either from a
 * single seed or from five key colours, and error has its own fixed palette in both cases.
 * schemeFromPalettes then walks one table that says, for each role, which palette to use and at
 * which tone, so both kinds of scheme share the same contrast rules. Scheme::role looks a finished
 * colour up by name, relying on the name list and the stored colours being in the same order.
 */
#include "Scheme.h"

#include "Hct.h"
#include "TonalPalette.h"

#include <stdexcept>
#include <string>

namespace zcolor {

namespace {

// Names a palette without holding one, which lets the role table be a compile-time constant.
enum class Source { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

// The palettes of one scheme, filled by position in the two builders below. All fields have the
// same type, so reordering them without reordering both initialisers compiles and swaps colours
// silently.
struct Palettes
{
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    const TonalPalette &of(Source source) const
    {
        switch (source) {
        case Source::Primary: return primary;
        case Source::Secondary: return secondary;
        case Source::Tertiary: return tertiary;
        case Source::Neutral: return neutral;
        case Source::NeutralVariant: return neutralVariant;
        case Source::Error: return error;
        }
        // Reached only by a value outside the enumerators; it keeps every path returning a valid
        // reference.
        return neutral;
    }
};

// One row of the table: a role, the palette it draws on and its tone in each scheme. Primary, for
// instance, takes tone 40 of the primary palette in light and tone 80 in dark.
struct RoleTone
{
    Role role;
    Source source;
    // Tones are L*, from 0 for black to 100 for white.
    double light;
    double dark;
};

// Tone of each role in the light and dark scheme. Tone alone fixes luminance, so these pairs give
// every text role at least 4.5:1 against what it is drawn on, and every accent at least 4.5:1
// against the dimmest (light) or brightest (dark) surface, whatever the palettes' hues; nothing
// needs moving off these tones at standard contrast. The surface containers step from the surface
// toward the text colour in small, uneven steps that stay apart on a typical display.
constexpr RoleTone kRoleTones[] = {
    {Role::Primary, Source::Primary, 40, 80},
    {Role::OnPrimary, Source::Primary, 100, 20},
    {Role::PrimaryContainer, Source::Primary, 90, 30},
    {Role::OnPrimaryContainer, Source::Primary, 30, 90},
    {Role::InversePrimary, Source::Primary, 80, 40},
    {Role::Secondary, Source::Secondary, 40, 80},
    {Role::OnSecondary, Source::Secondary, 100, 20},
    {Role::SecondaryContainer, Source::Secondary, 90, 30},
    {Role::OnSecondaryContainer, Source::Secondary, 30, 90},
    {Role::Tertiary, Source::Tertiary, 40, 80},
    {Role::OnTertiary, Source::Tertiary, 100, 20},
    {Role::TertiaryContainer, Source::Tertiary, 90, 30},
    {Role::OnTertiaryContainer, Source::Tertiary, 30, 90},
    {Role::Error, Source::Error, 40, 80},
    {Role::OnError, Source::Error, 100, 20},
    {Role::ErrorContainer, Source::Error, 90, 30},
    {Role::OnErrorContainer, Source::Error, 30, 90},
    {Role::Background, Source::Neutral, 98, 6},
    {Role::OnBackground, Source::Neutral, 10, 90},
    {Role::Surface, Source::Neutral, 98, 6},
    {Role::OnSurface, Source::Neutral, 10, 90},
    {Role::SurfaceVariant, Source::NeutralVariant, 90, 30},
    {Role::OnSurfaceVariant, Source::NeutralVariant, 30, 80},
    {Role::InverseSurface, Source::Neutral, 20, 90},
    {Role::InverseOnSurface, Source::Neutral, 95, 20},
    {Role::Outline, Source::NeutralVariant, 50, 60},
    {Role::OutlineVariant, Source::NeutralVariant, 80, 30},
    {Role::Shadow, Source::Neutral, 0, 0},
    {Role::Scrim, Source::Neutral, 0, 0},
    {Role::SurfaceTint, Source::Primary, 40, 80},
    {Role::SurfaceDim, Source::Neutral, 87, 6},
    {Role::SurfaceBright, Source::Neutral, 98, 24},
    {Role::SurfaceContainerLowest, Source::Neutral, 100, 4},
    {Role::SurfaceContainerLow, Source::Neutral, 96, 10},
    {Role::SurfaceContainer, Source::Neutral, 94, 12},
    {Role::SurfaceContainerHigh, Source::Neutral, 92, 17},
    {Role::SurfaceContainerHighest, Source::Neutral, 90, 22},
};
// Adding a role without a row stops the build here. Only the count is compared, not which roles
// the rows name, so each role must still appear exactly once.
static_assert(std::size(kRoleTones) == kRoleCount);

// Red of hue 25 at chroma 84: an error colour that reads as an error beside any theme colour.
TonalPalette errorPalette()
{
    return TonalPalette(25.0, 84.0);
}

// Each row names its own role, so the order of the table does not matter. A role without a row
// would keep whatever a fresh Scheme holds.
Scheme schemeFromPalettes(const Palettes &palettes, bool dark)
{
    Scheme scheme;
    for (const RoleTone &entry : kRoleTones)
        scheme.set(entry.role, palettes.of(entry.source).tone(dark ? entry.dark : entry.light));
    return scheme;
}

} // namespace

// The position of a name is the index role() uses into `roles`, so a new name goes where its
// colour is stored, not simply at the end. The views point at string literals and stay valid for
// the whole run.
const std::vector<std::string_view> &schemeRoleNames()
{
    static const std::vector<std::string_view> names{
        "primary",
        "onPrimary",
        "primaryContainer",
        "onPrimaryContainer",
        "inversePrimary",
        "secondary",
        "onSecondary",
        "secondaryContainer",
        "onSecondaryContainer",
        "tertiary",
        "onTertiary",
        "tertiaryContainer",
        "onTertiaryContainer",
        "error",
        "onError",
        "errorContainer",
        "onErrorContainer",
        "background",
        "onBackground",
        "surface",
        "onSurface",
        "surfaceVariant",
        "onSurfaceVariant",
        "inverseSurface",
        "inverseOnSurface",
        "outline",
        "outlineVariant",
        "shadow",
        "scrim",
        "surfaceTint",
        "surfaceDim",
        "surfaceBright",
        "surfaceContainerLowest",
        "surfaceContainerLow",
        "surfaceContainer",
        "surfaceContainerHigh",
        "surfaceContainerHighest",
    };
    return names;
}

// The match is exact and case-sensitive: "onPrimary" is found, "OnPrimary" throws. Callers passing
// names from elsewhere must expect the exception, as there is no fallback colour.
Argb Scheme::role(std::string_view name) const
{
    const auto &names = schemeRoleNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return roles[i];
    }
    throw std::out_of_range("no colour role named " + std::string(name));
}

// Only the seed's hue is used; its chroma and tone are dropped. Two seeds of equal hue, one pale
// and one vivid, therefore give the same scheme, and a grey seed still gets a coloured one.
Scheme tonalSpotScheme(Argb seed, bool dark)
{
    const Hct source = Hct::fromArgb(seed);
    // In field order: primary, secondary, tertiary, neutral, neutral variant, error. The tertiary
    // hue is passed on unreduced, so a seed hue of 330 gives 390.
    const Palettes palettes{
        TonalPalette(source.hue, 36.0),
        TonalPalette(source.hue, 16.0),
        TonalPalette(source.hue + 60.0, 24.0),
        TonalPalette(source.hue, 6.0),
        TonalPalette(source.hue, 8.0),
        errorPalette(),
    };
    return schemeFromPalettes(palettes, dark);
}

// Here each key colour supplies its own palette, so the accents need not be related in hue. The
// key colours are not copied into the scheme; the roles still take their tones from the table.
Scheme schemeFromCorePalette(const CorePalette &palette, bool dark)
{
    const Palettes palettes{
        TonalPalette::fromKeyColor(palette.primary),
        TonalPalette::fromKeyColor(palette.secondary),
        TonalPalette::fromKeyColor(palette.tertiary),
        TonalPalette::fromKeyColor(palette.neutral),
        TonalPalette::fromKeyColor(palette.neutralVariant),
        errorPalette(),
    };
    return schemeFromPalettes(palettes, dark);
}

} // namespace zcolor
