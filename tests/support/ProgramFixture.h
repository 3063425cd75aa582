#pragma once

#include "AppSettings.h"
#include "Clock.h"
#include "Config.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "ui/Theme.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace TestSupport {

struct NavigationRequest
{
    Navigation::Move move;
    QString view; // empty for Pop and Back
    QVariantMap properties;
};

// Records every move that screens ask the navigation stack for.
class NavigationSpy : public QObject
{
public:
    explicit NavigationSpy(Navigation *navigation);

    const QList<NavigationRequest> &requests() const { return m_requests; }
    // Runs the event loop until a request has been recorded (at once when one already was);
    // false when none came within `timeoutMs`.
    bool wait(int timeoutMs = 10000);
    void clear() { m_requests.clear(); }

private:
    QList<NavigationRequest> m_requests;
};

// The program-wide services a suite runs against, fresh and in force while the fixture lives:
// the configuration (defaults, or pointing at a test server), a clock (the system's, or a manual
// one that moves only when told), default settings, an empty session, a theme, and navigation with
// a spy on it. Whatever was in force before comes back when the fixture goes.
class ProgramFixture
{
public:
    enum class Time { System, Manual };

    // The default configuration, talking to the catalogue at `apiBaseUrl` when one is given.
    explicit ProgramFixture(const QString &apiBaseUrl = {}, Time time = Time::System);
    explicit ProgramFixture(ConfigValues config, Time time = Time::System);
    ProgramFixture(const ProgramFixture &) = delete;
    ProgramFixture &operator=(const ProgramFixture &) = delete;

    static ConfigValues configFor(const QString &apiBaseUrl);

    Config &config() { return *m_config; }
    void setConfig(ConfigValues values);
    // Only with Time::Manual.
    ManualClock &clock();
    AppSettings &settings() { return *m_settings; }
    SessionStore &session() { return *m_session; }
    // A fresh, empty session store, as a new run of the program starts with.
    SessionStore &renewSession();
    NavigationSpy &navigation() { return *m_spy; }

private:
    // One service object, in force while it is held here. Putting another in force first takes
    // this one out, so each scope restores what it found.
    template<typename T>
    class Held
    {
    public:
        T &put(std::unique_ptr<T> object)
        {
            m_scope.reset();
            m_scope.emplace(object.get());
            m_object = std::move(object);
            return *m_object;
        }
        T &operator*() const { return *m_object; }
        T *get() const { return m_object.get(); }

    private:
        std::unique_ptr<T> m_object;
        std::optional<typename T::Scope> m_scope; // declared last: out of force before deletion
    };

    // In the order they come into force; they go in the reverse order.
    Held<Config> m_config;
    Held<Clock> m_clock;
    Held<Navigation> m_navigation;
    std::unique_ptr<NavigationSpy> m_spy;
    Held<Theme> m_theme;
    Held<AppSettings> m_settings;
    Held<SessionStore> m_session;
};

}
