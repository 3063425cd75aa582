/*
 * Turns the start-up inputs into one checked set of settings. A table pairs each text setting with
 * its outside names and its field, and parse() walks that table to build the options, the help
 * text and the final values, starting from the defaults. Problems come back as text, with an empty
 * string meaning success, and the first one ends the parsing, so values beside an error may be
 * only partly filled. A Config object then merely holds a finished set.
 */
#include "Config.h"

#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

namespace {

// One row drives the option, the environment lookup, the file lookup and the help line, so a new
// text setting needs a field in ConfigValues, its default and a row here.
struct Setting
{
    const char *key;      // JSON file member and the name in messages
    const char *option;   // command-line option
    const char *envName;  // environment variable
    const char *help;
    // A pointer to member lets one loop write any of the text fields; the developers list has
    // another type and is read separately.
    QString ConfigValues::*field;
    // Set for values that must pass checkUrl(); the others are taken as given, even when empty.
    bool isUrl;
};

// parse() pairs row i with entry i of its option list, and the first bad row in this order is the
// one reported.
const Setting kSettings[] = {
    { "ApiBaseUrl", "api-base-url", "ZORVANE_API_BASE_URL", "Catalogue server base URL, without a trailing /.",
      &ConfigValues::apiBaseUrl, true },
    { "CatalogueUserEmail", "catalogue-user-email", "ZORVANE_CATALOGUE_USER_EMAIL",
      "E-mail address sent as X-User-Email with every catalogue read.", &ConfigValues::catalogueUserEmail, false },
    { "WebsiteUrl", "website-url", "ZORVANE_WEBSITE_URL", "Website root checked at start.",
      &ConfigValues::websiteUrl, true },
    { "UpdateManifestUrl", "update-manifest-url", "ZORVANE_UPDATE_MANIFEST_URL", "Update manifest URL.",
      &ConfigValues::updateManifestUrl, true },
    { "DownloadPageUrl", "download-page-url", "ZORVANE_DOWNLOAD_PAGE_URL",
      "Page that the profile's download button opens.", &ConfigValues::downloadPageUrl, true },
    { "MpvLibrary", "mpv-library", "ZORVANE_MPV_LIBRARY",
      "Video playback library (libmpv) to load, as a file name or path; empty for the system's own.",
      &ConfigValues::mpvLibrary, false },
};

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// The file's "Developers": an array of objects whose members are all strings and all optional.
// Links must pass the same check as every other URL, since the cards open them.
QString readDevelopers(const QJsonValue &value, const QString &file, QList<DeveloperEntry> &entries)
{
    struct Member
    {
        const char *key;
        QString DeveloperEntry::*field;
        bool isUrl;
    };
    static const Member kMembers[] = {
        { "Handle", &DeveloperEntry::handle, false },
        { "Role", &DeveloperEntry::role, false },
        { "ChatUrl", &DeveloperEntry::chatUrl, true },
        { "CodeUrl", &DeveloperEntry::codeUrl, true },
        { "WebsiteUrl", &DeveloperEntry::websiteUrl, true },
        { "Trc20Address", &DeveloperEntry::trc20Address, false },
        { "Erc20Address", &DeveloperEntry::erc20Address, false },
    };
    if (!value.isArray())
        return QStringLiteral("Developers in %1 must be an array of objects").arg(file);
    // The file's list replaces the default entries instead of adding to them, so an empty array
    // leaves no developers at all.
    entries.clear();
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return QStringLiteral("Developers[%1] in %2 must be an object").arg(i).arg(file);
        const QJsonObject object = array.at(i).toObject();
        DeveloperEntry entry;
        for (const Member &m : kMembers) {
            // The index makes a message point at the exact member: the second entry's link is
            // Developers[1].ChatUrl.
            const QString name = QStringLiteral("Developers[%1].%2").arg(i).arg(QString::fromLatin1(m.key));
            const QJsonValue member = object.value(QString::fromLatin1(m.key));
            // A missing member stays empty. An explicit null is not undefined, so it goes on to
            // fail the string test.
            if (member.isUndefined())
                continue;
            if (!member.isString())
                return QStringLiteral("%1 in %2 must be a string").arg(name, file);
            entry.*(m.field) = member.toString().trimmed();
            // Trimming comes first, so a link of spaces only counts as left out; checkUrl() would
            // reject an empty text.
            if (m.isUrl && !(entry.*(m.field)).isEmpty()) {
                const QString problem = Config::checkUrl(name, entry.*(m.field));
                if (!problem.isEmpty())
                    return problem;
            }
        }
        entries.append(entry);
    }
    return {};
}
}

