#pragma once

#include "AccountFormModel.h"
#include "PasswordResetStage.h"

#include <optional>

// The password reset screen: the address to send a code to, the code, then the new password. The
// e-mail stays through all three; the reset token lives from an accepted code until the screen
// closes or the reset starts over.
class PasswordResetScreenModel : public AccountFormModel
{
    Q_OBJECT
    QML_ELEMENT
    // The stage as its position: 0 e-mail, 1 code, 2 new password.
    Q_PROPERTY(int stageIndex READ stageIndex NOTIFY stageChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    // Validation messages of each stage's field from its last press; empty when it passed.
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY errorsChanged)
    Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY errorsChanged)
    // The code stage's instruction, naming the address as typed.
    Q_PROPERTY(QString codeInstruction READ codeInstruction NOTIFY fieldsChanged)

public:
    static constexpr int MinimumPasswordLength = 6;

    explicit PasswordResetScreenModel(QObject *parent = nullptr);

    PasswordResetStage stage() const { return m_stage; }
    int stageIndex() const { return static_cast<int>(m_stage); }
    QString email() const { return m_email; }
    QString code() const { return m_code; }
    QString newPassword() const { return m_newPassword; }
    QString emailError() const { return m_emailError; }
    QString codeError() const { return m_codeError; }
    QString newPasswordError() const { return m_newPasswordError; }
    QString codeInstruction() const;
    const std::optional<QString> &resetToken() const { return m_resetToken; }
    void setEmail(const QString &email);
    void setCode(const QString &code);
    void setNewPassword(const QString &password);

    // The current stage's button: checks that stage's field only, then sends its request. False
    // when the field failed.
    Q_INVOKABLE bool submit();

signals:
    void stageChanged();
    void fieldsChanged();
    void errorsChanged();

protected:
    Step stepAfter(const AccountOutcome &outcome) override;

private:
    void startOver();
    void setStage(PasswordResetStage stage);

    PasswordResetStage m_stage = PasswordResetStage::enterEmail;
    QString m_email;
    QString m_code;
    QString m_newPassword;
    QString m_emailError;
    QString m_codeError;
    QString m_newPasswordError;
    std::optional<QString> m_resetToken;
};
