/*
 * Takes one video, or a queue of episodes, from address to picture and keeps the state the screen
 * shows. Requests go to the controller's thread as queued calls, and fields such as the pause,
 * volume and position change only when mpv's answer comes back through propertyChanged(), apart
 * from resets between episodes. The state runs from Loading to Playing or Failed, and
 * openEpisode() sends it back to Loading; most actions do nothing outside Playing. A file opens
 * only after the core has started and, with a picture, the render context exists. Resume positions
 * are stored on pause, on changing episode and on destruction.
 */
#include "PlayerModel.h"

#include "AppSettings.h"
#include "Clock.h"
#include "Config.h"
#include "MpvLibrary.h"
#include "MpvNames.h"
#include "ResumePositions.h"
#include "Result.h"
#include "platform/KeepAwake.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcPlayer, "zorvane.player")
}

PlayerModel::PlayerModel(QObject *parent) : QObject(parent), m_awake(new KeepAwake(this)) { }

// The position is stored first, while the state, address and last reported time still describe the
// file being closed.
PlayerModel::~PlayerModel()
{
    storePosition();
    // The core winds down on its own threads; nothing it says from now on reaches this model.
    MpvController::dispose(m_controller);
    m_controller = nullptr;
}

// Only records the address; nothing opens here. componentComplete() and openEpisode() read it when
// they come to load, and it is also the key under which resume positions are kept.
void PlayerModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

void PlayerModel::setQueue(const EpisodeQueue &queue)
{
    if (m_queue == queue)
        return;
    m_queue = queue;
    emit queueChanged();
    emit episodeChanged();
}

// Read once when componentComplete() creates the controller, and again by openWhenReady() to
// decide whether a render context must be waited for.
void PlayerModel::setVideoOutput(bool videoOutput)
{
    if (m_videoOutput == videoOutput)
        return;
    m_videoOutput = videoOutput;
    emit videoOutputChanged();
}

// Runs once the properties are set, since the address, the queue and the video output all shape
// what is created here. A valid queue overrides the address set on its own. With an unusable
// address no controller is made, which is why command() and setMpvProperty() test for one.
void PlayerModel::componentComplete()
{
    if (m_queue.isValid())
        setUrl(m_queue.episodes.at(m_queue.current).url);
    const std::optional<QString> address = mediaAddress(m_url);
    if (!address) {
        fail(Failure::plain(QStringLiteral("Not a media address: %1").arg(m_url)).textForm());
        return;
    }
    m_address = *address;
    m_controller = MpvController::create(m_videoOutput, AppSettings::instance()->hardwareDecoding());
    // The signals are connected before start() is queued, so neither started() nor startFailed()
    // can be missed. The controller lives on another thread, so these slots run later, on this
    // model's thread.
    connect(m_controller, &MpvController::started, this, &PlayerModel::started);
    connect(m_controller, &MpvController::startFailed, this,
            [this](const QString &message) { fail(Failure::plain(message).textForm()); });
    connect(m_controller, &MpvController::fileLoaded, this, &PlayerModel::fileLoaded);
    connect(m_controller, &MpvController::fileFailed, this, [this](const QString &message) {
        // Once the file plays, later errors (a broken stream, a lost connection) are not reported.
        if (m_state == State::Loading)
            fail(Failure::plain(message).textForm());
    });
    connect(m_controller, &MpvController::propertyChanged, this, &PlayerModel::propertyChanged);
    connect(m_controller, &MpvController::commandFinished, this, &PlayerModel::commandFinished);
    emit controllerChanged();

    MpvLibrary::begin(Config::instance()->mpvLibrary());
    // The core is started only after the library's functions are resolved, because the controller
    // calls mpv through them. On a failure start() is not queued, so m_started stays false and no
    // file is opened.
    onReady(MpvLibrary::ready(), this, [this](const Result<Done> &loaded) {
        if (!loaded) {
            fail(loaded.failure().textForm());
            return;
        }
        QMetaObject::invokeMethod(m_controller, &MpvController::start, Qt::QueuedConnection);
    });
}

// Accepts only http and https addresses with a host; a bare file name or a local path gives
// nullopt. The result is fully encoded, so a space in the path reaches mpv as %20.
std::optional<QString> PlayerModel::mediaAddress(const QString &url)
{
    if (url.isEmpty())
        return std::nullopt;
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty())
        return std::nullopt;
    return address.toString(QUrl::FullyEncoded);
}

