/*
 * Answers HTTP requests for a demo catalogue, its accounts, its media and an update manifest,
 * using one server loop on its own thread and a pool of workers. start() loads the accounts, binds
 * the port, builds the catalogue and assets from the resulting address, registers the routes and
 * then launches the loop; the handlers use those objects without testing for null, so that order
 * matters. JSON answers end in sendJson. Downloads end in sendBytes, which settles the byte range
 * and leaves the library a producer that runs after the handler has returned. stop() ends the loop
 * and joins the thread.
 */
#include "DevServer.h"

#include "DevAccounts.h"
#include "DevAssets.h"
#include "DevCatalogue.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVersionNumber>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace devserver {

namespace {

// Part of both the blob bytes and the blob's entity tag, so changing it changes the two together
// and a client cannot join old bytes to new ones.
constexpr quint64 BlobSeed = 0xB10BB10BULL;
// 64 GiB, or 68,719,476,736 bytes. The ULL suffix matters, because the shifted value does not fit
// in 32 bits.
constexpr quint64 MaxBlobBytes = 64ULL << 30;
// Upper limit for one call of the content producer; the library calls again with a larger offset
// until the announced length is reached.
constexpr size_t ProviderChunk = 64 * 1024;
const char *const JsonType = "application/json; charset=utf-8";
const char *const HtmlType = "text/html; charset=utf-8";

QString text(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A QJsonDocument holds either an array or an object, hence the two branches. A value that is
// neither goes through toObject() and is sent as an empty object.
void sendJson(httplib::Response &res, int status, const QJsonValue &value)
{
    const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    res.status = status;
    res.set_content(bytes.constData(), size_t(bytes.size()), JsonType);
}

void sendMessage(httplib::Response &res, int status, const QString &message)
{
    sendJson(res, status, QJsonObject { { QStringLiteral("message"), message } });
}

void sendReply(httplib::Response &res, const Reply &reply)
{
    sendJson(res, reply.status, reply.body);
}

QJsonObject bodyObject(const httplib::Request &req)
{
    // A body that is not a JSON object reads as an empty one; each operation then names what is missing.
    return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
}

// The result takes one of three shapes: the whole file (start 0, length equal to the size, both
// flags false), a partial range whose length is at least 1, or an unsatisfiable one with start and
// length 0. sendBytes relies on the minimum length when it computes the last byte of
// Content-Range.
struct ByteRange
{
    quint64 start = 0;
    quint64 length = 0;
    bool partial = false;
    bool unsatisfiable = false;
};

// One "bytes=" range, in its three forms. Anything else (several ranges, other units, bad
// syntax) is ignored and the whole file is sent, which a client must accept.
ByteRange resolveRange(const std::string &header, quint64 size)
{
    ByteRange whole { 0, size, false, false };
    const QString h = text(header).trimmed();
    if (!h.startsWith(QLatin1String("bytes=")) || h.contains(QLatin1Char(',')))
        return whole;
    const QString bounds = h.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return whole;
    // Splitting at the first dash gives "500-999" two bounds, "500-" an empty last bound and
    // "-200" an empty first bound. An empty text also fails the number conversion, so the branches
    // below test for emptiness separately from the ok flags.
    const QString first = bounds.left(dash).trimmed();
    const QString last = bounds.mid(dash + 1).trimmed();
    bool okFirst = false, okLast = false;
    const quint64 a = first.toULongLong(&okFirst);
    const quint64 b = last.toULongLong(&okLast);
    // The suffix form asks for the last b bytes. With size 1000, "bytes=-200" gives start 800 and
    // length 200, while "bytes=-5000" is clamped to the full 1000 bytes and is still answered as a
    // partial range. A suffix of 0, or any suffix of an empty file, has no byte to send.
    if (first.isEmpty()) {
        if (!okLast)
            return whole;
        if (b == 0 || size == 0)
            return { 0, 0, false, true };
        const quint64 n = std::min(b, size);
        return { size - n, n, true, false };
    }
    // A reversed pair such as "5-2" counts as bad syntax and yields the whole file, not a 416.
    if (!okFirst || (!last.isEmpty() && (!okLast || b < a)))
        return whole;
    // Must come before the end is computed: it also catches size 0, for which size - 1 would wrap
    // around to a huge unsigned number.
    if (a >= size)
        return { 0, 0, false, true };
    // Both bounds are inclusive, hence the + 1 in the length. With size 1000, "bytes=500-2000" has
    // its end clamped to 999 and gives length 500; "bytes=0-0" gives length 1.
    const quint64 end = last.isEmpty() ? size - 1 : std::min(b, size - 1);
    return { a, end - a + 1, true, false };
}

using Reader = std::function<bool(quint64 offset, char *out, size_t length)>;

// What a client compares when it resumes: a strong entity tag and the modification date.
struct Validators
{
    std::string etag;         // quoted, e.g. "\"1a2b-3c4d\""
    std::string lastModified; // an HTTP date
};

// HTTP dates use English day and month names and GMT whatever the machine's settings, so the C
// locale and the conversion to UTC are both needed.
std::string httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
}

// Generated answers (posters, subtitles, installers, blobs) are the same bytes on every start, so
// they carry one fixed date rather than the time the server happened to start.
const QDateTime GeneratedDate(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

// A file on disk is named by its size and modification time.
Validators fileValidators(const QFileInfo &info)
{
    const QDateTime modified = info.lastModified().toUTC();
    return { "\"" + QByteArray::number(info.size(), 16).toStdString() + "-"
                 + QByteArray::number(modified.toMSecsSinceEpoch(), 16).toStdString() + "\"",
             httpDate(modified) };
}

// Bytes held in memory are named by their digest.
Validators dataValidators(const QByteArray &data)
{
    return { "\"" + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().toStdString() + "\"",
             httpDate(GeneratedDate) };
}

// With If-Range, a range is answered only for the representation the client already holds part
// of: the same strong tag (weak tags never qualify) or exactly the same date.
bool ifRangeHolds(const std::string &header, const Validators &validators)
{
    const QByteArray value = QByteArray::fromStdString(header).trimmed();
    if (value.startsWith("W/"))
        return false;
    // A leading quote marks an entity tag; other values are taken as a date. Both are compared as
    // text, so a client has to return exactly what it was given, and a later date does not match
    // either.
    if (value.startsWith('"'))
        return value.toStdString() == validators.etag;
    return value.toStdString() == validators.lastModified;
}

// Answers with `size` bytes produced by `read`, honouring a Range header (and If-Range): 206 with
// Content-Range for a satisfiable range, 416 for one that starts past the end. With `cutAfter`
// above 0 the body stops after that many bytes and the connection is dropped, while the headers
// still announce the full length, so the client sees a broken transfer it has to resume.
void sendBytes(const httplib::Request &req, httplib::Response &res, quint64 size, const std::string &type,
               const Validators &validators, quint64 cutAfter, Reader read)
{
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("ETag", validators.etag);
    res.set_header("Last-Modified", validators.lastModified);
    ByteRange range = resolveRange(req.get_header_value("Range"), size);
    // A failed If-Range replaces the resolved range altogether, even an unsatisfiable one. A
    // client resuming past the end of a file that has since shrunk thus gets the new file with 200
    // instead of a 416.
    if (req.has_header("If-Range") && !ifRangeHolds(req.get_header_value("If-Range"), validators))
        range = { 0, size, false, false };
    if (range.unsatisfiable) {
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        sendMessage(res, 416, QStringLiteral("Range not satisfiable"));
        return;
    }
    if (range.partial) {
        res.status = 206;
        // The last position is inclusive: start 800 and length 200 of 1000 bytes read "bytes
        // 800-999/1000".
        res.set_header("Content-Range", "bytes " + std::to_string(range.start) + "-"
                                            + std::to_string(range.start + range.length - 1) + "/" + std::to_string(size));
    } else {
        res.status = 200;
    }
    // Reached only for a whole answer of size 0, since a partial range holds at least one byte.
    // The body is set directly, as there is nothing to produce in chunks.
    if (range.length == 0) {
        res.set_content("", 0, type);
        return;
    }
    const quint64 start = range.start;
    // The producer outlives this call, so it captures its state by value and takes over the
    // reader. The offset it receives counts from the start of this body, not of the file; adding
    // `start` gives the file position. The cut is measured on the body offset too, so each resumed
    // request can move forward by up to cutAfter bytes.
    res.set_content_provider(size_t(range.length), type,
                             [start, cutAfter, read = std::move(read)](size_t offset, size_t length, httplib::DataSink &sink) {
                                 // Returning false makes the library close the connection mid-body.
                                 if (cutAfter > 0 && offset >= cutAfter)
                                     return false;
                                 // One buffer per worker thread, reused between requests. It is
                                 // filled and written out within the same call, so nothing needs
                                 // to survive in it.
                                 thread_local std::vector<char> buffer(ProviderChunk);
                                 size_t n = std::min(length, ProviderChunk);
                                 // Shortens the chunk that would cross the cut. With a cut of
                                 // 100000 and a longer body, the chunks are 65536 and 34464 bytes,
                                 // and the next call returns false. A body no longer than the cut
                                 // is sent completely.
                                 if (cutAfter > 0)
                                     n = size_t(std::min<quint64>(n, cutAfter - offset));
                                 // A failed read ends the connection too. The headers have already
                                 // gone out by then, so no error status can be sent any more.
                                 if (!read(start + offset, buffer.data(), n))
                                     return false;
                                 return sink.write(buffer.data(), n);
                             });
}

void sendData(const httplib::Request &req, httplib::Response &res, const QByteArray &data, const std::string &type,
              quint64 cutAfter)
{
    // Capturing the QByteArray by value keeps its bytes alive until the transfer ends, even when
    // the caller passed a temporary. The copy shares the data and does not duplicate it.
    sendBytes(req, res, quint64(data.size()), type, dataValidators(data), cutAfter,
              [data](quint64 offset, char *out, size_t length) {
                  std::memcpy(out, data.constData() + offset, length);
                  return true;
              });
}

// Returns false before touching the response when the path is empty or the file cannot be opened,
// so the caller can still send its own error.
bool sendFile(const httplib::Request &req, httplib::Response &res, const QString &path, const std::string &type,
              quint64 cutAfter)
{
    // The reader is stored in a std::function, which must be copyable, and QFile is not; the
    // shared pointer solves that and keeps the file open until the producer is destroyed.
    auto file = std::make_shared<QFile>(path);
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly))
        return false;
    sendBytes(req, res, quint64(file->size()), type, fileValidators(QFileInfo(*file)), cutAfter,
              [file](quint64 offset, char *out, size_t length) {
                  // Seeks before each read, so the result depends only on the offset passed in. A
                  // short read, for instance after the file was truncated during a transfer,
                  // counts as a failure.
                  return file->seek(qint64(offset)) && file->read(out, qint64(length)) == qint64(length);
              });
    return true;
}

}

