#pragma once

#include "ResumePositions.h"
#include "Result.h"
#include "api/AnimeDetail.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One title: its record loaded (never faster than the minimum loading time), the viewing history
// told for a logged-in user, the watchlist heart, the genre chips, the related titles and the
// file rows with what a press on each leads to. The view creates it, so every late answer dies
// with the screen.
class TitleScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // What the screen was opened with: an anime id (0: none) and a title to find it by when there
    // is no id. The view's first load starts once both are set.
    Q_PROPERTY(qint64 animeId READ animeId WRITE setAnimeId NOTIFY inputChanged)
    Q_PROPERTY(QString animeTitle READ animeTitle WRITE setAnimeTitle NOTIFY inputChanged)

    // A load is running; the view shows the loading placeholder.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Set when the last load failed; chooses the error view.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // A record is held; without one and without an error there is nothing to show.
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY stateChanged)
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY stateChanged)
    Q_PROPERTY(QString yearText READ yearText NOTIFY stateChanged)
    // Empty: the air-status line is left out.
    Q_PROPERTY(QString airStatus READ airStatus NOTIFY stateChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY stateChanged)
    Q_PROPERTY(QString story READ story NOTIFY stateChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY stateChanged)
    // One map per related title: "title", "posterUrl".
    Q_PROPERTY(QVariantList related READ related NOTIFY stateChanged)
    // One map per file group, for the section headers: "title", "seasons" (maps with "name" and
    // "count", its number of episodes) and "linkCount" (its plain links). The files themselves are
    // read by a TitleFileList per open section: a long series has thousands.
    Q_PROPERTY(QVariantList fileGroups READ fileGroups NOTIFY fileGroupsChanged)
    Q_PROPERTY(bool inWatchlist READ inWatchlist NOTIFY watchlistChanged)
    Q_PROPERTY(bool watchlistBusy READ watchlistBusy NOTIFY watchlistChanged)
    // The heart shows only while the user is logged in.
    Q_PROPERTY(bool heartShown READ heartShown NOTIFY heartShownChanged)

public:
    static inline const QString LoadFailedMessage
            = QStringLiteral("مشکلی در دریافت اطلاعات پیش آمد. لطفاً اتصال اینترنت خود را بررسی کنید.");
    static inline const QString NotFoundText = QStringLiteral("انیمه‌ای با این عنوان یافت نشد.");
    static inline const QString LoadErrorText = QStringLiteral("خطا در دریافت اطلاعات.");
    static inline const QString AddedText = QStringLiteral("به لیست تماشا اضافه شد");
    static inline const QString RemovedText = QStringLiteral("از لیست تماشا حذف شد");
    static inline const QString WatchlistFailedText = QStringLiteral("خطا در بروزرسانی لیست تماشا");
    static inline const QString InvalidLinkText = QStringLiteral("لینک دریافتی نامعتبر است.");
    static inline const QString OpenFailedText = QStringLiteral("خطا در باز کردن لینک زیرنویس: ");
    static inline const QString UnsupportedFormatText = QStringLiteral("فرمت فایل پشتیبانی نمی‌شود.");

    explicit TitleScreenModel(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override { reload(); }

    qint64 animeId() const { return m_animeId; }
    void setAnimeId(qint64 id);
    QString animeTitle() const { return m_animeTitle; }
    void setAnimeTitle(const QString &title);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool hasDetail() const { return m_detail.has_value(); }
    QString barTitle() const;
    QString name() const;
    QString posterUrl() const;
    QString yearText() const;
    QString airStatus() const;
    QString ratingText() const;
    QString story() const;
    QStringList genres() const;
    QVariantList related() const { return m_related; }
    QVariantList fileGroups() const { return m_fileGroups; }
    bool inWatchlist() const { return m_inWatchlist; }
    bool watchlistBusy() const { return m_watchlistBusy; }
    bool heartShown() const { return m_heartShown; }

    // The files of season `season` of group `group`, or with `season` -1 the group's plain links;
    // none when there is no such part.
    QList<AnimeDetail::File> filesOf(int group, int season) const;

    // What the player remembers of the file at `url`: watched (past 90 % or to its end), or how
    // far it was played; a file never played is neither.
    ResumePositions::Mark markOf(const QString &url) const;
    // Reads the marks again: the screen is shown again after the player.
    Q_INVOKABLE void refreshMarks();

    // How many related titles a row of `width` holds: one per 180, from 2 to 10.
    Q_INVOKABLE static int relatedColumns(qreal width);

    // Starts a new load in place of the current one; the screen follows the newest.
    Q_INVOKABLE void reload();
    // The heart: adds the title to the watchlist or removes it; a press while a change runs, or
    // before a record is held, does nothing.
    Q_INVOKABLE void toggleWatchlist();
    Q_INVOKABLE void openGenre(int index);
    Q_INVOKABLE void openRelated(int index);

    // A press on a file row: a message, the choice dialog (methodAsked) or the system's browser.
    Q_INVOKABLE void pressFile(const QString &label, const QString &url);
    // The two choices of the dialog.
    Q_INVOKABLE void playOnline(const QString &url);
    Q_INVOKABLE void download(const QString &url);

signals:
    void inputChanged();
    void stateChanged();
    void fileGroupsChanged();
    void watchlistChanged();
    void heartShownChanged();
    // The files' watched marks may have changed; the open sections' lists read them again.
    void marksChanged();
    // A text for the snack bar.
    void message(const QString &text);
    // Ask how to use the file at `url`; "پخش آنلاین" is offered only when `playable`.
    void methodAsked(const QString &url, bool playable);

private:
    // What a fetch ends in when it does not fail: the record, or nothing when the catalogue sent
    // JSON null (or there was nothing to ask for); or no title by the name the screen was opened
    // with, which the screen tells apart from a failure by this type, never by a failure's text.
    struct Fetched
    {
        std::optional<AnimeDetail> detail;
        bool noSuchTitle = false;
    };
    enum class LoadEnd { Answered, NoSuchTitle };

    // The record held, or one without any member (every fallback) when there is none.
    const AnimeDetail &shown() const;
    // Holds a newly arrived record, with the lists the view reads built from it once.
    void hold(std::optional<AnimeDetail> detail);
    // Tells the history and reads the watchlist, for a logged-in user; `after` runs when both are done.
    void checkLists(quint64 generation, const std::function<void()> &after);
    void updateHeart();

    qint64 m_animeId = 0;
    QString m_animeTitle;
    bool m_loading = false;
    QString m_errorText;
    std::optional<AnimeDetail> m_detail;
    // The view's maps of m_detail, built when it arrives: QML reads them often. The file groups'
    // maps hold names and counts only, never a map per file.
    QVariantList m_related;
    QVariantList m_fileGroups;
    bool m_inWatchlist = false;
    bool m_watchlistBusy = false;
    bool m_heartShown = false;
    // The player's marks, by ResumePositions::key().
    QHash<QString, ResumePositions::Mark> m_marks;
    quint64 m_loadGeneration = 0;
    // Holds the running load's history and watchlist calls: deleting it abandons them.
    QPointer<QObject> m_listCalls;
};