// Counts only while a file is opening: the first failure moves the state to Failed, so a second
// one cannot replace its text, and a file already playing is never marked as failed.
void PlayerModel::fail(const QString &failureText)
{
    if (m_state != State::Loading)
        return;
    qCInfo(lcPlayer).noquote() << "The video could not be opened:" << failureText;
    m_state = State::Failed;
    m_errorText = LoadFailedLead + failureText;
    emit stateChanged();
    updateKeepAwake();
}

void PlayerModel::started()
{
    m_started = true;
    openWhenReady();
}

// The render context and the core become ready on different threads, in either order. Each side
// sets its own flag and calls openWhenReady(), and whichever comes last opens the file.
void PlayerModel::videoReady()
{
    m_videoReady = true;
    openWhenReady();
}

void PlayerModel::videoFailed(const QString &message)
{
    fail(Failure::plain(QStringLiteral("The picture cannot be drawn: %1").arg(message)).textForm());
}

void PlayerModel::openWhenReady()
{
    // mpv ends a file at once when it has no render context to draw into, so a view waits for one.
    if (m_openIssued || !m_started || (m_videoOutput && !m_videoReady) || m_state != State::Loading)
        return;
    // Set once and kept for the model's life, so a repeated signal cannot load the first file
    // twice. openEpisode() also takes it as proof that the core and the picture are ready.
    m_openIssued = true;
    command({ QString::fromLatin1(MpvCommand::LoadFile), m_address, QStringLiteral("replace") });
}

// Playback is not moved to the stored position here, only an offer is made. The state must be
// Playing before that, since resume() goes through seekTo(), which ignores calls in any other
// state.
void PlayerModel::fileLoaded()
{
    if (m_state != State::Loading)
        return;
    m_state = State::Playing;
    emit stateChanged();
    updateKeepAwake();
    if (const auto left = ResumePositions().position(m_url)) {
        m_resumePosition = *left;
        setResumeOffered(true);
    }
}

// The one place where mpv's reports reach the fields. The comparisons are by text, not by pointer.
// An invalid value means mpv has no time or duration at the moment and is kept as -1, which the
// rest of the class reads as unknown.
void PlayerModel::propertyChanged(const QString &name, const QVariant &value)
{
    const QByteArray key = name.toUtf8();
    if (key == MpvProperty::TimePos) {
        m_position = value.isValid() ? value.toDouble() : -1;
        emit positionChanged();
        updateUpNext();
    } else if (key == MpvProperty::Duration) {
        m_duration = value.isValid() ? value.toDouble() : -1;
        emit durationChanged();
        updateUpNext();
    } else if (key == MpvProperty::EofReached) {
        // Set before reachedEnd() runs, because that may open the next episode, whose
        // storePosition() must see that this one is finished. A later false, as after seeking
        // back, lets positions be stored again.
        m_atEnd = value.toBool();
        if (m_atEnd)
            reachedEnd();
    } else if (key == MpvProperty::Pause) {
        m_paused = value.toBool();
        emit pausedChanged();
        updateKeepAwake();
        if (m_paused)
            storePosition();
    } else if (key == MpvProperty::Volume) {
        m_volume = value.toDouble();
        emit volumeChanged();
    } else if (key == MpvProperty::Mute) {
        m_muted = value.toBool();
        emit volumeChanged();
    } else if (key == MpvProperty::SubDelay) {
        // mpv keeps the delay in single precision; the screen works in whole milliseconds.
        m_subtitleDelay = std::round(value.toDouble() * 1000.0) / 1000.0;
        emit subtitleDelayChanged();
    } else if (key == MpvProperty::SubText) {
        m_subtitleText = value.toString();
        emit subtitleTextChanged();
    } else if (key == MpvProperty::TrackList) {
        readTracks(value.toList());
    } else if (key == MpvProperty::HwdecCurrent) {
        const QString decoder = value.toString();
        // A repeated report of the same decoder is dropped, so the log gets one line for each
        // change.
        if (decoder == m_decoder)
            return;
        m_decoder = decoder;
        if (!decoder.isEmpty())
            qCDebug(lcPlayer).noquote() << "Decoding with" << (decoder == QLatin1String("no") ? QStringLiteral("software") : decoder);
        emit decoderChanged();
    }
}

