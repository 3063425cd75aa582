#pragma once

#include "color/Scheme.h"

#include <QObject>
#include <QtGlobal>
#if defined(Q_OS_LINUX)
#include <QDBusVariant>
#endif

#include <functional>
#include <optional>

// What the operating system offers for theming: its light/dark preference, followed while the
// program runs, and its colours, asked for once. On Linux both come from the desktop portal; on
// Windows from the personalisation values in the registry.
class SystemColors : public QObject
{
    Q_OBJECT

public:
    struct Schemes
    {
        std::optional<zcolor::Scheme> light;
        std::optional<zcolor::Scheme> dark;
    };

    // What one platform query answered: a value, nothing offered, or an error.
    template<typename T>
    struct Answer
    {
        std::optional<T> value;
        bool error = false;
    };

    // Turns the answers of the two queries into schemes: a core tonal palette when one is offered,
    // otherwise the accent colour as a seed, otherwise none. An error on the first query moves on
    // to the second; an error on the second ends without schemes.
    static Schemes schemesFrom(const Answer<zcolor::CorePalette> &palette, const Answer<quint32> &accent);

    explicit SystemColors(QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    const Schemes &schemes() const { return m_schemes; }

    // Asks the platform for its colours (once; later calls do nothing) and starts following its
    // light/dark preference. Answers arrive asynchronously through the signals.
    void start();

signals:
    void prefersDarkChanged();
    void schemesChanged();

#if defined(Q_OS_LINUX)
private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
#endif

private:
    void setPrefersDark(bool dark);
    void queryColors();

    bool m_started = false;
    bool m_prefersDark = false;
    Schemes m_schemes;
};
