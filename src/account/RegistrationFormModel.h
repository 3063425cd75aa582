#pragma once

#include "AccountFormModel.h"

// The registration form of the welcome screen. Lengths are counted as typed, spaces included.
class RegistrationFormModel : public AccountFormModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    // Validation messages from the last press of "ثبت‌نام"; empty when the field passed.
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)

public:
    static constexpr int MinimumUsernameLength = 3;
    static constexpr int MinimumPasswordLength = 6;

    explicit RegistrationFormModel(QObject *parent = nullptr);

    QString email() const { return m_email; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString emailError() const { return m_emailError; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }
    void setEmail(const QString &email);
    void setUsername(const QString &username);
    void setPassword(const QString &password);

    // "ثبت‌نام": validates the three fields together and registers when all pass. False when a
    // field failed.
    Q_INVOKABLE bool submit();

signals:
    void fieldsChanged();
    void errorsChanged();

protected:
    Step stepAfter(const AccountOutcome &outcome) override;

private:
    QString m_email;
    QString m_username;
    QString m_password;
    QString m_emailError;
    QString m_usernameError;
    QString m_passwordError;
};
