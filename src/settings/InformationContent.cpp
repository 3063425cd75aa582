/*
 * Turns the built-in texts, the version text and the configured developer entries into values QML
 * can bind to, and opens long texts as pages of their own through Navigation.
 */
#include "InformationContent.h"

#include "AppVersion.h"
#include "Navigation.h"

InformationContent::InformationContent(QObject *parent) : QObject(parent) { }

QString InformationContent::versionLine()
{
    return QStringLiteral("نسخه برنامه: ") + AppVersion::text();
}

QString InformationContent::removeMarkers(QString text)
{
    return text.remove(QStringLiteral("**"));
}

void InformationContent::openPage(const QString &title, const QString &text) const
{
    Navigation::instance()->push(Screens::policyText(title, text));
}

QVariantMap InformationContent::forQml(const DeveloperEntry &entry)
{
    // The keys are the names QML looks the values up by, so renaming one here also means changing
    // the views that read it.
    return {
        { QStringLiteral("handle"), entry.handle },
        { QStringLiteral("role"), entry.role },
        { QStringLiteral("chatUrl"), entry.chatUrl },
        { QStringLiteral("codeUrl"), entry.codeUrl },
        { QStringLiteral("websiteUrl"), entry.websiteUrl },
        { QStringLiteral("trc20Address"), entry.trc20Address },
        { QStringLiteral("erc20Address"), entry.erc20Address },
    };
}

QVariantList InformationContent::faqForQml()
{
    QVariantList list;
    for (const BuiltInTexts::FaqEntry &entry : BuiltInTexts::faq())
        list.append(QVariantMap { { QStringLiteral("question"), entry.question },
                                  { QStringLiteral("answer"), entry.answer } });
    return list;
}

QVariantList InformationContent::developersForQml()
{
    QVariantList list;
    // The property is declared CONSTANT, so a binding that has read the list is not told of later
    // changes to the configuration.
    for (const DeveloperEntry &entry : Config::instance()->values().developers)
        list.append(forQml(entry));
    return list;
}
