#pragma once

#include "Durations.h"
#include "EpisodeQueue.h"
#include "MpvController.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class KeepAwake;

// The player screen's state and every decision it makes: opening the file (loading, failed,
// playing), going through a season's episodes (previous, next, and the next one by itself at the
// end), the controls' values and actions, the track lists, the subtitle added from disk and its
// delay, the offer to continue where the user left off, and keeping the display awake. It drives an
// MpvController and reads back what the core reports, so it runs the same with or without a
// picture. The view creates it; when it goes, the core is released, even halfway through opening.
class PlayerModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // What the screen was opened with, read once, when the model is complete: a file alone, or a
    // season's episodes (the queue wins when it holds one). The queue's current episode then
    // follows the one playing.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(EpisodeQueue queue READ queue WRITE setQueue NOTIFY queueChanged)
    // false: play without a picture (nothing is drawn, and the file opens without waiting for one).
    Q_PROPERTY(bool videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    // For the video view (MpvItem.controller); null until the model is complete.
    Q_PROPERTY(QObject *controller READ controller NOTIFY controllerChanged)

    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // Only while playing: disabled while opening, and for good after a failed open.
    Q_PROPERTY(bool subtitleButtonEnabled READ subtitleButtonEnabled NOTIFY stateChanged)

    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    // Seconds; -1 while unknown.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // The hardware decoder the video is decoded with, as mpv names it ("vaapi", "nvdec-copy");
    // "no" in software; empty until a video is decoded.
    Q_PROPERTY(QString decoder READ decoder NOTIFY decoderChanged)
    // 0 to 100.
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)
    // Seconds the subtitles are shown later (negative: earlier).
    Q_PROPERTY(double subtitleDelay READ subtitleDelay NOTIFY subtitleDelayChanged)
    // A short text over the video after a change that nothing else on the screen shows (the
    // subtitle delay); empty when none. It goes by itself after NoticeDuration.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // The subtitle line due now, as plain text; drawn by the view unless styledSubtitles.
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    // The shown subtitle track carries its own styling (ASS/SSA): mpv draws it into the picture as
    // the file styles it, and the view draws no line of its own.
    Q_PROPERTY(bool styledSubtitles READ styledSubtitles NOTIFY styledSubtitlesChanged)

    // One map per track: "id", "title", "lang", "label" (what the picker shows), "selected",
    // "external" (loaded from disk).
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY tracksChanged)

    // The file was left part-way last time: the view offers to continue from resumePosition.
    Q_PROPERTY(bool resumeOffered READ resumeOffered NOTIFY resumeChanged)
    Q_PROPERTY(double resumePosition READ resumePosition NOTIFY resumeChanged)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY resumeChanged)

    // How far one step of the keys moves: seconds of the timeline, points of volume, seconds of
    // subtitle delay.
    Q_PROPERTY(double seekStep READ seekStep CONSTANT)
    Q_PROPERTY(double volumeStep READ volumeStep CONSTANT)
    Q_PROPERTY(double delayStep READ delayStep CONSTANT)

    // A season plays: the previous and next controls show.
    Q_PROPERTY(bool inSeries READ inSeries NOTIFY queueChanged)
    // The episode playing as its row names it ("قسمت ۳"); empty for a file played alone.
    Q_PROPERTY(QString episodeLabel READ episodeLabel NOTIFY episodeChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY episodeChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY episodeChanged)
    // "قسمت بعد: قسمت ۴"; empty after the last episode.
    Q_PROPERTY(QString upNextText READ upNextText NOTIFY episodeChanged)
    // In the last UpNextLead seconds of an episode with one after it, unless cancelled: the card
    // that counts down to the next one.
    Q_PROPERTY(bool upNextShown READ upNextShown NOTIFY upNextChanged)
    // Whole seconds until the next episode starts (the time left of this one).
    Q_PROPERTY(int upNextSeconds READ upNextSeconds NOTIFY upNextChanged)

    // The display is kept awake: a file plays and is not paused.
    Q_PROPERTY(bool keepAwake READ keepAwake NOTIFY keepAwakeChanged)

