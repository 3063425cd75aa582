/*
 * Drives the download screen's model through real transfers from a local HTTP server into a
 * temporary folder, and checks its state, texts, messages and the files it leaves. Before each
 * case init() builds the server, the folder and a program whose clock moves by hand; cleanup()
 * takes them down once no transfer is running. A typical case sets a reply, builds a model, starts
 * it, waits until the server holds the answer half sent, checks what shows, then releases it and
 * waits with finished(). Replies must be set before start(), and finished() must be used wherever
 * a retry may be waiting, since real time does not fire it.
 */
#include "Clock.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "downloads/DownloadFolder.h"
#include "downloads/DownloadScreenModel.h"
#include "platform/DownloadsFolder.h"
#include "platform/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <unistd.h>

using Reply = TestHttpServer::Reply;

namespace {

// Test content that can be made again for comparison. The i * 131 term alone repeats every 256
// bytes; i / 977 shifts it by one every 977 bytes, so a block written at the wrong offset is
// likely to show. Seeds that differ modulo 256 give bodies that differ at every offset, which lets
// a test tell two files apart.
QByteArray patternBytes(qint64 size, int seed = 0)
{
    // Left unfilled because the loop below writes each byte once.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977 + seed) & 0xFF);
    return bytes;
}

// A file that cannot be opened reads as empty, the same as an empty file, so callers compare with
// content that is not empty. This also lets a test poll for a file that does not exist yet.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the folder, hidden files included: a leftover temporary file shows up here.
QStringList entries(const QString &folder)
{
    // Sorted by name so that a whole list can be compared. A folder that does not exist gives an
    // empty list too, so an empty result does not prove that the folder was made.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A binary answer with status and headers left for the caller to change. Tests that pass
// pauseAfter wait with waitForHeld() until that many bytes are out, then let the rest go with
// releaseHeld(). With announceLength false the client cannot know the total.
Reply fileReply(const QByteArray &body, qsizetype pauseAfter = -1, bool announceLength = true)
{
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = body;
    reply.pauseAfter = pauseAfter;
    reply.announceLength = announceLength;
    return reply;
}

// Receives what the system is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through the meta-object once registered with setUrlHandler(), so it has to
    // stay a slot named "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// Every launcher-entry update on the session bus.
class LauncherListener : public QObject
{
    Q_OBJECT
public:
    QList<std::pair<QString, QVariantMap>> seen;
public slots:
    // Connected through a SLOT() string, so the name and the parameter types must match that
    // string; a mismatch shows up only at run time. Updates are appended in order of arrival, and
    // seen.last() is the current state.
    void update(const QString &uri, const QVariantMap &properties) { seen.append({ uri, properties }); }
};

// The model's messages, in order.
class Messages : public QStringList
{
public:
    explicit Messages(DownloadScreenModel *model)
    {
        // The lambda holds the address of this list, so the object must stay where it was made: a
        // copy would receive nothing more. The model is the context object, which ends the
        // connection when the model goes.
        QObject::connect(model, &DownloadScreenModel::message, model, [this](const QString &text) { append(text); });
    }
};

}

// The download screen's model against a local server: what it shows while a file arrives, its
// messages, cancel and restart, the folder it needs, and transfers that run side by side or
// outlive their screen. Files land in a temporary Downloads folder.
class TestDownloadScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // The folder the locator reports as Downloads. It must outlive the transfers writing into it,
    // which is why cleanup() drops it only after the running count reaches 0.
    std::unique_ptr<QTemporaryDir> m_downloads;
    // A broken transfer's retries wait on the program's clock, which finished() moves.
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Only works out the path and creates nothing, so tests can use it to check that the folder
    // was not made. Valid between init() and cleanup(), while m_downloads is set.
    QString folder() const { return QDir(m_downloads->path()).filePath(DownloadFolder::Name); }
    QString target(const QString &name) const { return QDir(folder()).filePath(name); }

    // Builds a model that is ready but not started, so the caller can attach Messages first and
    // miss nothing that start() sends. The caller owns it, and dropping it does not stop a
    // transfer already under way.
    std::unique_ptr<DownloadScreenModel> model(const QString &path, const QString &fileName)
    {
        auto m = std::make_unique<DownloadScreenModel>();
        m->setUrl(m_server->url(path).toString());
        m->setFileName(fileName);
        return m;
    }

