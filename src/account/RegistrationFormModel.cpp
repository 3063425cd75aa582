/*
 * Checks the three registration fields together, creates the account and passes its address on to
 * the verification screen. Registering does not log the user in: no login is saved here, and the
 * session token arrives only when the mailed code is verified.
 */
#include "RegistrationFormModel.h"

#include "AccountRules.h"
#include "Navigation.h"

RegistrationFormModel::RegistrationFormModel(QObject *parent) : AccountFormModel(parent) { }

void RegistrationFormModel::setEmail(const QString &email)
{
    if (assign(m_email, email))
        emit fieldsChanged();
}

void RegistrationFormModel::setUsername(const QString &username)
{
    if (assign(m_username, username))
        emit fieldsChanged();
}

void RegistrationFormModel::setPassword(const QString &password)
{
    if (assign(m_password, password))
        emit fieldsChanged();
}

bool RegistrationFormModel::submit()
{
    if (busy())
        return true;
    m_emailError = AccountRules::emailError(m_email);
    // The minimum itself passes: two characters fail, three are enough.
    m_usernameError = m_username.size() < MinimumUsernameLength ? QStringLiteral("نام کاربری باید حداقل 3 حرف باشد.")
                                                                 : QString();
    m_passwordError = m_password.size() < MinimumPasswordLength ? QStringLiteral("رمز عبور باید حداقل 6 حرف باشد.")
                                                                 : QString();
    // Emitted when all fields pass too, so messages left from an earlier press disappear before
    // the request starts.
    emit errorsChanged();
    if (!m_emailError.isEmpty() || !m_usernameError.isEmpty() || !m_passwordError.isEmpty())
        return false;

    run(AccountClient::registerAccount(m_email, m_username, m_password));
    return true;
}

AccountFormModel::Step RegistrationFormModel::stepAfter(const AccountOutcome &outcome)
{
    if (outcome.kind != AccountOutcome::Kind::Registered)
        return Step::stay();
    // The address comes from the outcome, which carries the one sent with the request, so it stays
    // right even if the e-mail field has been edited since.
    return Step::moveOn([email = outcome.identifier] {
        Navigation::instance()->push(Screens::emailVerification(email));
    });
}