public:
    enum class State { Loading, Failed, Playing };
    Q_ENUM(State)

    static inline const QString LoadFailedLead = QStringLiteral("خطا در بارگذاری ویدیو: ");
    static inline const QString SubtitleAddedText = QStringLiteral("زیرنویس با موفقیت بارگذاری شد.");
    static inline const QString SubtitleFailedText = QStringLiteral("خطا در بارگذاری زیرنویس");
    static inline const QString ResumeLead = QStringLiteral("ادامه از ");
    static inline const QString StartOverText = QStringLiteral("از ابتدا");
    static inline const QString DelayNoticeLead = QStringLiteral("تأخیر زیرنویس: ");
    static inline const QString DelayNoticeUnit = QStringLiteral(" ثانیه");
    // The title and language a subtitle file from disk is added with.
    static inline const QString CustomTitle = QStringLiteral("Custom");
    static inline const QString CustomLanguage = QStringLiteral("fa");
    static inline const QString UpNextLead = QStringLiteral("قسمت بعد: ");

    static constexpr double SeekStep = 5.0;
    static constexpr double VolumeStep = 5.0;
    static constexpr double DelayStep = 0.1;
    // How long the offer to continue stays up unless answered, in milliseconds.
    static constexpr int ResumeOfferDuration = 15'000;
    // How long a notice stays over the video, in milliseconds.
    static constexpr int NoticeDuration = Durations::PlayerNotice;
    // How long before the end of an episode the next one is offered, in seconds.
    static constexpr double UpNextLeadTime = 10.0;

    explicit PlayerModel(QObject *parent = nullptr);
    ~PlayerModel() override;

    void classBegin() override { }
    void componentComplete() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    EpisodeQueue queue() const { return m_queue; }
    void setQueue(const EpisodeQueue &queue);
    bool videoOutput() const { return m_videoOutput; }
    void setVideoOutput(bool videoOutput);
    QObject *controller() const { return m_controller; }

    State state() const { return m_state; }
    bool loading() const { return m_state == State::Loading; }
    QString errorText() const { return m_errorText; }
    bool subtitleButtonEnabled() const { return m_state == State::Playing; }
    bool paused() const { return m_paused; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    QString decoder() const { return m_decoder; }
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    double subtitleDelay() const { return m_subtitleDelay; }
    QString notice() const { return m_notice; }
    QString subtitleText() const { return m_subtitleText; }
    bool styledSubtitles() const { return m_styledSubtitles; }
    QVariantList audioTracks() const { return m_audioTracks; }
    QVariantList subtitleTracks() const { return m_subtitleTracks; }
    bool resumeOffered() const { return m_resumeOffered; }
    double resumePosition() const { return m_resumePosition; }
    QString resumeText() const;
    bool keepAwake() const { return m_keepAwake; }
    bool inSeries() const { return m_queue.isValid() && m_queue.episodes.size() > 1; }
    QString episodeLabel() const { return m_queue.isValid() ? m_queue.episodes.at(m_queue.current).label : QString(); }
    bool hasPrevious() const { return m_queue.isValid() && m_queue.current > 0; }
    bool hasNext() const { return m_queue.isValid() && m_queue.current + 1 < m_queue.episodes.size(); }
    QString upNextText() const;
    bool upNextShown() const { return m_upNextShown; }
    int upNextSeconds() const { return m_upNextSeconds; }
    static double seekStep() { return SeekStep; }
    static double volumeStep() { return VolumeStep; }
    static double delayStep() { return DelayStep; }

    // What mpv is asked to open for `url`, or nothing when it is not a media address. Only
    // addresses on the network are played (http or https with a host), so a catalogue's answer
    // cannot open local files or one of mpv's own protocols. Read tolerantly, as the download and
    // "open outside" paths read the same text (catalogues name files with raw spaces), and given
    // as it goes on the wire: "Episode 01.mkv" becomes "Episode%2001.mkv".
    static std::optional<QString> mediaAddress(const QString &url);

    // "HH:MM:SS", or "MM:SS" when `withHours` is false and the time is under an hour.
    Q_INVOKABLE static QString formatTime(double seconds, bool withHours = true);
    // "تأخیر زیرنویس: +0.1 ثانیه": signed, one decimal, in the Latin digits of the player's times.
    static QString delayNoticeText(double seconds);

    // The video view has its render context: the file may open.
    Q_INVOKABLE void videoReady();
    // The video view could not make its render context.
    Q_INVOKABLE void videoFailed(const QString &message);

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setPaused(bool paused);
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void changeVolume(double delta);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void selectAudioTrack(int id);
    // 0: no subtitles.
    Q_INVOKABLE void selectSubtitleTrack(int id);
    Q_INVOKABLE void nudgeSubtitleDelay(double seconds);
    // Adds the subtitle file at `file` (a local file URL or path) as the "Custom"/"fa" track and
    // shows it, in place of one added before; tells the outcome through message().
    Q_INVOKABLE void addSubtitle(const QUrl &file);
    // The window was minimised: playback pauses and stays paused.
    Q_INVOKABLE void windowMinimised();
    // Answers to the offer to continue.
    Q_INVOKABLE void resume();
    Q_INVOKABLE void startOver();
    // Opens the episode before or after the one playing, in this player: the volume, full screen
    // and the chosen audio and subtitle languages stay. Nothing happens at either end of the queue,
    // or before the first file could start.
    Q_INVOKABLE void playPrevious();
    Q_INVOKABLE void playNext();
    // The next episode does not start by itself at the end of this one.
    Q_INVOKABLE void cancelUpNext();

signals:
    void urlChanged();
    void queueChanged();
    void episodeChanged();
    void upNextChanged();
    void videoOutputChanged();
    void controllerChanged();
    void stateChanged();
    void pausedChanged();
    void positionChanged();
    void durationChanged();
    void decoderChanged();
    void volumeChanged();
    void subtitleDelayChanged();
    void noticeChanged();
    void subtitleTextChanged();
    void styledSubtitlesChanged();
    void tracksChanged();
    void resumeChanged();
    void keepAwakeChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    void fail(const QString &failureText);
    void started();
    void openWhenReady();
    void fileLoaded();
    void propertyChanged(const QString &name, const QVariant &value);
    void readTracks(const QVariantList &tracks);
    void commandFinished(quint64 reply, bool ok, const QString &message);
    void command(const QStringList &arguments, quint64 reply = 0);
    void setMpvProperty(const char *name, const QVariant &value);
    void setResumeOffered(bool offered);
    void showNotice(const QString &text);
    void updateKeepAwake();
    void storePosition();
    void openEpisode(int index);
    // Asks mpv to pick, in the next file, tracks in the languages chosen in this one.
    void carryTrackChoices();
    void updateUpNext();
    void reachedEnd();

    QString m_url;
    EpisodeQueue m_queue;
    // m_url as it is opened: parsed, every character that needs it percent-encoded.
    QString m_address;
    bool m_videoOutput = true;
    MpvController *m_controller = nullptr;
    KeepAwake *m_awake = nullptr;

    State m_state = State::Loading;
    QString m_errorText;
    bool m_started = false;
    bool m_videoReady = false;
    bool m_openIssued = false;

    bool m_paused = false;
    double m_position = -1;
    double m_duration = -1;
    QString m_decoder;
    double m_volume = 100;
    bool m_muted = false;
    double m_subtitleDelay = 0;
    QString m_notice;
    QPointer<QObject> m_noticeTimer;
    QString m_subtitleText;
    bool m_styledSubtitles = false;
    QVariantList m_audioTracks;
    QVariantList m_subtitleTracks;
    QList<int> m_externalSubtitles;

    bool m_resumeOffered = false;
    double m_resumePosition = -1;
    QPointer<QObject> m_resumeTimer;
    bool m_keepAwake = false;
    bool m_upNextShown = false;
    int m_upNextSeconds = 0;
    bool m_upNextCancelled = false;
    bool m_atEnd = false; // mpv stands at the file's end (eof-reached), with the file kept open

    quint64 m_nextReply = 1;
    // sub-add requests on their way: reply id → the external tracks they replace.
    QHash<quint64, QList<int>> m_subtitleAdds;
};