struct DevServer::Impl
{
    DevServerOptions options;
    httplib::Server server;
    std::thread thread;
    int port = -1;
    QString base;
    std::unique_ptr<DevCatalogue> catalogue;
    std::unique_ptr<DevAccounts> accounts;
    std::unique_ptr<DevAssets> assets;
    // Guards the stderr branch of log(), which several worker threads may enter at once.
    std::mutex logMutex;

    void log(const QString &line)
    {
        // The callback is called without the lock, so a callback that touches shared data has to
        // do its own locking.
        if (options.log) {
            options.log(line);
            return;
        }
        const QByteArray bytes = line.toUtf8() + '\n';
        std::lock_guard lock(logMutex);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }

    // Turns catalogue ids into list entries and needs the catalogue to exist already. Ids it does
    // not know are skipped.
    QList<ListEntry> seedEntries(const QList<qint64> &ids) const
    {
        QList<ListEntry> entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qint64 id : ids) {
            const CatalogueTitle *t = catalogue->find(id);
            if (!t)
                continue;
            // The number of entries so far sets the age: the first is dated now, the second 60
            // seconds earlier, the third 120. The given order is thus newest first, and a skipped
            // id leaves no gap.
            entries << ListEntry { id, t->title, t->summary.value(QStringLiteral("poster_url")).toString(),
                                   now.addSecs(-60 * qint64(entries.size())).toString(Qt::ISODateWithMs) };
        }
        return entries;
    }

    QJsonObject manifest()
    {
        // The same choice is made for the download page, so the page and the manifest name the
        // same version. The URL below must keep matching the installer route, which accepts both
        // versions.
        const QString version = options.announceUpdate ? announcedVersion() : currentVersion();
        const QString details = options.announceUpdate
            ? QStringLiteral("نسخه %1 زوروان آماده است:\n• پخش روان‌تر ویدیو و زیرنویس\n• جستجوی سریع‌تر\n"
                             "• رفع چند اشکال در لیست تماشا")
                  .arg(version)
            : QStringLiteral("شما آخرین نسخه زوروان را دارید.");
        return QJsonObject {
            { QStringLiteral("version"), version },
            { QStringLiteral("updateDetails"), details },
            { QStringLiteral("downloadUrlwindows"), base + QStringLiteral("/files/ZorvaneSetup-%1.exe").arg(version) },
            // Not read by the program; lets a careful installer check what it downloaded.
            { QStringLiteral("sha256"), assets->installerSha256(version) },
        };
    }

    // Catalogue reads carry the installation's X-User-Email; a read without it is refused.
    httplib::Server::Handler catalogueRead(std::function<void(const httplib::Request &, httplib::Response &)> handler)
    {
        return [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("X-User-Email").empty()) {
                sendMessage(res, 400, QStringLiteral("The X-User-Email header is required for catalogue reads"));
                return;
            }
            handler(req, res);
        };
    }

    // "page" is 1-based and optional; anything but a positive integer is refused.
    static std::optional<int> pageOf(const httplib::Request &req)
    {
        // A missing parameter means the first page, but a present and empty "page=" fails the
        // conversion and is refused, as are "0" and "2x".
        if (!req.has_param("page"))
            return 1;
        bool ok = false;
        const int page = text(req.get_param_value("page")).toInt(&ok);
        if (!ok || page < 1)
            return std::nullopt;
        return page;
    }

    void sendPathPage(const httplib::Request &req, httplib::Response &res, const QString &path)
    {
        // The path is looked up before the page number is parsed, so an unknown path answers 404
        // even when its page is invalid too.
        const auto list = catalogue->listForPath(path);
        if (!list) {
            sendMessage(res, 404, QStringLiteral("No such catalogue path: %1").arg(path));
            return;
        }
        const auto page = pageOf(req);
        if (!page) {
            sendMessage(res, 400, QStringLiteral("page must be a positive integer"));
            return;
        }
        const QString query = text(req.get_param_value("q"));
        sendJson(res, 200, QJsonObject { { QStringLiteral("results"), DevCatalogue::page(*list, *page, query) },
                                         { QStringLiteral("page"), *page } });
    }

    // Maps zero and negative settings to 0, meaning no cut; casting a negative value directly
    // would give a huge unsigned limit.
    quint64 cutAfter() const { return options.cutAfterBytes > 0 ? quint64(options.cutAfterBytes) : 0; }

    void setupRoutes();
};

