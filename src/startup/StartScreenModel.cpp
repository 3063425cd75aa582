/*
 * Runs the start sequence as a chain of asynchronous steps: website, update manifest, stored
 * session, account. Each answer decides whether the next step starts, and the waits are bound to
 * this model, so the chain ends when the screen goes. A failed website check stops it with a
 * status text and leaves the user free to try again. The later steps end by replacing the screen,
 * except that a refused token first waits for the view to close its dialog.
 */
#include "StartScreenModel.h"

#include "AppVersion.h"
#include "Clock.h"
#include "Config.h"
#include "Durations.h"
#include "SessionStore.h"
#include "Navigation.h"
#include "api/AccountClient.h"
#include "api/UpdateManifest.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcStart, "zorvane.start")

namespace {
const QString kChecking = QStringLiteral("در حال بررسی...");
const QString kConnectionProblem = QStringLiteral("مشکل در اتصال به سرور");

QUrl configured(QString (Config::*getter)() const)
{
    // Without a Config the result is an empty URL, so the caller needs no test of its own.
    const Config *config = Config::instance();
    return QUrl(config ? (config->*getter)() : QString());
}
}

StartScreenModel::StartScreenModel(QObject *parent) : QObject(parent), m_statusText(kChecking) { }

QString StartScreenModel::versionText() const
{
    return AppVersion::text();
}

int StartScreenModel::pulseDuration()
{
    return Durations::StartPulse;
}

void StartScreenModel::setRestarted(bool restarted)
{
    if (restarted == m_restarted)
        return;
    m_restarted = restarted;
    emit stateChanged();
}

void StartScreenModel::begin()
{
    // The restarted flag is read here once, so it has to be set before this call; setting it later
    // adds no pause.
    if (m_restarted)
        Clock::instance()->schedule(RestartPause, this, [this] { startCheck(); });
    else
        startCheck();
}

void StartScreenModel::startCheck()
{
    // A second press during a run is dropped. Only checkFailed() clears the flag: the other
    // outcomes leave this screen, and while the refused-token dialog is open a new check stays
    // blocked.
    if (m_running)
        return;
    m_running = true;
    m_checking = true;
    m_statusText = kChecking;
    emit stateChanged();

    onReady(HttpClient::get(configured(&Config::websiteUrl), HttpClient::outsideHeaders(), Durations::StartCheckTimeout),
            this, [this](const Result<HttpResponse> &response) {
                if (!response) {
                    qCDebug(lcStart).noquote() << "Website check failed:" << response.failure().textForm();
                    checkFailed();
                } else if (response.value().status != 200) {
                    // Any status but 200 counts as a failure, a 204 included.
                    qCDebug(lcStart) << "Website check answered" << response.value().status;
                    checkFailed();
                } else {
                    checkForUpdate();
                }
            });
}

void StartScreenModel::checkFailed()
{
    m_running = false;
    m_checking = false;
    m_statusText = kConnectionProblem;
    emit stateChanged();
}

void StartScreenModel::checkForUpdate()
{
    onReady(HttpClient::get(configured(&Config::updateManifestUrl), HttpClient::outsideHeaders(),
                            Durations::StartCheckTimeout),
            this, [this](const Result<HttpResponse> &response) {
                // The result is handed over whole, failure included. Whatever yields no offer
                // leads on to the session check instead of stopping the start.
                const auto offer = UpdateManifest::offerFrom(response, AppVersion::text());
                if (!offer) {
                    checkSession();
                    return;
                }
                Navigation::instance()->replace(Screens::update(offer->updateText, offer->installerUrl, offer->sha256));
            });
}

void StartScreenModel::checkSession()
{
    onReady(SessionStore::instance()->takeLoad(), this, [this](const Result<Done> &loaded) {
        // A failed load is only logged; what the store then says about the login decides the way
        // on.
        if (!loaded)
            qCDebug(lcStart).noquote() << "Could not read the stored session:" << loaded.failure().textForm();
        SessionStore *session = SessionStore::instance();
        if (!session->isLoggedIn()) {
            Navigation::instance()->replace(Screens::welcome());
            return;
        }
        // The token is dereferenced only here, after the login test above has passed.
        onReady(AccountClient::fetchAccount(*session->token()), this, [this](const Result<QJsonObject> &account) {
            if (account) {
                Navigation::instance()->replace(Screens::mainShell());
            } else if (account.failure().isToken()) {
                // Set before the signal, so that a view answering from within its handler is not
                // turned away by authDialogClosed().
                m_awaitingAuthDialog = true;
                emit authRejected(account.failure().message());
            } else {
                qCDebug(lcStart).noquote() << "Session check failed, starting over:" << account.failure().textForm();
                Navigation::instance()->replace(Screens::start(true));
            }
        });
    });
}

void StartScreenModel::authDialogClosed()
{
    if (!m_awaitingAuthDialog)
        return;
    m_awaitingAuthDialog = false;
    // The welcome screen follows even when removing the session fails; the failure is only logged.
    onReady(SessionStore::instance()->clear(), this, [](const Result<Done> &cleared) {
        if (!cleared)
            qCDebug(lcStart).noquote() << "Could not remove the stored session:" << cleared.failure().textForm();
        Navigation::instance()->replace(Screens::welcome());
    });
}
