#include "DownloadTarget.h"

#include "Config.h"

#include <QDir>
#include <QRegularExpression>

namespace DownloadTarget {

namespace {

// Well inside the 255 units a file name may have on both systems. (A download's temporary file
// takes at most the first 80 of them, with ".XXXXXX.part" after.)
constexpr qsizetype kMaxNameUnits = 200;
constexpr qsizetype kMaxExtensionUnits = 16;

bool isBidiControl(char32_t c)
{
    // These reorder what the user reads: "Setup\u202Eexe.pdf" shows as "Setupfdp.exe".
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isReservedOnWindows(const QString &name)
{
    // Windows maps these device names to devices whatever extension follows, and ignores trailing
    // spaces before the extension.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9¹²³]|LPT[0-9¹²³])$"));
    return reserved.match(base).hasMatch();
}

QString shorten(const QString &name)
{
    auto cut = [](const QString &text, qsizetype units) {
        QString out = text.left(units);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        return out;
    };
    // UTF-8 is what Linux counts; a Persian name uses two bytes per letter.
    auto fits = [](const QString &text) { return text.size() <= kMaxNameUnits && text.toUtf8().size() <= kMaxNameUnits; };
    if (fits(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension;
    QString base = name;
    if (dot > 0 && name.size() - dot <= kMaxExtensionUnits) {
        extension = name.mid(dot);
        base = name.left(dot);
    }
    qsizetype units = std::min<qsizetype>(base.size(), kMaxNameUnits - extension.size());
    while (units > 0 && !fits(cut(base, units) + extension))
        --units;
    return cut(base, units) + extension;
}

}

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    const auto codePoints = name.toUcs4();
    for (char32_t c : codePoints) {
        if (isBidiControl(c))
            continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += QLatin1Char('_');
            continue;
        }
        switch (c) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            out += QLatin1Char('_');
            continue;
        default:
            break;
        }
        out += QString::fromUcs4(&c, 1);
    }

    // Windows drops trailing dots and spaces itself, so "setup.exe." would open as "setup.exe";
    // a leading dot hides the file on Linux. "." and ".." vanish here entirely.
    auto isTrimmed = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (!out.isEmpty() && isTrimmed(out.back()))
        out.chop(1);
    while (!out.isEmpty() && isTrimmed(out.front()))
        out.remove(0, 1);

    if (out.isEmpty())
        return fallback;
    if (isReservedOnWindows(out))
        out.prepend(QLatin1Char('_'));
    // Shortening can end the name at a dot or a space, which Windows would drop again.
    out = shorten(out);
    while (!out.isEmpty() && isTrimmed(out.back()))
        out.chop(1);
    return out.isEmpty() ? fallback : out;
}

QString fileNameFromUrl(const QUrl &url, const QString &fallback)
{
    // Split the encoded path, so that an encoded "/" (%2F) stays inside its segment and is then
    // neutralised like any other separator.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return safeFileName(QUrl::fromPercentEncoding(segment.toUtf8()), fallback);
}

QString pathIn(const QString &folder, const QString &fileName)
{
    return QDir(folder).filePath(safeFileName(fileName, QStringLiteral("download")));
}

QString checkInstallerUrl(const QString &url)
{
    return Config::checkUrl(QStringLiteral("Installer URL"), url);
}

std::optional<QByteArray> parseSha256(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(trimmed.toLatin1());
}

}