QList<DeveloperEntry> Config::defaultDevelopers(const QString &websiteUrl)
{
    // Placeholders to be replaced by each installation's own: example.com links, and wallet
    // addresses that no wallet accepts (a zero and letters outside each network's alphabet).
    const QString example = QStringLiteral("https://example.com/");
    // Values are matched to members by position, so their order must follow DeveloperEntry.
    return {
        { QStringLiteral("@zorvane_designer"), QStringLiteral("Developer & Designer"),
          example + QStringLiteral("chat/zorvane_designer"), example + QStringLiteral("code/zorvane_designer"), example,
          QStringLiteral("T0000000000000000000000000EXAMPLE1"),
          QStringLiteral("0x00000000000000000000000000000000EXAMPLE1") },
        { QStringLiteral("@zorvane_backend"), QStringLiteral("Back-End Developer"),
          example + QStringLiteral("chat/zorvane_backend"), example + QStringLiteral("code/zorvane_backend"), websiteUrl,
          QStringLiteral("T0000000000000000000000000EXAMPLE2"),
          QStringLiteral("0x00000000000000000000000000000000EXAMPLE2") },
    };
}

ConfigValues Config::defaults()
{
    // The local demo catalogue (zorvane-devserver) listens here by default.
    const QString base = QStringLiteral("http://127.0.0.1:8787");
    // Also matched by position. As the first six are all strings, two swapped values would still
    // compile.
    return {
        base,
        QStringLiteral("catalogue@zorvane.local"),
        base + QStringLiteral("/"),
        base + QStringLiteral("/update_info_win.json"),
        base + QStringLiteral("/download"),
        QString(),
        defaultDevelopers(base + QStringLiteral("/")),
    };
}

// Returns an empty string for an acceptable URL, otherwise a message that starts with `name`.
QString Config::checkUrl(const QString &name, const QString &text)
{
    // Strict mode makes a malformed text invalid, where the default tolerant mode would repair it,
    // for example by encoding a space.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QStringLiteral("%1 is not an absolute URL: %2").arg(name, text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return {};
        return QStringLiteral("%1 must use https (plain http is allowed only for this computer): %2").arg(name, text);
    }
    return QStringLiteral("%1 must be an https URL: %2").arg(name, text);
}

