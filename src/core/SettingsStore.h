#pragma once

#include "AppSettings.h"
#include "Result.h"

#include <optional>

// Reads the settings from the secure store, one key after the other.
namespace SettingsStore {
// Fails only when the store itself cannot be reached; missing or unreadable values give defaults.
Future<SettingsValues> load();

// The rules that turn stored texts into settings: a boolean is on exactly for "true"; the colour
// index is the text read as a 64-bit integer, 0 when absent or not an integer.
bool parseFlag(const std::optional<QString> &stored);
// For a setting that is on from the first run: off exactly for "false".
bool parseFlagOnByDefault(const std::optional<QString> &stored);
qint64 parseColorIndex(const std::optional<QString> &stored);
}
