#pragma once

#include "AccountFormModel.h"

#include <QPointer>

// The e-mail verification screen: the six-digit code the server mailed, and a resend that opens
// only after a countdown. The countdown runs on the Clock and ends with the model, and so with the
// screen.
class EmailVerificationScreenModel : public AccountFormModel
{
    Q_OBJECT
    QML_ELEMENT
    // Where the code was sent; set once when the screen is built.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY codeErrorChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY countdownChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY countdownChanged)
    // The resend control: open once the countdown is over and no request runs.
    Q_PROPERTY(bool canResend READ canResend NOTIFY canResendChanged)

public:
    static constexpr int CountdownSeconds = 300;

    // "ارسال مجدد کد در 05:00" while seconds are left, "ارسال مجدد کد" at 0.
    static QString resendLabelFor(int secondsLeft);

    explicit EmailVerificationScreenModel(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString codeError() const { return m_codeError; }
    int secondsLeft() const { return m_secondsLeft; }
    QString resendLabel() const { return resendLabelFor(m_secondsLeft); }
    bool canResend() const { return m_secondsLeft == 0 && !busy(); }

    // "تأیید". False when the code failed its check.
    Q_INVOKABLE bool verify();
    // "ارسال مجدد کد"; nothing while the countdown runs.
    Q_INVOKABLE void resend();

signals:
    void emailChanged();
    void codeChanged();
    void codeErrorChanged();
    void countdownChanged();
    void canResendChanged();

protected:
    Step stepAfter(const AccountOutcome &outcome) override;

private:
    void restartCountdown();
    void scheduleTick();
    void tick();

    QString m_email;
    QString m_code;
    QString m_codeError;
    int m_secondsLeft = CountdownSeconds;
    QPointer<QObject> m_tick; // the pending tick; deleting it cancels it
};
