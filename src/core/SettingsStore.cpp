/*
 * Turns six texts from the secure store into a SettingsValues. load() asks for the keys in a fixed
 * order, and its continuation parses the answers by position; a failed read passes its failure on
 * and nothing is parsed. The parsers themselves cannot fail, so an odd text costs one setting its
 * value, not the whole load.
 */
#include "SettingsStore.h"

#include "SecureStore.h"

#include <QRegularExpression>

namespace SettingsStore {

bool parseFlag(const std::optional<QString> &stored)
{
    return stored && *stored == QLatin1String("true");
}

bool parseFlagOnByDefault(const std::optional<QString> &stored)
{
    return !stored || *stored != QLatin1String("false");
}

qint64 parseColorIndex(const std::optional<QString> &stored)
{
    if (!stored)
        return 0;
    // An optional sign and decimal digits, nothing around them.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // toLongLong skips leading whitespace, so the pattern is what makes " 7" give 0 rather than 7.
    if (!integer.match(*stored).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = stored->toLongLong(&ok);
    // Digits beyond 64 bits pass the pattern but clear `ok`: "9223372036854775808" gives 0.
    return ok ? value : 0;
}

using Stored = QList<std::optional<QString>>;

Future<SettingsValues> load()
{
    const QStringList keys = { AppSettings::IsDarkKey, AppSettings::ColorIndexKey, AppSettings::UseSystemThemeKey,
                               AppSettings::UseSystemColorKey, AppSettings::DataSaverEnabledKey, AppSettings::HardwareDecodingKey };
    return SecureStore::readInOrder(keys).then([](Result<Stored> stored) -> Result<SettingsValues> {
        if (!stored)
            return stored.failure();
        // The indexes follow the order of `keys`, so both change together.
        const Stored &v = stored.value();
        SettingsValues values;
        values.isDark = parseFlag(v[0]);
        values.colorIndex = parseColorIndex(v[1]);
        values.useSystemTheme = parseFlag(v[2]);
        values.useSystemColor = parseFlag(v[3]);
        values.dataSaverEnabled = parseFlag(v[4]);
        values.hardwareDecoding = parseFlagOnByDefault(v[5]);
        return values;
    });
}

}
