/*
 * Passes the settings screen's reads and writes through to the shared AppSettings and reports the
 * outcome of its actions as messages. A write is not answered here directly: AppSettings signals
 * the change, and the constructor's connection turns that into this model's own signals, on which
 * the view reads the values again. The accent colour has a second source, the theme, and so a
 * signal of its own.
 */
#include "SettingsScreenModel.h"

#include "CacheCleaning.h"
#include "ThemePalette.h"
#include "api/PosterCache.h"
#include "platform/Clipboard.h"
#include "platform/Launcher.h"
#include "ui/Theme.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcSettings, "zorvane.settings")
}

QColor SettingsScreenModel::accentFor(const SettingsValues &settings, const QColor &primary)
{
    if (settings.useSystemColor)
        return primary;
    // The stored index goes to seedFor as it is, because a stored value need not lie inside the
    // palette.
    return QColor::fromRgb(ThemePalette::seedFor(settings.colorIndex));
}

QString SettingsScreenModel::swatchName(int index)
{
    // Index 0 is read out as number 1, in Persian digits. The index itself must lie inside the
    // palette, since at() does not check it in a release build.
    const QString number = QLocale(QLocale::Persian, QLocale::Iran).toString(index + 1);
    const QString hex = QColor::fromRgb(ThemePalette::colors().at(index)).name(QColor::HexRgb).toUpper();
    return QStringLiteral("رنگ %1، %2").arg(number, hex);
}

SettingsScreenModel::SettingsScreenModel(QObject *parent) : QObject(parent), m_settings(AppSettings::instance())
{
    connect(m_settings, &AppSettings::changed, this, [this] {
        emit settingsChanged();
        emit accentColorChanged();
    });
    // With the system's colours in use the chips follow the theme, which moves in steps.
    connect(Theme::instance(), &Theme::colorsChanged, this, [this] {
        // While a palette colour is chosen the accent does not depend on the theme, so its steps
        // are not passed on.
        if (useSystemColor())
            emit accentColorChanged();
    });
}

bool SettingsScreenModel::useSystemTheme() const
{
    return m_settings->useSystemTheme();
}

bool SettingsScreenModel::isDark() const
{
    return m_settings->isDark();
}

bool SettingsScreenModel::useSystemColor() const
{
    return m_settings->useSystemColor();
}

qint64 SettingsScreenModel::colorIndex() const
{
    return m_settings->colorIndex();
}

bool SettingsScreenModel::dataSaverEnabled() const
{
    return m_settings->dataSaverEnabled();
}

bool SettingsScreenModel::hardwareDecoding() const
{
    return m_settings->hardwareDecoding();
}

QVariantList SettingsScreenModel::swatches() const
{
    QVariantList list;
    const QList<QRgb> &colors = ThemePalette::colors();
    for (int i = 0; i < colors.size(); ++i)
        list.append(QVariantMap { { QStringLiteral("color"), QColor::fromRgb(colors.at(i)) },
                                  { QStringLiteral("name"), swatchName(i) } });
    return list;
}

QColor SettingsScreenModel::accentColor() const
{
    return accentFor(m_settings->values(), Theme::instance()->primary());
}

void SettingsScreenModel::setUseSystemTheme(bool on)
{
    // With the dark theme on this does nothing, even when called past the disabled switch.
    if (systemThemeSwitchEnabled())
        m_settings->setUseSystemTheme(on);
}

void SettingsScreenModel::setDark(bool on)
{
    if (darkSwitchEnabled())
        m_settings->setIsDark(on);
}

void SettingsScreenModel::chooseColor(int index)
{
    // The range test keeps an index outside the palette, such as -1, from being stored.
    if (colorGridEnabled() && index >= 0 && index < ThemePalette::colors().size())
        m_settings->setColorIndex(index);
}

void SettingsScreenModel::setDataSaver(bool on)
{
    m_settings->setDataSaverEnabled(on);
    emit message(on ? DataSaverOn : DataSaverOff);
}

void SettingsScreenModel::setHardwareDecoding(bool on)
{
    m_settings->setHardwareDecoding(on);
    emit message(on ? HardwareDecodingOn : HardwareDecodingOff);
}

void SettingsScreenModel::clearCache()
{
    const QStringList kept = CacheCleaning::clear(CacheCleaning::cacheFolder(), PosterCache::defaultFolder());
    // Files that stayed behind are named in the log only; the user's message is the same either
    // way.
    for (const QString &path : kept)
        qCWarning(lcSettings).noquote() << "Could not remove cached file" << path;
    emit message(CacheCleared);
}

void SettingsScreenModel::restoreDefaults()
{
    // These write to the store directly, because this model's own setters obey the locks:
    // setDark(false), for one, would be ignored while the system theme is on.
    m_settings->setUseSystemTheme(false);
    m_settings->setIsDark(false);
    m_settings->setUseSystemColor(false);
    m_settings->setColorIndex(0);
    m_settings->setHardwareDecoding(true);
    // The data saver goes through its switch's own path, message included, even when it was off.
    setDataSaver(false);
    emit message(DefaultsRestored);
}

void SettingsScreenModel::copyAddress(const QString &address)
{
    Clipboard::setText(address);
    emit message(AddressCopied);
}

void SettingsScreenModel::openLink(const QString &url)
{
    // Strict parsing makes a malformed address an invalid QUrl instead of a repaired one. The
    // message shows the text as it was given.
    if (!Launcher::openWebUrl(QUrl(url, QUrl::StrictMode)))
        emit message(couldNotLaunch(url));
}
