#include "LoginFormModel.h"

#include "Navigation.h"

LoginFormModel::LoginFormModel(QObject *parent) : AccountFormModel(parent) { }

void LoginFormModel::setIdentifier(const QString &identifier)
{
    if (assign(m_identifier, identifier))
        emit fieldsChanged();
}

void LoginFormModel::setPassword(const QString &password)
{
    if (assign(m_password, password))
        emit fieldsChanged();
}

bool LoginFormModel::submit()
{
    if (busy())
        return true;
    m_identifierError = m_identifier.isEmpty() ? QStringLiteral("لطفا ایمیل یا نام کاربری را وارد کنید.") : QString();
    m_passwordError = m_password.isEmpty() ? QStringLiteral("لطفا رمز عبور را وارد کنید.") : QString();
    emit errorsChanged();
    if (!m_identifierError.isEmpty() || !m_passwordError.isEmpty())
        return false;

    run(AccountClient::login(m_identifier, m_password), [this](const AccountOutcome &outcome) {
        using FollowUp = AccountOutcome::FollowUp;
        if (outcome.followUp == FollowUp::SaveLoginThenReplaceWithShell)
            saveLoginThen(outcome, [] { Navigation::instance()->replace(Screens::mainShell()); });
        else if (outcome.followUp == FollowUp::OpenEmailVerification)
            Navigation::instance()->push(Screens::emailVerification(outcome.identifier));
    });
    return true;
}

void LoginFormModel::openPasswordReset()
{
    Navigation::instance()->push(Screens::passwordReset());
}
