/*
 * Puts a fresh set of program services in force for a test suite and records the moves asked of
 * its navigation. Both public constructors end in the one that takes a ConfigValues, which
 * installs the configuration first and the session last. A later setConfig() or renewSession()
 * swaps a single service and deletes the old object, so references taken from config() or
 * session() before that must not be used again.
 */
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

// To wait for a further request, call clear() first; older ones still count.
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
        m_clock.put(std::make_unique<ManualClock>());
    else
        m_clock.put(std::make_unique<SystemClock>());
    // The spy listens to this one Navigation object, so replacing it would need a new spy as well.
    m_spy = std::make_unique<NavigationSpy>(&m_navigation.put(std::make_unique<Navigation>()));
    m_theme.put(std::make_unique<Theme>());
    m_settings.put(std::make_unique<AppSettings>());
    renewSession();
}

void ProgramFixture::setConfig(ConfigValues values)
{
    m_config.put(std::make_unique<Config>(std::move(values)));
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
    return m_session.put(std::make_unique<SessionStore>());
}

}
