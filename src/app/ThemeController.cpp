/*
 * Picks a colour scheme from the settings and the system's state and hands it to Theme. The
 * constructor and three change signals all lead to apply(), which settles dark or light first,
 * because the scheme is then chosen for that brightness.
 */
#include "ThemeController.h"

#include "ThemePalette.h"
#include "color/Harmonize.h"
#include "ui/Theme.h"

zcolor::Scheme ThemeController::schemeFor(const SettingsValues &settings, const SystemColors::Schemes &system,
                                          bool dark)
{
    // The system may offer a scheme for one brightness only; the other then comes from the seed
    // colour, even with useSystemColor on.
    const auto &offered = dark ? system.dark : system.light;
    if (settings.useSystemColor && offered)
        return zcolor::harmonizeErrorRoles(*offered);
    return zcolor::tonalSpotScheme(ThemePalette::seedFor(settings.colorIndex), dark);
}

bool ThemeController::darkInForce(const SettingsValues &settings, bool systemPrefersDark)
{
    return settings.useSystemTheme ? systemPrefersDark : settings.isDark;
}

ThemeController::ThemeController(AppSettings *settings, SystemColors *system, Theme *theme, QObject *parent)
    : QObject(parent), m_settings(settings), m_system(system), m_theme(theme)
{
    connect(m_settings, &AppSettings::changed, this, [this] { apply(); });
    connect(m_system, &SystemColors::prefersDarkChanged, this, [this] { apply(); });
    connect(m_system, &SystemColors::schemesChanged, this, [this] { apply(); });
    // The first scheme is shown without animation; the signals above use the default, which
    // animates.
    apply(false);
}

void ThemeController::apply(bool animate)
{
    const SettingsValues &values = m_settings->values();
    const bool dark = darkInForce(values, m_system->prefersDark());
    m_theme->show(schemeFor(values, m_system->schemes(), dark), dark, animate);
}
