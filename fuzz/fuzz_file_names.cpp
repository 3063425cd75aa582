// The rules that turn a server's URL or text into a file name in the download folder, and the
// checks an installer download goes through.
#include "FuzzInput.h"

#include "DownloadTarget.h"
#include "title/FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFolder = QStringLiteral("/home/user/Downloads/Zorvane");

// What every name safeFileName gives must be: one plain name that Linux and Windows both keep as
// it is, inside the folder it is joined to.
void checkSafeName(const QString &name, const QString &from)
{
    // Comes first because front() and back() below need at least one character; require() aborts
    // before they meet an empty name.
    require(!name.isEmpty(), "a safe name is never empty", from);
    // Counted in UTF-8 bytes, not characters: 100 two-byte letters make exactly 200 and pass, 101
    // make 202 and abort.
    require(name.toUtf8().size() <= 200, "a safe name fits 200 bytes", name);
    // A character beyond U+FFFF takes two UTF-16 units, so a name cut between them would end in a
    // lone high surrogate.
    require(!name.back().isHighSurrogate(), "a safe name does not end half a character", name);
    const QChar first = name.front();
    const QChar last = name.back();
    require(first != u'.' && !first.isSpace(), "a safe name starts with neither a dot nor a space", name);
    require(last != u'.' && !last.isSpace(), "a safe name ends with neither a dot nor a space", name);
    for (char32_t c : name.toUcs4()) {
        require(c >= 0x20 && !(c >= 0x7F && c <= 0x9F), "a safe name holds no control character", name);
        require(!QStringLiteral("/\\<>:\"|?*").contains(QChar(c)), "a safe name holds no separator", name);
        require(!(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069) && c != 0x200E && c != 0x200F
                        && c != 0x061C,
                "a safe name holds no direction control", name);
    }
    static const QRegularExpression device(
            QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9¹²³]|LPT[0-9¹²³])$"),
            QRegularExpression::CaseInsensitiveOption);
    // The part before the first dot decides, trimmed and in either case: "nul .txt" gives "nul"
    // and aborts, "console.txt" gives "console" and passes.
    require(!device.match(name.section(u'.', 0, 0).trimmed()).hasMatch(), "a safe name is no Windows device", name);

    // The join itself is tested too: its folder must still equal kFolder and its last component
    // must equal the name.
    const QFileInfo joined(DownloadTarget::pathIn(kFolder, name));
    require(joined.absolutePath() == kFolder, "a joined name stays in its folder", joined.filePath());
    require(joined.fileName() == name, "a safe name joins unchanged", joined.fileName());
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t rule = input.choice();
    // Malformed UTF-8 becomes U+FFFD instead of failing, so every input reaches a rule; an empty
    // one runs rule 0 on empty text.
    const QString text = QString::fromUtf8(input.rest());

    switch (rule % 5) {
    case 0:
        checkSafeName(DownloadTarget::safeFileName(text, QStringLiteral("download")), text);
        break;
    case 1:
        checkSafeName(DownloadTarget::fileNameFromUrl(QUrl(text), QStringLiteral("download")), text);
        break;
    case 2: {
        const QString name = FileChoice::downloadFileName(text);
        // An empty result is accepted here, unlike in the two cases above, where it breaks
        // checkSafeName()'s first rule.
        if (!name.isEmpty())
            checkSafeName(name, text);
        break;
    }
    case 3: {
        const auto digest = DownloadTarget::parseSha256(text);
        if (digest)
            require(digest->size() == 32, "a digest is 32 bytes", text);
        break;
    }
    default: {
        const QString problem = DownloadTarget::checkInstallerUrl(text);
        // An empty problem means the URL was accepted; parsing it again strictly leaves an invalid
        // one without a scheme, which aborts.
        if (problem.isEmpty()) {
            const QUrl url(text, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            require(scheme == u"https" || scheme == u"http", "an installer comes over http or https", text);
            require(!url.host().isEmpty(), "an installer URL names a host", text);
        }
        break;
    }
    }
    return 0;
}
