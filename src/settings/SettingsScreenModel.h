#pragma once

#include "AppSettings.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings screen: the settings as the switches and the colour grid show them, which of
// those may be changed, and the screen's actions. It keeps no settings of its own: it reads and
// writes the program's one AppSettings, whose every change re-themes the whole program at once.
// Results for the user come out as `message`, in the order they are meant to be shown.
class SettingsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool useSystemTheme READ useSystemTheme NOTIFY settingsChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY settingsChanged)
    Q_PROPERTY(bool useSystemColor READ useSystemColor NOTIFY settingsChanged)
    Q_PROPERTY(qint64 colorIndex READ colorIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool dataSaverEnabled READ dataSaverEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool hardwareDecoding READ hardwareDecoding NOTIFY settingsChanged)
    Q_PROPERTY(bool systemThemeSwitchEnabled READ systemThemeSwitchEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool darkSwitchEnabled READ darkSwitchEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool systemColorSwitchEnabled READ systemColorSwitchEnabled CONSTANT)
    Q_PROPERTY(bool colorGridEnabled READ colorGridEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentColorChanged)

public:
    static inline const QString DataSaverOn = QStringLiteral("حالت ذخیره داده فعال شد.");
    static inline const QString DataSaverOff = QStringLiteral("حالت ذخیره داده غیرفعال شد.");
    static inline const QString HardwareDecodingOn = QStringLiteral("رمزگشایی سخت‌افزاری فعال شد.");
    static inline const QString HardwareDecodingOff = QStringLiteral("رمزگشایی سخت‌افزاری غیرفعال شد.");
    static inline const QString CacheCleared = QStringLiteral("حافظه پنهان با موفقیت پاک شد.");
    static inline const QString DefaultsRestored = QStringLiteral("تنظیمات به حالت پیش‌فرض بازگردانده شد.");
    static inline const QString AddressCopied = QStringLiteral("آدرس کپی شد!");
    static QString couldNotLaunch(const QString &url) { return QStringLiteral("Could not launch ") + url; }

    // The colour of the developer cards' link chips: the palette colour of the colour index (taken
    // modulo the palette, never negative) unless the system's colours are in use, then `primary`.
    static QColor accentFor(const SettingsValues &settings, const QColor &primary);
    // What a screen reader says for swatch `index` of the palette: its number from 1 and its colour.
    static QString swatchName(int index);

    explicit SettingsScreenModel(QObject *parent = nullptr);

    bool useSystemTheme() const;
    bool isDark() const;
    bool useSystemColor() const;
    qint64 colorIndex() const;
    bool dataSaverEnabled() const;
    bool hardwareDecoding() const;
    // The system-theme and dark switches each lock the other while on.
    bool systemThemeSwitchEnabled() const { return !isDark(); }
    bool darkSwitchEnabled() const { return !useSystemTheme(); }
    // Shown for what the store holds; nothing here turns system colours on.
    bool systemColorSwitchEnabled() const { return false; }
    bool colorGridEnabled() const { return !useSystemColor(); }
    // Every palette colour in order: { "color", "name" }.
    QVariantList swatches() const;
    QColor accentColor() const;

    // Each change is ignored while its control is disabled.
    Q_INVOKABLE void setUseSystemTheme(bool on);
    Q_INVOKABLE void setDark(bool on);
    Q_INVOKABLE void chooseColor(int index);
    Q_INVOKABLE void setDataSaver(bool on);
    // Takes effect from the next video opened.
    Q_INVOKABLE void setHardwareDecoding(bool on);
    // Once confirmed: empties the poster cache and the program's other cached files. No setting,
    // login, download or list is touched.
    Q_INVOKABLE void clearCache();
    // Once confirmed: every setting back to their first-run values, each stored.
    Q_INVOKABLE void restoreDefaults();
    Q_INVOKABLE void copyAddress(const QString &address);
    // Opens a web link in the default browser; anything but http and https is refused.
    Q_INVOKABLE void openLink(const QString &url);

signals:
    void settingsChanged();
    void accentColorChanged();
    void message(const QString &text);

private:
    AppSettings *m_settings;
};
