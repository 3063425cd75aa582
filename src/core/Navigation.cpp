/*
 * Turns requests to change screens into one signal carrying the kind of move, the view's name and
 * its opening properties. The functions in Screens build such requests, and push, replace and
 * clear pass them through emitRequest(), while pop and back emit directly because they name no
 * screen. No stack is kept here, so a caller is not told whether the move took place.
 */
#include "Navigation.h"

#include <QMetaEnum>

// Reads the name from the enum's meta-object, so renaming a key also changes the view asked for. A
// value outside the enum gives an empty string, as valueToKey() then returns null.
QString Screen::viewName(Id screen)
{
    return QString::fromLatin1(QMetaEnum::fromType<Id>().valueToKey(screen));
}

namespace Screens {

ScreenRequest start(bool restarted)
{
    if (!restarted)
        return { Screen::StartScreen, {} };
    // The property is passed only when true; otherwise it is left out and the view's own default
    // applies.
    return { Screen::StartScreen, { { QStringLiteral("restarted"), true } } };
}

ScreenRequest update(const QString &updateText, const QString &installerUrl, const QString &sha256)
{
    return { Screen::UpdateScreen,
             { { QStringLiteral("updateText"), updateText },
               { QStringLiteral("installerUrl"), installerUrl },
               { QStringLiteral("sha256"), sha256 } } };
}

ScreenRequest welcome()
{
    return { Screen::WelcomeScreen, {} };
}

ScreenRequest mainShell()
{
    return { Screen::MainShell, {} };
}

ScreenRequest settings()
{
    return { Screen::SettingsScreen, {} };
}

ScreenRequest emailVerification(const QString &email)
{
    return { Screen::EmailVerificationScreen, { { QStringLiteral("email"), email } } };
}

ScreenRequest passwordReset()
{
    return { Screen::PasswordResetScreen, {} };
}

ScreenRequest title(qint64 animeId, const QString &title)
{
    return { Screen::TitleScreen,
             { { QStringLiteral("animeId"), animeId }, { QStringLiteral("animeTitle"), title } } };
}

ScreenRequest sectionGrid(const QString &cataloguePath, const QString &sectionTitle)
{
    return { Screen::SectionGridScreen,
             { { QStringLiteral("cataloguePath"), cataloguePath }, { QStringLiteral("sectionTitle"), sectionTitle } } };
}

ScreenRequest genre(const QString &slug, const QString &name)
{
    return { Screen::GenreScreen, { { QStringLiteral("slug"), slug }, { QStringLiteral("genreName"), name } } };
}

ScreenRequest player(const QString &url)
{
    return { Screen::PlayerScreen, { { QStringLiteral("url"), url } } };
}

ScreenRequest player(const EpisodeQueue &queue)
{
    // An EpisodeQueue has to be wrapped by fromValue() to travel in a QVariantMap. Its key differs
    // from the single file's "url", which tells the two ways of opening the player apart.
    return { Screen::PlayerScreen, { { QStringLiteral("queue"), QVariant::fromValue(queue) } } };
}

ScreenRequest download(const QString &url, const QString &fileName)
{
    return { Screen::DownloadScreen, { { QStringLiteral("url"), url }, { QStringLiteral("fileName"), fileName } } };
}

ScreenRequest policyText(const QString &title, const QString &text)
{
    return { Screen::PolicyTextPage, { { QStringLiteral("title"), title }, { QStringLiteral("text"), text } } };
}

}

Navigation::Navigation(QObject *parent) : QObject(parent) { }

void Navigation::push(Screen::Id screen, const QVariantMap &properties)
{
    // Building a ScreenRequest selects the overload in the header; passing both arguments on
    // unchanged would call this method again without end.
    push(ScreenRequest { screen, properties });
}

void Navigation::replace(Screen::Id screen, const QVariantMap &properties)
{
    replace(ScreenRequest { screen, properties });
}

void Navigation::clear(Screen::Id screen, const QVariantMap &properties)
{
    clear(ScreenRequest { screen, properties });
}

void Navigation::pop()
{
    emit requested(Move::Pop, {}, {});
}

void Navigation::back()
{
    emit requested(Move::Back, {}, {});
}

void Navigation::emitRequest(Move move, const ScreenRequest &request)
{
    emit requested(move, Screen::viewName(request.screen), request.properties);
}
