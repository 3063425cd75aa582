/*
 * Runs the download code against local HTTP servers and a temporary folder, checking what lands on
 * disk as well as the returned result. The first tests feed URLs, names and digest texts straight
 * to DownloadTarget; the later ones start Download::toFile, wait for its future and then compare
 * the file, the folder listing, the progress reports and the requests the server saw. ServedFile
 * plays a server whose answers break off at set byte counts, so resuming can be followed request
 * by request. Retry pauses run on a manual clock, so a test that expects breaks has to move that
 * clock or the download stays in its pause.
 */
#include "Clock.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/Download.h"
#include "api/DownloadTarget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>

using TestSupport::await;

namespace {
// Gives the same bytes for the same size, so a test can rebuild the expected body instead of
// keeping it. The first term repeats after 256 bytes, since 131 is odd; the second adds one more
// every 977 bytes, which sets later blocks apart. Byte 1 is 131; byte 977 is 244, where the first
// term alone gives 243. A piece saved at the wrong offset therefore shows up in a comparison.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The 64-bit index matters at the largest size used here: 16 MiB times 131 is 2,197,815,296,
    // more than a 32-bit int can hold.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// Returns an empty array both for an empty file and for one that cannot be opened. A test that
// expects nothing to be there needs entries() as well to tell the two apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Creates or overwrites a file. The checks need a function returning void, and a failed one leaves
// only this helper: the test is marked failed, but its caller runs on. The file is closed on
// return, so the bytes are there for the download to find.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything in the folder, hidden files included: a leftover temporary file shows up here.
QStringList entries(const QString &folder)
{
    // Lists one level only, sorted by name, so the result can be compared with an exact list.
    // Subfolders appear as entries, but their contents do not.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct Report
{
    // Bytes of the file so far, not the size of the latest piece.
    qint64 received;
    // Size of the whole file, or -1 when it is not known.
    qint64 total;
};

// A raw answer whose head announces more than the body it carries; the server then hangs up.
QByteArray truncatedAnswer(const QByteArray &head, const QByteArray &body)
{
    // The head must end with the line break of its last header; the one added here makes the blank
    // line that closes the head. The body goes out as given, whatever Content-Length the head
    // announces.
    return head + "\r\n" + body;
}

// One file as a server that can be asked for the rest of it serves it: validators, Range with
// If-Range, and answers that break off after a set number of bytes.
class ServedFile
{
public:
    QByteArray body;
    QByteArray etag;         // sent as given ("\"v1\"" or a weak W/"v1"); empty: none
    QByteArray lastModified; // empty: none
    // When false, a Range is ignored and the answer is 200 with the whole body.
    bool honoursRange = true;
    bool misplacedRange = false; // answers a Range with 206, but from the file's start
    // Body bytes of the n-th answer before the connection breaks; past the list, all of it.
    QList<qsizetype> cuts;
    // When set, the file is replaced by this one (with this ETag) once the first answer is out.
    QByteArray laterBody;
    // Read only when laterBody is not empty. lastModified has no later value, so a replaced file
    // keeps its old date.
    QByteArray laterEtag;

    // The route keeps a pointer to this object, so it must outlive the requests the server still
    // answers. Set the public fields first, as answer() reads them on each request. Installing
    // again points the path back here after another reply took it over, and the count of answers
    // goes on from where it was.
    void install(TestHttpServer &server, const QByteArray &path)
    {
        server.route("GET", path, [this](const TestHttpServer::Request &request) { return answer(request); });
    }
    // Each answer's Range and If-Range, as sent.
    QList<std::pair<QByteArray, QByteArray>> asked() const
    {
        // Takes the lock that answer() holds and returns a copy, so the caller can walk the list
        // while further requests are being recorded.
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    // Counts body bytes as answer() plans them, after the cut, added up over the answers given.
    // Heads are not counted.
    qint64 bytesServed() const
    {
        std::lock_guard lock(m_mutex);
        return m_served;
    }

private:
    // Records the request, decides between the rest (206) and the whole file (200), then applies
    // the cut meant for this answer. The lock is held throughout, so the answer's number, the body
    // it carries and the later replacement of the file stay in step.
    TestHttpServer::Reply answer(const TestHttpServer::Request &request)
    {
        std::lock_guard lock(m_mutex);
        const QByteArray range = request.header("Range");
        const QByteArray ifRange = request.header("If-Range");
        // Appended before the reply is built, so the size of the list is the number of this
        // answer, counting from 1. Both the cut and the replacement below rely on that.
        m_asked.append({ range, ifRange });
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        if (!etag.isEmpty())
            reply.headers.append({ "ETag", etag });
        if (!lastModified.isEmpty())
            reply.headers.append({ "Last-Modified", lastModified });
        // A Range without If-Range is honoured as it stands. Otherwise the validator has to equal
        // the current ETag or date exactly. A weak tag does not count even when it is the same
        // text, because HTTP asks for a strong comparison here. If none matches, the client gets
        // the whole file with 200.
        const bool validatorHolds = ifRange.isEmpty() || (!ifRange.startsWith("W/") && ifRange == etag)
                || (!lastModified.isEmpty() && ifRange == lastModified);
        qint64 from = 0;
        // Only the open-ended form with a start and no end is understood; other forms fall through
        // to the whole file.
        if (honoursRange && range.startsWith("bytes=") && range.endsWith('-') && validatorHolds) {
            // For "bytes=300000-", mid(6) leaves "300000-" and chopped(1) leaves "300000".
            from = range.mid(6).chopped(1).toLongLong();
            // With misplacedRange the header and the body both start at 0, so the answer agrees
            // with itself and differs only from what was asked.
            const qint64 shownFrom = misplacedRange ? 0 : from;
            reply.status = 206;
            // The last position is inclusive, hence size minus one: the rest of a 1,000,000-byte
            // file from 300,000 reads "bytes 300000-999999/1000000".
            reply.headers.append({ "Content-Range", "bytes " + QByteArray::number(shownFrom) + '-'
                                                            + QByteArray::number(body.size() - 1) + '/'
                                                            + QByteArray::number(body.size()) });
            reply.body = body.mid(shownFrom);
        } else {
            reply.status = 200;
            reply.body = body;
        }
        // The first answer uses cuts[0]. Past the end of the list value() gives -1, which means no
        // cut; 0 is a real cut that breaks before any body byte.
        const qsizetype cut = cuts.value(m_asked.size() - 1, -1);
        reply.cutAfter = cut;
        // A cut longer than the body counts only what the body has. A rest of 300,000 bytes with a
        // cut at 400,000 adds 300,000.
        m_served += cut >= 0 ? std::min<qint64>(cut, reply.body.size()) : reply.body.size();
        // Done after the reply has taken its body and ETag, so the first answer still carries the
        // old file. From the second request on, the old ETag no longer matches and a resume is
        // answered with the whole new file.
        if (m_asked.size() == 1 && !laterBody.isEmpty()) {
            body = laterBody;
            etag = laterEtag;
        }
        return reply;
    }

    // Mutable so that the const accessors can lock it.
    mutable std::mutex m_mutex;
    // One pair per request in order of arrival, with an empty array where a header was not sent.
    QList<std::pair<QByteArray, QByteArray>> m_asked;
    qint64 m_served = 0;
};
}

// Qt Test runs each private slot as a test, once for each row its _data slot adds, with init()
// before and cleanup() after every row. Rows therefore share no server, folder or clock.
class TestDownload : public QObject
{
    Q_OBJECT

private:
    TestHttpServer *m_server = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // Retries wait on the program's clock, which the tests move by hand.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Builds a path in the current row's folder without creating anything. Most tests use the
    // default name, which is why the folder listings expect file.bin.
    QString target(const QString &name = QStringLiteral("file.bin")) const { return QDir(m_dir->path()).filePath(name); }
    ManualClock &clock() { return m_program->clock(); }

    // Waits for `future`, moving the clock past each retry's pause as one comes up.
    template<typename T>
    T awaitThroughRetries(const QFuture<T> &future)
    {
        // The last delay is the longest, 16,000 ms according to the pause test below, so a step of
        // that size carries the clock over the shorter ones too. Tests that count retries or look
        // at each pause on its own step the clock themselves.
        TestSupport::waitMovingClock(clock(), [&] { return future.isFinished(); }, Download::retryDelaysMs().constLast());
        return await(future);
    }

private slots:
    void init()
    {
        m_server = new TestHttpServer;
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // On manual time a pause ends only when a test advances the clock, so retries cost no real
        // waiting and their lengths can be checked to the millisecond.
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
    }
    void cleanup()
    {
        // The program goes first, while the server and the folder it may still be using exist.
        // Deleting the QTemporaryDir then removes the folder with everything in it.
        m_program.reset();
        delete m_server;
        m_server = nullptr;
        delete m_dir;
        m_dir = nullptr;
    }

    // --- file names from hostile URLs ---

    void fileNameFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        const QString fb = QStringLiteral("ZorvaneSetup.exe");
        QTest::newRow("plain") << "https://h/releases/ZorvaneSetup-1.3.0.exe" << "ZorvaneSetup-1.3.0.exe";
        QTest::newRow("several slashes keep the last segment") << "https://h/a/b/c/d/setup.exe" << "setup.exe";
        // A slash in the query or the fragment must not count as a path separator: only the path
        // is split.
        QTest::newRow("query and fragment ignored") << "https://h/setup.exe?token=1/2#x/y" << "setup.exe";
        QTest::newRow("percent-encoded space") << "https://h/Zorvane%20Setup.exe" << "Zorvane Setup.exe";
        QTest::newRow("Persian name") << "https://h/%D8%B2%D9%88%D8%B1%D9%88%D8%A7%D9%86.exe" << "زوروان.exe";
        QTest::newRow("trailing slash") << "https://h/downloads/" << fb;
        QTest::newRow("no path") << "https://h" << fb;
        QTest::newRow("dot dot") << "https://h/a/.." << fb;
        // Decoding comes before the check for dots, so the encoded form ends at the fallback just
        // like the plain one.
        QTest::newRow("encoded dot dot") << "https://h/a/%2E%2E" << fb;
        // The segment is picked while the slashes are still encoded, then decoded to
        // "../../.bashrc". Each slash turns into an underscore, giving ".._.._.bashrc", and
        // dropping the leading dots leaves "_.._.bashrc".
        QTest::newRow("encoded slash traversal") << "https://h/x/..%2F..%2F.bashrc" << "_.._.bashrc";
        QTest::newRow("encoded backslash traversal") << "https://h/x/..%5C..%5CWindows%5Cevil.exe" << "_.._Windows_evil.exe";
        QTest::newRow("raw backslash") << "https://h/x/..\\..\\evil.exe" << "_.._evil.exe";
        // Colon and backslash are replaced one by one, hence the two underscores after the C.
        QTest::newRow("absolute Windows path") << "https://h/C%3A%5CWindows%5Cevil.exe" << "C__Windows_evil.exe";
        QTest::newRow("Windows-illegal characters") << "https://h/a%3Cb%3Ec%3Ad%22e%7Cf%3Fg%2Ah.exe" << "a_b_c_d_e_f_g_h.exe";
        // Each control character gives an underscore of its own: NUL makes the first one, and LF,
        // CR and DEL make the three before the dot.
        QTest::newRow("control characters") << "https://h/set%00up%0A%0D%7F.exe" << "set_up___.exe";
        QTest::newRow("trailing dots and spaces") << "https://h/setup.exe.%20.%20" << "setup.exe";
        QTest::newRow("leading dots hide nothing") << "https://h/.profile" << "profile";
        QTest::newRow("only dots and spaces") << "https://h/.%20.%20." << fb;
        // The direction mark is dropped, not replaced. Kept, it would make the rest of the name
        // display backwards and hide the true extension.
        QTest::newRow("right-to-left override") << "https://h/Setup%E2%80%AEexe.pdf" << "Setupexe.pdf";
        QTest::newRow("CON") << "https://h/CON" << "_CON";
        QTest::newRow("con with extension") << "https://h/con.exe" << "_con.exe";
        // Windows reserves device names whatever extension follows, so the part before the first
        // dot decides. The test ignores case, as the con and lpt9 rows show.
        QTest::newRow("NUL with two extensions") << "https://h/NUL.tar.gz" << "_NUL.tar.gz";
        QTest::newRow("COM1") << "https://h/COM1.exe" << "_COM1.exe";
        QTest::newRow("lpt9") << "https://h/lpt9.msi" << "_lpt9.msi";
        // The space before the dot is ignored when the name is matched against the reserved ones,
        // but it stays in the result.
        QTest::newRow("AUX with space before extension") << "https://h/AUX%20.txt" << "_AUX .txt";
        QTest::newRow("COM10 is an ordinary name") << "https://h/COM10.exe" << "COM10.exe";
        QTest::newRow("CONSOLE is an ordinary name") << "https://h/CONSOLE.exe" << "CONSOLE.exe";
        // On NTFS a colon in a file name opens a separate stream of that file; as an underscore it
        // is just another character.
        QTest::newRow("alternate data stream") << "https://h/setup.exe%3A%24DATA" << "setup.exe_$DATA";
    }
    void fileNameFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(DownloadTarget::fileNameFromUrl(QUrl(url), QStringLiteral("ZorvaneSetup.exe")), name);
    }

