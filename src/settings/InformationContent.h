#pragma once

#include "BuiltInTexts.h"
#include "Config.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the information pages show: the built-in texts, the version line, and this installation's
// developer entries.
class InformationContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList faq READ faqForQml CONSTANT)
    Q_PROPERTY(QString termsText READ termsText CONSTANT)
    Q_PROPERTY(QString privacyText READ privacyText CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QVariantList developers READ developersForQml CONSTANT)

public:
    explicit InformationContent(QObject *parent = nullptr);

    static QString versionLine();

    // The text a policy page shows: every "**" taken out, read from the start, so that "***"
    // leaves one "*". The markers only delimit headings; they are not turned into bold.
    static QString removeMarkers(QString text);
    Q_INVOKABLE QString withoutMarkers(const QString &text) const { return removeMarkers(text); }

    // Opens a long text in its page over the settings screen.
    Q_INVOKABLE void openPage(const QString &title, const QString &text) const;

    // Each entry as a map with the members of DeveloperEntry by name.
    static QVariantMap forQml(const DeveloperEntry &entry);

private:
    static QVariantList faqForQml();
    static QString termsText() { return BuiltInTexts::terms(); }
    static QString privacyText() { return BuiltInTexts::privacy(); }
    static QVariantList developersForQml();
};
