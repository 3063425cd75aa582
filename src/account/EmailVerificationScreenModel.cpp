/*
 * Runs e-mail verification from two sides: a countdown that gates the resend, and two account
 * requests whose outcomes stepAfter() turns into the next step. An accepted code saves the login
 * and leaves for the main shell. A newly sent code restarts the countdown, so a refused resend
 * leaves the control open for another try.
 */
#include "EmailVerificationScreenModel.h"

#include "AccountRules.h"
#include "Clock.h"
#include "Navigation.h"

QString EmailVerificationScreenModel::resendLabelFor(int secondsLeft)
{
    if (secondsLeft <= 0)
        return QStringLiteral("ارسال مجدد کد");
    // Pads each part to two digits: 65 seconds gives 1 and 5, shown as 01:05.
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("ارسال مجدد کد در ") + twoDigits(secondsLeft / 60) + QLatin1Char(':')
            + twoDigits(secondsLeft % 60);
}

EmailVerificationScreenModel::EmailVerificationScreenModel(QObject *parent) : AccountFormModel(parent)
{
    // canResend() also reads busy(), so a change of busy must be announced as a change of
    // canResend, or a view bound to it would keep the old value.
    connect(this, &AccountFormModel::busyChanged, this, &EmailVerificationScreenModel::canResendChanged);
    restartCountdown();
}

void EmailVerificationScreenModel::setEmail(const QString &email)
{
    if (assign(m_email, email))
        emit emailChanged();
}

void EmailVerificationScreenModel::setCode(const QString &code)
{
    if (assign(m_code, code))
        emit codeChanged();
}

bool EmailVerificationScreenModel::verify()
{
    // A press while a request runs sends nothing, yet returns true, because false is kept for a
    // code that failed its check.
    if (busy())
        return true;
    m_codeError = AccountRules::codeError(m_code);
    emit codeErrorChanged();
    if (!m_codeError.isEmpty())
        return false;

    run(AccountClient::verifyEmail(m_email, m_code));
    return true;
}

void EmailVerificationScreenModel::resend()
{
    if (!canResend())
        return;
    run(AccountClient::resendVerification(m_email));
}

AccountFormModel::Step EmailVerificationScreenModel::stepAfter(const AccountOutcome &outcome)
{
    switch (outcome.kind) {
    case AccountOutcome::Kind::LoggedIn:
        // The shell alone: the welcome screen and this one are behind the user for good.
        return Step::saveLoginThenMoveOn([] { Navigation::instance()->clear(Screens::mainShell()); });
    case AccountOutcome::Kind::CodeSent:
        return Step::stay([this] { restartCountdown(); });
    default:
        return Step::stay();
    }
}

void EmailVerificationScreenModel::restartCountdown()
{
    // Cancels a tick still pending; otherwise two chains would run and the count would fall twice
    // a second. On the first call the pointer is null and the delete does nothing.
    delete m_tick;
    m_secondsLeft = CountdownSeconds;
    emit countdownChanged();
    emit canResendChanged();
    scheduleTick();
}

void EmailVerificationScreenModel::scheduleTick()
{
    // A chain of one-second timers rather than one periodic timer, so that the Clock alone decides
    // when a second has passed.
    m_tick = Clock::instance()->schedule(1000, this, [this] { tick(); });
}

void EmailVerificationScreenModel::tick()
{
    if (m_secondsLeft < 1)
        return;
    --m_secondsLeft;
    emit countdownChanged();
    // Going from 2 to 1 leaves canResend() false, so only the step to 0 announces it, and that
    // step also ends the chain.
    if (m_secondsLeft == 0)
        emit canResendChanged();
    else
        scheduleTick();
}
