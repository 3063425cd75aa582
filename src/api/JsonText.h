#pragma once

#include <QString>

// Request bodies written by hand: the catalogue reads members in the order we send them, and
// QJsonObject would sort them.
namespace JsonText {
// A JSON string literal, quotes included, carrying `text` unchanged (no trimming, no folding).
QString string(const QString &text);
}
