/*
 * Produces the demo content a development server hands out: posters, subtitles, a zip, placeholder
 * installers, two HTML pages and sample media. Posters and installers derive all their variety
 * from the id or version through the mixing functions below, so the same request gives the same
 * content after a restart. Posters, the zip and installers are made on first request and cached in
 * memory under m_mutex. Sample media is different: prepareMedia writes it to disk with ffmpeg and
 * sets, without the lock, the paths that mediaFile reads, so it has to finish before other threads
 * ask for them.
 */
#include "DevAssets.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

namespace devserver {

namespace {

// Each xor-shift and each multiplication by an odd constant can be undone, so different inputs
// never give the same output. Zero maps to zero, which is why drawPoster adds a constant before
// mixing.
quint64 mix(quint64 z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

quint64 fnv1a(const QByteArray &bytes)
{
    quint64 h = 0xCBF29CE484222325ULL;
    for (char c : bytes) {
        // Without the cast, a signed char above 0x7F would be sign-extended and flip the upper 56
        // bits too, giving a different hash per platform.
        h ^= quint8(c);
        h *= 0x100000001B3ULL;
    }
    return h;
}

// A zip member's checksum: the CRC-32 that zlib computes.
quint32 crc32Of(const QByteArray &data)
{
    return quint32(::crc32(::crc32(0L, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Writes the low byte first, as zip requires, whatever the host's byte order: 0x0800 becomes 00
// 08.
void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// A zip archive with one stored (uncompressed) member: small, and readable by any unzip tool.
QByteArray storedZip(const QString &name, const QByteArray &content)
{
    const QByteArray fileName = name.toUtf8();
    const quint32 crc = crc32Of(content);
    const quint16 time = 0;
    // A DOS date holds years since 1980 from bit 9, the month from bit 5 and the day below: 44, 1,
    // 1 gives 0x5821, 1 January 2024. A fixed date keeps the archive independent of the clock.
    const quint16 date = quint16(((2024 - 1980) << 9) | (1 << 5) | 1);
    // Bit 11 of the flags declares the member's name to be UTF-8.
    const quint16 utf8Names = 0x0800;

    QByteArray zip;
    // Local header, whose field order and widths are fixed by the format. Method 0 means stored,
    // so the compressed and uncompressed sizes are the same number.
    put32(zip, 0x04034B50);
    put16(zip, 20);
    put16(zip, utf8Names);
    put16(zip, 0);
    put16(zip, time);
    put16(zip, date);
    put32(zip, crc);
    put32(zip, quint32(content.size()));
    put32(zip, quint32(content.size()));
    put16(zip, quint16(fileName.size()));
    put16(zip, 0);
    zip += fileName;
    zip += content;

    // Taken once the member is complete, because the end record must point to exactly this
    // position.
    const quint32 directoryOffset = quint32(zip.size());
    // The central directory entry repeats the flags, date, checksum and sizes of the local header,
    // and the two must agree.
    put32(zip, 0x02014B50);
    put16(zip, 20);
    put16(zip, 20);
    put16(zip, utf8Names);
    put16(zip, 0);
    put16(zip, time);
    put16(zip, date);
    put32(zip, crc);
    put32(zip, quint32(content.size()));
    put32(zip, quint32(content.size()));
    put16(zip, quint16(fileName.size()));
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put32(zip, 0);
    // Offset of the local header: zero, because the member starts the archive.
    put32(zip, 0);
    zip += fileName;
    const quint32 directorySize = quint32(zip.size()) - directoryOffset;

    // End record, from which unzip tools find the directory. The two ones are the entry counts for
    // this disk and for the whole archive.
    put32(zip, 0x06054B50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

// Each choice comes from one chain of next() calls, so adding, removing or reordering a call
// changes everything drawn after it. No draw depends on the size, so a thumbnail has the same
// composition as its full poster.
QByteArray drawPoster(qint64 id, int width, int height)
{
    quint64 seed = mix(quint64(id) * 0x9E3779B97F4A7C15ULL + 17);
    auto next = [&seed] {
        seed = mix(seed + 0x9E3779B97F4A7C15ULL);
        return seed;
    };
    const int hue = int(next() % 360);
    // The second hue lies 40 to 139 degrees further round the wheel, so the gradient's ends always
    // differ: hue 300 with a draw of 80 wraps to 60.
    const int hue2 = (hue + 40 + int(next() % 100)) % 360;

    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient keeps every row one colour, which PNG compresses to almost nothing.
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, QColor::fromHsv(hue, 150, 230));
    background.setColorAt(1, QColor::fromHsv(hue2, 200, 70));
    p.fillRect(image.rect(), background);

    p.setPen(Qt::NoPen);
    const int shapes = 3 + int(next() % 4);
    for (int i = 0; i < shapes; ++i) {
        QColor c = QColor::fromHsv(int((hue + 180 + next() % 60) % 360), 120, 250);
        c.setAlpha(70 + int(next() % 90));
        p.setBrush(c);
        // The radius is 8% to 27.8% of the width, or 24 to about 83 pixels on a 300-pixel poster.
        // Separate statements for r, x and y also fix the order of their draws.
        const qreal r = width * (0.08 + (next() % 100) / 500.0);
        const qreal x = (next() % 1000) / 1000.0 * width;
        const qreal y = (next() % 1000) / 1000.0 * height * 0.7;
        if (next() % 2)
            p.drawEllipse(QPointF(x, y), r, r);
        else
            p.drawRoundedRect(QRectF(x - r, y - r, 2 * r, 2 * r), r / 4, r / 4);
    }
    // A row of hills at the foot of the picture.
    QPainterPath hills;
    hills.moveTo(0, height);
    const int peaks = 3 + int(next() % 3);
    // The inclusive bound gives peaks + 1 points, so the ridge reaches both edges: 3 peaks at
    // width 300 give x = 0, 100, 200, 300.
    for (int i = 0; i <= peaks; ++i) {
        const qreal x = qreal(width) * i / peaks;
        // Ridge points stay between 68% and 84.5% of the height.
        const qreal y = height * (0.68 + (next() % 100) / 600.0);
        hills.lineTo(x, y);
    }
    hills.lineTo(width, height);
    hills.closeSubpath();
    p.setBrush(QColor::fromHsv(hue2, 180, 40));
    p.drawPath(hills);
    p.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}

// Each byte depends only on the seed and its absolute offset, so a range filled separately matches
// the same range of a full fill. Offset 13 with length 20 takes 3 bytes of block 1, all of blocks
// 2 and 3, then 1 byte of block 4.
void fillPseudoRandom(quint64 seed, quint64 offset, char *out, size_t length)
{
    const quint64 base = mix(seed);
    // The little-endian conversion makes the byte sequence the same on every host.
    auto word = [base](quint64 block) { return qToLittleEndian(mix(base ^ (block * 0x9E3779B97F4A7C15ULL))); };
    size_t done = 0;
    quint64 block = offset / 8;
    // A partial first word, then whole words, then a partial last word.
    if (const size_t skip = size_t(offset % 8); skip != 0) {
        const quint64 w = word(block++);
        // The minimum covers a request that ends inside the first word: offset 3, length 2 copies
        // two bytes and leaves nothing for the later steps.
        const size_t take = std::min(length, size_t(8) - skip);
        std::memcpy(out, reinterpret_cast<const char *>(&w) + skip, take);
        done = take;
    }
    for (; length - done >= 8; done += 8) {
        const quint64 w = word(block++);
        std::memcpy(out + done, &w, 8);
    }
    if (done < length) {
        const quint64 w = word(block);
        std::memcpy(out + done, &w, length - done);
    }
}

DevAssets::DevAssets(const QString &dataDir, Log log)
    : m_mediaDir(QDir(dataDir).filePath(QStringLiteral("media")))
    , m_log(std::move(log))
{
}

// Blocks until ffmpeg ends or times out, and returns true only when the finished file stands under
// its target name.
bool DevAssets::runFfmpeg(const QString &ffmpeg, const QStringList &arguments, const QString &target)
{
    // Written under a temporary name and renamed, so an interrupted run never leaves a broken file.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QProcess process;
    // ffmpeg reports errors on stderr; merging the channels lets readAll below pick them up.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The output path comes last, as ffmpeg expects. Its ".part" ending does not reveal the
    // container, so the arguments must name the output format with -f.
    process.start(ffmpeg, arguments + QStringList { partial });
    if (!process.waitForStarted(10000) || !process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // Keeps the last line of output only. When ffmpeg never started there is none, and the
        // process's own error text is logged instead.
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed().section(QLatin1Char('\n'), -1);
        m_log(QStringLiteral("ffmpeg could not make %1: %2")
                  .arg(QFileInfo(target).fileName(), output.isEmpty() ? process.errorString() : output));
        // Needed after a timeout, when ffmpeg is still running; waiting lets it release the
        // partial file before the removal.
        process.kill();
        process.waitForFinished(1000);
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(target);
    return QFile::rename(partial, target);
}

// The two paths are set together or not at all: a missing ffmpeg or a failed run returns early,
// and mediaFile then has nothing to offer. A file that did get made stays on disk, so the next run
// makes only the other.
void DevAssets::prepareMedia()
{
    QDir().mkpath(m_mediaDir);
    const QString mp4 = QDir(m_mediaDir).filePath(QStringLiteral("sample.mp4"));
    // Two audio tracks, as anime releases often carry (the name changed when the second came).
    const QString mkv = QDir(m_mediaDir).filePath(QStringLiteral("sample-tracks.mkv"));
    // Only existence is checked, so changed ffmpeg arguments take effect only under a new file
    // name or once the old file is deleted.
    if (QFile::exists(mp4) && QFile::exists(mkv)) {
        m_mp4 = mp4;
        m_mkv = mkv;
        return;
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        m_log(QStringLiteral("ffmpeg not found: no sample media; media URLs answer 404 (scripts/setup installs it)"));
        return;
    }
    m_log(QStringLiteral("making sample media with ffmpeg into %1").arg(m_mediaDir));
    // -nostdin and -y keep ffmpeg from waiting for an answer nobody can give.
    const QStringList common { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-nostdin"), QStringLiteral("-y") };
    // -g 25 puts key frames at most 25 frames apart, one second at the rate used below, so seeking
    // finds a nearby start.
    const QStringList codecs {
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("25"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k"),
        QStringLiteral("-shortest"),
    };
    // +faststart moves the index to the front, so a player can begin before it has the whole file.
    if (!QFile::exists(mp4)
        && !runFfmpeg(ffmpeg,
                      common + QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("testsrc2=size=640x360:rate=25:duration=30"),
                                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("sine=frequency=440:sample_rate=44100:duration=30") }
                          + codecs
                          + QStringList { QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                          QStringLiteral("-f"), QStringLiteral("mp4") },
                      mp4)) {
        return;
    }
    // The explicit -map options are what keep both sine inputs; by default ffmpeg would choose a
    // single audio stream. In the metadata options, a:0 and a:1 count the output's audio tracks.
    if (!QFile::exists(mkv)
        && !runFfmpeg(ffmpeg,
                      common + QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("testsrc=size=640x360:rate=25:duration=10"),
                                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("sine=frequency=660:sample_rate=44100:duration=10"),
                                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("sine=frequency=330:sample_rate=44100:duration=10"),
                                             QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                                             QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                                             QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=jpn"),
                                             QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Japanese"),
                                             QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=per"),
                                             QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Persian dub") }
                          + codecs + QStringList { QStringLiteral("-f"), QStringLiteral("matroska") },
                      mkv)) {
        return;
    }
    m_mp4 = mp4;
    m_mkv = mkv;
}

// Matches exactly, without a dot and in lower case. An empty result means either an unknown
// extension or media that was not prepared.
QString DevAssets::mediaFile(const QString &extension) const
{
    if (extension == QLatin1String("mp4"))
        return m_mp4;
    if (extension == QLatin1String("mkv"))
        return m_mkv;
    return {};
}

QByteArray DevAssets::poster(qint64 id, bool thumbnail)
{
    {
        // The inner scope releases the mutex before drawing; it is not recursive, so still holding
        // it at the second lock would deadlock.
        std::lock_guard lock(m_mutex);
        const auto &cache = thumbnail ? m_thumbnails : m_posters;
        const auto it = cache.constFind(id);
        if (it != cache.constEnd())
            return *it;
    }
    // Drawn outside the lock; two threads drawing the same poster at once both get the same bytes.
    const QByteArray png = thumbnail ? drawPoster(id, 150, 225) : drawPoster(id, 300, 450);
    std::lock_guard lock(m_mutex);
    (thumbnail ? m_thumbnails : m_posters).insert(id, png);
    return png;
}

QByteArray DevAssets::subtitles()
{
    return QStringLiteral("1\n"
                          "00:00:00,500 --> 00:00:03,000\n"
                          "سلام! به نمایش آزمایشی زوروان خوش آمدید.\n"
                          "\n"
                          "2\n"
                          "00:00:03,200 --> 00:00:06,000\n"
                          "این زیرنویس فارسی برای آزمودن پخش‌کننده است.\n"
                          "\n"
                          "3\n"
                          "00:00:06,200 --> 00:00:09,500\n"
                          "اگر این متن را می‌بینید، زیرنویس درست بارگذاری شده است.\n"
                          "\n")
        .toUtf8();
}

// Calling subtitles() under the lock works because it takes no lock itself.
QByteArray DevAssets::subtitlesZip()
{
    std::lock_guard lock(m_mutex);
    if (m_zip.isEmpty())
        m_zip = storedZip(QStringLiteral("Zorvane-sample.fa.srt"), subtitles());
    return m_zip;
}

QByteArray DevAssets::installer(const QString &version)
{
    // Held while building, unlike in poster(), so simultaneous first requests wait for one build
    // instead of each filling a large buffer.
    std::lock_guard lock(m_mutex);
    auto it = m_installers.find(version);
    if (it != m_installers.end())
        return *it;
    // Not a real program: a recognisable header, then deterministic filler, large enough that a
    // download shows its progress.
    QByteArray bytes(InstallerSize, Qt::Uninitialized);
    // Seeding from the version gives each version its own repeatable bytes, and so a stable
    // checksum.
    fillPseudoRandom(fnv1a(version.toUtf8()), 0, bytes.data(), size_t(bytes.size()));
    const QByteArray header = "MZ Zorvane demo installer " + version.toUtf8() + " (not a real program)\n";
    std::memcpy(bytes.data(), header.constData(), size_t(header.size()));
    // Hashed after the header is copied in, so the checksum covers the bytes actually returned.
    // Bytes and hash enter their caches under the same lock.
    m_installerHashes.insert(version, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    return *m_installers.insert(version, bytes);
}

QString DevAssets::installerSha256(const QString &version)
{
    // Makes sure the hash exists, building the installer if needed. It must come before the lock,
    // since installer() takes the same mutex.
    installer(version);
    std::lock_guard lock(m_mutex);
    return m_installerHashes.value(version);
}

QString DevAssets::websitePage()
{
    return QStringLiteral(
        "<!doctype html>\n<html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
        "<title>زوروان</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:3em auto\">"
        "<h1>زوروان</h1><p>این نسخه محلی و نمایشی کاتالوگ زوروان است. همه داده‌ها ساختگی‌اند.</p>"
        "<p><a href=\"/download\">دریافت برنامه</a></p></body></html>\n");
}

QString DevAssets::downloadPage(const QString &baseUrl, const QString &version)
{
    // The path starts with a slash, so baseUrl should not end with one. arg() applies to the path
    // literal alone, leaving percent escapes in baseUrl untouched.
    const QString url = baseUrl + QStringLiteral("/files/ZorvaneSetup-%1.exe").arg(version);
    // The two-argument arg() below fills both places in one pass, so a "%1" or "%2" inside the
    // version or URL is not substituted again.
    return QStringLiteral(
               "<!doctype html>\n<html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
               "<title>دریافت زوروان</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:3em auto\">"
               "<h1>دریافت زوروان</h1><p>آخرین نسخه: %1</p>"
               "<p><a href=\"%2\">دریافت نصب‌کننده ویندوز</a> (فایل نمایشی، برنامه واقعی نیست)</p>"
               "</body></html>\n")
        .arg(version, url);
}

}
