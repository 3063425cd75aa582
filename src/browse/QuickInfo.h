#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// What a card's long press shows, as label and value rows: the title's name, year and rating.
inline QVariantList quickInfoRows(const QString &name, const QString &year, const QString &rating)
{
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
    };
    return { row(QStringLiteral("نام انیمه:"), name), row(QStringLiteral("سال انتشار:"), year),
             row(QStringLiteral("نمره IMDb:"), rating) };
}
