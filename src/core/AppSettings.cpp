/*
 * Keeps the settings in memory and mirrors each change to the secure store as text, with one
 * changed() signal for all of them. The boolean setters pass their field and key to setFlag(); the
 * colour index, being a number, goes through the same steps on its own.
 */
#include "AppSettings.h"

#include "SecureStore.h"

namespace {

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
}

AppSettings::AppSettings(SettingsValues values, QObject *parent) : QObject(parent), m_values(values) { }

void AppSettings::setFlag(bool SettingsValues::*field, const QString &key, bool on)
{
    // Stored first, so handlers of changed() read the new value.
    m_values.*field = on;
    SecureStore::write(key, boolText(on)); // not awaited: a failed write only loses the value at the next start
    emit changed();
}

void AppSettings::setIsDark(bool on)
{
    setFlag(&SettingsValues::isDark, IsDarkKey, on);
}

void AppSettings::setColorIndex(qint64 index)
{
    m_values.colorIndex = index;
    SecureStore::write(ColorIndexKey, QString::number(index));
    emit changed();
}

void AppSettings::setUseSystemTheme(bool on)
{
    setFlag(&SettingsValues::useSystemTheme, UseSystemThemeKey, on);
}

void AppSettings::setUseSystemColor(bool on)
{
    setFlag(&SettingsValues::useSystemColor, UseSystemColorKey, on);
}

void AppSettings::setDataSaverEnabled(bool on)
{
    setFlag(&SettingsValues::dataSaverEnabled, DataSaverEnabledKey, on);
}


void AppSettings::setHardwareDecoding(bool on)
{
    setFlag(&SettingsValues::hardwareDecoding, HardwareDecodingKey, on);
}
