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

bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The string literal that starts at `from` (its opening quote) ends just past its closing quote,
// or at the end of the text when it has none. A quote is escaped when an odd run of backslashes
// stands before it; the search jumps from quote to quote, as most of a body is string content.
qsizetype endOfString(QByteArrayView json, qsizetype from)
{
    qsizetype i = from + 1;
    while (i < json.size()) {
        const qsizetype quote = json.indexOf('"', i);
        if (quote < 0)
            return json.size();
        qsizetype backslashes = 0;
        while (json.at(quote - 1 - backslashes) == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        i = quote + 1;
    }
    return json.size();
}

// The name a quoted member literal stands for. Escapes are rare in names, so only then is the
// literal parsed.
QString memberName(QByteArrayView quoted)
{
    if (quoted.size() < 2)
        return QString();
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + quoted.toByteArray() + ']');
    return wrapped.array().at(0).toString();
}

} // namespace

std::optional<QByteArray> rewriteMemberReals(QByteArrayView json, const RealRewrite &rewrite)
{
    QByteArray out;
    bool changed = false;
    QByteArrayView lastString; // quoted, as written; its name is read only for a real member value
    QByteArrayView member;     // the quoted name before the last colon
    bool memberValue = false;  // the next value belongs to `member`
    qsizetype copied = 0;      // json[copied, i) is still to be copied to `out`
    qsizetype i = 0;
    while (i < json.size()) {
        const char c = json.at(i);
        if (c == '"') {
            const qsizetype end = endOfString(json, i);
            lastString = json.sliced(i, end - i);
            memberValue = false;
            i = end;
        } else if (c == ':') {
            member = lastString;
            memberValue = true;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i + 1;
            while (end < json.size() && isNumberByte(json.at(end)))
                ++end;
            const QByteArrayView literal = json.sliced(i, end - i);
            const bool real = literal.contains('.') || literal.contains('e') || literal.contains('E');
            if (memberValue && real) {
                if (const std::optional<QByteArray> replacement = rewrite(memberName(member), literal)) {
                    if (!changed)
                        out.reserve(json.size() + 64);
                    out += json.sliced(copied, i - copied);
                    out += *replacement;
                    copied = end;
                    changed = true;
                }
            }
            memberValue = false;
            i = end;
        } else {
            if (!isJsonSpace(c))
                memberValue = false;
            ++i;
        }
    }
    if (!changed)
        return std::nullopt;
    out += json.sliced(copied);
    return out;
}

std::optional<QByteArray> wholeRealsAsText(QByteArrayView json, const QStringList &members)
{
    return rewriteMemberReals(json, [&members](const QString &member, QByteArrayView literal) -> std::optional<QByteArray> {
        if (!members.contains(member))
            return std::nullopt;
        bool ok = false;
        const double value = literal.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value != std::trunc(value))
            return std::nullopt;
        return string(realNumber(value)).toUtf8();
    });
}

}
