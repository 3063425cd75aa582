#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace JsonText {

QString string(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pairedHigh) {
            out += c;
            out += text.at(++i);
        } else if (c.unicode() < 0x20 || c.isSurrogate()) {
            // Control characters, and lone surrogates that UTF-8 cannot carry, as escapes.
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString realNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (value == 0 && std::signbit(value) && !text.startsWith(u'-'))
        text.prepend(u'-'); // -0.0 is written as it was sent
    // "inf" and "nan" never come from JSON; a whole number still shows its decimal point.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

bool isNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

// The text of a string literal that starts at `from` (its opening quote): the index just past its
// closing quote, or the end of the text when it has none.
qsizetype endOfString(const QString &json, qsizetype from)
{
    qsizetype i = from + 1;
    while (i < json.size()) {
        const QChar c = json.at(i);
        if (c == u'\\')
            i += 2;
        else if (c == u'"')
            return i + 1;
        else
            ++i;
    }
    return json.size();
}

QString decodedString(const QString &literal)
{
    if (!literal.contains(u'\\'))
        return literal.mid(1, literal.size() - 2);
    const QJsonDocument wrapped = QJsonDocument::fromJson((u'[' + literal + u']').toUtf8());
    return wrapped.array().at(0).toString();
}

} // namespace

std::optional<QString> wholeRealsAsText(const QString &json, const QStringList &members)
{
    QString out;
    bool changed = false;
    QString lastString;
    QString member;          // the name before the last colon
    bool memberValue = false; // the next value belongs to `member`
    qsizetype copied = 0;    // json[copied, i) is still to be copied to `out`
    qsizetype i = 0;
    while (i < json.size()) {
        const QChar c = json.at(i);
        if (c == u'"') {
            const qsizetype end = endOfString(json, i);
            lastString = decodedString(json.mid(i, end - i));
            memberValue = false;
            i = end;
        } else if (c == u':') {
            member = lastString;
            memberValue = true;
            ++i;
        } else if (c == u'-' || (c >= u'0' && c <= u'9')) {
            qsizetype end = i + 1;
            while (end < json.size() && isNumberCharacter(json.at(end)))
                ++end;
            const QStringView literal = QStringView(json).mid(i, end - i);
            const bool real = literal.contains(u'.') || literal.contains(u'e') || literal.contains(u'E');
            if (memberValue && real && members.contains(member)) {
                bool ok = false;
                const double value = literal.toDouble(&ok);
                if (ok && std::isfinite(value) && value == std::trunc(value)) {
                    out += QStringView(json).mid(copied, i - copied);
                    out += string(realNumber(value));
                    copied = end;
                    changed = true;
                }
            }
            memberValue = false;
            i = end;
        } else {
            if (!c.isSpace())
                memberValue = false;
            ++i;
        }
    }
    if (!changed)
        return std::nullopt;
    out += QStringView(json).mid(copied);
    return out;
}

}
