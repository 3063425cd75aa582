#include "StartUp.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <clocale>
#include <mpv/client.h>

Q_LOGGING_CATEGORY(lcStartUp, "zorvane.startup")

namespace StartUp {

void configureApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Zorvane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFonts();
}

void registerFonts()
{
    const char *files[] = {
        ":/assets/fonts/vazirmatn/Vazirmatn-Regular.ttf",  ":/assets/fonts/vazirmatn/Vazirmatn-Medium.ttf",
        ":/assets/fonts/vazirmatn/Vazirmatn-SemiBold.ttf", ":/assets/fonts/vazirmatn/Vazirmatn-Bold.ttf",
        ":/assets/fonts/lalezar/Lalezar-Regular.ttf",      ":/assets/fonts/material-icons/MaterialIcons-Regular.ttf",
        ":/assets/fonts/material-icons/MaterialIconsOutlined-Regular.ttf",
    };
    for (const char *file : files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
            qCWarning(lcStartUp) << "Could not register font" << file;
    }
    // The views name the faces by role, not by the shipped family.
    QFont::insertSubstitution(QStringLiteral("yekan"), QStringLiteral("Vazirmatn"));
    QFont::insertSubstitution(QStringLiteral("saman"), QStringLiteral("Lalezar"));
}

bool videoLibraryAvailable(QString *error)
{
    // libmpv refuses to start under a locale whose decimal separator is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *handle = mpv_create();
    if (!handle) {
        if (error)
            *error = QStringLiteral("mpv_create() failed");
        return false;
    }
    mpv_terminate_destroy(handle);
    return true;
}

}
