// The player screen in a real window (OpenGL through Mesa under Xvfb), against the local catalogue:
// the picture drawn, the states as shown, the keyboard, the control bar hiding, a subtitle from
// disk drawn over the video, and closing while the file still opens.

#include "MpvController.h"
#include "PlayerModel.h"
#include "PlayerTestSupport.h"
#include "ProgramFixture.h"
#include "ResumePositions.h"
#include "TestHttpServer.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <algorithm>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace UiTestSupport;

namespace {

constexpr int kOpen = 30000;

PlayerModel *modelOf(QQuickItem *screen)
{
    return screen ? qobject_cast<PlayerModel *>(screen->property("model").value<QObject *>()) : nullptr;
}

// How many of a grid of points in `rect` of the window's picture are not black.
int litPoints(QQuickWindow *w, const QRectF &rect)
{
    const QImage image = w->grabWindow();
    const qreal scale = image.width() / qreal(w->width());
    int lit = 0;
    for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j) {
            const QPoint p((rect.x() + rect.width() * i / 10) * scale, (rect.y() + rect.height() * j / 10) * scale);
            if (qGray(image.pixel(p)) > 40)
                ++lit;
        }
    return lit;
}

// Whether two colours match within the rounding of scaling and colour conversion.
bool sameColour(QRgb p, QRgb q)
{
    return qAbs(qRed(p) - qRed(q)) <= 3 && qAbs(qGreen(p) - qGreen(q)) <= 3 && qAbs(qBlue(p) - qBlue(q)) <= 3;
}

// Moves the pointer onto `item` and clicks it with the left button, as a user does.
void clickOn(QQuickWindow *w, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(w, centre);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
}

// The visible accessible node named `name` with `role`, or nullptr.
QAccessibleInterface *findAccessible(QWindow *w, const QString &name, QAccessible::Role role)
{
    QAccessibleInterface *found = nullptr;
    visitAccessible(w, [&](QAccessibleInterface *node) {
        if (!found && !node->state().invisible && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
    });
    return found;
}

// Whether a visible item under `item` shows `text` (a tooltip's label, say).
bool textShown(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->property("text").toString() == text)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem *child) { return textShown(child, text); });
}

const QString kShortcutsTitle = QStringLiteral("میان‌برهای صفحه‌کلید");

// The message the snack bar shows, empty when none.
QString snackText(QQmlApplicationEngine &engine)
{
    QQuickItem *bar = findItem(window(engine)->contentItem(), "snackBar");
    return bar && bar->isVisible() ? QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name) : QString();
}

}

class TestPlayerView : public QObject
{
    Q_OBJECT

    SampleMedia m_media;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    QTemporaryDir m_files;

