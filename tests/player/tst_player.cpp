// The player's logic without a window: a real mpv core without a picture, playing the local
// catalogue's sample videos; the remembered positions; the display kept awake over D-Bus.

#include "MpvController.h"
#include "PlayerModel.h"
#include "PlayerTestSupport.h"
#include "ProgramFixture.h"
#include "ResumePositions.h"
#include "TestHttpServer.h"
#include "platform/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace QTest {
template<>
char *toString(const PlayerModel::State &state)
{
    return qstrdup(QMetaEnum::fromType<PlayerModel::State>().valueToKey(int(state)));
}
}

namespace {

constexpr int kOpen = 30000; // opening and first playing, on a busy machine

// Stands in for the desktop's screensaver on the private session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<uint> inhibited;
    QList<uint> released;

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        inhibited.append(++m_next);
        return m_next;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

private:
    uint m_next = 40;
};

QString trackField(const QVariantList &tracks, const char *field)
{
    QStringList values;
    for (const QVariant &track : tracks)
        values.append(track.toMap().value(QLatin1String(field)).toString());
    return values.join(',');
}

}

class TestPlayer : public QObject
{
    Q_OBJECT

    SampleMedia m_media;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;
    QTemporaryDir m_files;
    FakeScreenSaver m_screenSaver;

