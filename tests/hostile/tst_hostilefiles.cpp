// What the client reads at start-up and what it keeps on disk, against a hostile server: the
// website check and the update manifest decide where the program goes, downloads put a file in
// place only when it arrived whole, and posters reach the poster cache only when they are pictures.

#include "Durations.h"
#include "Hostile.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/Download.h"
#include "api/PosterCache.h"
#include "platform/DownloadsFolder.h"
#include "startup/StartScreenModel.h"
#include "startup/UpdateScreenModel.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Hostile::Case;
using Hostile::Kind;
using Hostile::Transport;
using Reply = TestHttpServer::Reply;
using TestSupport::await;

namespace {

QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(TestSupport::j(text)).object();
}

const QString kDigest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
const QString kConnectionProblem = QStringLiteral("مشکل در اتصال به سرور");
const QString kDownloaded = QStringLiteral("دانلود با موفقیت انجام شد.");
const QString kDownloadFailed = QStringLiteral("خطا در دانلود. لطفاً اتصال اینترنت خود را بررسی کرده و دوباره تلاش کنید.");

// Every file under `folder`, relative to it, sorted.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray png()
{
    QImage image(48, 72, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether a manifest case still offers the update: a readable object naming another version, with
// texts and a safe installer URL, and a well-formed digest or none.
bool offersUpdate(const Case &c)
{
    switch (c.kind) {
    case Kind::Sample:
    case Kind::WrongCharset: // the sample is ASCII: the same text under any ASCII-compatible label
    case Kind::HugeString:
        return true;
    case Kind::HugeArray:
        return !Hostile::refusedAsBomb(c);
    case Kind::Absent:
    case Kind::Null:
        return c.path == "sha256" || c.path.startsWith("notes");
    case Kind::WrongType:
        return c.path.startsWith("notes");
    default:
        return false;
    }
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<RawHttpServer> m_raw;
    std::unique_ptr<QTemporaryDir> m_dir;

    // A broken transfer is tried again after pauses on the program's clock, which only the test
    // moves: runs the loop, moving the clock past each pause, until `done` holds.
    bool throughRetriesUntil(const std::function<bool()> &done)
    {
        return TestSupport::waitMovingClock(m_program->clock(), done, Download::retryDelaysMs().constLast());
    }
    template<typename T>
    T throughRetries(const QFuture<T> &future)
    {
        throughRetriesUntil([&] { return future.isFinished(); });
        return await(future);
    }

    // The website at "/", the manifest at "/update.json", both on whichever server serves the case.
    void pointStartChecksAt(const QString &websiteBase, const QString &manifestBase)
    {
        ConfigValues values = TestSupport::ProgramFixture::configFor(m_server->baseUrl());
        values.websiteUrl = websiteBase + "/";
        values.updateManifestUrl = manifestBase + "/update.json";
        m_program->setConfig(values);
    }

    // Runs the start screen until it hands over (or fails); the view it went to, or "" when it
    // stayed with the connection problem.
    QString startScreenEnd(StartScreenModel &model, bool trickle)
    {
        model.startCheck();
        if (trickle) {
            if (!Hostile::waitForTrickle(*m_raw))
                qFatal("the trickle never started");
            m_program->clock().advance(Durations::StartCheckTimeout - 1);
            if (!Hostile::eventLoopRuns() || !model.checking() || !m_program->navigation().requests().isEmpty())
                qFatal("a start check ended before its deadline");
            m_program->clock().advance(1);
        }
        (void)QTest::qWaitFor([&] { return !model.checking() || !m_program->navigation().requests().isEmpty(); }, 10000);
        if (!m_program->navigation().requests().isEmpty())
            return m_program->navigation().requests().first().view;
        return model.checking() ? QStringLiteral("still checking") : QString();
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("hostilefiles"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
    }
    void init()
    {
        m_server->reset();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl(), TestSupport::ProgramFixture::Time::Manual);
        m_dir = std::make_unique<QTemporaryDir>();
        DownloadsFolder::setLocator([this] { return std::optional<QString>(m_dir->path()); });
    }
    void cleanup()
    {
        m_raw.reset();
        m_program.reset();
        DownloadsFolder::setLocator({});
        m_dir.reset();
    }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // The website check looks at the status alone: any body of a 200 passes; a broken or
    // trickling connection is the connection problem, within the check's deadline.
    void websiteCheck_data() { Hostile::addRows({ parse("{'status':'up','services':['catalogue']}"), 200, "status", "services" }); }
    void websiteCheck()
    {
        const Case c = Hostile::fetchCase();
        m_raw = Hostile::serve(c, *m_server, "GET", "/", [this](const QString &base) {
            pointStartChecksAt(base, m_server->baseUrl());
        });
        m_server->reply("GET", "/update.json", Reply::json(200, "{\"version\":\"1.2.0\"}"));
        StartScreenModel model;
        const QString end = startScreenEnd(model, c.transport == Transport::Trickle);
        const bool broken = c.kind == Kind::Transport || Hostile::refusedAsBomb(c);
        QCOMPARE(end, broken ? QString() : Screen::viewName(Screen::WelcomeScreen));
        QCOMPARE(model.statusText(), broken ? kConnectionProblem : QStringLiteral("در حال بررسی..."));
    }

    // The update manifest: an offer only from a manifest that holds one whole; anything else
    // is no offer, and start-up goes on to the session check (here: nobody logged in).
    void updateManifest_data()
    {
        Hostile::addRows({ parse("{'version':'9.0.0','updateDetails':'Faster downloads',"
                                 "'downloadUrlwindows':'https://updates.zorvane.test/ZorvaneSetup-9.0.0.exe',"
                                 "'sha256':'9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08',"
                                 "'notes':['one']}"),
                           200, "updateDetails", "notes" });
    }
    void updateManifest()
    {
        const Case c = Hostile::fetchCase();
        Reply site = Reply::withStatus(200);
        site.body = "<html>Zorvane</html>";
        m_server->reply("GET", "/", site);
        m_raw = Hostile::serve(c, *m_server, "GET", "/update.json", [this](const QString &base) {
            pointStartChecksAt(m_server->baseUrl(), base);
        });
        StartScreenModel model;
        const QString end = startScreenEnd(model, c.transport == Transport::Trickle);
        const bool offered = offersUpdate(c);
        QCOMPARE(end, Screen::viewName(offered ? Screen::UpdateScreen : Screen::WelcomeScreen));
        if (offered) {
            const QVariantMap shown = m_program->navigation().requests().first().properties;
            QCOMPARE(shown.value("installerUrl").toString(), QStringLiteral("https://updates.zorvane.test/ZorvaneSetup-9.0.0.exe"));
            QCOMPARE(shown.value("updateText").toString(),
                     c.kind == Kind::HugeString ? Hostile::hugeString() : QStringLiteral("Faster downloads"));
        }
    }

    // Downloads store bytes, never text: whatever the labels say, a whole answer is saved exactly
    // as sent, and a broken one leaves nothing at the final name. The update screen says which.
    void download_data() { Hostile::addRows({ parse("{'episode':1,'title':'Ghost','tracks':['fa']}"), 200, "title", "tracks" }); }
    void download()
    {
        const Case c = Hostile::fetchCase();
        m_raw = Hostile::serve(c, *m_server, "GET", "/files/episode.json", [](const QString &) { });
        const QUrl url = (m_raw ? m_raw->url("/files/episode.json") : m_server->url("/files/episode.json"));
        const QString target = QDir(m_dir->path()).filePath("episode.json");
        DownloadOptions options;
        const auto future = Download::toFile(url, target, options);
        if (c.transport == Transport::Trickle) {
            // No deadline: the download waits, the loop runs, and cancelling ends it with nothing on disk.
            QVERIFY(Hostile::waitForTrickle(*m_raw));
            m_program->clock().advance(24LL * 60 * 60 * 1000);
            QVERIFY(Hostile::eventLoopRuns());
            QVERIFY(!future.isFinished());
            options.cancel.cancel();
            const auto result = await(future);
            QVERIFY(Download::isCancelled(result.failure()));
            QCOMPARE(filesIn(m_dir->path()), QStringList());
            return;
        }
        const bool broken = c.kind == Kind::Transport;
        const auto result = throughRetries(future);
        options = DownloadOptions(); // lets go of what a broken transfer kept for a resume
        QVERIFY2(result.ok() == !broken, qPrintable(result.failure().textForm()));
        if (broken) {
            QCOMPARE(result.failure().kind(), Failure::Kind::Transport);
            QCOMPARE(filesIn(m_dir->path()), QStringList());
        } else {
            QCOMPARE(filesIn(m_dir->path()), QStringList { "episode.json" });
            QVERIFY(readFile(target) == c.wireBody()); // byte for byte, compressed or not
            QFile::remove(target);
        }

        // The same answer to the update screen's installer download.
        m_raw = Hostile::serve(c, *m_server, "GET", "/ZorvaneSetup.exe", [](const QString &) { });
        {
            UpdateScreenModel model;
            QSignalSpy messages(&model, &UpdateScreenModel::message);
            model.setInstallerUrl((m_raw ? m_raw->url("/ZorvaneSetup.exe") : m_server->url("/ZorvaneSetup.exe")).toString());
            model.download();
            QVERIFY(throughRetriesUntil([&] { return !messages.isEmpty(); }));
            QCOMPARE(messages.first().first().toString(), broken ? kDownloadFailed : kDownloaded);
            QCOMPARE(model.downloaded(), !broken);
            // Nothing under the installer's name; a broken one's part waits beside it for another press.
            const QStringList files = filesIn(m_dir->path());
            QCOMPARE(files.contains("ZorvaneSetup.exe"), !broken);
            for (const QString &name : files)
                QVERIFY2(name == "ZorvaneSetup.exe" || (broken && name.endsWith(".part")), qPrintable(name));
        }
        QCOMPARE(filesIn(m_dir->path()), broken ? QStringList() : QStringList { "ZorvaneSetup.exe" });
    }

    // Posters as the views load them: a QML Image whose network access comes from the poster
    // cache. Only a whole picture is shown and kept; anything else is the picture's error state
    // and leaves the cache empty.
    void poster_data()
    {
        QTest::addColumn<QByteArray>("answer"); // the raw HTTP answer
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("picture"); // shown and cached
        const QByteArray image = png();
        auto answer = [](const QByteArray &head, const QByteArray &body, qint64 length = -1) {
            return "HTTP/1.1 " + head + "\r\nContent-Length: " + QByteArray::number(length < 0 ? body.size() : length)
                    + "\r\nCache-Control: max-age=86400\r\nConnection: close\r\n\r\n" + body;
        };
        const QByteArray ok = "200 OK\r\nContent-Type: image/png";
        QTest::newRow("a picture") << answer(ok, image) << false << false << true;
        QTest::newRow("a picture labelled with a charset") << answer("200 OK\r\nContent-Type: image/png; charset=x-hostile", image)
                                                            << false << false << true;
        QTest::newRow("an error page labelled as a picture")
                << answer(ok, "<html><body>502 Bad Gateway</body></html>") << false << false << false;
        QTest::newRow("invalid UTF-8 labelled as a picture") << answer(ok, "\xC3\x28\xFF\xFE not a picture") << false << false
                                                             << false;
        QTest::newRow("a picture cut off midway, announced whole")
                << answer(ok, image.left(image.size() / 2), image.size()) << false << false << false;
        QTest::newRow("a picture cut off midway, announced cut")
                << answer(ok, image.left(image.size() / 2)) << false << false << false;
        QTest::newRow("10 MiB of text labelled as a picture") << answer(ok, Hostile::hugeString().toUtf8()) << false << false
                                                              << false;
        QTest::newRow("a picture with status 404") << answer("404 Not Found\r\nContent-Type: image/png", image) << false
                                                   << false << false;
        QTest::newRow("reset before the body") << answer(ok, QByteArray(), image.size()) << false << true << false;
        QTest::newRow("reset during the body") << answer(ok, image.left(image.size() / 2), image.size()) << false << true
                                               << false;
        QTest::newRow("one byte a second") << answer(ok, image) << true << false << false;
    }
    void poster()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, trickle);
        QFETCH(bool, reset);
        QFETCH(bool, picture);
        m_raw = std::make_unique<RawHttpServer>(answer, reset ? RawHttpServer::Ending::Reset : RawHttpServer::Ending::Close,
                                                trickle ? 1000 : 0);
        const QString cacheFolder = QDir(m_dir->path()).filePath("posters");
        PosterCache cache(cacheFolder);
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&cache);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true; width: 48; height: 72 }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        const QUrl url = m_raw->url("/posters/1.png");
        image->setProperty("source", url);

        const int ready = 1; // Image.Ready
        const int error = 3; // Image.Error
        if (trickle) {
            // No deadline of ours: the picture stays loading, the loop runs, and closing the view
            // ends it with nothing kept.
            QVERIFY(Hostile::waitForTrickle(*m_raw));
            QVERIFY(Hostile::eventLoopRuns());
            QCOMPARE(image->property("status").toInt(), 2); // Image.Loading
            image.reset();
            m_raw.reset();
            QTest::qWait(50); // negative check: nothing reaches the cache after the close
        } else {
            QVERIFY(QTest::qWaitFor([&] {
                const int status = image->property("status").toInt();
                return status == ready || status == error;
            }, 15000));
            QCOMPARE(image->property("status").toInt(), picture ? ready : error);
        }
        image.reset();
        // The cache writes on the loader threads: wait for a kept picture to be there, and give a
        // refused one a moment in which nothing may be written (a negative check).
        const auto kept = [&] {
            QNetworkDiskCache probe;
            probe.setCacheDirectory(cacheFolder);
            return probe.metaData(url).isValid();
        };
        if (picture)
            QTRY_VERIFY_WITH_TIMEOUT(kept(), 10000);
        else
            QTest::qWait(100); // negative check
        QNetworkDiskCache reader;
        reader.setCacheDirectory(cacheFolder);
        QCOMPARE(reader.metaData(url).isValid(), picture);
        if (!picture)
            QCOMPARE(filesIn(cacheFolder).filter(QRegularExpression("^data")), QStringList());
    }
};

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