// Registers handlers that keep a plain pointer to this Impl, so the server loop must have ended
// before the Impl is destroyed. Patterns are matched against the complete path, which keeps
// "/auth/history" and "/auth/history/5" apart.
void DevServer::Impl::setupRoutes()
{
    httplib::Server &s = server;

    // A handler gets the Range header untouched; the library's own range slicing is switched off
    // because it neither checks bounds nor answers 416 (see sendBytes).
    s.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // Clears only the parsed ranges. The Range header text stays in the request, where
        // sendBytes reads it, and returning Unhandled lets normal routing go on.
        const_cast<httplib::Request &>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors the library answers by itself (unknown path, bad request) get a JSON body too.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        // The library also calls this for error answers made by the handlers. Those already have a
        // body and must pass unchanged, or a specific message such as "No such poster" would
        // become "Not found".
        if (!res.body.empty() || res.content_length_ > 0)
            return httplib::Server::HandlerResponse::Unhandled;
        sendMessage(res, res.status, res.status == 404 ? QStringLiteral("Not found") : QStringLiteral("Request failed"));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The exception text goes to the log, while the client gets a fixed message. An exception not
    // derived from std::exception keeps the default text.
    s.set_exception_handler([this](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
        QString what = QStringLiteral("unknown error");
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            what = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        log(QStringLiteral("error while answering %1 %2: %3").arg(text(req.method), text(req.path), what));
        sendMessage(res, 500, QStringLiteral("Internal server error"));
    });
    // One line per request; the path only, so no query text reaches the log.
    s.set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        log(QStringLiteral("%1 %2 %3").arg(text(req.method), text(req.path)).arg(res.status));
    });

    // Website, download page, update manifest and installer.
    s.Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(DevAssets::websitePage().toStdString(), HtmlType);
    });
    s.Get("/download", [this](const httplib::Request &, httplib::Response &res) {
        const QString version = options.announceUpdate ? announcedVersion() : currentVersion();
        res.set_content(DevAssets::downloadPage(base, version).toStdString(), HtmlType);
    });
    s.Get("/update_info_win.json", [this](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, manifest());
    });
    s.Get(R"(/files/ZorvaneSetup-(\d+\.\d+\.\d+)\.exe)", [this](const httplib::Request &req, httplib::Response &res) {
        const QString version = text(req.matches[1]);
        // The pattern accepts any three-part number, so this check limits it to the two versions
        // the server has an installer for.
        if (version != currentVersion() && version != announcedVersion()) {
            sendMessage(res, 404, QStringLiteral("No installer for version %1").arg(version));
            return;
        }
        sendData(req, res, assets->installer(version), "application/vnd.microsoft.portable-executable", cutAfter());
    });
    s.Get("/files/blob", [this](const httplib::Request &req, httplib::Response &res) {
        bool ok = false;
        // A missing "bytes" reads as empty text, fails the conversion and gets a 400, while an
        // explicit 0 is valid and gives an empty file.
        const quint64 bytes = text(req.get_param_value("bytes")).toULongLong(&ok);
        if (!ok || bytes > MaxBlobBytes) {
            sendMessage(res, 400, QStringLiteral("bytes must be a whole number from 0 to %1").arg(MaxBlobBytes));
            return;
        }
        // "rate" (bytes per second, optional) paces the answer, so a download can be watched;
        // "cut" (optional) breaks each answer off after that many bytes, like --cut-after.
        const quint64 rate = text(req.get_param_value("rate")).toULongLong();
        // Unlike "bytes", a missing or malformed rate or cut silently becomes 0. For the cut that
        // means falling back to the server-wide setting, so "cut=0" does not switch that setting
        // off.
        const quint64 cut = text(req.get_param_value("cut")).toULongLong();
        // Its bytes follow from the seed and the position alone, so the tag names those.
        const Validators validators { "\"blob-" + QByteArray::number(BlobSeed, 16).toStdString() + "-"
                                          + std::to_string(bytes) + "\"",
                                      httpDate(GeneratedDate) };
        sendBytes(req, res, bytes, "application/octet-stream", validators, cut > 0 ? cut : cutAfter(),
                  [rate](quint64 offset, char *out, size_t length) {
            fillPseudoRandom(BlobSeed, offset, out, length);
            // Sleeps for as long as the chunk should take at the requested rate: 65536 bytes at
            // 131072 bytes per second wait 500,000 microseconds. The worker thread stays occupied
            // meanwhile.
            if (rate > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(length * 1'000'000ULL / rate));
            return true;
        });
    });

    // Pictures and media named by the catalogue.
    s.Get(R"(/posters/(\d+)(-thumb)?\.png)", [this](const httplib::Request &req, httplib::Response &res) {
        const CatalogueTitle *t = catalogue->find(text(req.matches[1]).toLongLong());
        if (!t || !t->hasPoster) {
            sendMessage(res, 404, QStringLiteral("No such poster"));
            return;
        }
        res.set_header("Cache-Control", "public, max-age=86400");
        // The second group is the optional "-thumb"; when it did not take part in the match its
        // length is 0 and the full-size poster is sent.
        sendData(req, res, assets->poster(t->id, req.matches[2].length() > 0), "image/png", cutAfter());
    });
    s.Get(R"(/media/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
        const QString name = text(req.matches[1]);
        // Only the extension selects the answer; the rest of the name is ignored and never used as
        // a path on disk. "/media/a/b.MKV" and "/media/c.mkv" therefore give the same video.
        const QString extension = QFileInfo(name).suffix().toLower();
        if (extension == QLatin1String("mp4") || extension == QLatin1String("mkv")) {
            const std::string type = extension == QLatin1String("mp4") ? "video/mp4" : "video/x-matroska";
            // When the sample video is absent sendFile returns false, and control drops to the
            // shared 404 at the end.
            if (sendFile(req, res, assets->mediaFile(extension), type, cutAfter()))
                return;
        } else if (extension == QLatin1String("srt")) {
            sendData(req, res, DevAssets::subtitles(), "application/x-subrip", cutAfter());
            return;
        } else if (extension == QLatin1String("zip")) {
            sendData(req, res, assets->subtitlesZip(), "application/zip", cutAfter());
            return;
        }
        sendMessage(res, 404, QStringLiteral("No such media file"));
    });

    // Catalogue reads.
    s.Get("/slider", catalogueRead([this](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, catalogue->slider());
    }));
    s.Get("/homepage-sections", catalogueRead([this](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, QJsonObject { { QStringLiteral("sections"), catalogue->sections() } });
    }));
    s.Get(R"(/archive/([^/]+))", catalogueRead([this](const httplib::Request &req, httplib::Response &res) {
        sendPathPage(req, res, text(req.path));
    }));
    s.Get(R"(/genre/([^/]+))", catalogueRead([this](const httplib::Request &req, httplib::Response &res) {
        sendPathPage(req, res, text(req.path));
    }));
    s.Get("/genres", catalogueRead([this](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, QJsonObject { { QStringLiteral("genres"), QJsonArray::fromStringList(catalogue->genreNames()) } });
    }));
    s.Get("/search", catalogueRead([this](const httplib::Request &req, httplib::Response &res) {
        sendJson(res, 200, QJsonObject { { QStringLiteral("results"), catalogue->search(text(req.get_param_value("q"))) } });
    }));
    s.Get("/find-by-title", catalogueRead([this](const httplib::Request &req, httplib::Response &res) {
        const auto id = catalogue->findByTitle(text(req.get_param_value("q")));
        if (!id) {
            sendMessage(res, 404, QStringLiteral("No title matches"));
            return;
        }
        sendJson(res, 200, QJsonObject { { QStringLiteral("id"), *id } });
    }));
    s.Get(R"(/animes/(\d+))", catalogueRead([this](const httplib::Request &req, httplib::Response &res) {
        const CatalogueTitle *t = catalogue->find(text(req.matches[1]).toLongLong());
        if (!t) {
            sendMessage(res, 404, QStringLiteral("Anime not found"));
            return;
        }
        sendJson(res, 200, t->detail);
    }));

    // Account calls.
    const std::pair<const char *, Reply (DevAccounts::*)(const QJsonObject &)> accountCalls[] = {
        { "/auth/login", &DevAccounts::login },
        { "/auth/register", &DevAccounts::registerAccount },
        { "/auth/verify-code", &DevAccounts::verifyEmail },
        { "/auth/resend-verification", &DevAccounts::resendVerification },
        { "/auth/password/request-reset", &DevAccounts::requestPasswordReset },
        { "/auth/password/verify-code", &DevAccounts::verifyResetCode },
        { "/auth/password/set-new", &DevAccounts::setNewPassword },
    };
    for (const auto &[path, call] : accountCalls) {
        // The member pointer is copied into the handler because the table is gone once this
        // function returns. get() is needed since unique_ptr has no ->* operator.
        s.Post(path, [this, call = call](const httplib::Request &req, httplib::Response &res) {
            sendReply(res, (accounts.get()->*call)(bodyObject(req)));
        });
    }

    // Authenticated calls.
    auto authorization = [](const httplib::Request &req) { return text(req.get_header_value("Authorization")); };
    s.Get("/auth/me", [this, authorization](const httplib::Request &req, httplib::Response &res) {
        sendReply(res, accounts->me(authorization(req)));
    });
    const std::pair<std::string, ListKind> lists[] = { { "/auth/watchlist", ListKind::Watchlist },
                                                       { "/auth/history", ListKind::History } };
    // Registers the same four operations for both lists: read, add, clear and remove one entry.
    // The raw Authorization header, empty when absent, goes along with each call, and DevAccounts
    // determines the reply.
    for (const auto &[path, kind] : lists) {
        const ListKind k = kind;
        s.Get(path, [this, authorization, k](const httplib::Request &req, httplib::Response &res) {
            sendReply(res, accounts->list(authorization(req), k));
        });
        s.Post(path, [this, authorization, k](const httplib::Request &req, httplib::Response &res) {
            sendReply(res, accounts->add(authorization(req), k, bodyObject(req)));
        });
        s.Delete(path, [this, authorization, k](const httplib::Request &req, httplib::Response &res) {
            sendReply(res, accounts->clear(authorization(req), k));
        });
        s.Delete(path + R"(/(-?\d+))", [this, authorization, k](const httplib::Request &req, httplib::Response &res) {
            sendReply(res, accounts->remove(authorization(req), k, text(req.matches[1]).toLongLong()));
        });
    }
}