    // A model opening `url` without a picture, as the view would make it.
    static std::unique_ptr<PlayerModel> open(const QString &url)
    {
        auto model = std::make_unique<PlayerModel>();
        model->setVideoOutput(false);
        model->setUrl(url);
        model->classBegin();
        model->componentComplete();
        return model;
    }
    // A model opening the queue's current episode, as the view makes it from an episode row.
    static std::unique_ptr<PlayerModel> open(const EpisodeQueue &queue)
    {
        auto model = std::make_unique<PlayerModel>();
        model->setVideoOutput(false);
        model->setQueue(queue);
        model->classBegin();
        model->componentComplete();
        return model;
    }
    // `count` episodes of the 10 s sample with two audio tracks, "قسمت ۱" onwards, from `first`.
    EpisodeQueue season(int count, int first = 0) const
    {
        EpisodeQueue queue;
        const QString digits = QStringLiteral("۱۲۳۴۵۶۷۸۹");
        for (int i = 0; i < count; ++i)
            queue.episodes.append({ QStringLiteral("قسمت ") + digits.at(i),
                                    m_media.baseUrl() + QStringLiteral("/media/S01E0%1.mkv").arg(i + 1) });
        queue.current = first;
        return queue;
    }
    static QString selectedLanguage(const QVariantList &tracks)
    {
        for (const QVariant &track : tracks)
            if (track.toMap().value("selected").toBool())
                return track.toMap().value("lang").toString();
        return {};
    }
    static bool playing(PlayerModel &model)
    {
        return QTest::qWaitFor([&] { return model.state() == PlayerModel::State::Playing && model.position() >= 0; }, kOpen);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(ResumePositions::defaultFile());
        QVERIFY(m_media.start());
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_media.baseUrl(), TestSupport::ProgramFixture::Time::Manual);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void cleanupTestCase()
    {
        m_program.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvController::liveCount(), 0, 10000);
    }
    void cleanup()
    {
        QFile::remove(ResumePositions::defaultFile());
        m_server->reset();
    }

    // Both sample files open and play: the time moves on, the length is known, and while the file
    // plays the display is kept awake; pausing lets it sleep.
    void playsAndTimeAdvances_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<double>("duration");
        QTest::newRow("mp4") << m_media.mp4() << 30.0;
        QTest::newRow("mkv") << m_media.mkv() << 10.0;
        // As catalogues write file names: a raw space, which goes out as "%20" (the catalogue
        // serves its sample under any media name).
        QTest::newRow("raw space in the path") << m_media.baseUrl() + QStringLiteral("/media/Episode 01.mkv") << 10.0;
    }
    void playsAndTimeAdvances()
    {
        QFETCH(QString, url);
        QFETCH(double, duration);
        auto model = open(url);
        QVERIFY(playing(*model));
        QVERIFY(!model->loading());
        QVERIFY(model->errorText().isEmpty());
        QVERIFY(model->subtitleButtonEnabled());
        QTRY_VERIFY(qAbs(model->duration() - duration) < 0.5);
        const double first = model->position();
        QTRY_VERIFY_WITH_TIMEOUT(model->position() > first + 0.5, 10000);
        QVERIFY(model->keepAwake());
        QTRY_VERIFY(!m_screenSaver.inhibited.isEmpty());
        const uint cookie = m_screenSaver.inhibited.last();

        model->togglePause();
        QTRY_VERIFY(model->paused());
        QVERIFY(!model->keepAwake());
        QTRY_VERIFY(m_screenSaver.released.contains(cookie));
    }

    // Hardware decoding, on from the first run, tries the card's decoders; on a machine without
    // one (as here and in CI) the video plays in software, with no message and no failure. Off,
    // none is tried.
    void hardwareDecodingFallsBackQuietly_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void hardwareDecodingFallsBackQuietly()
    {
        QFETCH(bool, on);
        m_program->settings().setHardwareDecoding(on);
        const auto restore = qScopeGuard([this] { m_program->settings().setHardwareDecoding(true); });
        auto model = open(m_media.mp4());
        QVERIFY(playing(*model));
        QTRY_VERIFY(!model->decoder().isEmpty());
        if (!on)
            QCOMPARE(model->decoder(), QStringLiteral("no"));
        const double first = model->position();
        QTRY_VERIFY_WITH_TIMEOUT(model->position() > first + 0.5, 10000);
        QCOMPARE(model->state(), PlayerModel::State::Playing);
        QVERIFY(model->errorText().isEmpty());
        QCOMPARE(model->notice(), QString());
    }

    // The controls reach the core and come back as its state: seek, volume, mute, subtitle delay
    // in tenths, and minimising, which pauses for good.
    void controlsChangeThePlayer()
    {
        auto model = open(m_media.mp4());
        QVERIFY(playing(*model));
        model->seekBy(PlayerModel::SeekStep * 2);
        QTRY_VERIFY(model->position() >= 10);
        model->seekBy(-PlayerModel::SeekStep);
        QTRY_VERIFY(model->position() < 10);
        model->seekTo(20);
        QTRY_VERIFY(model->position() >= 20);

        model->changeVolume(-PlayerModel::VolumeStep);
        QTRY_COMPARE(model->volume(), 95.0);
        model->changeVolume(50);
        QTRY_COMPARE(model->volume(), 100.0); // never past full
        model->toggleMute();
        QTRY_VERIFY(model->muted());

        for (int i = 0; i < 3; ++i) {
            model->nudgeSubtitleDelay(PlayerModel::DelayStep);
            QTRY_COMPARE(model->subtitleDelay(), PlayerModel::DelayStep * (i + 1));
        }
        QTRY_COMPARE(model->subtitleDelay(), 0.3);
        model->nudgeSubtitleDelay(-PlayerModel::DelayStep);
        QTRY_COMPARE(model->subtitleDelay(), 0.2);

        model->windowMinimised();
        QTRY_VERIFY(model->paused());
        QTest::qWait(300); // negative check: it stays paused
        QVERIFY(model->paused());
    }

    // Z and X show the new delay over the video for a moment: each press shows its value and starts
    // the time again.
    void subtitleDelayNotice()
    {
        auto model = open(m_media.mp4());
        model->nudgeSubtitleDelay(PlayerModel::DelayStep); // still opening: nothing changes
        QCOMPARE(model->notice(), QString());
        QVERIFY(playing(*model));
        QSignalSpy notices(model.get(), &PlayerModel::noticeChanged);

        model->nudgeSubtitleDelay(PlayerModel::DelayStep);
        QCOMPARE(model->notice(), QStringLiteral("تأخیر زیرنویس: \u200E+0.1 ثانیه"));
        QTRY_COMPARE(model->subtitleDelay(), 0.1);
        m_program->clock().advance(PlayerModel::NoticeDuration - 1);
        QVERIFY(!model->notice().isEmpty());

        model->nudgeSubtitleDelay(-PlayerModel::DelayStep);
        QCOMPARE(model->notice(), QStringLiteral("تأخیر زیرنویس: \u200E0.0 ثانیه"));
        m_program->clock().advance(PlayerModel::NoticeDuration - 1);
        QCOMPARE(model->notice(), QStringLiteral("تأخیر زیرنویس: \u200E0.0 ثانیه"));
        m_program->clock().advance(1);
        QCOMPARE(model->notice(), QString());
        QCOMPARE(notices.size(), 3);
    }

    // The delay as the notice writes it: always signed but for zero, one decimal, Latin digits as
    // the player's times.
    void delayNoticeText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        const QString lead = QStringLiteral("تأخیر زیرنویس: \u200E");
        QTest::newRow("one step later") << 0.1 << lead + QStringLiteral("+0.1 ثانیه");
        QTest::newRow("earlier") << -0.3 << lead + QStringLiteral("-0.3 ثانیه");
        QTest::newRow("none") << 0.0 << lead + QStringLiteral("0.0 ثانیه");
        QTest::newRow("almost none, below") << -0.04 << lead + QStringLiteral("0.0 ثانیه");
        QTest::newRow("single precision") << double(0.7f) << lead + QStringLiteral("+0.7 ثانیه");
        QTest::newRow("seconds") << 12.0 << lead + QStringLiteral("+12.0 ثانیه");
        QTest::newRow("seconds earlier") << -2.5 << lead + QStringLiteral("-2.5 ثانیه");
    }
    void delayNoticeText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlayerModel::delayNoticeText(seconds), text);
    }

    // What mpv is handed: a network address as it goes on the wire, in ASCII; anything else is
    // not opened at all.
    void mediaAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::newRow("space in the name") << "http://cdn.test/Episode 01.mkv" << "http://cdn.test/Episode%2001.mkv";
        QTest::newRow("upper-case scheme and host, port, query, fragment")
                << "HTTPS://CDN.Test:8443/a.mp4?x=1 2#f" << "https://cdn.test:8443/a.mp4?x=1%202#f";
        QTest::newRow("international host, Persian name")
                << QStringLiteral("http://exämple.test/قسمت 1.mkv")
                << "http://xn--exmple-cua.test/%D9%82%D8%B3%D9%85%D8%AA%201.mkv";
        QTest::newRow("IPv6 host") << "http://[::1]:8787/a.mp4" << "http://[::1]:8787/a.mp4";
        QTest::newRow("tab in the name") << "http://cdn.test/a\tb.mkv" << "http://cdn.test/a%09b.mkv";
        QTest::newRow("user name with a space") << "http://user:pa ss@cdn.test/a.mkv" << "http://user:pa%20ss@cdn.test/a.mkv";
        QTest::newRow("mpv's lavf protocol") << "lavf://http://cdn.test/a.mkv" << "";
        QTest::newRow("mpv's av protocol") << "av://lavfi:testsrc" << "";
        QTest::newRow("mpv's memory protocol") << "memory://not a video" << "";
        QTest::newRow("local file") << "file:///etc/hostname" << "";
        QTest::newRow("a dash, as standard input") << "-" << "";
        QTest::newRow("a dash before the scheme") << "-http://cdn.test/a.mkv" << "";
        QTest::newRow("an option") << "--script=/tmp/x.lua" << "";
        QTest::newRow("no host") << "http:///media/a.mkv" << "";
        QTest::newRow("empty") << "" << "";
    }
    void mediaAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, address);
        QCOMPARE(PlayerModel::mediaAddress(url), address.isEmpty() ? std::nullopt : std::optional<QString>(address));
    }

    // An mkv with two audio tracks lists both, with their titles and languages; choosing one
    // selects it.
    void listsEveryAudioTrack()
    {
        auto model = open(m_media.mkv());
        QVERIFY(playing(*model));
        QTRY_COMPARE(model->audioTracks().size(), 2);
        QCOMPARE(trackField(model->audioTracks(), "title"), QStringLiteral("Japanese,Persian dub"));
        QCOMPARE(trackField(model->audioTracks(), "lang"), QStringLiteral("jpn,per"));
        QTRY_COMPARE(trackField(model->audioTracks(), "selected"), QStringLiteral("true,false")); // the first is chosen once it plays
        const int second = model->audioTracks().at(1).toMap().value("id").toInt();
        model->selectAudioTrack(second);
        QTRY_COMPARE(trackField(model->audioTracks(), "selected"), QStringLiteral("false,true"));
    }

    // A subtitle file from disk is added as "Custom"/"fa" and shown; a second one takes its place;
    // files that cannot be read leave the shown one as it was and say so.
    void subtitleFromDisk()
    {
        const QString first = writeSubtitle(m_files, "first.srt", QStringLiteral("یک"));
        const QString second = writeSubtitle(m_files, "second.vtt.srt", QStringLiteral("دو"));
        const QString broken = m_files.filePath("broken.srt");
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\0'));
        }
        auto model = open(m_media.mp4());
        QVERIFY(playing(*model));
        QSignalSpy messages(model.get(), &PlayerModel::message);

        model->addSubtitle(QUrl::fromLocalFile(first));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().first().toString(), PlayerModel::SubtitleAddedText);
        QTRY_COMPARE(model->subtitleTracks().size(), 1);
        QCOMPARE(trackField(model->subtitleTracks(), "title"), QStringLiteral("Custom"));
        QCOMPARE(trackField(model->subtitleTracks(), "lang"), QStringLiteral("fa"));
        QCOMPARE(trackField(model->subtitleTracks(), "selected"), QStringLiteral("true"));
        QTRY_COMPARE(model->subtitleText(), QStringLiteral("یک"));

        model->addSubtitle(QUrl::fromLocalFile(second));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().first().toString(), PlayerModel::SubtitleAddedText);
        QTRY_COMPARE(model->subtitleText(), QStringLiteral("دو"));
        QTRY_COMPARE(model->subtitleTracks().size(), 1);
        QCOMPARE(trackField(model->subtitleTracks(), "title"), QStringLiteral("Custom"));

        for (const QString &path : { broken, m_files.filePath("absent.srt") }) {
            model->addSubtitle(QUrl::fromLocalFile(path));
            QTRY_COMPARE(messages.size(), 1);
            QCOMPARE(messages.takeFirst().first().toString(), PlayerModel::SubtitleFailedText);
            QTest::qWait(200); // negative check: the failed file adds no track
            QCOMPARE(model->subtitleTracks().size(), 1);
            QCOMPARE(model->subtitleText(), QStringLiteral("دو"));
        }

        // Subtitles off, and back on.
        const int id = model->subtitleTracks().first().toMap().value("id").toInt();
        model->selectSubtitleTrack(0);
        QTRY_COMPARE(trackField(model->subtitleTracks(), "selected"), QStringLiteral("false"));
        QTRY_COMPARE(model->subtitleText(), QString());
        model->selectSubtitleTrack(id);
        QTRY_COMPARE(model->subtitleText(), QStringLiteral("دو"));
    }

    // What cannot be opened ends in the failed state with the reason after the lead-in; the
    // subtitle button stays off, and nothing else happens.
    void openingFails_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        // What mpv adds from ffmpeg's own log ("HTTP error 404") depends on process-wide state
        // that mpv cores share, so only mpv's own part is relied on.
        QTest::newRow("missing on the server") << m_media.missing() << "Failed to open";
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:9/none.mp4") << "Exception: ";
        QTest::newRow("local file") << QStringLiteral("file:///etc/hostname") << "Not a media address";
        QTest::newRow("mpv's own address") << QStringLiteral("av://lavfi:testsrc") << "Not a media address";
        QTest::newRow("empty") << QString() << "Not a media address";
        // Read tolerantly, an address still has to be http(s) with a host.
        QTest::newRow("local file with a space") << QStringLiteral("file:///tmp/Episode 01.mkv") << "Not a media address";
        QTest::newRow("no host") << QStringLiteral("http:///media/Episode 01.mkv") << "Not a media address";
        QTest::newRow("no host, no slashes") << QStringLiteral("https:Episode 01.mkv") << "Not a media address";
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/Episode 01.mkv") << "Not a media address";
        QTest::newRow("mpv's memory address") << QStringLiteral("memory://not a video") << "Not a media address";
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/media/Episode 01.mkv") << "Not a media address";
    }
    void openingFails()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        auto model = open(url);
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), PlayerModel::State::Failed, kOpen);
        QVERIFY(model->errorText().startsWith(PlayerModel::LoadFailedLead + QStringLiteral("Exception: ")));
        QVERIFY2(model->errorText().contains(reason), qPrintable(model->errorText()));
        QVERIFY(!model->loading());
        QVERIFY(!model->subtitleButtonEnabled());
        QSignalSpy messages(model.get(), &PlayerModel::message);
        model->addSubtitle(QUrl::fromLocalFile(writeSubtitle(m_files, "late.srt", "x")));
        QTest::qWait(300); // negative check: a failed player takes no subtitle
        QCOMPARE(messages.size(), 0);
        QCOMPARE(model->state(), PlayerModel::State::Failed);
        QVERIFY(!model->subtitleButtonEnabled());
        QVERIFY(!model->keepAwake());
    }

    // A player closed while its file is still opening lets its core go, and the answer that comes
    // later changes nothing.
    void closingWhileOpening()
    {
        TestHttpServer::Reply held;
        held.hold = true;
        held.contentType = "video/mp4";
        m_server->reply("GET", "/held.mp4", held);
        auto model = open(m_server->baseUrl() + QStringLiteral("/held.mp4"));
        QVERIFY(m_server->waitForHeld(1, kOpen));
        QSignalSpy state(model.get(), &PlayerModel::stateChanged);
        QSignalSpy messages(model.get(), &PlayerModel::message);
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvController::liveCount(), 0, 10000);
        m_server->releaseHeld();
        QTest::qWait(500); // negative check: the late answer changes nothing
        QCOMPARE(state.size(), 0);
        QCOMPARE(messages.size(), 0);
    }

    // Which positions are kept: not the first 10 s, not the last 5 %. A file left in its last
    // 5 % is still remembered, as watched.
    void positionsWorthKeeping_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("first seconds") << 9.9 << 1440.0 << false << false;
        QTest::newRow("ten seconds in") << 10.0 << 1440.0 << true << true;
        QTest::newRow("middle") << 700.0 << 1440.0 << true << true;
        QTest::newRow("just before the end share") << 1367.0 << 1440.0 << true << true;
        QTest::newRow("in the last 5 %") << 1368.0 << 1440.0 << false << true;
        QTest::newRow("unknown length") << 60.0 << -1.0 << true << true;
    }
    void positionsWorthKeeping()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, kept);
        QFETCH(bool, remembered);
        QTemporaryDir dir;
        ResumePositions positions(dir.filePath("positions.json"));
        const QString url = QStringLiteral("https://cdn.test/e1.mkv?token=secret");
        positions.store(url, 300, 1440);
        positions.store(url, position, duration);
        QCOMPARE(positions.position(url).has_value(), kept);
        if (kept)
            QCOMPARE(*positions.position(url), position);
        // The address is not written down, only its hash.
        QFile file(dir.filePath("positions.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(!stored.contains("cdn.test") && !stored.contains("secret"));
        QCOMPARE(stored.contains(ResumePositions::key(url).toLatin1()), remembered);
        QCOMPARE(ResumePositions::key(url).size(), 64);
    }

    // Closing part-way keeps the place; opening the file again offers it, and continuing goes
    // there. Closing near the start or the end forgets it. An offer not answered goes away.
    void continuesWhereLeft_data()
    {
        QTest::addColumn<double>("leftAt");
        QTest::addColumn<bool>("offered");
        QTest::newRow("part-way") << 15.0 << true;
        QTest::newRow("near the start") << 4.0 << false;
        QTest::newRow("near the end") << 29.2 << false;
    }
    void continuesWhereLeft()
    {
        QFETCH(double, leftAt);
        QFETCH(bool, offered);
        ResumePositions().store(m_media.mp4(), 20, 30); // an earlier visit
        {
            auto model = open(m_media.mp4());
            QVERIFY(playing(*model));
            QTRY_VERIFY(model->resumeOffered());
            QCOMPARE(model->resumeText(), QStringLiteral("ادامه از 00:00:20"));
            model->startOver();
            QVERIFY(!model->resumeOffered());
            model->seekTo(leftAt);
            model->setPaused(true);
            QTRY_VERIFY(model->paused() && qAbs(model->position() - leftAt) < 1.0);
        }
        QCOMPARE(ResumePositions().position(m_media.mp4()).has_value(), offered);

        auto again = open(m_media.mp4());
        QVERIFY(playing(*again));
        if (offered)
            QTRY_VERIFY(again->resumeOffered());
        else
            QTest::qWait(200); // negative check: no offer comes
        QCOMPARE(again->resumeOffered(), offered);
        if (!offered)
            return;
        QCOMPARE(again->resumeText(), QStringLiteral("ادامه از 00:00:%1").arg(int(leftAt), 2, 10, QLatin1Char('0')));
        again->resume();
        QVERIFY(!again->resumeOffered());
        QTRY_VERIFY(again->position() >= leftAt - 1.0);

        // Unanswered, the offer leaves by itself; closing then keeps the earlier place.
        auto third = open(m_media.mp4());
        QVERIFY(playing(*third));
        QTRY_VERIFY(third->resumeOffered());
        m_program->clock().advance(PlayerModel::ResumeOfferDuration);
        QVERIFY(!third->resumeOffered());
    }

    // A season plays on. The episode names itself; in its last ten seconds (all of the 10 s
    // sample) a card counts down to the next one, which opens in this player when the episode
    // ends, and the one that ended is marked watched. A cancelled countdown lets the episode end
    // where it is. N and P go through the queue and stop at its ends; the last offers no card.
    void seasonPlaysOn()
    {
        const EpisodeQueue queue = season(3);
        auto model = open(queue);
        QVERIFY(playing(*model));
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۱"));
        QVERIFY(model->inSeries());
        QVERIFY(!model->hasPrevious());
        QVERIFY(model->hasNext());
        QCOMPARE(model->upNextText(), QStringLiteral("قسمت بعد: قسمت ۲"));
        QTRY_VERIFY(model->upNextShown());
        QVERIFY(model->upNextSeconds() > 0 && model->upNextSeconds() <= 10);

        model->seekTo(8.5);
        QTRY_COMPARE_WITH_TIMEOUT(model->episodeLabel(), QStringLiteral("قسمت ۲"), kOpen);
        QVERIFY(playing(*model));
        QVERIFY(!model->paused()); // the end paused the core; the next episode plays
        QVERIFY(model->position() < 8);
        QVERIFY(ResumePositions().marks().value(ResumePositions::key(queue.episodes.at(0).url)).watched);
        QVERIFY(!ResumePositions().marks().contains(ResumePositions::key(queue.episodes.at(1).url)));

        QTRY_VERIFY(model->upNextShown());
        model->cancelUpNext();
        QVERIFY(!model->upNextShown());
        model->seekTo(9);
        QTRY_VERIFY_WITH_TIMEOUT(ResumePositions().marks().value(ResumePositions::key(queue.episodes.at(1).url)).watched, kOpen);
        QTest::qWait(300); // negative check: the next episode does not start
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QCOMPARE(model->state(), PlayerModel::State::Playing);

        // The watched mark written at the end stands: leaving the ended episode writes nothing
        // more. The file is laid out as the program never writes it, so any write would show.
        QTRY_VERIFY(model->paused());
        QFile positions(ResumePositions::defaultFile());
        QVERIFY(positions.open(QIODevice::ReadOnly));
        const QByteArray laidOut = QJsonDocument::fromJson(positions.readAll()).toJson(QJsonDocument::Indented);
        positions.close();
        QVERIFY(positions.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(positions.write(laidOut), laidOut.size());
        positions.close();

        model->playNext();
        QTRY_COMPARE(model->episodeLabel(), QStringLiteral("قسمت ۳"));
        QVERIFY(positions.open(QIODevice::ReadOnly));
        QCOMPARE(positions.readAll(), laidOut);
        positions.close();
        QVERIFY(playing(*model));
        QVERIFY(!model->hasNext());
        QVERIFY(model->upNextText().isEmpty());
        QVERIFY(!model->upNextShown());
        model->playNext(); // past the end: nothing
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۳"));
        QSignalSpy queueMoves(model.get(), &PlayerModel::queueChanged);
        model->playPrevious();
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QCOMPARE(queueMoves.size(), 1);
        QCOMPARE(model->queue().current, 1);
        QVERIFY(playing(*model));
        QVERIFY(model->hasPrevious() && model->hasNext());
    }

    // The next episode keeps the volume and the audio language chosen in this one (track numbers
    // may differ between files; the language is what carries), and turned-off subtitles stay off.
    void choicesCarryToTheNextEpisode()
    {
        auto model = open(season(2));
        QVERIFY(playing(*model));
        model->cancelUpNext();
        QTRY_COMPARE(model->audioTracks().size(), 2);
        QTRY_COMPARE(selectedLanguage(model->audioTracks()), QStringLiteral("jpn"));
        model->selectAudioTrack(model->audioTracks().at(1).toMap().value("id").toInt());
        model->setVolume(40);
        QTRY_COMPARE(selectedLanguage(model->audioTracks()), QStringLiteral("per"));
        QTRY_COMPARE(model->volume(), 40.0);

        model->playNext();
        QTRY_COMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QVERIFY(playing(*model));
        QTRY_COMPARE(model->audioTracks().size(), 2);
        QTRY_COMPARE(selectedLanguage(model->audioTracks()), QStringLiteral("per"));
        QCOMPARE(model->volume(), 40.0);
    }

    // An episode that cannot be opened shows its error, and the season goes on past it.
    void seasonGoesPastAFailedEpisode()
    {
        EpisodeQueue queue = season(3);
        queue.episodes[1].url = m_media.missing();
        auto model = open(queue);
        QVERIFY(playing(*model));
        model->cancelUpNext();
        model->playNext();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), PlayerModel::State::Failed, kOpen);
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۲"));
        QVERIFY(model->errorText().startsWith(PlayerModel::LoadFailedLead));
        QVERIFY(!model->upNextShown());
        model->playNext();
        QCOMPARE(model->state(), PlayerModel::State::Loading);
        QVERIFY(model->errorText().isEmpty());
        QVERIFY(playing(*model));
        QCOMPARE(model->episodeLabel(), QStringLiteral("قسمت ۳"));
    }

    // What the title screen's tiles are told: a file played part-way, by how far; one played past
    // 90 % or to its end, watched, and still so after it is started again and left early.
    void watchedMarks_data()
    {
        QTest::addColumn<QList<double>>("positions"); // stored one after another, of 1440 s
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("share");
        QTest::newRow("first seconds") << QList<double> { 5 } << false << false << -1.0;
        QTest::newRow("part-way") << QList<double> { 360 } << true << false << 0.25;
        QTest::newRow("just short of 90 %") << QList<double> { 1295 } << true << false << 1295 / 1440.0;
        QTest::newRow("past 90 %, still offered") << QList<double> { 1300 } << true << true << -1.0;
        QTest::newRow("in the last 5 %") << QList<double> { 1400 } << true << true << -1.0;
        QTest::newRow("watched, then left early") << QList<double> { 1400, 5 } << true << true << -1.0;
        QTest::newRow("watched, then left part-way") << QList<double> { 1400, 600 } << true << true << -1.0;
        QTest::newRow("part-way, then left early") << QList<double> { 600, 5 } << false << false << -1.0;
    }
    void watchedMarks()
    {
        QFETCH(QList<double>, positions);
        QFETCH(bool, marked);
        QFETCH(bool, watched);
        QFETCH(double, share);
        QTemporaryDir dir;
        ResumePositions store(dir.filePath("positions.json"));
        const QString url = QStringLiteral("https://cdn.test/e1.mkv");
        for (double position : positions)
            store.store(url, position, 1440);
        const auto marks = store.marks();
        QCOMPARE(marks.contains(ResumePositions::key(url)), marked);
        const ResumePositions::Mark mark = marks.value(ResumePositions::key(url));
        QCOMPARE(mark.watched, watched);
        QCOMPARE(mark.share, share);

        // Played to its end, a file is watched whatever was stored of it, and offers no place.
        store.storeWatched(url);
        QVERIFY(store.marks().value(ResumePositions::key(url)).watched);
        QVERIFY(!store.position(url));
    }

    // The display is asked to stay awake, and let go, exactly once each; an answer that comes after
    // playback stopped is given back at once.
    void keepAwakeAsksTheDesktop()
    {
        // What the players of earlier cases gave back on closing has all come in.
        QTRY_VERIFY(QSet<uint>(m_screenSaver.released.cbegin(), m_screenSaver.released.cend())
                            .contains(QSet<uint>(m_screenSaver.inhibited.cbegin(), m_screenSaver.inhibited.cend())));
        m_screenSaver.inhibited.clear();
        m_screenSaver.released.clear();
        {
            KeepAwake awake;
            awake.setActive(true);
            awake.setActive(true);
            QTRY_COMPARE(m_screenSaver.inhibited.size(), 1);
            awake.setActive(false);
            QTRY_COMPARE(m_screenSaver.released, m_screenSaver.inhibited);
        }
        m_screenSaver.inhibited.clear();
        m_screenSaver.released.clear();
        {
            KeepAwake awake;
            awake.setActive(true);
        } // gone before the answer
        QTRY_COMPARE(m_screenSaver.inhibited.size(), 1);
        QTRY_COMPARE(m_screenSaver.released, m_screenSaver.inhibited);
        m_screenSaver.inhibited.clear();
        m_screenSaver.released.clear();
    }
};

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
