#pragma once

#include "AppSettings.h"
#include "Clock.h"
#include "Config.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "ThemeController.h"
#include "platform/SystemColors.h"
#include "ui/Theme.h"

// The program-wide services of one run, made in dependency order and in force while this object
// lives. Start-up makes one; so does every tool that draws the program's screens.
class ProgramServices
{
public:
    ProgramServices(ConfigValues config, SettingsValues settings);

    Config config;
    SystemClock clock;
    Navigation navigation;
    Theme theme;
    AppSettings settings;
    SessionStore session;
    SystemColors systemColors;
    ThemeController themeController;

private:
    Config::Scope m_configInForce { &config };
    Clock::Scope m_clockInForce { &clock };
    Navigation::Scope m_navigationInForce { &navigation };
    Theme::Scope m_themeInForce { &theme };
    AppSettings::Scope m_settingsInForce { &settings };
    SessionStore::Scope m_sessionInForce { &session };
};