// Prints nothing and does not end the program: the caller must look at `error` and `helpRequested`
// before using `values`.
Config::Parsed Config::parse(const QStringList &arguments, const QProcessEnvironment &environment,
                             const QString &defaultConfigFile)
{
    Parsed result;
    // Defaults go in first, so a setting that no source names keeps its default and the help text
    // can list them.
    result.values = defaults();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zorvane, a desktop client for the anime catalogue."));
    const QCommandLineOption helpOption({ QStringLiteral("h"), QStringLiteral("help") },
                                        QStringLiteral("Show this help."));
    parser.addOption(helpOption);
    const QCommandLineOption configOption(
            QStringLiteral("config"),
            QStringLiteral("JSON file with the settings below as members (also ZORVANE_CONFIG)."),
            QStringLiteral("FILE"));
    parser.addOption(configOption);
    // Kept beside the parser because isSet() and value() are later asked with these objects, found
    // by index.
    QList<QCommandLineOption> options;
    for (const Setting &s : kSettings) {
        options.append(QCommandLineOption(QString::fromLatin1(s.option),
                                          QStringLiteral("%1 (env %2, file member %3).")
                                                  .arg(QString::fromLatin1(s.help), QString::fromLatin1(s.envName),
                                                       QString::fromLatin1(s.key)),
                                          QStringLiteral("VALUE")));
        parser.addOption(options.last());
    }

    // The first argument is taken as the program's name and skipped. Unlike process(), parse()
    // returns on an error instead of exiting.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    // Answered before the environment and the file are read, so help works with a broken
    // configuration and lists built-in values, not those in force.
    if (parser.isSet(helpOption)) {
        result.helpRequested = true;
        QString text = parser.helpText();
        text += QStringLiteral("\nPrecedence: option, then environment, then the JSON file, then the built-in "
                               "default (the local demo catalogue).\nDefaults:\n");
        for (const Setting &s : kSettings)
            text += QStringLiteral("  %1 = %2\n").arg(QString::fromLatin1(s.key), result.values.*(s.field));
        text += QStringLiteral("The file alone may also hold \"Developers\", the settings screen's developer cards: an "
                               "array of objects with Handle, Role, ChatUrl, CodeUrl, WebsiteUrl, Trc20Address and "
                               "Erc20Address.\n");
        result.helpText = text;
        return result;
    }

    // An empty --config or ZORVANE_CONFIG counts as not given, and the search moves on to the next
    // source.
    QString configFile = parser.value(configOption);
    bool explicitFile = !configFile.isEmpty();
    if (!explicitFile) {
        configFile = environment.value(QStringLiteral("ZORVANE_CONFIG"));
        explicitFile = !configFile.isEmpty();
    }
    if (!explicitFile)
        configFile = defaultConfigFile;

    // Stays empty when no file is read, so the lookups below simply find nothing.
    QJsonObject fileValues;
    if (!configFile.isEmpty()) {
        QFile file(configFile);
        if (file.open(QIODevice::ReadOnly)) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            // Text that does not parse gives a null document, so this one test covers broken JSON
            // as well as a valid array.
            if (!doc.isObject()) {
                result.error = QStringLiteral("Configuration file %1 is not a JSON object (%2)")
                                       .arg(configFile, error.errorString());
                return result;
            }
            fileValues = doc.object();
        } else if (explicitFile) {
            // A file asked for by name must open; a default one that cannot be opened, for
            // whatever reason, is passed over.
            result.error = QStringLiteral("Cannot read configuration file %1: %2").arg(configFile, file.errorString());
            return result;
        }
    }

    for (qsizetype i = 0; i < qsizetype(std::size(kSettings)); ++i) {
        const Setting &s = kSettings[i];
        QString &field = result.values.*(s.field);
        const QString key = QString::fromLatin1(s.key);
        // Presence decides, not content: an option or variable set to an empty text still beats
        // the file. So --mpv-library= can undo a library named there, while an empty URL goes on
        // to fail the check.
        if (parser.isSet(options[i]))
            field = parser.value(options[i]);
        else if (environment.contains(QString::fromLatin1(s.envName)))
            field = environment.value(QString::fromLatin1(s.envName));
        else if (fileValues.contains(key)) {
            // The type is tested only when the file's member is the one chosen; under an option or
            // variable for the same setting it goes unnoticed.
            if (!fileValues.value(key).isString()) {
                result.error = QStringLiteral("%1 in %2 must be a string").arg(key, configFile);
                return result;
            }
            field = fileValues.value(key).toString();
        }
        if (s.isUrl) {
            // Every trailing slash goes, so a base ending in /api// is stored ending in /api. This
            // precedes the check, so a value of slashes alone is refused as empty.
            if (s.field == &ConfigValues::apiBaseUrl)
                while (field.endsWith(QLatin1Char('/')))
                    field.chop(1);
            const QString problem = checkUrl(key, field);
            if (!problem.isEmpty()) {
                result.error = problem;
                return result;
            }
        }
    }
    // Follows the loop because the default entries need the final websiteUrl, while those from
    // defaults() were built with the built-in one.
    const QString developersKey = QStringLiteral("Developers");
    if (fileValues.contains(developersKey)) {
        result.error = readDevelopers(fileValues.value(developersKey), configFile, result.values.developers);
        if (!result.error.isEmpty())
            return result;
    } else {
        // The shipped second entry's site is the product's website, wherever that was set.
        result.values.developers = defaultDevelopers(result.values.websiteUrl);
    }
    return result;
}

// Stores the values without checking them, so pass a set from parse() that came without an error,
// or defaults().
Config::Config(ConfigValues values, QObject *parent) : QObject(parent), m_values(std::move(values)) { }

