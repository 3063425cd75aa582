#include "TitleScreenModel.h"

#include "Clock.h"
#include "Durations.h"
#include "FileChoice.h"
#include "Navigation.h"
#include "SessionStore.h"
#include "api/AnimeSummary.h"
#include "api/CatalogueClient.h"
#include "api/ListsClient.h"
#include "platform/Launcher.h"
#include "ui/CardGrid.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcTitle, "zorvane.title")

namespace {

using Detail = std::optional<QJsonObject>;

bool loggedIn()
{
    return SessionStore::instance()->isLoggedIn();
}

// A member that is a string, else nothing (absent, null or another type).
std::optional<QString> stringMember(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonArray arrayMember(const QJsonObject &object, const QString &member)
{
    return object.value(member).toArray();
}

QVariantMap fileTile(const QString &label, const QString &pressLabel, const QString &url, const QString &icon)
{
    return { { QStringLiteral("label"), label },
             { QStringLiteral("pressLabel"), pressLabel },
             { QStringLiteral("url"), url },
             { QStringLiteral("icon"), icon } };
}

void finish(QPromise<Result<Done>> &promise, Result<Done> result)
{
    if (promise.future().isFinished())
        return; // the lists' deadline came first
    promise.addResult(std::move(result));
    promise.finish();
}

} // namespace

TitleScreenModel::TitleScreenModel(QObject *parent) : QObject(parent)
{
    connect(SessionStore::instance(), &SessionStore::changed, this, &TitleScreenModel::updateHeart);
    m_heartShown = loggedIn();
}

void TitleScreenModel::setAnimeId(qint64 id)
{
    if (id == m_animeId)
        return;
    m_animeId = id;
    emit inputChanged();
}

void TitleScreenModel::setAnimeTitle(const QString &title)
{
    if (title == m_animeTitle)
        return;
    m_animeTitle = title;
    emit inputChanged();
    emit stateChanged(); // the title bar falls back on it
}

QString TitleScreenModel::barTitle() const
{
    if (m_detail) {
        if (const auto title = stringMember(*m_detail, QStringLiteral("title")))
            return *title;
    }
    return m_animeTitle;
}

QString TitleScreenModel::name() const
{
    return m_detail ? stringMember(*m_detail, QStringLiteral("title")).value_or(QString()) : QString();
}

QString TitleScreenModel::posterUrl() const
{
    return m_detail ? stringMember(*m_detail, QStringLiteral("poster_url")).value_or(QString()) : QString();
}

QString TitleScreenModel::yearText() const
{
    const QJsonValue year = m_detail ? m_detail->value(QStringLiteral("release_year")) : QJsonValue();
    return year.isUndefined() || year.isNull() ? QStringLiteral("ناشناخته") : AnimeSummary::textForm(year);
}

QString TitleScreenModel::airStatus() const
{
    return m_detail ? stringMember(*m_detail, QStringLiteral("air_status")).value_or(QString()) : QString();
}

QString TitleScreenModel::ratingText() const
{
    const QJsonValue rating = m_detail ? m_detail->value(QStringLiteral("mal_rating")) : QJsonValue();
    return rating.isUndefined() || rating.isNull() ? QStringLiteral("N/A") : AnimeSummary::textForm(rating);
}

QString TitleScreenModel::story() const
{
    const auto story = m_detail ? stringMember(*m_detail, QStringLiteral("story")) : std::nullopt;
    return story.value_or(QStringLiteral("داستان موجود نیست."));
}

QStringList TitleScreenModel::genres() const
{
    QStringList names;
    if (!m_detail)
        return names;
    for (const QJsonValue &genre : arrayMember(*m_detail, QStringLiteral("genre")))
        names.append(genre.toObject().value(QStringLiteral("name")).toString());
    return names;
}

QVariantList TitleScreenModel::related() const
{
    QVariantList cards;
    if (!m_detail)
        return cards;
    for (const QJsonValue &value : arrayMember(*m_detail, QStringLiteral("related_movie"))) {
        const QJsonObject entry = value.toObject();
        const QString poster = stringMember(entry, QStringLiteral("poster_url"))
                                       .value_or(AnimeSummary::text(entry, QStringLiteral("thumbnail_url")));
        cards.append(QVariantMap { { QStringLiteral("title"), AnimeSummary::text(entry, QStringLiteral("title")) },
                                   { QStringLiteral("posterUrl"), poster } });
    }
    return cards;
}

QVariantList TitleScreenModel::fileGroups() const
{
    QVariantList groups;
    if (!m_detail)
        return groups;
    const QJsonObject downloadData = m_detail->value(QStringLiteral("download_data")).toObject();
    for (const QJsonValue &metaValue : arrayMember(downloadData, QStringLiteral("seasons_meta"))) {
        const QJsonObject meta = metaValue.toObject();
        const QJsonObject links = meta.value(QStringLiteral("links")).toObject();
        QVariantList seasons;
        for (const QJsonValue &seasonValue : arrayMember(links, QStringLiteral("season"))) {
            const QJsonObject season = seasonValue.toObject();
            QVariantList files;
            for (const QJsonValue &episodeValue : arrayMember(season, QStringLiteral("episodes"))) {
                const QJsonObject episode = episodeValue.toObject();
                const auto label = stringMember(episode, QStringLiteral("episodes_name"));
                files.append(fileTile(label.value_or(QStringLiteral("فایل")), label.value_or(QString()),
                                      AnimeSummary::text(episode, QStringLiteral("file_url")), QStringLiteral("movie")));
            }
            seasons.append(QVariantMap {
                    { QStringLiteral("name"), stringMember(season, QStringLiteral("seasons_name")).value_or(QStringLiteral("فصل")) },
                    { QStringLiteral("files"), files } });
        }
        // Seasons, when there are any, stand in for the group's plain links.
        QVariantList files;
        if (seasons.isEmpty()) {
            for (const QJsonValue &linkValue : arrayMember(links, QStringLiteral("download_links"))) {
                const QJsonObject link = linkValue.toObject();
                const QString label = AnimeSummary::text(link, QStringLiteral("label"));
                const QString icon = label.contains(QStringLiteral("زیرنویس")) ? QStringLiteral("subtitles")
                                                                              : QStringLiteral("download");
                files.append(fileTile(label, label, AnimeSummary::text(link, QStringLiteral("download_url")), icon));
            }
        }
        groups.append(QVariantMap {
                { QStringLiteral("title"), stringMember(meta, QStringLiteral("title")).value_or(QStringLiteral("فایل‌های دانلود")) },
                { QStringLiteral("seasons"), seasons },
                { QStringLiteral("files"), files } });
    }
    return groups;
}

int TitleScreenModel::relatedColumns(qreal width)
{
    return CardGrid::columns(width);
}

void TitleScreenModel::reload()
{
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_errorText.clear();
    emit stateChanged();

    Future<Detail> fetch;
    if (m_animeId > 0) {
        fetch = CatalogueClient::getAnimeDetail(m_animeId);
    } else if (!m_animeTitle.isEmpty()) {
        fetch = Futures::thenStart(CatalogueClient::findAnimeIdByTitle(m_animeTitle), [](std::optional<qint64> id) {
            if (!id)
                return readyFuture<Detail>(Failure::plain(NotFoundText));
            return CatalogueClient::getAnimeDetail(*id);
        });
    } else {
        fetch = readyFuture<Detail>(Detail());
    }

    // The fetch counts as done once the lists have been told, so the heart is right when the
    // content shows.
    auto fetched = std::make_shared<QPromise<Result<Done>>>();
    fetched->start();
    delete m_listCalls.data(); // a newer load: the older one's list calls are abandoned
    const QDateTime started = Clock::instance()->now();
    onReady(fetch, this, [this, generation, fetched, started](const Result<Detail> &result) {
        if (generation != m_loadGeneration)
            return;
        if (!result) {
            qCDebug(lcTitle).noquote() << "Title could not load:" << result.failure().textForm();
            emit message(LoadFailedMessage);
            finish(*fetched, result.failed<Done>());
            return;
        }
        m_detail = result.value();
        if (!m_detail || !loggedIn()) {
            finish(*fetched, Done {});
            return;
        }
        // The history and watchlist calls have no deadline of their own; they get what is left
        // of the title's: once it has passed, the detail shows and whatever of them still runs
        // is abandoned (their failures never show anyway).
        const qint64 left = Durations::TitleRequestTimeout - started.msecsTo(Clock::instance()->now());
        m_listCalls = new QObject(this);
        Clock::instance()->schedule(std::max<qint64>(left, 0), m_listCalls, [this, fetched] {
            qCDebug(lcTitle) << "Watchlist and history calls abandoned at the title's deadline";
            m_listCalls->deleteLater(); // its own timer is running this
            m_listCalls = nullptr;
            finish(*fetched, Done {});
        });
        checkLists(generation, [fetched] { finish(*fetched, Done {}); });
    });
    const Future<Done> minimum = Clock::instance()->delay(Durations::TitleMinimumLoading).then([] { return Result<Done>(Done {}); });

    onReady(whenBoth(fetched->future(), minimum), this, [this, generation](const auto &both) {
        if (generation != m_loadGeneration)
            return; // a newer load took over
        delete m_listCalls.data(); // done with, and so is its deadline
        const Result<Done> &fetchResult = both.first;
        if (!fetchResult)
            m_errorText = fetchResult.failure().textForm().contains(QStringLiteral("یافت نشد")) ? NotFoundText : LoadErrorText;
        m_loading = false;
        updateHeart();
        emit stateChanged();
    });
}

void TitleScreenModel::checkLists(quint64 generation, const std::function<void()> &after)
{
    // The history entry first, then whether the heart is filled; neither failure shows.
    const QJsonObject detail = *m_detail;
    const auto id = AnimeSummary::integerId(detail.value(QStringLiteral("id")));
    const auto poster = stringMember(detail, QStringLiteral("poster_url"));
    const auto title = stringMember(detail, QStringLiteral("title"));
    const Future<Done> history
            = id && poster && title
            ? ListsClient::addToHistory(*id, *poster, *title)
            : readyFuture<Done>(Failure::plain(QStringLiteral("A title without an id, poster URL or title cannot enter the history")));
    QObject *scope = m_listCalls;
    onReady(history, scope, [this, scope, generation, id, after](const Result<Done> &added) {
        if (!added)
            qCDebug(lcTitle).noquote() << "Could not add to history:" << added.failure().textForm();
        onReady(ListsClient::getWatchlist(), scope, [this, generation, id, after](const Result<QList<ListEntry>> &entries) {
            if (!entries) {
                qCDebug(lcTitle).noquote() << "Could not fetch watchlist status:" << entries.failure().textForm();
            } else if (generation == m_loadGeneration) {
                const bool in = id && ListsClient::idsOf(entries.value()).contains(*id);
                if (in != m_inWatchlist) {
                    m_inWatchlist = in;
                    emit watchlistChanged();
                }
            }
            after();
        });
    });
}

void TitleScreenModel::updateHeart()
{
    const bool shown = loggedIn();
    if (shown == m_heartShown)
        return;
    m_heartShown = shown;
    emit heartShownChanged();
}

void TitleScreenModel::toggleWatchlist()
{
    if (!m_detail || m_watchlistBusy)
        return;
    m_watchlistBusy = true;
    emit watchlistChanged();

    const auto id = AnimeSummary::integerId(m_detail->value(QStringLiteral("id")));
    const auto poster = stringMember(*m_detail, QStringLiteral("poster_url"));
    const auto title = stringMember(*m_detail, QStringLiteral("title"));
    const bool wasIn = m_inWatchlist;
    Future<Done> change;
    if (!id || !poster || !title)
        change = readyFuture<Done>(Failure::plain(QStringLiteral("A title without an id, poster URL or title cannot be marked")));
    else if (wasIn)
        change = ListsClient::removeFromWatchlist(*id);
    else
        change = ListsClient::addToWatchlist(*id, *poster, *title);

    onReady(change, this, [this, wasIn](const Result<Done> &done) {
        if (done) {
            m_inWatchlist = !wasIn;
            emit message(wasIn ? RemovedText : AddedText);
        } else {
            qCDebug(lcTitle).noquote() << "Watchlist change failed:" << done.failure().textForm();
            emit message(WatchlistFailedText);
        }
        m_watchlistBusy = false;
        emit watchlistChanged();
    });
}

void TitleScreenModel::openGenre(int index)
{
    const QStringList names = genres();
    if (index < 0 || index >= names.size())
        return;
    Navigation::instance()->push(Screens::genre(CatalogueClient::genreSlug(names.at(index)), names.at(index)));
}

void TitleScreenModel::openRelated(int index)
{
    const QJsonArray entries = m_detail ? arrayMember(*m_detail, QStringLiteral("related_movie")) : QJsonArray();
    if (index < 0 || index >= entries.size())
        return;
    const QJsonObject entry = entries.at(index).toObject();
    auto id = AnimeSummary::integerId(entry.value(QStringLiteral("id")));
    if (!id)
        id = AnimeSummary::integerId(entry.value(QStringLiteral("videos_id")));
    // Only a title without either id is looked up by its name.
    if (id)
        Navigation::instance()->push(Screens::title(*id));
    else
        Navigation::instance()->push(Screens::title(0, AnimeSummary::text(entry, QStringLiteral("title"))));
}

void TitleScreenModel::pressFile(const QString &label, const QString &url)
{
    switch (FileChoice::pressAction(label, url)) {
    case FileChoice::Press::InvalidLink:
        emit message(InvalidLinkText);
        return;
    case FileChoice::Press::AskPlayOrDownload:
        emit methodAsked(url, true);
        return;
    case FileChoice::Press::AskDownloadOnly:
        emit methodAsked(url, false);
        return;
    case FileChoice::Press::OpenOutside:
        if (!Launcher::openWebUrl(QUrl(url)))
            emit message(OpenFailedText + url);
        return;
    }
}

void TitleScreenModel::playOnline(const QString &url)
{
    if (!FileChoice::canPlay(url)) {
        emit message(UnsupportedFormatText);
        return;
    }
    Navigation::instance()->push(Screens::player(url));
}

void TitleScreenModel::download(const QString &url)
{
    Navigation::instance()->push(Screens::download(url, FileChoice::downloadFileName(url)));
}