    // Waits for the transfer to end, moving the clock past any retry's pause.
    bool finished(DownloadScreenModel &m, int timeoutMs = 20000)
    {
        // Waits only for downloading() to turn false, which happens after success, failure and
        // cancel alike; callers check done() or the messages to tell which. The clock moves in
        // steps of the last retry delay, so a pause between attempts costs no real time.
        return TestSupport::waitMovingClock(m_program->clock(), [&] { return !m.downloading(); },
                                            Download::retryDelaysMs().constLast(), timeoutMs);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // files, replies or request counts from another.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_downloads = std::make_unique<QTemporaryDir>();
        QVERIFY(m_downloads->isValid());
        // With manual time a retry timer stays pending until a test moves the clock, which lets
        // breaksAreRetriedAndResumed() look at the waiting state without racing it.
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
        const QString downloads = m_downloads->path();
        // The lambda keeps its own copy of the path, so it does not depend on m_downloads when a
        // transfer asks for the folder.
        DownloadsFolder::setLocator([downloads] { return std::optional<QString>(downloads); });
    }
    void cleanup()
    {
        m_server.reset(); // lets every held answer go
        // Nothing outlives a case: transfers that were left running end with the server.
        QTRY_COMPARE_WITH_TIMEOUT(TaskbarProgress::instance()->running(), 0, 20000);
        // Only after the wait above: a transfer still running could otherwise look up the real
        // Downloads folder or lose the temporary one under its hands.
        DownloadsFolder::setLocator({});
        m_downloads.reset();
        m_program.reset();
    }