    std::unique_ptr<QQmlApplicationEngine> openPlayer(const QString &url)
    {
        return loadRoot(Screens::player(url));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(ResumePositions::defaultFile());
        QVERIFY(m_media.start());
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_media.baseUrl());
        prepareProgram();
    }
    void cleanup()
    {
        QFile::remove(ResumePositions::defaultFile());
        m_server->reset();
    }
    void cleanupTestCase()
    {
        m_program.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvController::liveCount(), 0, 10000);
    }

    // The file plays in the window: the picture is drawn, the time moves on, the control bar
    // shows with the elapsed and total time, and the subtitle button is on.
    void playsInTheWindow()
    {
        WarningCollector warnings;
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QVERIFY(model);
        QVERIFY(findAccessible(w, QStringLiteral("پخش ویدیو")));
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *video = findItem(screen, "video");
        QTRY_VERIFY(video->property("framesShown").toInt() > 3);
        const double first = model->position();
        QTRY_VERIFY_WITH_TIMEOUT(model->position() > first + 0.5, 10000);
        QVERIFY(litPoints(w, video->mapRectToScene(QRectF(0, 0, video->width(), video->height()))) > 40);
        QVERIFY(!findItem(screen, "playerLoading")->isVisible());
        QVERIFY(!findItem(screen, "playerError")->isVisible());
        QVERIFY(findItem(screen, "controlBar")->isVisible());
        QTRY_COMPARE(findItem(screen, "totalTime")->property("text").toString(), QStringLiteral("00:30"));
        QVERIFY(findItem(screen, "subtitleButton")->isEnabled());
        QVERIFY(findAccessible(w, QStringLiteral("موقعیت پخش")));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A file that is not there: the error in the video's place, in the error colour, and the
    // subtitle button off for good; no control bar.
    void failedOpening()
    {
        WarningCollector warnings;
        auto engine = openPlayer(m_media.missing());
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        QQuickItem *error = findItem(screen, "playerError");
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), kOpen);
        QVERIFY(error->property("text").toString().startsWith(PlayerModel::LoadFailedLead + "Exception: "));
        QVERIFY(findAccessible(window(*engine), error->property("text").toString()));
        QVERIFY(!findItem(screen, "playerLoading")->isVisible());
        QVERIFY(!findItem(screen, "video")->isVisible());
        QVERIFY(!findItem(screen, "controlBar")->isVisible());
        QTest::qWait(500); // negative check: the button stays disabled
        QVERIFY(!findItem(screen, "subtitleButton")->isEnabled());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Leaving while the file still opens releases the player; the late answer shows nothing.
    void closingWhileOpening()
    {
        TestHttpServer::Reply held;
        held.hold = true;
        held.contentType = "video/mp4";
        m_server->reply("GET", "/held.mp4", held);
        WarningCollector warnings;
        auto engine = loadRoot(Screens::welcome());
        QVERIFY(engine);
        Navigation::instance()->push(Screens::player(m_server->baseUrl() + "/held.mp4"));
        QVERIFY(m_server->waitForHeld(1, kOpen));
        QVERIFY(MpvController::liveCount() > 0);
        Navigation::instance()->back();
        QTRY_COMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(MpvController::liveCount(), 0, 10000);
        m_server->releaseHeld();
        QTest::qWait(1000); // negative check: the late answer shows no message
        QVERIFY(findItem(window(*engine)->contentItem(), "snackBar"));
        QCOMPARE(snackText(*engine), QString());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // With the focus on the video the single keys work: Space, the arrows, M, Z and X; F enters
    // full screen and Esc leaves it before it leads back.
    void keysDriveThePlayer()
    {
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QTRY_COMPARE(w->activeFocusItem(), findItem(screen, "video"));

        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(model->paused());
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(!model->paused());
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_VERIFY(model->position() >= 10);
        QTest::keyClick(w, Qt::Key_Left);
        QTRY_VERIFY(model->position() < 10);
        QTest::keyClick(w, Qt::Key_Down);
        QTRY_COMPARE(model->volume(), 95.0);
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_COMPARE(model->volume(), 100.0);
        QTest::keyClick(w, Qt::Key_M);
        QTRY_VERIFY(model->muted());
        QTest::keyClick(w, Qt::Key_X);
        QTRY_COMPARE(model->subtitleDelay(), 0.1);
        QTest::keyClick(w, Qt::Key_Z);
        QTRY_COMPARE(model->subtitleDelay(), 0.0);
        QTest::keyClick(w, Qt::Key_Z);
        QTRY_COMPARE(model->subtitleDelay(), -0.1);

        QTest::keyClick(w, Qt::Key_F);
        QTRY_COMPARE(w->visibility(), QWindow::FullScreen);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(w->visibility() != QWindow::FullScreen);
        QCOMPARE(currentScreen(*engine), screen); // still here
        QCOMPARE(window(*engine)->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);
    }

    // A click on a control of the bar leaves the keyboard with the player: Space still pauses and
    // plays, the side arrows seek, the up and down arrows change the volume.
    void keysStayTheScreensAfterAClick_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("play/pause") << "playPauseButton";
        QTest::newRow("mute") << "muteButton";
        QTest::newRow("volume slider") << "volumeSlider";
        QTest::newRow("seek bar") << "seekBar";
    }
    void keysStayTheScreensAfterAClick()
    {
        QFETCH(QString, control);
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *video = findItem(screen, "video");
        QTRY_COMPARE(w->activeFocusItem(), video);
        QQuickItem *bar = findItem(screen, "controlBar");
        QQuickItem *target = findItem(screen, control);
        QVERIFY(target);
        QTRY_VERIFY(target->isEnabled());

        clickOn(w, target);
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(w->activeFocusItem(), video);

        const bool paused = model->paused();
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(model->paused(), !paused);
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(model->paused(), paused);
        if (!model->paused()) {
            QTest::keyClick(w, Qt::Key_Space);
            QTRY_VERIFY(model->paused());
        }
        // Paused, the position moves only by seeking.
        const double before = model->position();
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_VERIFY(model->position() > before + 1);
        const double after = model->position();
        QTest::keyClick(w, Qt::Key_Left);
        QTRY_VERIFY(model->position() < after - 1);

        const double volume = model->volume();
        QVERIFY(volume >= PlayerModel::VolumeStep);
        QTest::keyClick(w, Qt::Key_Down);
        QTRY_COMPARE(model->volume(), volume - PlayerModel::VolumeStep);
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_COMPARE(model->volume(), volume);
    }

    // Tab still reaches the bar's controls. A button reached so takes Enter and Space itself, as
    // any desktop button does, while the other keys stay the player's; a slider reached so moves
    // with the side arrows.
    void tabbedControlsKeepTheirOwnKeys()
    {
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QTRY_COMPARE(w->activeFocusItem(), findItem(screen, "video"));
        const auto tabTo = [&](QQuickItem *item) {
            for (int i = 0; i < 20 && w->activeFocusItem() != item; ++i)
                QTest::keyClick(w, Qt::Key_Tab);
            return w->activeFocusItem() == item;
        };

        QQuickItem *mute = findItem(screen, "muteButton");
        QVERIFY(tabTo(mute));
        QVERIFY(mute->property("visualFocus").toBool());
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(model->muted());
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(!model->muted());
        QVERIFY(!model->paused());
        model->setPaused(true);
        QTRY_VERIFY(model->paused());
        const double before = model->position();
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_VERIFY(model->position() > before + 1);
        QTest::keyClick(w, Qt::Key_Down);
        QTRY_COMPARE(model->volume(), 100.0 - PlayerModel::VolumeStep);
        QCOMPARE(w->activeFocusItem(), mute);

        QQuickItem *volume = findItem(screen, "volumeSlider");
        QVERIFY(tabTo(volume));
        QTest::keyClick(w, Qt::Key_Left);
        QTRY_COMPARE(model->volume(), 100.0 - 2 * PlayerModel::VolumeStep);
        QTest::keyClick(w, Qt::Key_Space); // a slider has no use for it: the player's
        QTRY_VERIFY(!model->paused());
    }

    // Z and X show the new delay over the video, announced as an alert, and it goes by itself.
    void subtitleDelayIsShown()
    {
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *notice = findItem(screen, "playerNotice");
        QVERIFY(!notice->isVisible());

        QTest::keyClick(w, Qt::Key_X);
        const QString later = QStringLiteral("تأخیر زیرنویس: \u200E+0.1 ثانیه");
        QTRY_VERIFY(findAccessible(w, later, QAccessible::AlertMessage));
        QVERIFY(notice->isVisible());
        QTRY_COMPARE(model->subtitleDelay(), 0.1);
        QTest::keyClick(w, Qt::Key_Z);
        QTRY_COMPARE(model->subtitleDelay(), 0.0);
        QTest::keyClick(w, Qt::Key_Z);
        QTRY_VERIFY(findAccessible(w, QStringLiteral("تأخیر زیرنویس: \u200E-0.1 ثانیه"), QAccessible::AlertMessage));
        QVERIFY(!findAccessible(w, later));
        QTRY_VERIFY(!notice->isVisible());
        QCOMPARE(model->subtitleDelay(), -0.1);
    }

    // The bar's buttons and sliders name their keys in their tooltips and, for screen readers, in
    // their descriptions; their names stay as they were.
    void controlsNameTheirKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::newRow("play/pause") << "playPauseButton" << "توقف" << "Space";
        QTest::newRow("mute") << "muteButton" << "بی‌صدا" << "M";
        QTest::newRow("full screen") << "fullScreenButton" << "تمام صفحه" << "F";
        QTest::newRow("list of keys") << "helpButton" << kShortcutsTitle << "?";
        QTest::newRow("seek bar") << "seekBar" << "موقعیت پخش" << QStringLiteral("\u200E← →\u200E");
        QTest::newRow("volume") << "volumeSlider" << "بلندی صدا" << QStringLiteral("\u200E↑ ↓\u200E");
    }
    void controlsNameTheirKeys()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, keys);
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *item = findItem(screen, control);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(node->text(QAccessible::Description), keys);
        // Hovered, the tooltip shows; off to the side of the handle so a slider is not pressed.
        const QPoint over = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(w, over);
        QTest::mouseMove(w, over + QPoint(1, 0));
        QTRY_VERIFY(textShown(w->contentItem(), QStringLiteral("%1 (%2)").arg(name, keys)));
    }

    // In a season the title bar names the episode, the bar's previous and next buttons and N and P
    // go through it, and near its end a card counts down to the next one: named for a screen
    // reader, pressed to start the next at once, and cancelled with Esc, which then still leaves
    // the screen only when pressed again.
    void seasonOnTheScreen()
    {
        EpisodeQueue queue;
        for (const char *n : { "۱", "۲", "۳" })
            queue.episodes.append({ QStringLiteral("قسمت ") + QString::fromUtf8(n),
                                    m_media.baseUrl() + QStringLiteral("/media/E%1.mkv").arg(queue.episodes.size() + 1) });
        WarningCollector warnings;
        auto engine = loadRoot(Screens::player(queue));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QVERIFY(model);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QVERIFY(findAccessible(w, QStringLiteral("پخش ویدیو – قسمت ۱"), QAccessible::Heading));
        // Five seconds on, into the last ten, and held still there, so the episode does not end
        // meanwhile.
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(model->paused());

        for (const auto &[control, name, key] : { std::tuple { "previousButton", "قسمت قبل", "P" },
                                                  std::tuple { "nextButton", "قسمت بعد", "N" } }) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(findItem(screen, control));
            QVERIFY(node);
            QCOMPARE(node->text(QAccessible::Name), QString::fromUtf8(name));
            QCOMPARE(node->text(QAccessible::Description), QString::fromUtf8(key));
        }
        QVERIFY(!findItem(screen, "previousButton")->isEnabled()); // the first episode

        QTRY_VERIFY(findItem(screen, "upNextCard")->isVisible());
        QVERIFY(findAccessible(w, QStringLiteral("قسمت بعد: قسمت ۲"), QAccessible::Button));
        QVERIFY(findAccessible(w, QStringLiteral("لغو"), QAccessible::Button));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(screen, "upNextCard")->isVisible());
        QCOMPARE(currentScreen(*engine), screen); // Esc went to the card, not back

        // The next episode opens in the same player: full screen stays.
        QTest::keyClick(w, Qt::Key_F);
        QTRY_COMPARE(w->visibility(), QWindow::FullScreen);
        QTest::keyClick(w, Qt::Key_N);
        QTRY_COMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        model->setPaused(true); // held still again, so this one does not end meanwhile either
        QTRY_VERIFY(model->paused());
        QCOMPARE(w->visibility(), QWindow::FullScreen);
        QTest::keyClick(w, Qt::Key_F);
        QTRY_VERIFY(w->visibility() != QWindow::FullScreen);
        // The title bar is back, with the new episode's name.
        QTRY_VERIFY(findAccessible(w, QStringLiteral("پخش ویدیو – قسمت ۲"), QAccessible::Heading));
        QVERIFY(findItem(screen, "previousButton")->isEnabled());
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_VERIFY(findItem(screen, "upNextCard")->isVisible()); // a new episode counts down again
        // The card is announced under the next episode's name, and its button bears it.
        QVERIFY(findAccessible(w, QStringLiteral("قسمت بعد: قسمت ۳"), QAccessible::AlertMessage));
        QAccessibleInterface *upNextButton = QAccessible::queryAccessibleInterface(findItem(screen, "upNextButton"));
        QCOMPARE(upNextButton->text(QAccessible::Name), QStringLiteral("قسمت بعد: قسمت ۳"));
        upNextButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(model->episodeLabel(), QStringLiteral("قسمت ۳"));
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QVERIFY(!findItem(screen, "nextButton")->isEnabled());
        QVERIFY(!findItem(screen, "upNextCard")->isVisible());
        QTest::keyClick(w, Qt::Key_P);
        QTRY_COMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The list of keys opens from its button and with "?", reads as a dialog with one text a key,
    // and closes with Esc or its button without leaving the player; then the keys work again.
    void shortcutListOpensAndCloses_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("closeWithEsc");
        QTest::newRow("button, Esc") << false << true;
        QTest::newRow("?, Esc") << true << true;
        QTest::newRow("?, its button") << true << false;
    }
    void shortcutListOpensAndCloses()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, closeWithEsc);
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *video = findItem(screen, "video");
        QTRY_COMPARE(w->activeFocusItem(), video);
        QVERIFY(!findAccessible(w, kShortcutsTitle, QAccessible::Dialog));

        if (byKey) {
            QTest::keyClick(w, Qt::Key_Question, Qt::ShiftModifier);
        } else {
            QTRY_VERIFY(findItem(screen, "controlBar")->isVisible());
            clickOn(w, findItem(screen, "helpButton"));
        }
        QTRY_VERIFY(findAccessible(w, kShortcutsTitle, QAccessible::Dialog));
        const QStringList lines = {
            QStringLiteral("فاصله: پخش یا توقف"),
            QStringLiteral("جهت چپ: 5 ثانیه عقب"),
            QStringLiteral("جهت راست: 5 ثانیه جلو"),
            QStringLiteral("جهت بالا: صدای بلندتر"),
            QStringLiteral("جهت پایین: صدای آهسته‌تر"),
            QStringLiteral("M: بی‌صدا یا پخش صدا"),
            QStringLiteral("F: تمام صفحه یا خروج از آن"),
            QStringLiteral("Z: زیرنویس 0.1 ثانیه زودتر"),
            QStringLiteral("X: زیرنویس 0.1 ثانیه دیرتر"),
            QStringLiteral("علامت سؤال: همین فهرست"),
            QStringLiteral("Esc: خروج از تمام صفحه یا بازگشت"),
        };
        for (const QString &line : lines)
            QVERIFY2(findAccessible(w, line, QAccessible::StaticText), qPrintable(line));
        // It holds the keyboard.
        const auto focusInList = [&] {
            for (QQuickItem *at = w->activeFocusItem(); at; at = at->parentItem())
                if (at->inherits("QQuickPopupItem"))
                    return true;
            return false;
        };
        QTRY_VERIFY(focusInList());

        if (closeWithEsc)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            clickOn(w, findItem(w->contentItem(), "closeShortcutHelp"));
        QTRY_VERIFY(!findAccessible(w, kShortcutsTitle, QAccessible::Dialog));
        // Esc went to the list, not to "back".
        QCOMPARE(currentScreen(*engine), screen);
        QVERIFY(!findAccessible(w, QStringLiteral("خروج از برنامه")));

        QTRY_COMPARE(w->activeFocusItem(), video);
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(model->paused());
        const double before = model->position();
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_VERIFY(model->position() > before + 1);
    }

    // The bar and the pointer go after 3 s without the mouse moving, and come back with it.
    void controlsHideWhenIdle()
    {
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *bar = findItem(screen, "controlBar");
        QVERIFY(bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 8000);
        QQuickItem *video = findItem(screen, "video");
        const QPointF middle = video->mapToScene(QPointF(video->width() / 2, video->height() / 2));
        QTest::mouseMove(w, middle.toPoint());
        QTest::mouseMove(w, middle.toPoint() + QPoint(5, 5));
        QTRY_VERIFY(bar->isVisible());
        // Paused, it stays.
        model->setPaused(true);
        QTRY_VERIFY(model->paused());
        QTest::qWait(3500); // negative check: paused, the bar does not hide
        QVERIFY(bar->isVisible());
    }

    // A Persian subtitle from disk is drawn over the video and announced; the dialog offers only
    // subtitle files.
    void subtitleDrawnOverTheVideo()
    {
        const QString file = writeSubtitle(m_files, "episode.fa.srt", QStringLiteral("سلام، این زیرنویس است."));
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QObject *dialog = screen->findChild<QObject *>("subtitleDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->property("nameFilters").toStringList(),
                 QStringList { QStringLiteral("زیرنویس (*.srt *.vtt *.ass *.ssa)") });
        QVERIFY(QMetaObject::invokeMethod(model, "addSubtitle", Q_ARG(QUrl, QUrl::fromLocalFile(file))));
        QQuickItem *line = findItem(screen, "subtitleLine");
        QTRY_COMPARE(line->property("text").toString(), QStringLiteral("سلام، این زیرنویس است."));
        QTRY_VERIFY(line->isVisible() && line->parentItem()->isVisible());
        QTRY_COMPARE(snackText(*engine), PlayerModel::SubtitleAddedText);
        QCOMPARE(line->property("font").value<QFont>().pixelSize(), 32);
    }

    // A subtitle file with its own styling keeps it: mpv draws it into the picture (the file's
    // box is seen where the file puts it, in its colour), and the screen draws no line of its own.
    // A plain file after it is the screen's again, and mpv draws nothing.
    void styledSubtitleKeepsItsStyle()
    {
        const QString styled = writeStyledSubtitle(m_files, "styled.ass", QStringLiteral("سلام"));
        const QString plain = writeSubtitle(m_files, "plain.srt", QStringLiteral("ساده"));
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        PlayerModel *model = modelOf(screen);
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QQuickItem *video = findItem(screen, "video");
        // Pixels of the box's colour in the top-left quarter of the picture.
        const auto boxPixels = [&] {
            const QImage image = w->grabWindow();
            const qreal scale = image.width() / qreal(w->width());
            const QRectF area = video->mapRectToScene(QRectF(0, 0, video->width() / 2, video->height() / 2));
            int count = 0;
            for (int y = int(area.top() * scale); y < int(area.bottom() * scale); y += 2)
                for (int x = int(area.left() * scale); x < int(area.right() * scale); x += 2) {
                    count += sameColour(image.pixel(x, y), qRgb(0x12, 0x34, 0x56));
                }
            return count;
        };
        QCOMPARE(boxPixels(), 0);

        QVERIFY(QMetaObject::invokeMethod(model, "addSubtitle", Q_ARG(QUrl, QUrl::fromLocalFile(styled))));
        QTRY_VERIFY(model->styledSubtitles());
        QTRY_VERIFY(boxPixels() > 100);
        QTRY_VERIFY(model->subtitleText().contains(QStringLiteral("سلام")));
        QVERIFY(!findItem(screen, "subtitleLine")->parentItem()->isVisible());

        QVERIFY(QMetaObject::invokeMethod(model, "addSubtitle", Q_ARG(QUrl, QUrl::fromLocalFile(plain))));
        QTRY_VERIFY(!model->styledSubtitles());
        QTRY_COMPARE(boxPixels(), 0);
        QTRY_VERIFY(findItem(screen, "subtitleLine")->parentItem()->isVisible());
        QCOMPARE(findItem(screen, "subtitleLine")->property("text").toString(), QStringLiteral("ساده"));
    }

    // The picture is drawn where the video item lies, the right way up, under what lies above it,
    // and nothing around it is touched: at the window's lower corner, where the player keeps it,
    // and elsewhere, as while a page slides in. A styled subtitle's box marks the picture's top
    // start corner.
    void videoDrawnWhereItLies_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::newRow("lower corner") << QRect(0, 300, 320, 180);
        QTest::newRow("elsewhere") << QRect(100, 60, 320, 180);
    }
    void videoDrawnWhereItLies()
    {
        QFETCH(QRect, place);
        const QString styled = writeStyledSubtitle(m_files, "marked.ass", QStringLiteral("سلام"));
        prepareProgram();
        QQmlApplicationEngine engine;
        engine.loadData(QStringLiteral(R"(
import QtQuick
import Zorvane
Window {
    width: 640; height: 480; visible: true; color: "#ff0000"
    property alias model: player
    PlayerModel { id: player; url: "%1" }
    MpvItem {
        x: %2; y: %3; width: %4; height: %5
        controller: player.controller
        onRenderReadyChanged: if (renderReady) player.videoReady()
    }
    // Over the picture's lower left corner and past it.
    Rectangle { x: %2 - 20; y: %3 + %5 - 40; width: 60; height: 60; color: "#00ff00" }
}
)")
                                .arg(m_media.mp4())
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .toUtf8());
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *w = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        auto *model = qobject_cast<PlayerModel *>(w->property("model").value<QObject *>());
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QVERIFY(QMetaObject::invokeMethod(model, "addSubtitle", Q_ARG(QUrl, QUrl::fromLocalFile(styled))));
        QTRY_VERIFY(model->styledSubtitles());

        const auto colourAt = [w](QPoint point) {
            const QImage image = w->grabWindow();
            return image.pixel(point * (image.width() / qreal(w->width())));
        };
        // The box covers 40..200 × 40..130 of the subtitle's 640 × 360: its middle, scaled.
        const QPoint boxMiddle = place.topLeft() + QPoint(place.width() * 120 / 640, place.height() * 85 / 360);
        QTRY_VERIFY(sameColour(colourAt(boxMiddle), qRgb(0x12, 0x34, 0x56)));
        // The same place counted from the foot: what a picture upside down would put there.
        QVERIFY(!sameColour(colourAt(QPoint(boxMiddle.x(), place.bottom() - (boxMiddle.y() - place.top()))), qRgb(0x12, 0x34, 0x56)));
        QVERIFY(sameColour(colourAt(place.topRight() + QPoint(10, 10)), qRgb(255, 0, 0)));
        if (place.top() > 10)
            QVERIFY(sameColour(colourAt(place.topLeft() + QPoint(place.width() / 2, -10)), qRgb(255, 0, 0)));
        QVERIFY(sameColour(colourAt(QPoint(place.left() + 20, place.bottom() - 5)), qRgb(0, 255, 0)));
    }

    // Minimising pauses, and coming back does not play again by itself.
    void minimisingPauses()
    {
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        PlayerModel *model = modelOf(currentScreen(*engine));
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QVERIFY(!model->paused());
        w->setVisibility(QWindow::Minimized);
        QTRY_VERIFY(model->paused());
        w->setVisibility(QWindow::Windowed);
        QTest::qWait(500); // negative check: showing the window again does not resume
        QVERIFY(model->paused());
    }

    // The offer to continue shows with its two answers, reached from the keyboard.
    void resumeOfferShows()
    {
        ResumePositions().store(m_media.mp4(), 15, 30);
        auto engine = openPlayer(m_media.mp4());
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        PlayerModel *model = modelOf(currentScreen(*engine));
        QTRY_COMPARE_WITH_TIMEOUT(int(model->state()), int(PlayerModel::State::Playing), kOpen);
        QTRY_VERIFY(findAccessible(w, QStringLiteral("ادامه از 00:00:15")));
        QVERIFY(findAccessible(w, QStringLiteral("از ابتدا")));
        QVERIFY(pressAccessible(w, QStringLiteral("ادامه از 00:00:15")));
        QTRY_VERIFY(model->position() >= 14);
        QTRY_VERIFY(!findAccessible(w, QStringLiteral("از ابتدا")));
    }
};

QTEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
