/*
 * Loads the start, update and welcome screens into a real window and judges them by accessible
 * names, screen class names and the requests that reach a local HTTP server. The server and the
 * program fixture live for the whole class, while init() restores the defaults before each test:
 * an empty session, a site that answers 200, a manifest for 1.2.0 and a new temporary Downloads
 * folder. A test that needs other replies or a saved token sets them before loading the root
 * screen, because the start screen's checks begin with the load.
 */
#include "ProgramFixture.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "app/StartUp.h"
#include "platform/DownloadsFolder.h"
#include "player/MpvLibrary.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace UiTestSupport;
using Reply = TestHttpServer::Reply;
using TestSupport::await;

namespace {
// The QML engine adds a suffix to the class names it generates, so only the beginning is compared.
// A null item gives false, which lets QTRY_VERIFY poll this while no screen is current.
bool isScreen(QQuickItem *item, const char *name)
{
    return item && QByteArray(item->metaObject()->className()).startsWith(name);
}
}

// The start and update screens in a real window, driven through the accessibility tree.
class TestStartupViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<QTemporaryDir> m_downloads;

    // Decides where the start screen leads: 1.2.0 lets it move on, 1.3.0 opens the update screen.
    // The download URL names the 1.3.0 installer whatever the version is.
    void serveManifest(const QString &version)
    {
        const QJsonObject manifest { { "version", version },
                                     { "updateDetails", "پخش سریع‌تر و رفع اشکال" },
                                     { "downloadUrlwindows", m_server->url("/files/ZorvaneSetup-1.3.0.exe").toString() } };
        m_server->reply("GET", "/update_info_win.json", Reply::json(200, QJsonDocument(manifest).toJson()));
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("startupviews"));
        // The server has to exist before the configuration is built, since the URLs below contain
        // its address.
        m_server = std::make_unique<TestHttpServer>();
        ConfigValues values = TestSupport::ProgramFixture::configFor(m_server->baseUrl());
        values.websiteUrl = m_server->url("/").toString();
        values.updateManifestUrl = m_server->url("/update_info_win.json").toString();
        m_program = std::make_unique<TestSupport::ProgramFixture>(values);
        prepareProgram();
    }
    void init()
    {
        TestSupport::wipeSecureStore();
        // The session store is a singleton that outlives a test; a token left in it would change
        // where the next start leads.
        SessionStore::instance()->clear();
        m_server->reset();
        Reply site = Reply::withStatus(200);
        site.body = "ok";
        m_server->reply("GET", "/", site);
        serveManifest("1.2.0");
        m_downloads = std::make_unique<QTemporaryDir>();
        const QString folder = m_downloads->path();
        // The path is captured by value, so the locator does not depend on m_downloads, which the
        // next init() replaces.
        DownloadsFolder::setLocator([folder] { return std::optional<QString>(folder); });
    }
    void cleanup()
    {
        // A failed QVERIFY leaves the test at once, possibly before its own releaseHeld(), so
        // replies still held are let go here.
        m_server->releaseHeld();
        DownloadsFolder::setLocator({});
    }
    void cleanupTestCase()
    {
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    void failedCheckOffersRetry()
    {
        m_server->reply("GET", "/", Reply::withStatus(503));
        // Created before the root is loaded, so that warnings raised while loading are collected
        // as well.
        WarningCollector warnings;
        auto engine = loadRoot(Screens::start());
        QVERIFY(engine);
        QWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, "مشکل در اتصال به سرور"));
        QVERIFY(findAccessible(w, "نسخه 1.2.0"));
        QTRY_VERIFY(findAccessible(w, "بررسی مجدد"));

        // The reply has to change before the button is pressed, because the press starts the next
        // check. The same window then goes on to the welcome screen without being reloaded.
        Reply site = Reply::withStatus(200);
        site.body = "ok";
        m_server->reply("GET", "/", site);
        QVERIFY(pressAccessible(w, "بررسی مجدد"));
        QTRY_VERIFY(isScreen(currentScreen(*engine), "WelcomeScreen"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void refusedTokenShowsTheDialogFirst()
    {
        // Waiting for the save makes sure the start screen finds a token to check, which the
        // server then refuses with 401.
        QVERIFY(await(SessionStore::instance()->saveLogin("reader@zorvane.test", "tok-views")).ok());
        m_server->reply("GET", "/auth/me", Reply::json(401, "{}"));
        WarningCollector warnings;
        auto engine = loadRoot(Screens::start());
        QVERIFY(engine);
        QWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, "خطای احراز هویت"));
        // The dialog appears while the start screen is still current; the move to the welcome
        // screen follows its confirmation, and by then the token is gone.
        QVERIFY(isScreen(currentScreen(*engine), "StartScreen"));
        QVERIFY(pressAccessible(w, "تایید"));
        QTRY_VERIFY(isScreen(currentScreen(*engine), "WelcomeScreen"));
        QVERIFY(!SessionStore::instance()->hasToken());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // From the start screen to the update screen, then the download and the run button.
    void offeredUpdateDownloads()
    {
        serveManifest("1.3.0");
        Reply installer;
        installer.contentType = "application/octet-stream";
        installer.body = QByteArray(3 * 1024 * 1024, 'z');
        m_server->reply("GET", "/files/ZorvaneSetup-1.3.0.exe", installer);
        WarningCollector warnings;
        auto engine = loadRoot(Screens::start());
        QVERIFY(engine);
        QWindow *w = window(*engine);
        QTRY_VERIFY(isScreen(currentScreen(*engine), "UpdateScreen"));
        QTRY_VERIFY(findAccessible(w, "پخش سریع‌تر و رفع اشکال"));
        QVERIFY(pressAccessible(w, "دانلود"));
        // Transferring 3 MiB and writing it to disk may take longer than the five seconds
        // QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, "اجرای نصب‌کننده"), 20000);
        QTRY_VERIFY(findAccessible(w, "دانلود با موفقیت انجام شد."));
        QCOMPARE(QFile(QDir(m_downloads->path()).filePath("ZorvaneSetup-1.3.0.exe")).size(), installer.body.size());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void progressIsShownWhileDownloading()
    {
        Reply installer;
        installer.contentType = "application/octet-stream";
        installer.body = "held";
        // With the reply held no bytes arrive, so the initial "0 MB / 0 MB" stays visible long
        // enough to be checked.
        installer.hold = true;
        m_server->reply("GET", "/files/ZorvaneSetup-1.3.0.exe", installer);
        auto engine = loadRoot(Screens::update("x", m_server->url("/files/ZorvaneSetup-1.3.0.exe").toString(), {}));
        QVERIFY(engine);
        QWindow *w = window(*engine);
        QVERIFY(pressAccessible(w, "دانلود"));
        QTRY_VERIFY(findAccessible(w, "0 MB / 0 MB"));
        QVERIFY(!findAccessible(w, "دانلود"));
        // The request must have reached the server before the release, or there would be nothing
        // to let go yet.
        QTRY_COMPARE(m_server->heldCount(), 1);
        m_server->releaseHeld();
        QTRY_VERIFY2(findAccessible(w, "اجرای نصب‌کننده"), qPrintable(accessibleNames(w).join(" | ")));
    }

    // The update screen cannot be left by going back: it asks whether to quit.
    void backAsksToQuit()
    {
        auto engine = loadRoot(Screens::update("x", "https://updates.zorvane.test/a.exe", {}));
        QVERIFY(engine);
        QWindow *w = window(*engine);
        QVERIFY(QMetaObject::invokeMethod(window(*engine), "goBack"));
        QTRY_VERIFY(findAccessible(w, "خروج از برنامه"));
        QVERIFY(pressAccessible(w, "خیر"));
        QTRY_VERIFY(!findAccessible(w, "خروج از برنامه"));
        QVERIFY(isScreen(currentScreen(*engine), "UpdateScreen"));
    }

    void checkAgainFromTheUpdateScreen()
    {
        auto engine = loadRoot(Screens::update("x", "https://updates.zorvane.test/a.exe", {}));
        QVERIFY(engine);
        QVERIFY(pressAccessible(window(*engine), "بررسی مجدد"));
        // A fresh start screen runs the checks again and, with no update and no session, moves on.
        QTRY_VERIFY(isScreen(currentScreen(*engine), "WelcomeScreen"));
        // Opening the update screen directly sends no request, so the first one logged since
        // init() is the new start screen's check of the site.
        QCOMPARE(m_server->requests().first().path, QByteArray("/"));
    }

    // The video library is checked after the first frame. One that cannot be used is named in a
    // message that cannot be dismissed; its only button ends the program with a failure status.
    void unusableVideoLibraryIsNamedAndEndsTheProgram_data()
    {
        // The failing rows fail in different ways: no file to open, a real library that lacks
        // mpv's functions, and a file that is no library.
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("usable");
        QTest::newRow("the system's libmpv") << QString() << true;
        QTest::newRow("no such file") << "/nonexistent/libmpv.so.2" << false;
        QTest::newRow("a library without mpv") << "libz.so.1" << false;
        QTest::newRow("not a library") << QStringLiteral(ZORVANE_TEST_SOURCE) << false;
    }
    void unusableVideoLibraryIsNamedAndEndsTheProgram()
    {
        QFETCH(QString, library);
        QFETCH(bool, usable);
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QSignalSpy exit(engine.get(), &QQmlEngine::exit);
        // libmpv needs the "C" numeric locale, while Qt's application object adopts the
        // environment's on Unix, so this comes before the check.
        MpvLibrary::prepareLocale();
        const Future<Done> check = MpvLibrary::check(library);
        StartUp::reportUnusableVideoLibrary(w, check, library);
        QCOMPARE(await(check).ok(), usable);
        const QString title = QStringLiteral("کتابخانه پخش ویدیو بارگذاری نشد");
        if (usable) {
            QTest::qWait(100); // negative check: no dialog follows a usable library
            QVERIFY(!findAccessible(w, title));
            return;
        }
        QTRY_VERIFY(findAccessible(w, title));
        const QStringList names = accessibleNames(w);
        // The message must contain the library exactly as it was passed in, in whichever
        // accessible item carries the text.
        QVERIFY2(std::any_of(names.begin(), names.end(), [&](const QString &n) { return n.contains(library); }),
                 qPrintable(names.join(" | ")));
        QTest::keyClick(w, Qt::Key_Escape); // not dismissible
        QTest::qWait(100); // negative check
        QVERIFY(findAccessible(w, title));
        QVERIFY(exit.isEmpty());
        QVERIFY(pressAccessible(w, "خروج"));
        // The signal carries the program's exit status; the spy is attached early so that the
        // checks above can also prove that Escape did not emit it.
        QTRY_COMPARE(exit.count(), 1);
        QCOMPARE(exit.first().at(0).toInt(), 1);
    }
};

QTEST_MAIN(TestStartupViews)
#include "tst_startupviews.moc"
