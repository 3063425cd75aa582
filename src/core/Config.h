#pragma once

#include "ProgramWide.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One developer named on the settings screen: who they are, where to reach them and where to send
// a donation. A member left empty is left off the card.
struct DeveloperEntry
{
    QString handle;
    QString role;
    QString chatUrl;
    QString codeUrl;
    QString websiteUrl;
    QString trc20Address;
    QString erc20Address;
    bool operator==(const DeveloperEntry &) const = default;
};

// Per-installation settings. Each comes, in this order of precedence, from a command-line option,
// the environment, a JSON file, or the built-in default that points at the local demo catalogue.
struct ConfigValues
{
    QString apiBaseUrl;
    QString catalogueUserEmail;
    QString websiteUrl;
    QString updateManifestUrl;
    QString downloadPageUrl;
    QString mpvLibrary; // empty: the platform's own libmpv
    // Only from the JSON file ("Developers"); by default two placeholder entries.
    QList<DeveloperEntry> developers;
};

class Config : public QObject, public ProgramWide<Config>
{
    Q_OBJECT
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl CONSTANT)
    Q_PROPERTY(QString catalogueUserEmail READ catalogueUserEmail CONSTANT)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString updateManifestUrl READ updateManifestUrl CONSTANT)
    Q_PROPERTY(QString downloadPageUrl READ downloadPageUrl CONSTANT)

public:
    struct Parsed
    {
        ConfigValues values;
        QString error;       // set when the program must not start
        bool helpRequested = false;
        QString helpText;
    };

    static ConfigValues defaults();
    // The entries shipped with the program: neutral placeholders, the second one's site being
    // the product's website.
    static QList<DeveloperEntry> defaultDevelopers(const QString &websiteUrl);

    // Reads options, environment and file. `defaultConfigFile` is used when neither
    // --config nor ZORVANE_CONFIG names one; a missing default file is not an error.
    static Parsed parse(const QStringList &arguments, const QProcessEnvironment &environment,
                        const QString &defaultConfigFile);

    // Plain http is accepted for loopback hosts only; everything else must be https.
    static QString checkUrl(const QString &name, const QString &url);

    explicit Config(ConfigValues values, QObject *parent = nullptr);

    const ConfigValues &values() const { return m_values; }
    QString apiBaseUrl() const { return m_values.apiBaseUrl; }
    QString catalogueUserEmail() const { return m_values.catalogueUserEmail; }
    QString websiteUrl() const { return m_values.websiteUrl; }
    QString updateManifestUrl() const { return m_values.updateManifestUrl; }
    QString downloadPageUrl() const { return m_values.downloadPageUrl; }
    QString mpvLibrary() const { return m_values.mpvLibrary; }


private:
    ConfigValues m_values;
};
