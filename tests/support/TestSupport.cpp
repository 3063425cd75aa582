#include "TestSupport.h"

#include "Result.h"
#include "SecureStore.h"

#include <QCoreApplication>
#include <QTest>

namespace TestSupport {

void useIsolatedSecureStore(const QString &suiteName)
{
    SecureStore::setServiceName(QStringLiteral("Zorvane-test-%1-%2").arg(suiteName).arg(QCoreApplication::applicationPid()));
}

void wipeSecureStore()
{
    const QStringList keys = { "isDark", "colorIndex", "useSystemTheme", "useSystemColor", "dataSaverEnabled",
                               "user_email", "user_token", "login_timestamp" };
    for (const QString &key : keys) {
        auto f = SecureStore::remove(key);
        await(f);
    }
}

ScopedConfig::ScopedConfig(const QString &apiBaseUrl)
    : ScopedConfig([&] {
          ConfigValues values = Config::defaults();
          values.apiBaseUrl = apiBaseUrl;
          return values;
      }())
{
}

ScopedConfig::ScopedConfig(ConfigValues values) : m_config(std::move(values)), m_previous(Config::instance())
{
    Config::setInstance(&m_config);
}

ScopedConfig::~ScopedConfig()
{
    if (Config::instance() == &m_config)
        Config::setInstance(m_previous);
}

}