// Turns mpv's track list into rows for the audio and subtitle menus, skipping video tracks. It
// also notes which subtitles came from outside the file and whether the chosen one carries its own
// styling.
void PlayerModel::readTracks(const QVariantList &tracks)
{
    QVariantList audio;
    QVariantList subtitles;
    QList<int> external;
    bool styled = false;
    for (const QVariant &entry : tracks) {
        const QVariantMap track = entry.toMap();
        const QString type = track.value(QLatin1String(MpvTrack::Type)).toString();
        const bool isAudio = type == QLatin1String(MpvTrack::Audio);
        if (!isAudio && type != QLatin1String(MpvTrack::Sub))
            continue;
        const int id = track.value(QLatin1String(MpvTrack::Id)).toInt();
        const QString title = track.value(QLatin1String(MpvTrack::Title)).toString();
        const QString lang = track.value(QLatin1String(MpvTrack::Lang)).toString();
        // A title "Director" with the language "eng" is labelled "Director (eng)"; with only a
        // language the label is "eng", and with neither it is a numbered name made from the
        // track's id.
        QString label = title;
        if (!lang.isEmpty())
            label = label.isEmpty() ? lang : QStringLiteral("%1 (%2)").arg(label, lang);
        if (label.isEmpty())
            label = (isAudio ? QStringLiteral("صدای %1") : QStringLiteral("زیرنویس %1")).arg(id);
        const bool isExternal = track.value(QLatin1String(MpvTrack::External)).toBool();
        const QVariantMap row { { QStringLiteral("id"), id },
                                { QStringLiteral("title"), title },
                                { QStringLiteral("lang"), lang },
                                { QStringLiteral("label"), label },
                                { QStringLiteral("selected"), track.value(QLatin1String(MpvTrack::Selected)).toBool() },
                                { QStringLiteral("external"), isExternal } };
        if (isAudio) {
            audio.append(row);
        } else {
            subtitles.append(row);
            // These ids are what addSubtitle() later remembers as the tracks to replace; subtitles
            // inside the video file are never in the list.
            if (isExternal)
                external.append(id);
            const QString codec = track.value(QLatin1String(MpvTrack::Codec)).toString();
            if (row.value(QStringLiteral("selected")).toBool()
                && (codec == QLatin1String(MpvTrack::AssCodec) || codec == QLatin1String(MpvTrack::SsaCodec)))
                styled = true;
        }
    }
    // Done before the comparison of rows below. The codec is not part of a row, so a change of
    // styling alone would be lost if the early return came first.
    m_externalSubtitles = external;
    if (styled != m_styledSubtitles) {
        // A styled file is drawn by mpv, positioned, coloured and shaped as the file says; plain
        // text (SubRip, WebVTT) is drawn by the screen in the program's own face and style.
        m_styledSubtitles = styled;
        // Also while the file still opens (its own styled track chosen at the start).
        if (MpvController *controller = m_controller)
            QMetaObject::invokeMethod(controller, [controller, styled] {
                controller->setMpvProperty(QString::fromLatin1(MpvProperty::SubVisibility), styled);
            }, Qt::QueuedConnection);
        emit styledSubtitlesChanged();
    }
    if (audio == m_audioTracks && subtitles == m_subtitleTracks)
        return;
    m_audioTracks = audio;
    m_subtitleTracks = subtitles;
    emit tracksChanged();
}

// Matches mpv's answer to the subtitle file that asked for it. Other commands have no entry here
// and are ignored, as are answers for an earlier episode, whose entries openEpisode() cleared.
void PlayerModel::commandFinished(quint64 reply, bool ok, const QString &text)
{
    const auto add = m_subtitleAdds.constFind(reply);
    if (add == m_subtitleAdds.constEnd())
        return;
    // Copied, because erasing the entry on the next line ends the life of the list it refers to.
    const QList<int> replaced = *add;
    m_subtitleAdds.erase(add);
    if (!ok) {
        qCInfo(lcPlayer).noquote() << "The subtitle file could not be added:" << text;
        emit message(SubtitleFailedText);
        return;
    }
    // The new track is in and shown; the one it replaces goes only now, so a file that cannot be
    // read leaves the earlier subtitles in place.
    for (int id : replaced)
        command({ QString::fromLatin1(MpvCommand::SubRemove), QString::number(id) });
    emit message(SubtitleAddedText);
}

