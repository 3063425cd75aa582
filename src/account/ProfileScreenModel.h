#pragma once

#include "AccountProfile.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The profile page of the main shell: the account as the server describes it, read once when the
// page is made (never faster than the minimum loading time), the log-out and the download page.
class ProfileScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Look look READ look NOTIFY lookChanged)
    // In the failed look: "خطا در بارگذاری اطلاعات: " and the failure's text form.
    Q_PROPERTY(QString errorText READ errorText NOTIFY lookChanged)
    // In the profile look: the panel's name and e-mail, with their stand-ins when the server sent none.
    Q_PROPERTY(QString userName READ userName NOTIFY lookChanged)
    Q_PROPERTY(QString email READ email NOTIFY lookChanged)
    // The details column, in order: { "label", "value", "pro" }; "pro" marks the paid plan's value.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY lookChanged)
    // The server refused the token (or none is stored) and the user has not been told yet.
    Q_PROPERTY(bool reloginDialogDue READ reloginDialogDue NOTIFY reloginDialogDueChanged)

public:
    enum Look {
        Loading,
        Failed,
        Empty, // the server answered, but with nothing about the account
        Loaded,
    };
    Q_ENUM(Look)

    static inline const QString NoTokenMessage = QStringLiteral("توکن یافت نشد. لطفا مجدد لاگین کنید.");
    static inline const QString LoadFailedLead = QStringLiteral("خطا در بارگذاری اطلاعات: ");
    static inline const QString CannotOpenWebsite = QStringLiteral("امکان باز کردن وب\u200Cسایت وجود ندارد.");

    // Starts reading the account at once.
    explicit ProfileScreenModel(QObject *parent = nullptr);

    Look look() const { return m_look; }
    QString errorText() const { return m_errorText; }
    QString userName() const;
    QString email() const;
    QVariantList rows() const;
    bool reloginDialogDue() const { return m_reloginDialogDue; }
    const std::optional<AccountProfile> &profile() const { return m_profile; }

    // The view opened the re-login dialog; it is never due again on this page.
    Q_INVOKABLE void reloginDialogShown();
    // The re-login dialog's "تایید", and the log-out after the user confirmed it: the login is
    // forgotten, then the welcome screen takes the shell's place (unless the page is gone by then).
    Q_INVOKABLE void endSession();
    Q_INVOKABLE void logOut() { endSession(); }
    // Opens the program's download page in the browser; a message when the system cannot.
    Q_INVOKABLE void openDownloadPage();

signals:
    void lookChanged();
    void reloginDialogDueChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    void loadProfile();
    void fail(const Failure &failure);

    Look m_look = Loading;
    QString m_errorText;
    std::optional<AccountProfile> m_profile;
    bool m_reloginDialogDue = false;
    bool m_reloginDialogShown = false;
    bool m_ending = false;
};