    // Rounded half up at the last digit shown, whatever the size.
    void texts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("receivedText");
        // 1 / 3 is 33.33…%, shown with one decimal; one byte is far below 0.01 MB, so the size
        // text is zero with two decimals.
        QTest::newRow("1 of 3 bytes") << qint64(1) << qint64(3) << "33.3%" << "0.00 MB";
        // A MB here is 1,048,576 bytes: 5,242,880 / 1,048,576 = 5.00.
        QTest::newRow("a quarter of 20 MiB") << qint64(5242880) << qint64(20971520) << "25.0%" << "5.00 MB";
        // 1 / 2000 is exactly 0.05%, the tie that must go up to 0.1%. The next row, 1 / 2001, is
        // about 0.04998% and must go down.
        QTest::newRow("exact half of a tenth rounds up") << qint64(1) << qint64(2000) << "0.1%" << "0.00 MB";
        QTest::newRow("just under a tenth") << qint64(1) << qint64(2001) << "0.0%" << "0.00 MB";
        // 5,248,123 bytes lie just past both ties: 50.050001% of 10 MiB becomes 50.1%, and
        // 5.0050001 MB becomes 5.01 MB. One byte less in the extra part, as in the next row's
        // 5,242, falls just below a tie.
        QTest::newRow("just over a half, both texts") << qint64(5242880 + 5243) << qint64(10485760) << "50.1%" << "5.01 MB";
        QTest::newRow("just under a half of a hundredth") << qint64(5242) << qint64(10485760) << "0.0%" << "0.00 MB";
        QTest::newRow("all of it") << qint64(7) << qint64(7) << "100.0%" << "0.00 MB";
        // The low 32 bits of both numbers are zero, so a calculation cut to 32 bits would see 0 of
        // 0 instead of 75%.
        QTest::newRow("larger than 4 GiB") << (qint64(3) << 32) << (qint64(4) << 32) << "75.0%" << "12288.00 MB";
    }
    void texts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        QFETCH(QString, receivedText);
        QCOMPARE(DownloadScreenModel::percentTextFor(received, total), percent);
        QCOMPARE(DownloadScreenModel::megabytesText(received), receivedText);
    }

    // What shows while part of the file has arrived, and after all of it has.
    void progressWhileTheFileArrives_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qsizetype>("pauseAfter");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("endPercent");
        // The expected "0.00 MB" differs from the "0 MB" shown before any sized report, so waiting
        // for this text really waits for the first byte to be counted.
        QTest::newRow("1 of 3 bytes") << QByteArray("abc") << qsizetype(1) << true << QByteArray() << 1.0 / 3 << "33.3%"
                                      << "0.00 MB" << "0.00 MB" << "100.0%";
        QTest::newRow("5 MiB of 20 MiB") << patternBytes(20971520) << qsizetype(5242880) << true << QByteArray() << 0.25
                                         << "25.0%" << "5.00 MB" << "20.00 MB" << "100.0%";
        // Without a total there is nothing to divide by: the texts keep their starting values, and
        // the percentage stays at 0.0% even after the file is complete.
        QTest::newRow("no length") << patternBytes(300000) << qsizetype(100000) << false << QByteArray() << 0.0 << "0.0%"
                                   << "0 MB" << "0 MB" << "0.0%";
        // The announced length counts encoded bytes, so it is not used as the total and this row
        // behaves like the one without a length. The body is not real gzip data; the test expects
        // it on disk exactly as sent, so the transfer must not try to unpack it.
        QTest::newRow("compressed") << patternBytes(300000) << qsizetype(100000) << true << QByteArray("gzip") << 0.0
                                    << "0.0%" << "0 MB" << "0 MB" << "0.0%";
    }
    void progressWhileTheFileArrives()
    {
        QFETCH(QByteArray, body);
        QFETCH(qsizetype, pauseAfter);
        QFETCH(bool, announced);
        QFETCH(QByteArray, encoding);
        QFETCH(double, progress);
        QFETCH(QString, percent);
        QFETCH(QString, received);
        QFETCH(QString, total);
        QFETCH(QString, endPercent);
        Reply reply = fileReply(body, pauseAfter, announced);
        if (!encoding.isEmpty())
            reply.headers = { { "Content-Encoding", encoding } };
        m_server->reply("GET", "/files/a.bin", reply);
        auto m = model(QStringLiteral("/files/a.bin"), QStringLiteral("a.bin"));
        Messages messages(m.get());

        m->start();
        // No event loop has run since start(), so the downloading state and the path below must be
        // set inside start() itself.
        QVERIFY(m->downloading());
        QVERIFY(!m->done());
        QCOMPARE(m->filePath(), QDir::toNativeSeparators(target(QStringLiteral("a.bin"))));
        // From here the server sends nothing more until releaseHeld(), so the values below cannot
        // move while they are checked.
        QVERIFY(m_server->waitForHeld(1, 10000));
        if (announced && encoding.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m->receivedText(), received, 10000);
        else
            QTest::qWait(200); // negative check: reports without a size have come and changed nothing
        QCOMPARE(m->progress(), progress);
        QCOMPARE(m->percentText(), percent);
        QCOMPARE(m->receivedText(), received);
        QCOMPARE(m->totalText(), total);
        QVERIFY(m->downloading());
        QVERIFY(!QFile::exists(target(QStringLiteral("a.bin")))); // nothing half-written under the name

        m_server->releaseHeld();
        QVERIFY(finished(*m));
        QVERIFY(m->done());
        QCOMPARE(m->percentText(), endPercent);
        // The whole list is compared, so a second or stray message fails the test as well as a
        // missing one.
        QCOMPARE(messages, QStringList { DownloadScreenModel::SucceededText });
        QCOMPARE(readFile(target(QStringLiteral("a.bin"))), body);
        // Exactly one entry: the temporary file must be gone once the final name exists.
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("a.bin") });

        m->start(); // done stays done: no second download from the same screen
        QVERIFY(!m->downloading());
        QCOMPARE(m_server->requestCount(), 1);
    }

    // A cancel ends the transfer and deletes what it wrote; the next start begins from nothing
    // with a handle of its own, and completes.
    void cancelThenStartAgain()
    {
        const QByteArray body = patternBytes(4 * 1024 * 1024);
        // Held after 1 MiB of 4 MiB, which is the 25.0% waited for below, so the cancel arrives
        // when bytes have been received.
        m_server->reply("GET", "/f.mkv", fileReply(body, 1024 * 1024));
        auto m = model(QStringLiteral("/f.mkv"), QStringLiteral("f.mkv"));
        Messages messages(m.get());
        m->start();
        QVERIFY(m_server->waitForHeld(1, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(m->percentText(), QStringLiteral("25.0%"), 10000);

        m->cancel();
        m->cancel(); // twice is harmless
        QVERIFY(finished(*m));
        QVERIFY(!m->done());
        // One message for two cancel() calls.
        QCOMPARE(messages, QStringList { DownloadScreenModel::CancelledText });
        QVERIFY(entries(folder()).isEmpty());

        // The same path now answers without a pause, so the second attempt can run to its end.
        m_server->reply("GET", "/f.mkv", fileReply(body));
        m->start();
        QVERIFY(m->downloading());
        // start() must clear the numbers at once; otherwise the old 25.0% would stay on screen
        // until the first new report.
        QCOMPARE(m->progress(), 0.0);
        QCOMPARE(m->percentText(), QStringLiteral("0.0%"));
        QCOMPARE(m->receivedText(), QStringLiteral("0 MB"));
        QCOMPARE(m->totalText(), QStringLiteral("0 MB"));
        QVERIFY(finished(*m));
        QVERIFY(m->done());
        QCOMPARE(messages.last(), DownloadScreenModel::SucceededText);
        QCOMPARE(readFile(target(QStringLiteral("f.mkv"))), body);
        m->cancel(); // nothing runs: nothing happens
        // Still the cancelled and the succeeded message: a cancel() after the end adds none.
        QCOMPARE(messages.size(), 2);
    }

    void failuresGoBackToIdle_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
    }
    // An error answer has a body too. It must not be saved as the file, and the screen must end
    // with a single failure message and an empty folder.
    void failuresGoBackToIdle()
    {
        QFETCH(int, status);
        Reply reply = fileReply("an error page");
        reply.status = status;
        m_server->reply("GET", "/f.mkv", reply);
        auto m = model(QStringLiteral("/f.mkv"), QStringLiteral("f.mkv"));
        Messages messages(m.get());
        m->start();
        QVERIFY(finished(*m));
        QVERIFY(!m->done());
        QCOMPARE(messages, QStringList { DownloadScreenModel::FailedText });
        QVERIFY(entries(folder()).isEmpty());
    }

    void replacesAnExistingFile()
    {
        // The test has to make the folder itself, because no download has run yet to create it.
        QVERIFY(QDir().mkpath(folder()));
        {
            // The inner scope closes the file, which flushes it to disk before the download
            // starts.
            QFile old(target(QStringLiteral("e01.mkv")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(patternBytes(500000, 7));
        }
        // 21 bytes over 500,000: writing into the old file without cutting it would leave an old
        // tail, which the content check below would catch.
        m_server->reply("GET", "/e01.mkv", fileReply("the new, shorter file"));
        auto m = model(QStringLiteral("/e01.mkv"), QStringLiteral("e01.mkv"));
        m->start();
        QVERIFY(finished(*m));
        QVERIFY(m->done());
        QCOMPARE(readFile(target(QStringLiteral("e01.mkv"))), QByteArray("the new, shorter file"));
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("e01.mkv") });
    }

    // Without a Downloads folder, or where the product's folder cannot be made or written, only
    // the message shows: nothing is requested and the button stays "شروع دانلود".
    void folderProblems_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no Downloads folder") << "none";
        QTest::newRow("a file where Downloads should be") << "file";
        QTest::newRow("a file where the product's folder should be") << "file inside";
        QTest::newRow("read-only Downloads folder") << "read-only";
    }
    void folderProblems()
    {
        QFETCH(QString, situation);
        const QString base = m_downloads->path();
        if (situation == QLatin1String("none")) {
            // An empty optional is how the locator says that there is no Downloads folder.
            DownloadsFolder::setLocator([] { return std::optional<QString>(); });
        } else if (situation == QLatin1String("file") || situation == QLatin1String("file inside")) {
            // For "file" the blocker becomes the Downloads location itself, through the locator
            // set below. For "file inside" the locator still reports the temporary folder, and the
            // blocker takes the name that the subfolder needs.
            const QString blocker = situation == QLatin1String("file") ? QDir(base).filePath(QStringLiteral("Downloads"))
                                                                        : QDir(base).filePath(DownloadFolder::Name);
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (situation == QLatin1String("file"))
                DownloadsFolder::setLocator([blocker] { return std::optional<QString>(blocker); });
        } else {
            // Root may write whatever the permission bits say, so the failure this row needs would
            // not happen.
            if (::geteuid() == 0)
                QSKIP("permissions do not hold back the superuser");
            // Without the write bit the folder can be entered and listed, but nothing can be
            // created in it.
            QVERIFY(QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        m_server->reply("GET", "/f.mkv", fileReply("x"));
        auto m = model(QStringLiteral("/f.mkv"), QStringLiteral("f.mkv"));
        Messages messages(m.get());
        m->start();
        // Checked without running the event loop, so the message has to be sent from within
        // start().
        QCOMPARE(messages, QStringList { DownloadScreenModel::FolderFailedText });
        QVERIFY(!m->downloading());
        QVERIFY(!m->done());
        QVERIFY(m->filePath().isEmpty());
        QTest::qWait(100); // negative check: nothing goes out
        QCOMPARE(m_server->requestCount(), 0);
        // Gives back the write permission taken in the read-only row, so that the temporary folder
        // can be removed in cleanup().
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A name that cannot be saved as shown is refused before anything is asked or written.
    void unusableFileNames_data()
    {
        // An empty problem means that the name is accepted.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("ordinary") << "Episode 01.mkv" << QString();
        QTest::newRow("Persian") << "قسمت ۱.mp4" << QString();
        QTest::newRow("empty") << "" << DownloadScreenModel::NoFileNameText;
        QTest::newRow("climbing out") << "../x.mkv" << DownloadScreenModel::UnusableFileNameText;
        QTest::newRow("Windows separator") << "..\\x.mkv" << DownloadScreenModel::UnusableFileNameText;
        QTest::newRow("dot dot") << ".." << DownloadScreenModel::UnusableFileNameText;
        QTest::newRow("hidden") << ".bashrc" << DownloadScreenModel::UnusableFileNameText;
        // Windows reserves CON whatever extension follows, so the name is refused here on other
        // systems too.
        QTest::newRow("device name") << "CON.mkv" << DownloadScreenModel::UnusableFileNameText;
        // U+202E makes the text after it display right to left: this name would look like
        // "clipexe.mkv" while the file really ends in .exe.
        QTest::newRow("direction override") << "clip\u202Evkm.exe" << DownloadScreenModel::UnusableFileNameText;
    }
    void unusableFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        m_server->reply("GET", "/f", fileReply("x"));
        auto m = model(QStringLiteral("/f"), name);
        QCOMPARE(m->fileNameProblem(), problem);
        // For accepted names only the verdict is checked; the rest of the test is about refusal.
        if (problem.isEmpty())
            return;
        Messages messages(m.get());
        m->start();
        QVERIFY(!m->downloading());
        // Unlike a folder problem, a refused name sends no message: the reason is available only
        // from fileNameProblem().
        QVERIFY(messages.isEmpty());
        QTest::qWait(100); // negative check: nothing goes out
        QCOMPARE(m_server->requestCount(), 0);
        // The name is checked before the folder is made, so not even an empty folder may appear.
        QVERIFY(!QFileInfo::exists(folder()));
    }

    // However the connection breaks (inside the headers, at the start of the body, anywhere in
    // it, one byte short), no file stands under the final name and nothing is left behind.
    void cutTransfersLeaveNoFile()
    {
        const QByteArray body = patternBytes(2 * 1024 * 1024 + 11);
        // Written out by hand so that the cut can fall inside the headers too. The length
        // announces the full body, which is how the client can tell that a shortened one is
        // incomplete. There is no ETag, unlike in breaksAreRetriedAndResumed(), where a failed
        // transfer is later resumed.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n";
        const QByteArray whole = head + body;
        // The head is 84 bytes and the body 2,097,163, so these cuts are 0, 10, 83, 84, 85 and
        // 2,097,246 bytes: nothing at all, inside the status line, one byte before the end of the
        // headers, headers only, one body byte, and one byte short of the whole.
        QList<qsizetype> cuts = { 0, 10, head.size() - 1, head.size(), head.size() + 1, whole.size() - 1 };
        // Fixed seed: a failure can be run again as it was.
        QRandomGenerator random(20261215);
        // bounded() stays below the body size, so even the largest cut leaves out at least one
        // byte and no round can succeed.
        for (int i = 0; i < 8; ++i)
            cuts.append(head.size() + qsizetype(random.bounded(quint32(body.size()))));
        for (const qsizetype cut : std::as_const(cuts)) {
            // Each round has a server of its own, declared before the model so that it is
            // destroyed after it.
            RawHttpServer server(whole.left(cut));
            auto m = std::make_unique<DownloadScreenModel>();
            m->setUrl(server.url(QStringLiteral("/cut.mkv")).toString());
            m->setFileName(QStringLiteral("cut.mkv"));
            Messages messages(m.get());
            m->start();
            // The cut is put into the failure text, since the random positions cannot be read from
            // the source.
            QVERIFY2(finished(*m), qPrintable(QStringLiteral("cut at %1").arg(cut)));
            QVERIFY2(!m->done(), qPrintable(QStringLiteral("cut at %1").arg(cut)));
            QCOMPARE(messages, QStringList { DownloadScreenModel::FailedText });
            QVERIFY2(entries(folder()).isEmpty(), qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(entries(folder()).join(", "))));
        }
    }

    // A break shows the notice while the retry waits, and the bytes that come next take it away;
    // once the retries are used up the screen fails as before, and starting again asks only for
    // the rest.
    void breaksAreRetriedAndResumed()
    {
        const QByteArray body = patternBytes(600000, 3);
        std::atomic<int> answers { 0 };
        std::atomic<bool> hold { false };
        // The handler uses body, answers and hold by reference, so no transfer may still be
        // sending requests when this test returns.
        m_server->route("GET", "/ep.mkv", [&](const TestHttpServer::Request &request) {
            const int n = ++answers;
            Reply reply = fileReply(body);
            // The same ETag on each answer tells the client that the file has not changed, which
            // is what makes it sound to join bytes from different answers.
            reply.headers = { { "ETag", "\"ep\"" } };
            const QByteArray range = request.header("Range");
            if (range.startsWith("bytes=")) {
                // Expects an open-ended range: "bytes=100000-" loses its first six characters and
                // the final dash, leaving 100000. The answer is then the last 500,000 bytes with
                // "bytes 100000-599999/600000".
                const qint64 from = range.mid(6).chopped(1).toLongLong();
                reply.status = 206;
                reply.body = body.mid(from);
                reply.headers.append({ "Content-Range", "bytes " + QByteArray::number(from) + '-'
                                                                + QByteArray::number(body.size() - 1) + '/'
                                                                + QByteArray::number(body.size()) });
            }
            // The first answer breaks after 100,000 bytes; while `hold` is set nothing more comes.
            if (n == 1 || hold)
                reply.cutAfter = n == 1 ? 100000 : 0;
            return reply;
        });
        auto m = model(QStringLiteral("/ep.mkv"), QStringLiteral("ep.mkv"));
        Messages messages(m.get());
        m->start();
        // One pending timer means that the break was noticed and the retry is waiting; the manual
        // clock keeps it there during the checks below.
        QTRY_COMPARE_WITH_TIMEOUT(m_program->clock().pendingTimers(), 1, 10000);
        QCOMPARE(m->statusText(), QStringLiteral("اتصال قطع شد؛ تلاش دوباره (۱ از ۵)…"));
        // 100,000 of 600,000 bytes is 16.67%: what arrived before the break still counts.
        QCOMPARE(m->percentText(), QStringLiteral("16.7%"));
        QVERIFY(m->downloading());

        // Set before the clock moves, so each retry is cut after 0 bytes. That uses up the
        // attempts while the part already received stays at 100,000 bytes.
        hold = true;
        QVERIFY(finished(*m));
        QVERIFY(!m->done());
        QCOMPARE(messages, QStringList { DownloadScreenModel::FailedText });
        QCOMPARE(m->statusText(), DownloadScreenModel::DownloadingText); // shown again only with a new start

        hold = false;
        m->start();
        QCOMPARE(m->statusText(), DownloadScreenModel::DownloadingText);
        QVERIFY(finished(*m));
        QVERIFY(m->done());
        QCOMPARE(m->statusText(), DownloadScreenModel::DoneText);
        // The new start continues at the first missing byte, so the 100,000 bytes had to survive
        // the failure.
        QCOMPARE(m_server->requests().last().header("Range"), QByteArray("bytes=100000-"));
        QFile saved(target(QStringLiteral("ep.mkv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
    }

    // Two screens, two files: each shows its own transfer, and a cancel in one leaves the other.
    void parallelDownloads()
    {
        const QByteArray first = patternBytes(1000000, 1);
        const QByteArray second = patternBytes(3000000, 2);
        // Held at 250,000 of 1,000,000 and 1,500,000 of 3,000,000 bytes. The different shares, 25%
        // and 50%, would reveal one screen showing the other's progress.
        m_server->reply("GET", "/one.mkv", fileReply(first, 250000));
        m_server->reply("GET", "/two.mkv", fileReply(second, 1500000));
        auto one = model(QStringLiteral("/one.mkv"), QStringLiteral("one.mkv"));
        auto two = model(QStringLiteral("/two.mkv"), QStringLiteral("two.mkv"));
        Messages oneMessages(one.get());
        Messages twoMessages(two.get());
        one->start();
        two->start();
        QVERIFY(m_server->waitForHeld(2, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(one->percentText(), QStringLiteral("25.0%"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(two->percentText(), QStringLiteral("50.0%"), 10000);

        one->cancel();
        QVERIFY(finished(*one));
        QVERIFY(two->downloading());
        QCOMPARE(two->percentText(), QStringLiteral("50.0%"));
        m_server->releaseHeld();
        QVERIFY(finished(*two));
        QCOMPARE(oneMessages, QStringList { DownloadScreenModel::CancelledText });
        QCOMPARE(twoMessages, QStringList { DownloadScreenModel::SucceededText });
        // The cancelled transfer must remove its own temporary file and leave the other's alone.
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("two.mkv") });
        QCOMPARE(readFile(target(QStringLiteral("two.mkv"))), second);
    }

    // Two screens saving the same name each write a temporary file of their own: while both run,
    // nothing stands under the final name, and in the end it holds one of the two files whole.
    void sameNameRace()
    {
        const QByteArray one = patternBytes(2000000, 3);
        const QByteArray two = patternBytes(1500000, 4);
        m_server->reply("GET", "/one/e01.mkv", fileReply(one, 700000));
        m_server->reply("GET", "/two/e01.mkv", fileReply(two, 500000));
        auto first = model(QStringLiteral("/one/e01.mkv"), QStringLiteral("e01.mkv"));
        auto second = model(QStringLiteral("/two/e01.mkv"), QStringLiteral("e01.mkv"));
        first->start();
        second->start();
        QVERIFY(m_server->waitForHeld(2, 10000));
        // The servers hold at 0.35 and 0.333, both above 0.3, so both transfers have bytes in hand
        // when the folder is checked.
        QTRY_VERIFY_WITH_TIMEOUT(first->progress() > 0.3 && second->progress() > 0.3, 10000);
        QVERIFY(!entries(folder()).contains(QStringLiteral("e01.mkv")));

        m_server->releaseHeld();
        QVERIFY(finished(*first));
        QVERIFY(finished(*second));
        QVERIFY(first->done() && second->done());
        const QByteArray kept = readFile(target(QStringLiteral("e01.mkv")));
        // Both answers are released together, so either may finish last; a mixture of the two
        // would match neither.
        QVERIFY(kept == one || kept == two);
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("e01.mkv") });
    }

    // The one that finishes last takes the name, whichever started first.
    void lastToFinishKeepsTheName()
    {
        const QByteArray early = patternBytes(800000, 5);
        const QByteArray late = patternBytes(600000, 6);
        m_server->reply("GET", "/early.mkv", fileReply(early, 100000));
        m_server->reply("GET", "/late.mkv", fileReply(late));
        auto starter = model(QStringLiteral("/early.mkv"), QStringLiteral("same.mkv"));
        auto follower = model(QStringLiteral("/late.mkv"), QStringLiteral("same.mkv"));
        starter->start();
        // Makes sure that the starter's request is already being answered before the follower
        // begins.
        QVERIFY(m_server->waitForHeld(1, 10000));
        follower->start();
        QVERIFY(finished(*follower));
        QCOMPARE(readFile(target(QStringLiteral("same.mkv"))), late); // whole, while the other still runs
        QVERIFY(starter->downloading());
        m_server->releaseHeld();
        QVERIFY(finished(*starter));
        QVERIFY(starter->done() && follower->done());
        // The starter began first but ends last, so its content replaces the follower's finished
        // file.
        QCOMPARE(readFile(target(QStringLiteral("same.mkv"))), early);
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("same.mkv") });
    }

    // Closing the screen drops its model; the transfer still writes the whole file.
    void transferOutlivesItsScreen()
    {
        const QByteArray body = patternBytes(3 * 1024 * 1024);
        m_server->reply("GET", "/f.mkv", fileReply(body, 1024 * 1024));
        auto m = model(QStringLiteral("/f.mkv"), QStringLiteral("f.mkv"));
        m->start();
        QVERIFY(m_server->waitForHeld(1, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m->progress() > 0.3, 10000);
        // The transfer is counted outside the model, which gives the test something to watch after
        // the model is gone.
        QCOMPARE(TaskbarProgress::instance()->running(), 1);
        m.reset();
        m_server->releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(target(QStringLiteral("f.mkv"))), body, 20000);
        // Waited for separately, because the file may be in place slightly before the transfer is
        // taken off the count.
        QTRY_COMPARE_WITH_TIMEOUT(TaskbarProgress::instance()->running(), 0, 10000);
        QCOMPARE(entries(folder()), QStringList { QStringLiteral("f.mkv") });
    }

    // "باز کردن فایل" hands the saved file to the system, and only once it is there.
    void opensTheSavedFile()
    {
        UrlCatcher catcher;
        // Sends file URLs opened through QDesktopServices to the catcher instead of a real player.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        m_server->reply("GET", "/e.mkv", fileReply("video"));
        auto m = model(QStringLiteral("/e.mkv"), QStringLiteral("e.mkv"));
        m->openFile();
        QVERIFY(catcher.opened.isEmpty());
        m->start();
        QVERIFY(finished(*m));
        m->openFile();
        // Removed before the last check, because a failed QCOMPARE returns at once and the catcher
        // is destroyed with the function.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened, QList<QUrl> { QUrl::fromLocalFile(target(QStringLiteral("e.mkv"))) });
    }

    // Running downloads reach the desktop's launcher entry as one progress over all of them.
    void launcherEntryShowsTheSum()
    {
        // A separate named connection, so the signals are received over the bus as the desktop
        // would receive them.
        QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher-listener"));
        if (!listener.isConnected())
            QSKIP("no D-Bus session bus");
        LauncherListener updates;
        // The empty service and path match any sender and any object; only the interface and the
        // signal name filter.
        QVERIFY(listener.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                                 &updates, SLOT(update(QString, QVariantMap))));
        // The two files differ in size so that a sum can be told from an average: 1,000,000 of
        // 4,000,000 is 0.25, while the mean of 50% and 16.7% would be about 0.33.
        m_server->reply("GET", "/a.mkv", fileReply(patternBytes(1000000, 1), 500000));
        m_server->reply("GET", "/b.mkv", fileReply(patternBytes(3000000, 2), 500000));
        auto a = model(QStringLiteral("/a.mkv"), QStringLiteral("a.mkv"));
        auto b = model(QStringLiteral("/b.mkv"), QStringLiteral("b.mkv"));
        a->start();
        b->start();
        QVERIFY(m_server->waitForHeld(2, 10000));
        // 1,000,000 of 4,000,000 bytes.
        QTRY_VERIFY_WITH_TIMEOUT(!updates.seen.isEmpty() && updates.seen.last().second.value("progress").toDouble() == 0.25, 10000);
        // Takes a copy, so updates that arrive later do not change what is checked below.
        const auto [uri, shown] = updates.seen.last();
        QCOMPARE(uri, QStringLiteral("application://app.zorvane.Zorvane.desktop"));
        QCOMPARE(shown.value("progress-visible").toBool(), true);
        QCOMPARE(shown.value("count").toLongLong(), 2);
        QCOMPARE(shown.value("count-visible").toBool(), true);
        // The desktop hears only of changes, not of every block.
        for (qsizetype i = 1; i < updates.seen.size(); ++i)
            QVERIFY(updates.seen.at(i).second != updates.seen.at(i - 1).second);

        m_server->releaseHeld();
        QVERIFY(finished(*a));
        QVERIFY(finished(*b));
        // The last update must take the entry back to rest: a count of 0 and the progress hidden.
        QTRY_VERIFY_WITH_TIMEOUT(updates.seen.last().second.value("count").toLongLong() == 0, 10000);
        QCOMPARE(updates.seen.last().second.value("progress-visible").toBool(), false);
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher-listener"));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc include
// below has to follow the classes, because they declare Q_OBJECT in this source and their
// generated code needs the full definitions.
QTEST_MAIN(TestDownloadScreen)
#include "tst_downloadscreen.moc"
