/*
 * Reads the desktop's light/dark preference and accent colour and derives a light and a dark
 * scheme from the accent. start() does its work once: it reads the preference, arranges to follow
 * it and calls queryColors(), which stores m_schemes and emits schemesChanged(). On Linux the
 * readings are asynchronous D-Bus calls, and without a session bus none are made. On Windows they
 * are registry reads completed inside start(), so a listener has to connect before calling it. On
 * other platforms no colours are read and no signal is emitted.
 */
#include "SystemColors.h"

#include <QLoggingCategory>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif
#if defined(Q_OS_WIN)
#include <QSettings>
#include <QTimer>
#endif

Q_LOGGING_CATEGORY(lcSystem, "zorvane.platform")

SystemColors::Schemes SystemColors::schemesFrom(const Answer<zcolor::CorePalette> &palette,
                                                const Answer<quint32> &accent)
{
    Schemes schemes;
    // An error flag outweighs a value: an answer carrying both is passed over, here and for the
    // accent below.
    if (!palette.error && palette.value) {
        schemes.light = zcolor::schemeFromCorePalette(*palette.value, false);
        schemes.dark = zcolor::schemeFromCorePalette(*palette.value, true);
        return schemes;
    }
    if (!accent.error && accent.value) {
        schemes.light = zcolor::tonalSpotScheme(*accent.value, false);
        schemes.dark = zcolor::tonalSpotScheme(*accent.value, true);
    }
    return schemes;
}

SystemColors::SystemColors(QObject *parent) : QObject(parent) { }

void SystemColors::setPrefersDark(bool dark)
{
    // Signalling real changes only is what lets the Windows poll call this every two seconds
    // without waking listeners.
    if (dark == m_prefersDark)
        return;
    m_prefersDark = dark;
    emit prefersDarkChanged();
}

#if defined(Q_OS_LINUX)
namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// Peels off QDBusVariant layers until a plain value is left. A value without a layer comes back
// unchanged, so this serves both the Read replies and the change signal.
QVariant unwrap(QVariant v)
{
    // Read() answers a variant holding the variant holding the value.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QDBusPendingCall readSetting(const QString &key)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                          QStringLiteral("Read"));
    message << kAppearance << key;
    // After 2000 ms without an answer the call finishes as an error, so the watchers' handlers
    // still run.
    return QDBusConnection::sessionBus().asyncCall(message, 2000);
}

std::optional<quint32> accentFromPortal(const QVariant &value)
{
    // "accent-color" is (ddd): red, green and blue in 0..1; out-of-range means "not set".
    const QDBusArgument arg = value.value<QDBusArgument>();
    double r = -1, g = -1, b = -1;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    // One component out of range discards the whole colour.
    if (r < 0 || r > 1 || g < 0 || g > 1 || b < 0 || b > 1)
        return std::nullopt;
    // Scales 0..1 to 0..255 with rounding: (1.0, 0.5, 0.0) gives 255, 128 and 0, packed below as
    // the opaque 0xFFFF8000.
    auto channel = [](double c) { return quint32(qRound(c * 255.0)); };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}
}

void SystemColors::start()
{
    if (m_started)
        return;
    // Set before the bus is checked, so a start without a session bus is not tried again.
    m_started = true;
    if (!QDBusConnection::sessionBus().isConnected()) {
        qCDebug(lcSystem) << "No session bus; using the program's own colours and light/dark choice";
        return;
    }
    // Subscribed before the first read, so a change made between the two is not missed. The slot
    // is looked up by its text signature at run time: renaming portalSettingChanged or altering
    // its parameters means changing this string too.
    QDBusConnection::sessionBus().connect(kPortalService, kPortalPath, kSettingsInterface,
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    auto *scheme = new QDBusPendingCallWatcher(readSetting(QStringLiteral("color-scheme")), this);
    connect(scheme, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        // Only 1 counts as dark; other numbers count as light. An error leaves the preference as
        // it was.
        if (!reply.isError())
            setPrefersDark(unwrap(reply.value()).toUInt() == 1);
    });
    queryColors();
}

void SystemColors::queryColors()
{
    // The portal offers no core tonal palette, so the first query always answers "none" here.
    auto *accent = new QDBusPendingCallWatcher(readSetting(QStringLiteral("accent-color")), this);
    connect(accent, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        Answer<quint32> answer;
        if (reply.isError())
            answer.error = true;
        else
            answer.value = accentFromPortal(unwrap(reply.value()));
        // The empty palette answer sends schemesFrom() on to the accent. After an error or an
        // unset accent both schemes are empty, yet the signal still tells listeners that the query
        // has ended.
        m_schemes = schemesFrom({}, answer);
        emit schemesChanged();
    });
}

void SystemColors::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // Changes of other settings arrive here too and are ignored, the accent colour among them.
    if (group == kAppearance && key == QLatin1String("color-scheme"))
        setPrefersDark(unwrap(value.variant()).toUInt() == 1);
}

#elif defined(Q_OS_WIN)

namespace {
const QString kPersonalize =
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kDwm = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\DWM");
}

void SystemColors::start()
{
    if (m_started)
        return;
    m_started = true;
    auto readMode = [this] {
        QSettings personalize(kPersonalize, QSettings::NativeFormat);
        // A missing value reads as 1, which means light.
        setPrefersDark(personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0);
    };
    readMode();
    // The registry has no change signal we can reach from Qt 6.4; a light poll follows the mode.
    auto *poll = new QTimer(this);
    poll->setInterval(2000);
    connect(poll, &QTimer::timeout, this, readMode);
    poll->start();
    queryColors();
}

void SystemColors::queryColors()
{
    QSettings dwm(kDwm, QSettings::NativeFormat);
    Answer<quint32> accent;
    const QVariant value = dwm.value(QStringLiteral("AccentColor"));
    if (value.isValid()) {
        // Stored as 0xAABBGGRR.
        const quint32 abgr = value.toUInt();
        // Swaps red and blue and forces full opacity: a stored 0xFF123456 becomes 0xFF563412.
        accent.value = 0xFF000000u | ((abgr & 0xFF) << 16) | (abgr & 0xFF00) | ((abgr >> 16) & 0xFF);
    }
    m_schemes = schemesFrom({}, accent);
    emit schemesChanged();
}

#else

void SystemColors::start()
{
    m_started = true;
}

void SystemColors::queryColors() { }

#endif
