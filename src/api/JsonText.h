#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace JsonText {
// Request bodies written by hand: the catalogue reads members in the order we send them, and
// QJsonObject would sort them.

// A JSON string literal, quotes included, carrying `text` unchanged (no trimming, no folding).
QString string(const QString &text);

// A real number as text in real-number form: the shortest text that reads back as the same
// number, with ".0" added when that is a whole number without an exponent ("8.0", "7.9", "1e+21").
QString realNumber(double value);

// JSON text (UTF-8) in which each real-number literal (one with a fraction or an exponent) that is
// the value of a member, at any depth, is replaced by what `rewrite` makes of it from the member's
// name and the literal as written; a literal it has nothing for stays. Nothing when no literal
// was replaced. Meant for text the JSON reader accepted; other text is scanned without harm but
// its result is unspecified.
using RealRewrite = std::function<std::optional<QByteArray>(const QString &member, QByteArrayView literal)>;
std::optional<QByteArray> rewriteMemberReals(QByteArrayView json, const RealRewrite &rewrite);

// Qt's JSON reader keeps no trace of how a number was written: 8.0 comes back as the integer 8.
// Where a screen shows a member's value as the server wrote it, `json` goes through this first:
// each real-number literal with a whole value that is the value of a member named in `members`,
// at any depth, becomes a JSON string of its real-number form ("8.0"). Nothing when there is no
// such literal.
std::optional<QByteArray> wholeRealsAsText(QByteArrayView json, const QStringList &members);
}
