/*
 * Checks the two log-in fields, sends them and picks the next screen from the outcome. submit()
 * sets both error texts before it decides, so two empty fields are reported by one press. A
 * refused log-in stays on the form.
 */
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
    // Only emptiness is tested: a single space passes and goes to the server as typed.
    m_identifierError = m_identifier.isEmpty() ? QStringLiteral("لطفا ایمیل یا نام کاربری را وارد کنید.") : QString();
    m_passwordError = m_password.isEmpty() ? QStringLiteral("لطفا رمز عبور را وارد کنید.") : QString();
    emit errorsChanged();
    if (!m_identifierError.isEmpty() || !m_passwordError.isEmpty())
        return false;

    run(AccountClient::login(m_identifier, m_password));
    return true;
}

AccountFormModel::Step LoginFormModel::stepAfter(const AccountOutcome &outcome)
{
    switch (outcome.kind) {
    case AccountOutcome::Kind::LoggedIn:
        // The shell takes the welcome screen's place: there is no way back to logging in.
        return Step::saveLoginThenMoveOn([] { Navigation::instance()->replace(Screens::mainShell()); });
    // This kind arises only when the identifier sent holds an "@", so the next screen receives an
    // e-mail address. An inactive account entered by user name is an ordinary refusal and stays
    // here.
    case AccountOutcome::Kind::VerificationNeeded:
        return Step::moveOn([email = outcome.identifier] {
            Navigation::instance()->push(Screens::emailVerification(email));
        });
    default:
        return Step::stay();
    }
}

void LoginFormModel::openPasswordReset()
{
    Navigation::instance()->push(Screens::passwordReset());
}
