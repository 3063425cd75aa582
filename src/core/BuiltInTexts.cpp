/*
 * Loads the texts from Qt resources through resourceBytes() and keeps each in a function-local
 * static, so the returned references stay valid until the program exits.
 */
#include "BuiltInTexts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The texts are built into the program; a missing one is a build fault, not a user's problem.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    // qFatal() ends the program, so no caller gets empty bytes for a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Built-in text %s is missing", qPrintable(path));
    return file.readAll();
}

}

namespace BuiltInTexts {

const QList<FaqEntry> &faq()
{
    static const QList<FaqEntry> entries = [] {
        QList<FaqEntry> read;
        const QJsonArray array = QJsonDocument::fromJson(resourceBytes(QStringLiteral(":/assets/information/faq.json"))).array();
        // An entry without one of the keys gets an empty string there.
        for (const QJsonValue &item : array)
            read.append({ item[QLatin1String("question")].toString(), item[QLatin1String("answer")].toString() });
        return read;
    }();
    return entries;
}

const QString &terms()
{
    static const QString text = QString::fromUtf8(resourceBytes(QStringLiteral(":/assets/information/terms.txt")));
    return text;
}

const QString &privacy()
{
    static const QString text = QString::fromUtf8(resourceBytes(QStringLiteral(":/assets/information/privacy.txt")));
    return text;
}

}
