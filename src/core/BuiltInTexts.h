#pragma once

#include <QList>
#include <QString>

// The texts built into the program: the questions and answers, the terms of use and the privacy
// policy. Read once, on first use.
namespace BuiltInTexts {

struct FaqEntry
{
    QString question;
    QString answer;
};

// In their fixed order.
const QList<FaqEntry> &faq();
// The long texts as written, with their "**" heading markers.
const QString &terms();
const QString &privacy();

}
