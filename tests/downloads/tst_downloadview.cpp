/*
 * Drives the download screen through key presses and the accessibility tree against a local HTTP
 * server, then checks the visible texts, the focus and the file on disk. One server and one
 * program fixture serve the whole run, while init() gives each test row its own temporary
 * downloads folder. Replies pause at a chosen byte, so a test can examine a half-finished transfer
 * and then either release it or cancel it. cleanup() drains whatever is still running before the
 * folder goes away.
 */
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "downloads/DownloadFolder.h"
#include "downloads/DownloadScreenModel.h"
#include "platform/DownloadsFolder.h"
#include "platform/TaskbarProgress.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Reply = TestHttpServer::Reply;
using namespace UiTestSupport;

namespace {

// Builds a body whose content depends on position. The low byte of i * 131 alone repeats every 256
// bytes; i / 977 shifts it by one every 977 bytes, so a chunk written at the wrong multiple of 256
// does not normally compare equal. At i = 977 the sum is 127987 + 1, which gives byte 244.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// pauseAfter counts body bytes. The tests choose a simple fraction of the body so that the
// expected percentage is exact.
Reply fileReply(const QByteArray &body, qsizetype pauseAfter = -1)
{
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = body;
    reply.pauseAfter = pauseAfter;
    return reply;
}

// Returns an empty string when nothing has focus or the focused item has no accessible interface,
// so a comparison fails instead of crashing.
QString focusedName(QQuickWindow *w)
{
    QAccessibleInterface *node = w->activeFocusItem() ? QAccessible::queryAccessibleInterface(w->activeFocusItem()) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Moves the real focus and leaves it on the match. Tab is pressed before the first check, so an
// item that already has focus is found only if the focus comes round again. The limit of 20
// presses ends the search when the name is not in the tab order.
bool tabTo(QQuickWindow *w, const QString &name)
{
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(w, Qt::Key_Tab);
        if (focusedName(w) == name)
            return true;
    }
    return false;
}

// Returns null when no visible bar exists, which the tests also use as a negative check. With
// several visible bars the last one visited wins.
QAccessibleInterface *progressBar(QQuickWindow *w)
{
    QAccessibleInterface *found = nullptr;
    visitAccessible(w, [&](QAccessibleInterface *node) {
        if (node->role() == QAccessible::ProgressBar && !node->state().invisible)
            found = node;
    });
    return found;
}

}

