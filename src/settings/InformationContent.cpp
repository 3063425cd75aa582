#include "InformationContent.h"

#include "AppVersion.h"
#include "Navigation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The texts are built into the program; a missing one is a build fault, not a user's problem.
QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Built-in text %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}
}

InformationContent::InformationContent(QObject *parent) : QObject(parent) { }

const QList<FaqEntry> &InformationContent::faq()
{
    static const QList<FaqEntry> entries = [] {
        QList<FaqEntry> read;
        const QJsonArray array =
                QJsonDocument::fromJson(resourceText(QStringLiteral(":/assets/information/faq.json")).toUtf8()).array();
        for (const QJsonValue &item : array)
            read.append({ item[QLatin1String("question")].toString(), item[QLatin1String("answer")].toString() });
        return read;
    }();
    return entries;
}

const QString &InformationContent::terms()
{
    static const QString text = resourceText(QStringLiteral(":/assets/information/terms.txt"));
    return text;
}

const QString &InformationContent::privacy()
{
    static const QString text = resourceText(QStringLiteral(":/assets/information/privacy.txt"));
    return text;
}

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
    for (const FaqEntry &entry : faq())
        list.append(QVariantMap { { QStringLiteral("question"), entry.question },
                                  { QStringLiteral("answer"), entry.answer } });
    return list;
}

QVariantList InformationContent::developersForQml()
{
    QVariantList list;
    for (const DeveloperEntry &entry : Config::instance()->values().developers)
        list.append(forQml(entry));
    return list;
}
