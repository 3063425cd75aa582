#pragma once

#include "ProgramWide.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct SettingsValues
{
    bool isDark = false;
    qint64 colorIndex = 0;
    bool useSystemTheme = false;
    bool useSystemColor = false;
    bool dataSaverEnabled = false;
    // The player decodes on the graphics card where it can; on unless the user turned it off.
    bool hardwareDecoding = true;
    bool operator==(const SettingsValues &) const = default;
};

// The user settings, held for the whole run. Every setter stores the value, starts writing
// it to the secure store without waiting, and then notifies, even when the value did not change.
class AppSettings : public QObject, public ProgramWide<AppSettings>
{
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY changed)
    Q_PROPERTY(qint64 colorIndex READ colorIndex WRITE setColorIndex NOTIFY changed)
    Q_PROPERTY(bool useSystemTheme READ useSystemTheme WRITE setUseSystemTheme NOTIFY changed)
    Q_PROPERTY(bool useSystemColor READ useSystemColor WRITE setUseSystemColor NOTIFY changed)
    Q_PROPERTY(bool dataSaverEnabled READ dataSaverEnabled WRITE setDataSaverEnabled NOTIFY changed)
    Q_PROPERTY(bool hardwareDecoding READ hardwareDecoding WRITE setHardwareDecoding NOTIFY changed)

public:
    static inline const QString IsDarkKey = QStringLiteral("isDark");
    static inline const QString ColorIndexKey = QStringLiteral("colorIndex");
    static inline const QString UseSystemThemeKey = QStringLiteral("useSystemTheme");
    static inline const QString UseSystemColorKey = QStringLiteral("useSystemColor");
    static inline const QString DataSaverEnabledKey = QStringLiteral("dataSaverEnabled");
    static inline const QString HardwareDecodingKey = QStringLiteral("hardwareDecoding");

    explicit AppSettings(SettingsValues values = {}, QObject *parent = nullptr);

    const SettingsValues &values() const { return m_values; }
    bool isDark() const { return m_values.isDark; }
    qint64 colorIndex() const { return m_values.colorIndex; }
    bool useSystemTheme() const { return m_values.useSystemTheme; }
    bool useSystemColor() const { return m_values.useSystemColor; }
    bool dataSaverEnabled() const { return m_values.dataSaverEnabled; }
    bool hardwareDecoding() const { return m_values.hardwareDecoding; }

    Q_INVOKABLE void setIsDark(bool on);
    Q_INVOKABLE void setColorIndex(qint64 index);
    Q_INVOKABLE void setUseSystemTheme(bool on);
    Q_INVOKABLE void setUseSystemColor(bool on);
    Q_INVOKABLE void setDataSaverEnabled(bool on);
    Q_INVOKABLE void setHardwareDecoding(bool on);

signals:
    void changed();

private:
    void setFlag(bool SettingsValues::*field, const QString &key, bool on);

    SettingsValues m_values;
};
