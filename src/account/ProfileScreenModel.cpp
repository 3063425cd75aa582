#include "ProfileScreenModel.h"

#include "Clock.h"
#include "Config.h"
#include "Durations.h"
#include "Navigation.h"
#include "SecureStore.h"
#include "SessionStore.h"
#include "api/AccountClient.h"
#include "platform/Launcher.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcProfile, "zorvane.profile")

namespace {

using Answer = std::optional<AccountProfile>;

QVariantMap row(const QString &label, const QString &value, bool pro = false)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("value"), value }, { QStringLiteral("pro"), pro } };
}

// The stored token, read again from the secure store rather than taken from memory. When the store
// could not be reached at start-up, the login lives in memory only, and that is where it is.
Future<std::optional<QString>> storedToken()
{
    if (SecureStore::isMemoryOnly())
        return readyFuture<std::optional<QString>>(SessionStore::instance()->token());
    return SecureStore::read(SessionStore::TokenKey);
}

}

ProfileScreenModel::ProfileScreenModel(QObject *parent) : QObject(parent)
{
    loadProfile();
}

void ProfileScreenModel::loadProfile()
{
    onReady(storedToken(), this, [this](const Result<std::optional<QString>> &token) {
        if (!token)
            return fail(token.failure());
        if (!token.value())
            return fail(Failure::token(NoTokenMessage));
        // However fast the server answers, the placeholder stays for the minimum loading time.
        const QFuture<Done> minimum
                = Clock::instance()->delay(Durations::ProfileMinimumLoading).then([] { return Done {}; });
        onReady(whenBoth(AccountClient::fetchProfile(*token.value()), minimum), this,
                [this](const std::pair<Result<Answer>, Done> &both) {
                    const Result<Answer> &answer = both.first;
                    if (!answer)
                        return fail(answer.failure());
                    if (!answer.value()) {
                        m_look = Empty;
                        emit lookChanged();
                        return;
                    }
                    m_profile = *answer.value();
                    m_look = Loaded;
                    emit lookChanged();
                });
    });
}

void ProfileScreenModel::fail(const Failure &failure)
{
    qCDebug(lcProfile).noquote() << "Profile could not load:" << failure.textForm();
    m_errorText = LoadFailedLead + failure.textForm();
    m_look = Failed;
    emit lookChanged();
    // Only a refused or missing token sends the user back to log in; other failures just show.
    if (failure.isToken() && !m_reloginDialogShown) {
        m_reloginDialogDue = true;
        emit reloginDialogDueChanged();
    }
}

QString ProfileScreenModel::userName() const
{
    const std::optional<QString> name = m_profile ? m_profile->userName : std::nullopt;
    return name.value_or(QStringLiteral("نام کاربری نامشخص"));
}

QString ProfileScreenModel::email() const
{
    const std::optional<QString> email = m_profile ? m_profile->email : std::nullopt;
    return email.value_or(QStringLiteral("ایمیل نامشخص"));
}

QVariantList ProfileScreenModel::rows() const
{
    if (!m_profile)
        return {};
    const AccountProfile &p = *m_profile;
    QVariantList rows;
    rows.append(row(QStringLiteral("وضعیت تأیید حساب:"),
                    p.verified ? QStringLiteral("تأیید شده") : QStringLiteral("تأیید نشده")));
    rows.append(row(QStringLiteral("وضعیت اشتراک:"),
                    p.pro ? QStringLiteral("اشتراک حرفه\u200Cای") : QStringLiteral("اشتراک رایگان"), p.pro));
    rows.append(row(QStringLiteral("اشتراک:"), p.subscribed ? QStringLiteral("فعال") : QStringLiteral("غیرفعال")));
    if (p.expiresAt)
        rows.append(row(QStringLiteral("تاریخ انقضا:"), *p.expiresAt));
    rows.append(row(QStringLiteral("تاریخ ثبت\u200Cنام:"), p.createdAt.value_or(QStringLiteral("نامشخص"))));
    return rows;
}

void ProfileScreenModel::reloginDialogShown()
{
    m_reloginDialogShown = true;
    if (!m_reloginDialogDue)
        return;
    m_reloginDialogDue = false;
    emit reloginDialogDueChanged();
}

void ProfileScreenModel::endSession()
{
    if (m_ending)
        return; // one answer is enough; a second would replace the welcome screen again
    m_ending = true;
    // The welcome screen follows whether or not the store could delete the keys: the login is
    // dropped from memory at once, and a stale stored one lapses on its own.
    onReady(SessionStore::instance()->clear(), this,
            [](const Result<Done> &) { Navigation::instance()->replace(Screens::welcome()); });
}

void ProfileScreenModel::openDownloadPage()
{
    // Only a web address is handed to the system: never a local file or another program's scheme.
    if (!Launcher::openWebUrl(QUrl(Config::instance()->downloadPageUrl())))
        emit message(CannotOpenWebsite);
}