// Hands the arguments to the controller's thread and returns at once, so success is not known
// here. A caller that needs the outcome passes a reply number and waits for commandFinished().
void PlayerModel::command(const QStringList &arguments, quint64 reply)
{
    if (!m_controller)
        return;
    // Runs on the controller's thread; dropped if the controller is gone by then.
    MpvController *controller = m_controller;
    QMetaObject::invokeMethod(controller, [controller, arguments, reply] { controller->command(arguments, reply); },
                              Qt::QueuedConnection);
}

// Dropped unless a file is playing, so the screen's controls do nothing while one opens. Code that
// must set a property during opening, as openEpisode() and readTracks() do, calls the controller
// directly instead.
void PlayerModel::setMpvProperty(const char *name, const QVariant &value)
{
    if (!m_controller || m_state != State::Playing)
        return;
    MpvController *controller = m_controller;
    QMetaObject::invokeMethod(controller, [controller, name = QString::fromLatin1(name), value] {
        controller->setMpvProperty(name, value);
    }, Qt::QueuedConnection);
}

// Drops fractions and shows zero for negative or unknown times. 3725.9 becomes 3725 seconds, so 1
// hour, 2 minutes and 5 seconds: "01:02:05". 65 gives "01:05", or "00:01:05" when hours are asked
// for.
QString PlayerModel::formatTime(double seconds, bool withHours)
{
    const qint64 total = seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 hours = total / 3600;
    const int minutes = int(total / 60 % 60);
    const int secs = int(total % 60);
    if (!withHours && hours == 0)
        return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
            .arg(hours, 2, 10, QLatin1Char('0'))
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs, 2, 10, QLatin1Char('0'));
}

QString PlayerModel::resumeText() const
{
    return m_resumeOffered ? ResumeLead + formatTime(m_resumePosition) : QString();
}

void PlayerModel::togglePause()
{
    setPaused(!m_paused);
}

void PlayerModel::setPaused(bool paused)
{
    setMpvProperty(MpvProperty::Pause, paused);
}

void PlayerModel::seekBy(double seconds)
{
    if (m_state != State::Playing)
        return;
    command({ QString::fromLatin1(MpvCommand::Seek), QString::number(seconds, 'f', 3), QStringLiteral("relative") });
}

// Held at zero from below only; there is no upper limit here, as the duration may be unknown.
void PlayerModel::seekTo(double seconds)
{
    if (m_state != State::Playing)
        return;
    command({ QString::fromLatin1(MpvCommand::Seek), QString::number(std::max(0.0, seconds), 'f', 3),
              QStringLiteral("absolute") });
}

void PlayerModel::setVolume(double volume)
{
    setMpvProperty(MpvProperty::Volume, std::clamp(volume, 0.0, 100.0));
}

// Starts from the volume mpv last reported; 95 raised by 10 makes 105, which setVolume() holds at
// 100.
void PlayerModel::changeVolume(double delta)
{
    setVolume(m_volume + delta);
}

void PlayerModel::toggleMute()
{
    setMpvProperty(MpvProperty::Mute, !m_muted);
}

void PlayerModel::selectAudioTrack(int id)
{
    setMpvProperty(MpvProperty::Aid, qlonglong(id));
}

// Any id of zero or less turns subtitles off, which mpv expects as the word "no" rather than a
// number.
void PlayerModel::selectSubtitleTrack(int id)
{
    setMpvProperty(MpvProperty::Sid, id > 0 ? QVariant(qlonglong(id)) : QVariant(QStringLiteral("no")));
}

void PlayerModel::nudgeSubtitleDelay(double seconds)
{
    if (m_state != State::Playing)
        return;
    // Kept on whole tenths, so repeated nudges never drift.
    const double delay = std::round((m_subtitleDelay + seconds) * 10.0) / 10.0;
    setMpvProperty(MpvProperty::SubDelay, delay);
    // The key changes nothing visible until the next line is due, so the new delay is shown.
    showNotice(delayNoticeText(delay));
}

QString PlayerModel::delayNoticeText(double seconds)
{
    // The sign is taken from the rounded tenths and the number printed without one: -0.3 gives -3
    // tenths, "-" and "0.3". A tiny negative such as -0.04 rounds to 0 and shows "0.0" with no
    // sign.
    const qint64 tenths = std::llround(seconds * 10.0);
    const QString sign = tenths > 0 ? QStringLiteral("+") : tenths < 0 ? QStringLiteral("-") : QString();
    // The left-to-right mark keeps the sign before the number inside the right-to-left line.
    return DelayNoticeLead + QChar(0x200E) + sign + QString::number(std::abs(tenths) / 10.0, 'f', 1)
            + DelayNoticeUnit;
}

