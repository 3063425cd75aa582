#pragma once

#include "EpisodeQueue.h"
#include "ProgramWide.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Every screen the navigation stack can show. A key is also the name of the screen's view
// (StartScreen → StartScreen.qml), so a screen's name is written once, here.
namespace Screen {
Q_NAMESPACE
QML_ELEMENT

enum Id {
    StartScreen,
    UpdateScreen,
    WelcomeScreen,
    MainShell,
    SettingsScreen,
    EmailVerificationScreen,
    PasswordResetScreen,
    TitleScreen,
    SectionGridScreen,
    GenreScreen,
    PlayerScreen,
    DownloadScreen,
    PolicyTextPage,
};
Q_ENUM_NS(Id)

// The view that shows `screen`.
QString viewName(Id screen);
}

// A screen with the properties it is opened with.
struct ScreenRequest
{
    Screen::Id screen;
    QVariantMap properties;
};

// The properties each screen takes, built in one place so a screen's inputs are spelled once.
namespace Screens {
// `restarted`: the screen replaces one whose session check failed, and pauses before checking.
ScreenRequest start(bool restarted = false);
ScreenRequest update(const QString &updateText, const QString &installerUrl, const QString &sha256);
ScreenRequest welcome();
ScreenRequest mainShell();
ScreenRequest settings();
// `email`: where the code was sent, as typed; it is sent back with the code.
ScreenRequest emailVerification(const QString &email);
ScreenRequest passwordReset();
// One title by its anime id; `title` is shown until the title's record arrives and may be empty.
ScreenRequest title(qint64 animeId, const QString &title = QString());
// Every title of a catalogue path ("/archive/latest", "/genre/action", ...) under a section title.
ScreenRequest sectionGrid(const QString &cataloguePath, const QString &sectionTitle);
// Every title of one genre: its slug (the lower-cased name with "-" for spaces) and its name.
ScreenRequest genre(const QString &slug, const QString &name);
// Plays one media file from its URL.
ScreenRequest player(const QString &url);
// Plays the queue's current episode, then the ones after it.
ScreenRequest player(const EpisodeQueue &queue);
// Downloads one file from its URL under a file name already made safe for the download folder.
ScreenRequest download(const QString &url, const QString &fileName);
// A long text of the information pages (the terms, the privacy policy) under its title.
ScreenRequest policyText(const QString &title, const QString &text);
}

// The program's single navigation stack, as requests: screens and their models ask for moves
// here, and the window's stack carries them out. Nothing below the window knows how.
class Navigation : public QObject, public ProgramWide<Navigation>
{
    Q_OBJECT

public:
    enum class Move {
        Push,
        Replace, // in place of the top screen
        Clear,   // every screen removed, then this one shown alone
        Pop,
        Back, // Esc, Alt+Left, the mouse's back button: pops unless the top screen refuses
    };
    Q_ENUM(Move)

    explicit Navigation(QObject *parent = nullptr);

    void push(const ScreenRequest &request) { emitRequest(Move::Push, request); }
    void replace(const ScreenRequest &request) { emitRequest(Move::Replace, request); }
    void clear(const ScreenRequest &request) { emitRequest(Move::Clear, request); }

    // The same moves for views, which name a screen and pass its properties themselves.
    Q_INVOKABLE void push(Screen::Id screen, const QVariantMap &properties = {});
    Q_INVOKABLE void replace(Screen::Id screen, const QVariantMap &properties = {});
    Q_INVOKABLE void clear(Screen::Id screen, const QVariantMap &properties = {});
    Q_INVOKABLE void pop();
    Q_INVOKABLE void back();

signals:
    // `view` is empty for Pop and Back.
    void requested(Navigation::Move move, const QString &view, const QVariantMap &properties);

private:
    void emitRequest(Move move, const ScreenRequest &request);
};
