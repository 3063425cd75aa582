#pragma once

#include "ColorMath.h"
#include "CorePalette.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zcolor {

// The colour roles of a Material 3 scheme, in the order of schemeRoleNames().
enum class Role : std::size_t {
    Primary,
    OnPrimary,
    PrimaryContainer,
    OnPrimaryContainer,
    InversePrimary,
    Secondary,
    OnSecondary,
    SecondaryContainer,
    OnSecondaryContainer,
    Tertiary,
    OnTertiary,
    TertiaryContainer,
    OnTertiaryContainer,
    Error,
    OnError,
    ErrorContainer,
    OnErrorContainer,
    Background,
    OnBackground,
    Surface,
    OnSurface,
    SurfaceVariant,
    OnSurfaceVariant,
    InverseSurface,
    InverseOnSurface,
    Outline,
    OutlineVariant,
    Shadow,
    Scrim,
    SurfaceTint,
    SurfaceDim,
    SurfaceBright,
    SurfaceContainerLowest,
    SurfaceContainerLow,
    SurfaceContainer,
    SurfaceContainerHigh,
    SurfaceContainerHighest,
};
inline constexpr std::size_t kRoleCount = 37;

// The role names ("primary", "onPrimary", ... "surfaceContainerHighest"), indexed by Role.
const std::vector<std::string_view> &schemeRoleNames();

struct Scheme
{
    std::array<Argb, kRoleCount> roles{};

    Argb get(Role r) const { return roles[std::size_t(r)]; }
    void set(Role r, Argb argb) { roles[std::size_t(r)] = argb; }
    // The colour of a role given by name; throws std::out_of_range for a name that is no role.
    Argb role(std::string_view name) const;

    Argb primary() const { return get(Role::Primary); }
    Argb onPrimary() const { return get(Role::OnPrimary); }
    Argb primaryContainer() const { return get(Role::PrimaryContainer); }
    Argb onPrimaryContainer() const { return get(Role::OnPrimaryContainer); }
    Argb inversePrimary() const { return get(Role::InversePrimary); }
    Argb secondary() const { return get(Role::Secondary); }
    Argb onSecondary() const { return get(Role::OnSecondary); }
    Argb secondaryContainer() const { return get(Role::SecondaryContainer); }
    Argb onSecondaryContainer() const { return get(Role::OnSecondaryContainer); }
    Argb tertiary() const { return get(Role::Tertiary); }
    Argb onTertiary() const { return get(Role::OnTertiary); }
    Argb tertiaryContainer() const { return get(Role::TertiaryContainer); }
    Argb onTertiaryContainer() const { return get(Role::OnTertiaryContainer); }
    Argb error() const { return get(Role::Error); }
    Argb onError() const { return get(Role::OnError); }
    Argb errorContainer() const { return get(Role::ErrorContainer); }
    Argb onErrorContainer() const { return get(Role::OnErrorContainer); }
    Argb background() const { return get(Role::Background); }
    Argb onBackground() const { return get(Role::OnBackground); }
    Argb surface() const { return get(Role::Surface); }
    Argb onSurface() const { return get(Role::OnSurface); }
    Argb surfaceVariant() const { return get(Role::SurfaceVariant); }
    Argb onSurfaceVariant() const { return get(Role::OnSurfaceVariant); }
    Argb inverseSurface() const { return get(Role::InverseSurface); }
    Argb inverseOnSurface() const { return get(Role::InverseOnSurface); }
    Argb outline() const { return get(Role::Outline); }
    Argb outlineVariant() const { return get(Role::OutlineVariant); }
    Argb shadow() const { return get(Role::Shadow); }
    Argb scrim() const { return get(Role::Scrim); }
    Argb surfaceTint() const { return get(Role::SurfaceTint); }
    Argb surfaceDim() const { return get(Role::SurfaceDim); }
    Argb surfaceBright() const { return get(Role::SurfaceBright); }
    Argb surfaceContainerLowest() const { return get(Role::SurfaceContainerLowest); }
    Argb surfaceContainerLow() const { return get(Role::SurfaceContainerLow); }
    Argb surfaceContainer() const { return get(Role::SurfaceContainer); }
    Argb surfaceContainerHigh() const { return get(Role::SurfaceContainerHigh); }
    Argb surfaceContainerHighest() const { return get(Role::SurfaceContainerHighest); }

    bool operator==(const Scheme &) const = default;
};

// The "tonal spot" scheme of a seed colour: a calm primary of the seed's hue, a muted secondary,
// a tertiary turned 60° of hue, near-grey neutrals and the standard red error palette.
Scheme tonalSpotScheme(Argb seed, bool dark);

// A scheme from an operating system's core palette: the same tones per role as tonalSpotScheme,
// read from the palettes of the five key colours, with the standard error palette.
Scheme schemeFromCorePalette(const CorePalette &palette, bool dark);

} // namespace zcolor
