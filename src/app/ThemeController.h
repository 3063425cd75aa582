#pragma once

#include "AppSettings.h"
#include "platform/SystemColors.h"

#include <QObject>

class Theme;

// Decides, from the settings and what the system offers, which colour scheme is in force, and
// shows it through Theme whenever any of them changes.
class ThemeController : public QObject
{
    Q_OBJECT

public:
    // The scheme of brightness `dark`: the system's, with harmonised error colours, when the user
    // asked for system colours and the system offers one; otherwise generated from the palette seed.
    static zcolor::Scheme schemeFor(const SettingsValues &settings, const SystemColors::Schemes &system, bool dark);
    // Follows the system's mode when asked to; otherwise the user's dark switch.
    static bool darkInForce(const SettingsValues &settings, bool systemPrefersDark);

    ThemeController(AppSettings *settings, SystemColors *system, Theme *theme, QObject *parent = nullptr);

    void apply(bool animate = true);

private:
    AppSettings *m_settings;
    SystemColors *m_system;
    Theme *m_theme;
};
