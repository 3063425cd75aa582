#pragma once

#include "AccountFormModel.h"

// The log-in form of the welcome screen. Fields are kept exactly as typed and checked only when
// the user asks to log in.
class LoginFormModel : public AccountFormModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    // The fields' validation messages from the last press of "ورود"; empty when the field passed.
    Q_PROPERTY(QString identifierError READ identifierError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)

public:
    explicit LoginFormModel(QObject *parent = nullptr);

    QString identifier() const { return m_identifier; }
    QString password() const { return m_password; }
    QString identifierError() const { return m_identifierError; }
    QString passwordError() const { return m_passwordError; }
    void setIdentifier(const QString &identifier);
    void setPassword(const QString &password);

    // "ورود": validates both fields together and logs in when both pass. False when a field
    // failed (the view then takes the user to it).
    Q_INVOKABLE bool submit();
    // "فراموشی رمز عبور؟": works while a log-in runs, too.
    Q_INVOKABLE void openPasswordReset();

signals:
    void fieldsChanged();
    void errorsChanged();

protected:
    Step stepAfter(const AccountOutcome &outcome) override;

private:
    QString m_identifier;
    QString m_password;
    QString m_identifierError;
    QString m_passwordError;
};
