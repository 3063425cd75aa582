#include "ProgramFixture.h"

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QTest>

namespace TestSupport {

NavigationSpy::NavigationSpy(Navigation *navigation)
{
    connect(navigation, &Navigation::requested, this,
            [this](Navigation::Move move, const QString &view, const QVariantMap &properties) {
                m_requests.append({ move, view, properties });
            });
}

bool NavigationSpy::wait(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !m_requests.isEmpty(); }, timeoutMs);
}

ConfigValues ProgramFixture::configFor(const QString &apiBaseUrl)
{
    ConfigValues values = Config::defaults();
    if (!apiBaseUrl.isEmpty())
        values.apiBaseUrl = apiBaseUrl;
    return values;
}

ProgramFixture::ProgramFixture(const QString &apiBaseUrl, Time time) : ProgramFixture(configFor(apiBaseUrl), time) { }

ProgramFixture::ProgramFixture(ConfigValues config, Time time)
{
    setConfig(std::move(config));
    if (time == Time::Manual)
        m_clock = std::make_unique<ManualClock>();
    else
        m_clock = std::make_unique<SystemClock>();
    m_clockInForce.emplace(m_clock.get());
    m_navigation = std::make_unique<Navigation>();
    m_navigationInForce.emplace(m_navigation.get());
    m_spy = std::make_unique<NavigationSpy>(m_navigation.get());
    m_theme = std::make_unique<Theme>();
    m_themeInForce.emplace(m_theme.get());
    m_settings = std::make_unique<AppSettings>();
    m_settingsInForce.emplace(m_settings.get());
    renewSession();
}

ProgramFixture::~ProgramFixture()
{
    // Out of force in the reverse order of coming in, so each scope restores what it found.
    m_sessionInForce.reset();
    m_settingsInForce.reset();
    m_themeInForce.reset();
    m_navigationInForce.reset();
    m_clockInForce.reset();
    m_configInForce.reset();
}

void ProgramFixture::setConfig(ConfigValues values)
{
    auto config = std::make_unique<Config>(std::move(values));
    m_configInForce.reset();
    m_configInForce.emplace(config.get());
    m_config = std::move(config);
}

ManualClock &ProgramFixture::clock()
{
    auto *manual = dynamic_cast<ManualClock *>(m_clock.get());
    if (!manual)
        qFatal("ProgramFixture::clock(): this fixture runs on the system clock");
    return *manual;
}

SessionStore &ProgramFixture::renewSession()
{
    auto session = std::make_unique<SessionStore>();
    m_sessionInForce.reset();
    m_sessionInForce.emplace(session.get());
    m_session = std::move(session);
    return *m_session;
}

}