void PlayerModel::showNotice(const QString &text)
{
    // The running timer is replaced even when the text is the same, so an earlier notice's timer
    // cannot cut the new one short and a repeated notice stays up for its full time.
    if (m_noticeTimer)
        delete m_noticeTimer.data();
    m_noticeTimer = Clock::instance()->schedule(NoticeDuration, this, [this] {
        m_noticeTimer.clear(); // it is ending on its own
        m_notice.clear();
        emit noticeChanged();
    });
    if (m_notice == text)
        return;
    m_notice = text;
    emit noticeChanged();
}

void PlayerModel::addSubtitle(const QUrl &file)
{
    if (m_state != State::Playing)
        return;
    // Takes a file URL or a plain path without a scheme. Any other scheme leaves the path empty
    // and ends in the failure message, so nothing is fetched from the network.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.scheme().isEmpty() ? file.path() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        emit message(SubtitleFailedText);
        return;
    }
    const quint64 reply = m_nextReply++;
    // Remembers the external subtitles present before the new file is added. The new track is
    // therefore never among those that commandFinished() removes.
    m_subtitleAdds.insert(reply, m_externalSubtitles);
    command({ QString::fromLatin1(MpvCommand::SubAdd), path, QStringLiteral("select"), CustomTitle, CustomLanguage },
            reply);
}

// Pauses only; restoring the window does not start playback again through this method.
void PlayerModel::windowMinimised()
{
    if (m_state == State::Playing && !m_paused)
        setPaused(true);
}

void PlayerModel::resume()
{
    if (!m_resumeOffered)
        return;
    seekTo(m_resumePosition);
    setResumeOffered(false);
}

// No seek is needed, since loading the file did not move it to the stored place. Ending the offer
// is what matters: from then on storePosition() may overwrite the earlier position.
void PlayerModel::startOver()
{
    setResumeOffered(false);
}

// An offer that runs out is treated like startOver(). The old timer goes first in both cases, so
// one left from an earlier offer cannot withdraw a newer one.
void PlayerModel::setResumeOffered(bool offered)
{
    if (m_resumeTimer)
        delete m_resumeTimer.data();
    if (offered)
        m_resumeTimer = Clock::instance()->schedule(ResumeOfferDuration, this, [this] {
            m_resumeTimer.clear(); // it is ending on its own
            setResumeOffered(false);
        });
    if (m_resumeOffered == offered)
        return;
    m_resumeOffered = offered;
    emit resumeChanged();
}

// Must be called after each change of m_state or m_paused, as it works out the answer from those
// two alone. The machine is kept awake only while a file plays unpaused.
void PlayerModel::updateKeepAwake()
{
    const bool awake = m_state == State::Playing && !m_paused;
    m_awake->setActive(awake);
    if (awake == m_keepAwake)
        return;
    m_keepAwake = awake;
    emit keepAwakeChanged();
}

void PlayerModel::storePosition()
{
    // An offer not yet answered keeps the earlier position: opening a file and closing it at once
    // must not lose the place.
    if (m_state != State::Playing || m_position < 0 || m_resumeOffered)
        return;
    // At the end the watched mark, already written, says all there is; the pause at the end and
    // the next episode's opening need not write the same again.
    if (m_atEnd)
        return;
    ResumePositions().store(m_url, m_position, m_duration);
}

QString PlayerModel::upNextText() const
{
    return hasNext() ? UpNextLead + m_queue.episodes.at(m_queue.current + 1).label : QString();
}

void PlayerModel::playPrevious()
{
    if (hasPrevious())
        openEpisode(m_queue.current - 1);
}

void PlayerModel::playNext()
{
    if (hasNext())
        openEpisode(m_queue.current + 1);
}

// Holds for the rest of this episode: the countdown disappears and reachedEnd() does not move on.
// openEpisode() clears it for the next one.
void PlayerModel::cancelUpNext()
{
    m_upNextCancelled = true;
    updateUpNext();
}

void PlayerModel::updateUpNext()
{
    const double left = m_duration - m_position;
    // Both times are checked because -1 stands for unknown: with neither known, -1 minus -1 leaves
    // 0, which would otherwise pass as the last moment of the episode.
    const bool shown = hasNext() && !m_upNextCancelled && m_state == State::Playing && m_duration > 0 && m_position >= 0
            && left <= UpNextLeadTime;
    // Rounded up, so 8.6 seconds left show as 9 and zero appears only at the end. Position reports
    // within the same second then give equal values and send no signal.
    const int seconds = shown ? int(std::ceil(std::max(left, 0.0))) : 0;
    if (shown == m_upNextShown && seconds == m_upNextSeconds)
        return;
    m_upNextShown = shown;
    m_upNextSeconds = seconds;
    emit upNextChanged();
}