// The download screen in a real window, as keyboard and screen-reader users meet it.
class TestDownloadView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    std::unique_ptr<QTemporaryDir> m_downloads;

    // Where a finished download is expected: the DownloadFolder::Name subfolder of this test's
    // temporary directory.
    QString target(const QString &name) const
    {
        return QDir(QDir(m_downloads->path()).filePath(DownloadFolder::Name)).filePath(name);
    }

    // The caller owns the engine. As a local in the test it is destroyed when the test function
    // returns, before cleanup() runs.
    std::unique_ptr<QQmlApplicationEngine> open(const QString &path, const QString &fileName)
    {
        return loadView(QStringLiteral("DownloadScreen"),
                        { { "url", m_server->url(path).toString() }, { "fileName", fileName } });
    }

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("downloadview"));
        // The server must exist first, because the program fixture is built from its base URL.
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
        prepareProgram();
    }
    void init()
    {
        m_server->reset();
        m_downloads = std::make_unique<QTemporaryDir>();
        const QString downloads = m_downloads->path();
        // The lambda holds its own copy of the path, so it does not depend on m_downloads staying
        // alive.
        DownloadsFolder::setLocator([downloads] { return std::optional<QString>(downloads); });
    }
    void cleanup()
    {
        // A test that failed or cancelled midway may leave a reply paused. Without this release
        // the wait below could run into its timeout.
        m_server->releaseHeld();
        // Transfers must end before the folder is removed under them. If this times out, the macro
        // returns early and the next init() replaces the locator and the folder.
        QTRY_COMPARE_WITH_TIMEOUT(TaskbarProgress::instance()->running(), 0, 20000);
        DownloadsFolder::setLocator({});
        m_downloads.reset();
    }
    void cleanupTestCase()
    {
        // Reverse order of creation, so the fixture never outlives the server it points to.
        m_program.reset();
        m_server.reset();
    }

    // Tab and Space start; the same button, still focused, becomes the cancel; the bar reads its
    // value to a screen reader; once done the button opens and the saved path can be read.
    void keyboardFromStartToOpen()
    {
        const QByteArray body = patternBytes(4 * 1024 * 1024);
        m_server->reply("GET", "/media/e01.mkv", fileReply(body, 1024 * 1024));
        // Declared before the engine so that warnings raised while the screen loads are collected
        // too.
        WarningCollector warnings;
        auto engine = open(QStringLiteral("/media/e01.mkv"), QStringLiteral("Episode 01.mkv"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(findAccessible(w, QStringLiteral("مدیریت دانلود")));
        QVERIFY(findAccessible(w, QStringLiteral("Episode 01.mkv")));
        QVERIFY(!progressBar(w)); // no bar before the start

        QVERIFY(tabTo(w, QStringLiteral("شروع دانلود")));
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(m_server->waitForHeld(1, 10000));
        // No retry here: by the time the server holds the reply, focus must already be on the
        // cancel button.
        QCOMPARE(focusedName(w), QStringLiteral("لغو دانلود"));
        // The server pausing does not mean the screen has caught up, so the text is polled. 1 MiB
        // of 4 MiB gives 25.0%, and 0.25 on the bar's 0 to 1 scale.
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, QStringLiteral("25.0%")), 10000);
        QVERIFY(findAccessible(w, QStringLiteral("در حال دانلود...")));
        QVERIFY(findAccessible(w, QStringLiteral("1.00 MB / 4.00 MB")));
        QAccessibleInterface *bar = progressBar(w);
        QVERIFY(bar);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("پیشرفت دانلود"));
        QVERIFY(bar->valueInterface());
        QCOMPARE(bar->valueInterface()->currentValue().toDouble(), 0.25);
        QCOMPARE(bar->valueInterface()->minimumValue().toDouble(), 0.0);
        QCOMPARE(bar->valueInterface()->maximumValue().toDouble(), 1.0);

        m_server->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, QStringLiteral("دانلود کامل شد")), 10000);
        QCOMPARE(focusedName(w), QStringLiteral("باز کردن فایل"));
        QVERIFY(findAccessible(w, QStringLiteral("100.0%")));
        QVERIFY(findAccessible(w, QStringLiteral("دانلود با موفقیت انجام شد.")));
        QVERIFY(findAccessible(w, QDir::toNativeSeparators(target(QStringLiteral("Episode 01.mkv")))));
        QCOMPARE(progressBar(w)->valueInterface()->currentValue().toDouble(), 1.0);
        QVERIFY(tabTo(w, QDir::toNativeSeparators(target(QStringLiteral("Episode 01.mkv"))))); // the path, to select
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Enter on the cancel button stops the transfer and brings the start button back.
    void enterCancels()
    {
        m_server->reply("GET", "/f.mkv", fileReply(patternBytes(2 * 1024 * 1024), 1024 * 1024));
        auto engine = open(QStringLiteral("/f.mkv"), QStringLiteral("f.mkv"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(tabTo(w, QStringLiteral("شروع دانلود")));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(m_server->waitForHeld(1, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, QStringLiteral("50.0%")), 10000);
        // No Tab in between: the second Return reaches the button that was pressed to start, which
        // now cancels.
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, QStringLiteral("دانلود لغو شد.")), 10000);
        QCOMPARE(focusedName(w), QStringLiteral("شروع دانلود"));
        QVERIFY(!progressBar(w));
        // A cancelled transfer must leave nothing under the final name, although half of the body
        // had arrived.
        QVERIFY(!QFile::exists(target(QStringLiteral("f.mkv"))));
    }

    // A name that cannot be saved: the start button says why and cannot be pressed.
    void unusableNameIsExplained_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << "" << DownloadScreenModel::NoFileNameText;
        QTest::newRow("climbing out") << "../x.mkv" << DownloadScreenModel::UnusableFileNameText;
    }
    void unusableNameIsExplained()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        auto engine = open(QStringLiteral("/folder/"), name);
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        // The reason is the button's accessible name, so looking up the problem text must yield
        // the button itself.
        QAccessibleInterface *button = findAccessible(w, problem);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QVERIFY(!qobject_cast<QQuickItem *>(button->object())->isEnabled());
        QVERIFY(!findAccessible(w, QStringLiteral("شروع دانلود")));
        // The string-based SIGNAL form is needed because the accessible interface only gives a
        // plain QObject pointer.
        QSignalSpy clicked(button->object(), SIGNAL(clicked()));
        pressAccessible(w, problem); // a screen reader's press on a disabled button does nothing
        QCOMPARE(clicked.count(), 0);
        QTest::qWait(100); // negative check: nothing goes out
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Leaving the screen while the file downloads: the file is still saved whole, and no message
    // comes from a screen that is gone.
    void closingLetsTheTransferFinishSilently()
    {
        const QByteArray body = patternBytes(2 * 1024 * 1024);
        m_server->reply("GET", "/f.mkv", fileReply(body, 512 * 1024));
        // Starts on another screen so that back() has somewhere to return to and the window
        // outlives the download screen.
        auto engine = loadRoot(Screens::settings());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        Navigation::instance()->push(Screens::download(m_server->url(QStringLiteral("/f.mkv")).toString(), QStringLiteral("f.mkv")));
        QTRY_VERIFY(findAccessible(w, QStringLiteral("شروع دانلود")));
        // QPointer turns null when the screen is destroyed, which is how the test knows it is
        // really gone and not just hidden.
        QPointer<QQuickItem> screen = currentScreen(*engine);
        QVERIFY(pressAccessible(w, QStringLiteral("شروع دانلود")));
        QVERIFY(m_server->waitForHeld(1, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(findAccessible(w, QStringLiteral("25.0%")), 10000);

        Navigation::instance()->back();
        // The reply is released only after this, so the remaining 1.5 MiB arrive with no screen
        // present.
        QTRY_VERIFY(!screen);
        m_server->releaseHeld();
        // The running count returning to 0 marks the end of the transfer; reading the file earlier
        // could find it incomplete or absent.
        QTRY_COMPARE_WITH_TIMEOUT(TaskbarProgress::instance()->running(), 0, 20000);
        QFile saved(target(QStringLiteral("f.mkv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
        QTest::qWait(300); // negative check: no success message follows
        QVERIFY(!findAccessible(w, QStringLiteral("دانلود با موفقیت انجام شد.")));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a source file
// instead of a header.
QTEST_MAIN(TestDownloadView)
#include "tst_downloadview.moc"
