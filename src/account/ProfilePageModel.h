#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The profile page of the main shell.
class ProfilePageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ProfilePageModel(QObject *parent = nullptr);

    // After the user confirmed "خروج از حساب": the login is forgotten, then the welcome screen
    // takes the shell's place. Nothing happens if the page is gone by then.
    Q_INVOKABLE void logOut();
};