DevServer::DevServer(DevServerOptions options)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    // An empty data folder resolves against the working directory at construction time, not at the
    // time of start().
    if (d->options.dataDir.isEmpty())
        d->options.dataDir = QDir::current().filePath(QStringLiteral(".devserver-data"));
}

DevServer::~DevServer()
{
    stop();
}

QString DevServer::currentVersion()
{
    // QStringLiteral needs ZORVANE_VERSION to be defined as a string literal.
    return QStringLiteral(ZORVANE_VERSION);
}

QString DevServer::announcedVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(currentVersion());
    // Raises the minor number and resets the last one, so 1.4.2 announces 1.5.0, which compares as
    // newer than the running version.
    return QVersionNumber(v.majorVersion(), v.minorVersion() + 1, 0).toString();
}

bool DevServer::start(QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    if (d->thread.joinable()) {
        why = QStringLiteral("already started");
        return false;
    }
    if (!QDir().mkpath(d->options.dataDir)) {
        why = QStringLiteral("cannot create the data folder %1").arg(d->options.dataDir);
        return false;
    }
    auto log = [impl = d.get()](const QString &line) { impl->log(line); };
    d->accounts = std::make_unique<DevAccounts>(d->options.dataDir, log);
    // The accounts load before the port is bound, so a failure here leaves no socket open. load()
    // receives `why` to report its reason.
    if (!d->accounts->load(&why))
        return false;

    const std::string host = d->options.host.toStdString();
    if (d->options.port == 0) {
        d->port = d->server.bind_to_any_port(host);
    } else {
        d->port = d->server.bind_to_port(host, d->options.port) ? d->options.port : -1;
    }
    if (d->port <= 0) {
        why = QStringLiteral("cannot listen on %1:%2 (in use?)").arg(d->options.host).arg(d->options.port);
        return false;
    }
    // Every URL in the catalogue is absolute and names the port actually bound.
    d->base = QStringLiteral("http://%1:%2").arg(d->options.host).arg(d->port);
    d->catalogue = std::make_unique<DevCatalogue>(d->base);
    d->assets = std::make_unique<DevAssets>(d->options.dataDir, log);

    // Revoking happens before the loop starts, so no request can be answered with an old token
    // still valid.
    if (d->options.revokeTokens)
        d->accounts->revokeAllTokens();
    // Has to follow the creation of the catalogue, in which seedEntries looks up the titles.
    d->accounts->ensureDemoAccount(d->seedEntries({ 1001, 1007, 1002, 1020 }),
                                   d->seedEntries({ 1004, 1003, 1008, 1015, 1005 }));
    if (d->options.generateMedia)
        d->assets->prepareMedia();

    // A transfer holds its worker until it ends, so 16 limits how many connections are served at
    // once. The library takes ownership of the pool.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    d->server.set_payload_max_length(1024 * 1024);
    // Frees a worker whose client has stopped reading: a write that cannot proceed for 30 seconds
    // fails.
    d->server.set_write_timeout(30, 0);
    d->setupRoutes();

    d->thread = std::thread([impl = d.get()] { impl->server.listen_after_bind(); });
    // stop() only acts on a running server, so wait until the loop has started before returning.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!d->server.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            why = QStringLiteral("the server loop did not start");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void DevServer::stop()
{
    // Makes a repeated call harmless: after the join the thread is no longer joinable, so the
    // destructor can follow an explicit stop().
    if (!d->thread.joinable())
        return;
    d->server.stop();
    d->thread.join();
}

int DevServer::port() const
{
    // -1 before the first start and after a failed bind; stop() leaves the last value in place.
    return d->port;
}

QString DevServer::baseUrl() const
{
    return d->base;
}

std::optional<QString> DevServer::verificationCode(const QString &email) const
{
    // The accounts exist only once start() has created them, so an earlier call returns no code
    // instead of dereferencing null.
    return d->accounts ? d->accounts->pendingVerificationCode(email) : std::nullopt;
}

std::optional<QString> DevServer::resetCode(const QString &email) const
{
    return d->accounts ? d->accounts->pendingResetCode(email) : std::nullopt;
}

}