void PlayerModel::reachedEnd()
{
    if (m_state != State::Playing)
        return;
    // Written before playNext(), which changes m_url to the next episode's address.
    ResumePositions().storeWatched(m_url);
    // The countdown ends with the episode; a cancelled one leaves the last frame up.
    if (hasNext() && !m_upNextCancelled)
        playNext();
}

// Reuses the running core and its render context for another episode, also after a failed one. The
// steps up to the change of address deal with the old episode and must come before the fields are
// reset.
void PlayerModel::openEpisode(int index)
{
    // Before the first file got to open (no core, no picture yet) there is nothing to go on from.
    if (!m_openIssued || index == m_queue.current)
        return;
    storePosition();
    if (m_state == State::Playing)
        carryTrackChoices();
    m_queue.current = index;
    setUrl(m_queue.episodes.at(index).url);

    // The screen starts over as for a new file: opening, no time, no offer, no countdown. A
    // subtitle file added to the last episode goes with it.
    m_state = State::Loading;
    m_errorText.clear();
    m_position = -1;
    m_duration = -1;
    m_subtitleAdds.clear();
    m_upNextCancelled = false;
    m_atEnd = false;
    setResumeOffered(false);
    // These signals go out only after the fields above are reset, so whoever reads the model in
    // answer to one does not find the old episode's times.
    emit stateChanged();
    emit positionChanged();
    emit durationChanged();
    emit queueChanged();
    emit episodeChanged();
    updateUpNext();
    updateKeepAwake();

    const std::optional<QString> address = mediaAddress(m_url);
    if (!address) {
        fail(Failure::plain(QStringLiteral("Not a media address: %1").arg(m_url)).textForm());
        return;
    }
    m_address = *address;
    // The end of the last episode paused the core; the next one plays.
    QMetaObject::invokeMethod(m_controller, [controller = m_controller] {
        controller->setMpvProperty(QString::fromLatin1(MpvProperty::Pause), false);
    }, Qt::QueuedConnection);
    command({ QString::fromLatin1(MpvCommand::LoadFile), m_address, QStringLiteral("replace") });
}

// Tells mpv which languages to prefer before the next file opens. With Japanese audio tagged "jpn"
// selected, "alang" becomes "jpn" and "aid" becomes "auto". It reads the old episode's track
// lists, so it must run before new ones arrive.
void PlayerModel::carryTrackChoices()
{
    const auto selected = [](const QVariantList &tracks) -> std::optional<QVariantMap> {
        for (const QVariant &track : tracks)
            if (track.toMap().value(QStringLiteral("selected")).toBool())
                return track.toMap();
        return std::nullopt;
    };
    // Track numbers differ from file to file; languages carry over. Without a language, mpv's own
    // choice stands.
    QList<std::pair<const char *, QString>> settings;
    const auto audio = selected(m_audioTracks);
    if (audio && !audio->value(QStringLiteral("lang")).toString().isEmpty())
        settings.append({ MpvProperty::Alang, audio->value(QStringLiteral("lang")).toString() });
    // Set even without a language, since a track number picked by hand would otherwise still apply
    // to the next file, where it may be another track.
    settings.append({ MpvProperty::Aid, QStringLiteral("auto") });
    const auto subtitle = selected(m_subtitleTracks);
    if (subtitle && !subtitle->value(QStringLiteral("lang")).toString().isEmpty())
        settings.append({ MpvProperty::Slang, subtitle->value(QStringLiteral("lang")).toString() });
    // Subtitles turned off stay off.
    settings.append({ MpvProperty::Sid, subtitle || m_subtitleTracks.isEmpty() ? QStringLiteral("auto") : QStringLiteral("no") });
    MpvController *controller = m_controller;
    // One queued call applies the settings in list order, ahead of the load command that
    // openEpisode() queues afterwards.
    QMetaObject::invokeMethod(controller, [controller, settings] {
        for (const auto &[name, value] : settings)
            controller->setMpvProperty(QString::fromLatin1(name), value);
    }, Qt::QueuedConnection);
}
