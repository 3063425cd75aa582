/*
 * Passes the start values in and wires the theme controller to members built before it.
 */
#include "ProgramServices.h"

ProgramServices::ProgramServices(ConfigValues configValues, SettingsValues settingsValues)
    : config(std::move(configValues)),
      settings(settingsValues),
      themeController(&settings, &systemColors, &theme)
{
}
