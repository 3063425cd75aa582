/*
 * Leads a password reset through its three stages, with one submit() that acts on the current
 * stage. The stage moves on only in stepAfter(), once the server has accepted the request, so a
 * failed check or a refusal leaves the user where they were. The token from an accepted code is
 * kept for the last request, and an expired reset goes back to the first stage.
 */
#include "PasswordResetScreenModel.h"

#include "AccountRules.h"
#include "Navigation.h"


QString textForm(PasswordResetStage stage)
{
    switch (stage) {
    case PasswordResetStage::enterEmail:
        return QStringLiteral("PasswordResetStage.enterEmail");
    case PasswordResetStage::enterCode:
        return QStringLiteral("PasswordResetStage.enterCode");
    case PasswordResetStage::enterNewPassword:
        return QStringLiteral("PasswordResetStage.enterNewPassword");
    }
    // Reached only by a value outside the enum. Leaving out a default label lets the compiler warn
    // when a new stage has no case.
    return {};
}

PasswordResetScreenModel::PasswordResetScreenModel(QObject *parent) : AccountFormModel(parent) { }

QString PasswordResetScreenModel::codeInstruction() const
{
    return QStringLiteral("کد ۶ رقمی ارسال شده به ") + m_email + QStringLiteral(" را وارد کنید.");
}

void PasswordResetScreenModel::setEmail(const QString &email)
{
    if (assign(m_email, email))
        emit fieldsChanged();
}

void PasswordResetScreenModel::setCode(const QString &code)
{
    if (assign(m_code, code))
        emit fieldsChanged();
}

void PasswordResetScreenModel::setNewPassword(const QString &password)
{
    if (assign(m_newPassword, password))
        emit fieldsChanged();
}

void PasswordResetScreenModel::setStage(PasswordResetStage stage)
{
    if (assign(m_stage, stage))
        emit stageChanged();
}

bool PasswordResetScreenModel::submit()
{
    if (busy())
        return true;
    // Only the current stage's message is rewritten; those of the other stages keep their last
    // value until their own press or startOver().
    switch (m_stage) {
    case PasswordResetStage::enterEmail:
        m_emailError = AccountRules::emailError(m_email);
        emit errorsChanged();
        if (!m_emailError.isEmpty())
            return false;
        run(AccountClient::requestPasswordReset(m_email));
        return true;
    case PasswordResetStage::enterCode:
        m_codeError = AccountRules::codeError(m_code);
        emit errorsChanged();
        if (!m_codeError.isEmpty())
            return false;
        run(AccountClient::verifyResetCode(m_email, m_code));
        return true;
    case PasswordResetStage::enterNewPassword:
        // size() counts UTF-16 units, not visible characters: five letters fail, six spaces pass,
        // and an emoji that takes a surrogate pair counts as two.
        m_newPasswordError = m_newPassword.size() < MinimumPasswordLength
                ? QStringLiteral("رمز عبور باید حداقل ۶ حرف باشد.")
                : QString();
        emit errorsChanged();
        if (!m_newPasswordError.isEmpty())
            return false;
        run(AccountClient::setNewPassword(m_resetToken, m_newPassword));
        return true;
    }
    // Every named stage returns above, so this serves only a value outside the enum.
    return false;
}

AccountFormModel::Step PasswordResetScreenModel::stepAfter(const AccountOutcome &outcome)
{
    switch (outcome.kind) {
    case AccountOutcome::Kind::CodeSent:
        return Step::stay([this] { setStage(PasswordResetStage::enterCode); });
    case AccountOutcome::Kind::CodeAccepted:
        return Step::stay([this, resetToken = outcome.resetToken] {
            // Stored before the stage changes, so the token is in place when the last stage
            // appears. It is empty if the server's answer had none, and the final request then
            // sends null for it.
            m_resetToken = resetToken;
            setStage(PasswordResetStage::enterNewPassword);
        });
    // Any of the three requests can end this way, since they share one error mapping: a 400 whose
    // error text names the token.
    case AccountOutcome::Kind::ResetExpired:
        return Step::stay([this] { startOver(); });
    case AccountOutcome::Kind::PasswordChanged:
        // The welcome screen alone, where the user logs in with the new password.
        return Step::moveOn([] { Navigation::instance()->clear(Screens::welcome()); });
    default:
        return Step::stay();
    }
}

void PasswordResetScreenModel::startOver()
{
    // One change: the view never shows the first stage with the later fields still filled.
    m_code.clear();
    m_newPassword.clear();
    m_resetToken.reset();
    m_codeError.clear();
    m_newPasswordError.clear();
    emit fieldsChanged();
    emit errorsChanged();
    // The stage comes last, so whoever reacts to stageChanged finds the later fields already
    // empty. m_email is left alone, and a new code can be requested without typing the address
    // again.
    setStage(PasswordResetStage::enterEmail);
}