    // The three bases take one, two and four bytes per character in UTF-8. The limit of 200 counts
    // bytes, so counting characters would pass the first row and fail the others. With ".exe"
    // kept, 196 bytes are left for the stem: at most 196, 98 or 49 characters.
    void longNamesAreShortenedKeepingTheExtension_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("Latin") << QString(5000, QLatin1Char('a'));
        QTest::newRow("Persian") << QString(400, QChar(0x0632));
        QTest::newRow("outside the basic plane") << QString::fromUcs4(std::u32string(300, U'\U0001F600').c_str());
    }
    void longNamesAreShortenedKeepingTheExtension()
    {
        QFETCH(QString, base);
        const QString name = DownloadTarget::safeFileName(base + QStringLiteral(".exe"), QStringLiteral("x"));
        QVERIFY(name.endsWith(QStringLiteral(".exe")));
        // Something of the stem must be left in front of the four characters of ".exe".
        QVERIFY(name.size() > 4);
        QVERIFY(name.toUtf8().size() <= 200);
        // This is the last UTF-16 unit before ".exe". A high surrogate here would mean that the
        // cut went through the middle of a pair, leaving half a character.
        QVERIFY(!name.at(name.size() - 5).isHighSurrogate());
        // The stem may only be shortened from its end. This also rules out the fallback name.
        QVERIFY(base.startsWith(name.chopped(4)));
    }

    // A long name without an extension to keep is cut wherever 200 bytes end; a cut that lands on
    // a dot or a space must not leave it at the end, where Windows would drop it.
    void shorteningEndsOnNeitherDotNorSpace_data()
    {
        QTest::addColumn<QString>("name");
        // The 199 letters plus the first dot make exactly 200 bytes, so the cut leaves a dot at
        // the end. Removing it gives the 199 letters the test expects.
        QTest::newRow("dot at the cut") << QString(199, QLatin1Char('a')) + QStringLiteral("..") + QString(50, u'b');
        QTest::newRow("space at the cut") << QString(199, QLatin1Char('a')) + QStringLiteral("  ") + QString(50, u'b');
        // What follows the last dot is a space and 30 letters, too long to be kept as an
        // extension, so this name is cut like the other two.
        QTest::newRow("long extension") << QString(199, QLatin1Char('a')) + QStringLiteral(". ") + QString(30, u'x');
    }
    void shorteningEndsOnNeitherDotNorSpace()
    {
        QFETCH(QString, name);
        const QString safe = DownloadTarget::safeFileName(name, QStringLiteral("x"));
        QCOMPARE(safe, QString(199, QLatin1Char('a')));
    }

    // Whatever the URL, the path built from it is a file directly inside the folder.
    void pathStaysInFolder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("traversal") << "https://h/..%2F..%2F..%2Fetc%2Fpasswd";
        QTest::newRow("windows traversal") << "https://h/..%5C..%5Cx.exe";
        QTest::newRow("dot dot") << "https://h/..";
        QTest::newRow("empty") << "https://h/";
        QTest::newRow("absolute") << "https://h/%2Fetc%2Fpasswd";
    }
    void pathStaysInFolder()
    {
        QFETCH(QString, url);
        const QString folder = m_dir->path();
        const QString path = DownloadTarget::pathIn(folder, DownloadTarget::fileNameFromUrl(QUrl(url), QStringLiteral("ZorvaneSetup.exe")));
        const QFileInfo info(path);
        // The parent of the built path must be the folder itself, so neither a subfolder nor a
        // place above it passes.
        QCOMPARE(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
        // A path that cleanPath leaves alone has no "." or ".." parts and no doubled slashes.
        QCOMPARE(QDir::cleanPath(path), path);
        QVERIFY(info.fileName() != QLatin1String("..") && !info.fileName().isEmpty());
    }

    void installerUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://updates.example.com/ZorvaneSetup.exe" << true;
        QTest::newRow("http loopback address") << "http://127.0.0.1:8787/ZorvaneSetup.exe" << true;
        QTest::newRow("http localhost") << "http://localhost:8787/ZorvaneSetup.exe" << true;
        QTest::newRow("http IPv6 loopback") << "http://[::1]:8787/ZorvaneSetup.exe" << true;
        QTest::newRow("http elsewhere") << "http://updates.example.com/ZorvaneSetup.exe" << false;
        // The whole host name decides; one that merely begins with a loopback address is an
        // ordinary remote host, and plain http is refused for it.
        QTest::newRow("http with a loopback-looking name") << "http://127.0.0.1.example.com/x.exe" << false;
        QTest::newRow("ftp") << "ftp://updates.example.com/ZorvaneSetup.exe" << false;
        QTest::newRow("file") << "file:///C:/Windows/evil.exe" << false;
        QTest::newRow("relative") << "/ZorvaneSetup.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void installerUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // checkInstallerUrl answers with an empty value when the URL is accepted and with
        // something else when it is not. Plain http passes only for the loopback hosts.
        QCOMPARE(DownloadTarget::checkInstallerUrl(url).isEmpty(), accepted);
    }

    void parseSha256_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString hex = QString::fromLatin1(QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex());
        QTest::newRow("lower case") << hex << true;
        QTest::newRow("upper case") << hex.toUpper() << true;
        QTest::newRow("surrounding space") << (QStringLiteral(" ") + hex + QStringLiteral("\n")) << true;
        // A SHA-256 digest is 64 hex digits. This row has 63 and the next 65, so both sides of the
        // length check are covered.
        QTest::newRow("one digit short") << hex.chopped(1) << false;
        QTest::newRow("one digit more") << (hex + QStringLiteral("0")) << false;
        QTest::newRow("not hex") << (hex.chopped(1) + QStringLiteral("g")) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("prefixed") << (QStringLiteral("sha256:") + hex) << false;
    }
    void parseSha256()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto digest = DownloadTarget::parseSha256(text);
        QCOMPARE(digest.has_value(), valid);
        // The optional is opened only for valid rows. It holds the raw 32 bytes, not the hex text,
        // which is the form expectedSha256 is given in the transfer tests.
        if (valid)
            QCOMPARE(*digest, QCryptographicHash::hash("abc", QCryptographicHash::Sha256));
    }

    // --- the transfer ---

    void savesTheBodyWithProgress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        // The odd 17 bytes keep the size off any round block size, so the last piece is a short
        // one.
        QTest::newRow("with length") << qint64(3 * 1024 * 1024 + 17) << true;
        QTest::newRow("empty with length") << qint64(0) << true;
        QTest::newRow("without length") << qint64(2 * 1024 * 1024 + 5) << false;
    }
    void savesTheBodyWithProgress()
    {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        const QByteArray body = patternBytes(size);

        // Declared outside the branch because the raw server has to live until the download is
        // over.
        std::unique_ptr<RawHttpServer> raw;
        QUrl url;
        if (announced) {
            TestHttpServer::Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = body;
            m_server->reply("GET", "/files/a.bin", reply);
            url = m_server->url(QStringLiteral("/files/a.bin"));
        } else {
            // The end of the body is the end of the connection.
            raw = std::make_unique<RawHttpServer>("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                                  "Connection: close\r\n\r\n"
                                                  + body);
            url = raw->url(QStringLiteral("/files/a.bin"));
        }

        QList<Report> reports;
        QObject context;
        DownloadOptions options;
        // The context object outlives the wait, so reports arrive right to the end here;
        // progressStopsWhenItsContextIsGone covers the other case.
        options.progressContext = &context;
        options.progress = [&](qint64 received, qint64 total) { reports.append({ received, total }); };
        const auto result = await(Download::toFile(url, target(), options));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(result.value(), target());
        QCOMPARE(readFile(target()), body);
        QCOMPARE(entries(m_dir->path()), QStringList { QStringLiteral("file.bin") });

        if (size > 0) {
            QVERIFY(!reports.isEmpty());
            QCOMPARE(reports.last().received, size);
        }
        qint64 previous = 0;
        for (const Report &r : reports) {
            // Without a Content-Length the size is unknown until the connection closes, so each
            // report says -1, the last one included.
            QCOMPARE(r.total, announced ? size : qint64(-1));
            // Counts must rise strictly from above zero, so no report may repeat an earlier one.
            // For the empty body this means there may be no report at all.
            QVERIFY(r.received > previous);
            previous = r.received;
        }
    }

    // Every success status brings the file, and it replaces one of the same name; 204 and 205
    // carry no content, which makes an empty file. (206 is among the failures below.)
    void successStatusesSaveTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        for (const int status : { 200, 201, 202, 203, 226, 299 })
            QTest::newRow(qPrintable(QStringLiteral("status %1").arg(status))) << status << qint64(70000);
        QTest::newRow("status 204") << 204 << qint64(0);
        QTest::newRow("status 205") << 205 << qint64(0);
    }
    void successStatusesSaveTheFile()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        // The older file makes the empty rows meaningful: a 204 has to replace its contents, and
        // leaving it alone would show.
        writeFile(target(), "the previous file");
        TestHttpServer::Reply reply;
        reply.status = status;
        reply.contentType = "application/octet-stream";
        reply.body = patternBytes(size);
        m_server->reply("GET", "/f", reply);
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), target()));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(readFile(target()), patternBytes(size));
        QCOMPARE(entries(m_dir->path()), QStringList { QStringLiteral("file.bin") });
    }

    // The request carries none of the catalogue's headers and asks for the file as stored.
    void sendsAPlainGet()
    {
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "x";
        m_server->reply("GET", "/f", reply);
        QVERIFY(await(Download::toFile(m_server->url(QStringLiteral("/f")), target())).ok());
        // A single request, so the file is not probed beforehand with a HEAD or a second GET.
        QCOMPARE(m_server->requestCount(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.hasHeader("X-User-Email"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("Range"));
        QVERIFY(!request.hasHeader("Accept-Encoding")); // nothing but the file as stored
    }

    // A body the server compressed anyway has no meaningful total for the file.
    void compressedBodyHasNoTotal()
    {
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = patternBytes(300000);
        // Only the header claims gzip; the bytes are the plain pattern. The test looks at the
        // result and the totals and leaves the saved contents out.
        reply.headers = { { "Content-Encoding", "gzip" } };
        m_server->reply("GET", "/f", reply);
        QList<Report> reports;
        DownloadOptions options;
        options.progress = [&](qint64 received, qint64 total) { reports.append({ received, total }); };
        QVERIFY(await(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options)).ok());
        QVERIFY(!reports.isEmpty());
        for (const Report &r : reports)
            QCOMPARE(r.total, qint64(-1));
    }

    void followsRedirects()
    {
        // The reply is built in place by a lambda because the Location has to be added to what
        // withStatus returns. The target is relative, so it has to be resolved against the URL
        // that was asked.
        m_server->reply("GET", "/old", [] {
            TestHttpServer::Reply r = TestHttpServer::Reply::withStatus(302);
            r.headers = { { "Location", "/new" } };
            return r;
        }());
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "final";
        m_server->reply("GET", "/new", reply);
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/old")), target()));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(readFile(target()), QByteArray("final"));
    }

    void createsMissingFolders()
    {
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "abc";
        m_server->reply("GET", "/f", reply);
        // Three levels are missing at once, so creating just the last folder would not be enough.
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("a/b/c/file.bin"));
        QVERIFY(await(Download::toFile(m_server->url(QStringLiteral("/f")), path)).ok());
        QCOMPARE(readFile(path), QByteArray("abc"));
    }

    void replacesAnExistingFileOnSuccess()
    {
        // The old contents are longer on purpose: writing over them in place without truncating
        // would leave their tail behind the new bytes.
        writeFile(target(), "old contents that are longer than the new ones");
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "new";
        m_server->reply("GET", "/f", reply);
        QVERIFY(await(Download::toFile(m_server->url(QStringLiteral("/f")), target())).ok());
        QCOMPARE(readFile(target()), QByteArray("new"));
        QCOMPARE(entries(m_dir->path()), QStringList { QStringLiteral("file.bin") });
    }

    // The temporary file is private to its owner; the finished file is not, and a replaced file
    // keeps the permissions it had.
    void finishedFileHasOrdinaryPermissions_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a file") << true;
    }
    void finishedFileHasOrdinaryPermissions()
    {
        QFETCH(bool, existing);
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Differs from the ordinary permissions in both directions, with group write added and
        // read for others taken away. A replaced file that got the default, or kept the temporary
        // file's owner-only access, would fail.
        const auto custom = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        if (existing) {
            writeFile(target(), "old");
            QVERIFY(QFile::setPermissions(target(), custom));
        }
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "new";
        m_server->reply("GET", "/f", reply);
        QVERIFY(await(Download::toFile(m_server->url(QStringLiteral("/f")), target())).ok());
        // Limits the comparison to the nine read, write and execute bits of owner, group and
        // others. Qt also reports flags for the current user, which would upset an exact match.
        const auto mask = shared | QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::ExeOwner
                | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(target()) & mask, existing ? custom : shared);
    }

    // Every way a download can go wrong leaves the folder as it was: no new file, no temporary
    // file, and an existing file of the same name untouched.
    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("existing");
        // Eight situations, each with and without an older file, give 16 rows.
        for (const bool existing : { false, true }) {
            const char *suffix = existing ? " over an existing file" : "";
            // The 206 is a failure here because the first request sends no Range, so a partial
            // answer cannot be taken for the whole file.
            for (const char *situation : { "status 404", "status 500", "status 206", "status 304", "status 300",
                                           "headers then hang-up", "dropped mid-transfer", "refused connection" })
                QTest::newRow(qPrintable(QString::fromLatin1(situation) + QString::fromLatin1(suffix)))
                        << QString::fromLatin1(situation) << existing;
        }
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, situation);
        QFETCH(bool, existing);
        const QByteArray previous = "the previous, complete file";
        if (existing)
            writeFile(target(), previous);

        std::unique_ptr<RawHttpServer> raw;
        QUrl url = m_server->url(QStringLiteral("/f"));
        // Answers with an unwanted status are plain failures; the three connection cases below
        // switch this to Transport.
        Failure::Kind kind = Failure::Kind::Plain;
        if (situation.startsWith(QLatin1String("status "))) {
            TestHttpServer::Reply reply;
            reply.status = situation.mid(7).toInt();
            reply.contentType = "application/octet-stream";
            // HTTP gives these statuses no body, so sending one would make the answer itself
            // invalid.
            reply.body = reply.status == 204 || reply.status == 304 ? QByteArray() : patternBytes(100000);
            m_server->reply("GET", "/f", reply);
        } else if (situation == QLatin1String("headers then hang-up")) {
            TestHttpServer::Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = patternBytes(100000);
            reply.breakTransfer = true;
            m_server->reply("GET", "/f", reply);
            kind = Failure::Kind::Transport;
        } else if (situation == QLatin1String("dropped mid-transfer")) {
            // Well over the network layer's buffer, so part of it has reached the disk.
            raw = std::make_unique<RawHttpServer>(truncatedAnswer(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 10485760\r\n",
                    patternBytes(3 * 1024 * 1024)));
            url = raw->url(QStringLiteral("/f"));
            kind = Failure::Kind::Transport;
        } else {
            // No one listens on this port, so the connection is refused before there is any
            // answer.
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(closedLocalPort()));
            kind = Failure::Kind::Transport;
        }

        qint64 lastReceived = 0;
        // Held on the heap so that it can be destroyed before the folder is listed. The options
        // own a part, and the part may hold a temporary file for a later resume, which the listing
        // could otherwise show.
        auto options = std::make_unique<DownloadOptions>();
        options->progress = [&](qint64 received, qint64) { lastReceived = received; };
        const auto result = awaitThroughRetries(Download::toFile(url, target(), *options));
        options.reset(); // with its part: nothing is kept for a resume
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().kind(), kind);
        // "status " is seven characters long, so mid(7) leaves the bare number, such as "404".
        if (situation.startsWith(QLatin1String("status ")))
            QCOMPARE(result.failure().message(), QStringLiteral("Download failed with status code: ") + situation.mid(7));
        if (situation == QLatin1String("dropped mid-transfer"))
            QVERIFY(lastReceived > 0); // something had been written before the failure
        QCOMPARE(entries(m_dir->path()), existing ? QStringList { QStringLiteral("file.bin") } : QStringList());
        if (existing)
            QCOMPARE(readFile(target()), previous);
    }

    // Qt's network access can open each of these schemes by itself, so passing the URL on
    // unchecked could bring a local or built-in resource instead of a download.
    void refusesOtherSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:application/octet-stream,abc";
        QTest::newRow("qrc") << "qrc:/Zorvane/RootApp.qml";
    }
    void refusesOtherSchemes()
    {
        QFETCH(QString, url);
        const auto result = await(Download::toFile(QUrl(url), target()));
        QVERIFY(!result.ok());
        QVERIFY(entries(m_dir->path()).isEmpty());
    }

    void unwritableFolderFails()
    {
        // A file in the folder's place stops the folder from being created even for an
        // administrator, whom permission bits would not hold back.
        const QString blocker = QDir(m_dir->path()).filePath(QStringLiteral("blocker"));
        writeFile(blocker, "a file where a folder should be");
        m_server->reply("GET", "/f", TestHttpServer::Reply::json(200, "{}"));
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), QDir(blocker).filePath(QStringLiteral("x.bin"))));
        QVERIFY(!result.ok());
        QCOMPARE(m_server->requestCount(), 0); // nothing is fetched that could not be kept
    }

    // --- cancellation ---

    void cancelMidTransfer_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over an existing file") << true;
    }
    void cancelMidTransfer()
    {
        QFETCH(bool, existing);
        if (existing)
            writeFile(target(), "previous");
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        // At 16 MiB the first report comes well before the end, so the cancel falls in the middle
        // of the transfer.
        reply.body = patternBytes(16 * 1024 * 1024);
        m_server->reply("GET", "/f", reply);

        DownloadCancel cancel;
        int reports = 0;
        DownloadOptions options;
        // The options take a copy, yet cancelling through the local handle stops the download:
        // copies share one state. The same goes for DownloadPart further down.
        options.cancel = cancel;
        options.progress = [&](qint64, qint64) {
            ++reports;
            // Cancels from inside the download's own callback, so the transfer code must cope with
            // being stopped while it is reporting.
            cancel.cancel();
            cancel.cancel(); // twice is harmless
        };
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options));
        QVERIFY(!result.ok());
        QVERIFY(Download::isCancelled(result.failure()));
        QCOMPARE(reports, 1); // nothing is reported after the cancel
        QVERIFY(cancel.isCancelled());
        QCOMPARE(entries(m_dir->path()), existing ? QStringList { QStringLiteral("file.bin") } : QStringList());
        if (existing)
            QCOMPARE(readFile(target()), QByteArray("previous"));
        cancel.cancel(); // after the end, still harmless
    }

    void cancelWhileWaitingForTheServer()
    {
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "never seen";
        reply.hold = true;
        m_server->reply("GET", "/f", reply);
        DownloadCancel cancel;
        DownloadOptions options;
        options.cancel = cancel;
        auto future = Download::toFile(m_server->url(QStringLiteral("/f")), target(), options);
        // Waits until the request has reached the server. Without this the cancel could come
        // before anything was sent, which is the case the next test covers.
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(!future.isFinished());
        cancel.cancel();
        const auto result = await(future);
        QVERIFY(Download::isCancelled(result.failure()));
        QVERIFY(entries(m_dir->path()).isEmpty());
    }

    void cancelledHandleFailsAtOnce()
    {
        DownloadCancel cancel;
        cancel.cancel();
        DownloadOptions options;
        options.cancel = cancel;
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options));
        QVERIFY(Download::isCancelled(result.failure()));
        // A handle cancelled beforehand ends the download before any request goes out.
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A screen that closes stops hearing about the transfer; the transfer itself completes.
    void progressStopsWhenItsContextIsGone()
    {
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = patternBytes(8 * 1024 * 1024);
        m_server->reply("GET", "/f", reply);
        auto *context = new QObject;
        int reports = 0;
        DownloadOptions options;
        options.progressContext = context;
        options.progress = [&](qint64, qint64) {
            ++reports;
            // The context goes during the first report, with most of the 8 MiB still to come, so
            // later reports would show in the count.
            delete context;
        };
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options));
        QVERIFY(result.ok());
        QCOMPARE(reports, 1);
        // Losing the listener must not be taken for a cancel: the file still arrives whole.
        QCOMPARE(readFile(target()), reply.body);
    }

    // --- resuming ---

    // A transfer that breaks off is taken up where it stopped when the server can tell the file
    // is still the same one; otherwise the file starts over. Either way what lands is whole (the
    // digest covers the pieces), and the total stays the file's size.
    void resumesAfterBreaks_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<bool>("honoursRange");
        QTest::addColumn<bool>("misplacedRange");
        QTest::addColumn<bool>("fileChanges");
        // Together with the If-Range column this gives the full conversation, so its length also
        // fixes the number of requests.
        QTest::addColumn<QList<QByteArray>>("ranges");   // each request's Range ("" for none)
        QTest::addColumn<QList<QByteArray>>("ifRanges"); // each request's If-Range
        QTest::addColumn<qint64>("served");              // body bytes sent in all; -1: not checked
        QTest::addColumn<QList<int>>("retries");         // the retry numbers reported
        using L = QList<QByteArray>;
        const QByteArray date = "Wed, 21 Oct 2026 07:28:00 GMT";
        const QByteArray v1 = "\"v1\"";
        // The first answer breaks after 300,000 bytes, the second after 400,000 more; the third
        // runs to the end of the 1,000,000-byte file.
        QTest::newRow("strong ETag: the rest twice") << v1 << QByteArray() << true << false << false
                                                     << L { "", "bytes=300000-", "bytes=700000-" } << L { "", v1, v1 }
                                                     << qint64(1000000) << QList<int> { 1, 1 };
        QTest::newRow("date only") << QByteArray() << date << true << false << false
                                   << L { "", "bytes=300000-", "bytes=700000-" } << L { "", date, date } << qint64(1000000) << QList<int> { 1, 1 };
        QTest::newRow("ETag and date: the ETag names it") << v1 << date << true << false << false
                                                          << L { "", "bytes=300000-", "bytes=700000-" } << L { "", v1, v1 }
                                                          << qint64(1000000) << QList<int> { 1, 1 };
        // A weak tag does not promise identical bytes, so no Range may be sent with it. Each
        // answer starts from zero: 300,000 + 400,000 + 1,000,000 = 1,700,000 bytes.
        QTest::newRow("weak ETag alone: no resume") << QByteArray("W/\"v1\"") << QByteArray() << true << false << false
                                                    << L { "", "", "" } << L { "", "", "" } << qint64(1700000) << QList<int> { 1, 1 };
        QTest::newRow("no validator: no resume") << QByteArray() << QByteArray() << true << false << false
                                                 << L { "", "", "" } << L { "", "", "" } << qint64(1700000) << QList<int> { 1, 1 };
        // The second answer is a 200 that starts over and breaks at 400,000. The third request
        // therefore asks from 400,000, not from the 700,000 that adding the pieces would give.
        QTest::newRow("Range ignored: whole file again") << v1 << QByteArray() << false << false << false
                                                         << L { "", "bytes=300000-", "bytes=400000-" } << L { "", v1, v1 }
                                                         << qint64(1700000) << QList<int> { 1, 1 };
        // The 206 starts at 0 although 300,000 was asked, so its bytes cannot be appended. The
        // next request goes out without a Range and is not reported as a retry, which leaves a
        // single entry in that column.
        QTest::newRow("206 from another place: asked again for all") << v1 << QByteArray() << true << true << false
                                                                     << L { "", "bytes=300000-", "" } << L { "", v1, "" }
                                                                     << qint64(-1)
                                                                     << QList<int> { 1 };
        // The second answer is the new file from its start, broken at 400,000; the third resumes
        // that one under its own ETag. This makes 300,000 + 400,000 + 600,000 = 1,300,000 bytes.
        QTest::newRow("file replaced meanwhile: the new one whole") << v1 << QByteArray() << true << false << true
                                                                    << L { "", "bytes=300000-", "bytes=400000-" }
                                                                    << L { "", v1, "\"v2\"" } << qint64(1300000) << QList<int> { 1, 1 };
    }
    void resumesAfterBreaks()
    {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(bool, honoursRange);
        QFETCH(bool, misplacedRange);
        QFETCH(bool, fileChanges);
        QFETCH(QList<QByteArray>, ranges);
        QFETCH(QList<QByteArray>, ifRanges);
        QFETCH(qint64, served);
        QFETCH(QList<int>, retries);
        ServedFile file;
        file.body = patternBytes(1000000);
        file.etag = etag;
        file.lastModified = lastModified;
        file.honoursRange = honoursRange;
        file.misplacedRange = misplacedRange;
        // The third request finds no cut and gets everything it asked for.
        file.cuts = { 300000, 400000 };
        if (fileChanges) {
            // Swapping one byte value for another keeps the length at 1,000,000, so the size
            // cannot give the change away; only the ETag and the contents can.
            file.laterBody = patternBytes(1000000).replace(char(7), char(8));
            file.laterEtag = "\"v2\"";
        }
        // Copied before the first request, because ServedFile overwrites its own body once the
        // first answer is out.
        const QByteArray expected = fileChanges ? file.laterBody : file.body;
        file.install(*m_server, "/f");

        QList<Report> reports;
        QList<int> retried;
        DownloadOptions options;
        options.progress = [&](qint64 received, qint64 total) { reports.append({ received, total }); };
        options.retrying = [&](int retry, int) { retried.append(retry); };
        // The digest spans the pieces, so joining the start of one file to the rest of another
        // would fail the download itself, not just the comparison below.
        options.expectedSha256 = QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
        const auto result = awaitThroughRetries(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        QCOMPARE(readFile(target()), expected);
        QCOMPARE(entries(m_dir->path()), QStringList { QStringLiteral("file.bin") });

        QList<QByteArray> sentRanges, sentIfRanges;
        for (const auto &[range, ifRange] : file.asked()) {
            sentRanges.append(range);
            sentIfRanges.append(ifRange);
        }
        QCOMPARE(sentRanges, ranges);
        QCOMPARE(sentIfRanges, ifRanges);
        if (served >= 0)
            QCOMPARE(file.bytesServed(), served);
        // Each break that moved the file further starts a fresh run of retries.
        QCOMPARE(retried, retries);
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last().received, qint64(1000000));
        // A resumed answer is only as long as the rest, 700,000 or 300,000 bytes, but the total
        // must stay that of the file. Whether the received count rises is not checked, since
        // starting over can take it back.
        for (const Report &r : reports)
            QCOMPARE(r.total, qint64(1000000));
    }

    // Retries wait 1, 2, 4, 8 and 16 seconds while nothing moves; then the download fails and
    // keeps what it has. Started again with that part, it asks only for the rest.
    void retriesPauseLongerThenTheKeptPartResumes()
    {
        ServedFile file;
        file.body = patternBytes(200000);
        file.etag = "\"v1\"";
        // Six answers: the first brings 50,000 bytes and the five retries bring none. No retry
        // makes progress, so the numbers run up to 5 instead of starting again at 1.
        file.cuts = { 50000, 0, 0, 0, 0, 0 };
        file.install(*m_server, "/f");
        const QUrl url = m_server->url(QStringLiteral("/f"));
        const QByteArray digest = QCryptographicHash::hash(file.body, QCryptographicHash::Sha256);

        DownloadPart part;
        QList<std::pair<int, int>> retries;
        {
            DownloadOptions options;
            options.part = part;
            options.expectedSha256 = digest;
            options.retrying = [&](int retry, int of) { retries.append({ retry, of }); };
            const auto future = Download::toFile(url, target(), options);
            QVERIFY(m_server->waitForRequests(1));
            for (int i = 0; i < 5; ++i) {
                // The pause must be under way before the clock moves; an advance made earlier
                // would not count towards it.
                QTRY_COMPARE(clock().pendingTimers(), 1);
                // 1000 << i gives 1000, 2000, 4000, 8000 and 16000 ms.
                const int pause = 1000 << i;
                clock().advance(pause - 1);
                QTest::qWait(30); // negative check: no retry before its pause is over
                // One request for the first try plus one for each retry so far. The count must
                // still be the old one a millisecond before the pause ends, and one higher after
                // the last millisecond.
                QCOMPARE(m_server->requestCount(), i + 1);
                clock().advance(1);
                QVERIFY(m_server->waitForRequests(i + 2));
            }
            const auto result = await(future);
            QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
            // After the fifth retry has failed no further pause is set, so the future ends without
            // the clock moving.
            QCOMPARE(clock().pendingTimers(), 0);
        }
        QCOMPARE(retries, (QList<std::pair<int, int>> { { 1, 5 }, { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 } }));
        QCOMPARE(part.size(), qint64(50000));
        // Nothing under the file's name: the part waits in a temporary file, which on Linux has
        // no name at all until it is put in place.
        QVERIFY(!entries(m_dir->path()).contains(QStringLiteral("file.bin")));

        DownloadOptions again;
        again.part = part;
        again.expectedSha256 = digest;
        const auto result = await(Download::toFile(url, target(), again));
        QVERIFY2(result.ok(), qPrintable(result.failure().textForm()));
        // The seventh request lies past the list of cuts, so the server sends all the remaining
        // 150,000 bytes.
        QCOMPARE(file.asked().last(), (std::pair<QByteArray, QByteArray>("bytes=50000-", "\"v1\"")));
        QCOMPARE(readFile(target()), file.body);
        QCOMPARE(entries(m_dir->path()), QStringList { QStringLiteral("file.bin") });
        // Once the file is in place the part is empty, so using the same handle again would start
        // from the beginning.
        QCOMPARE(part.size(), qint64(0));
    }

    // A kept part goes when the download that would resume it is cancelled: the next start
    // asks for the whole file again.
    void cancelDropsTheKeptPart()
    {
        ServedFile file;
        file.body = patternBytes(100000);
        file.etag = "\"v1\"";
        // The first download uses up these six answers and fails with 40,000 bytes kept; once
        // installed again the file is served whole.
        file.cuts = { 40000, 0, 0, 0, 0, 0 };
        file.install(*m_server, "/f");
        const QUrl url = m_server->url(QStringLiteral("/f"));

        DownloadPart part;
        DownloadOptions options;
        options.part = part;
        QVERIFY(!awaitThroughRetries(Download::toFile(url, target(), options)).ok());
        QCOMPARE(part.size(), qint64(40000));

        // Takes over the same path with an answer that is held back, so the resume can be
        // cancelled after its request has arrived and before any byte does.
        TestHttpServer::Reply held = TestHttpServer::Reply::json(200, "{}");
        held.hold = true;
        m_server->reply("GET", "/f", held);
        DownloadCancel cancel;
        DownloadOptions again;
        again.part = part;
        again.cancel = cancel;
        const auto future = Download::toFile(url, target(), again);
        QVERIFY(m_server->waitForHeld(1));
        // Shows that the kept part was really being resumed; otherwise the empty part after the
        // cancel would prove little.
        QCOMPARE(m_server->requests().last().header("Range"), QByteArray("bytes=40000-"));
        cancel.cancel();
        QVERIFY(Download::isCancelled(await(future).failure()));
        QCOMPARE(part.size(), qint64(0));

        file.install(*m_server, "/f");
        DownloadOptions afresh;
        afresh.part = part;
        QVERIFY(await(Download::toFile(url, target(), afresh)).ok());
        // Reads the server's own list, which also covers the held request that ServedFile did not
        // see.
        QVERIFY(!m_server->requests().last().hasHeader("Range"));
        QCOMPARE(readFile(target()), file.body);
    }

    // --- digest ---

    void checksum_data()
    {
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("existing");
        QTest::newRow("match") << true << false;
        QTest::newRow("match over an existing file") << true << true;
        QTest::newRow("mismatch") << false << false;
        QTest::newRow("mismatch over an existing file") << false << true;
    }
    void checksum()
    {
        QFETCH(bool, matches);
        QFETCH(bool, existing);
        if (existing)
            writeFile(target(), "previous");
        TestHttpServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = patternBytes(1024 * 1024 + 3);
        m_server->reply("GET", "/f", reply);
        DownloadOptions options;
        // The wrong digest is a real one, taken over the body plus one extra byte, so it has the
        // right form and only the comparison can reject it.
        options.expectedSha256 = QCryptographicHash::hash(matches ? reply.body : reply.body + "x", QCryptographicHash::Sha256);
        const auto result = await(Download::toFile(m_server->url(QStringLiteral("/f")), target(), options));
        QCOMPARE(result.ok(), matches);
        if (matches) {
            QCOMPARE(readFile(target()), reply.body);
        } else {
            QVERIFY(Download::isChecksumMismatch(result.failure()));
            // Without an older file, readFile returns an empty array because nothing is there; the
            // listing below confirms that no empty file was left.
            QCOMPARE(readFile(target()), existing ? QByteArray("previous") : QByteArray());
        }
        QCOMPARE(entries(m_dir->path()), (matches || existing) ? QStringList { QStringLiteral("file.bin") } : QStringList());
    }
};

// Starts a QCoreApplication without a GUI, which gives the tests the event loop they need and lets
// them run with no display. The moc output is included after it because a class with Q_OBJECT in a
// .cpp file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
