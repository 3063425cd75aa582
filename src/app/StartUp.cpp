#include "StartUp.h"

#include "IdleMemoryTrim.h"
#include "api/CurlLibrary.h"
#include "core/AppVersion.h"
#include "player/MpvLibrary.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQuickStyle>
#include <QQuickItem>
#include <QResource>
#include <algorithm>
#include <functional>
#include <utility>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcStartUp, "zorvane.startup")

namespace StartUp {

namespace {
// Registered from the resource's own bytes, which the fonts are stored in uncompressed: a font
// registered by its file name is read into memory once here and again by the font engine.
void registerFontFiles(std::initializer_list<const char *> files)
{
    for (const char *file : files) {
        const QResource resource(QString::fromLatin1(file));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                : resource.uncompressedData();
        if (data.isEmpty() || QFontDatabase::addApplicationFontFromData(data) < 0)
            qCWarning(lcStartUp) << "Could not register font" << file;
    }
}

// The pictures drawn here are posters, each through its own shader with its own crop, so they
// gain nothing from sharing one texture. Qt's shared texture is sized to the window (8 MiB at
// 1280 by 800), holds a few dozen posters, and once scrolling has filled it every further poster
// gets a texture of its own beside it anyway. Only small pictures share one here, a smaller one.
// What the environment sets wins.
void keepPostersOutOfSharedTexture()
{
    for (const auto &[name, value] : { std::pair { "QSG_ATLAS_SIZE_LIMIT", "128" }, std::pair { "QSG_ATLAS_WIDTH", "512" },
                                       std::pair { "QSG_ATLAS_HEIGHT", "512" } }) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    }
}
}

void configureApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Zorvane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QGuiApplication::setApplicationVersion(AppVersion::text());
    // Ties the window to the installed desktop entry (name, icon, taskbar grouping).
    QGuiApplication::setDesktopFileName(AppIdentity::desktopFileId());
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    keepPostersOutOfSharedTexture();
    // The start screen's title and its status line.
    registerFontFiles({ ":/assets/fonts/lalezar/Lalezar-Regular.ttf", ":/assets/fonts/vazirmatn/Vazirmatn-Regular.ttf" });
    // The views name the faces by role, not by the shipped family.
    QFont::insertSubstitution(QStringLiteral("yekan"), QStringLiteral("Vazirmatn"));
    QFont::insertSubstitution(QStringLiteral("saman"), QStringLiteral("Lalezar"));
}

void prepareStartScreenFaces()
{
    // A face's first use asks fontconfig for its substitutions and fallbacks, which is most of
    // what building the start screen costs; the answers are kept for the texts that follow. These
    // are its title, status line, version line and retry button.
    for (const QFont &font : { Theme::wordmarkLarge(), Theme::bodyLarge(), Theme::bodyMedium(), Theme::labelLarge() }) {
        const QFontMetricsF metrics(font);
        metrics.height();
        metrics.horizontalAdvance(QStringLiteral("زوروان ۱۲"));
    }
}

void registerRemainingFonts()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    registerFontFiles({ ":/assets/fonts/vazirmatn/Vazirmatn-Medium.ttf", ":/assets/fonts/vazirmatn/Vazirmatn-SemiBold.ttf",
                        ":/assets/fonts/vazirmatn/Vazirmatn-Bold.ttf",
                        ":/assets/fonts/material-icons/MaterialIcons-Regular.ttf",
                        ":/assets/fonts/material-icons/MaterialIconsOutlined-Regular.ttf" });
}

void afterFirstFrame(QQuickWindow *window, const QString &mpvLibrary)
{
    IdleMemoryTrim::keepLargeBlocksApart();
    CurlLibrary::begin();
    registerRemainingFonts();
    MpvLibrary::begin(mpvLibrary);
    reportUnusableVideoLibrary(window, MpvLibrary::ready(), MpvLibrary::fileName(mpvLibrary));
}

void reportUnusableVideoLibrary(QQuickWindow *window, const Future<Done> &check, const QString &library)
{
    onReady(check, window, [window, library](const Result<Done> &loaded) {
        if (loaded)
            return;
        qCCritical(lcStartUp).noquote() << "Video playback library could not be loaded:" << loaded.failure().textForm();
        QMetaObject::invokeMethod(window, "reportMissingVideoLibrary", Q_ARG(QVariant, library));
    });
}

}

void StartUp::prepareWindowTeardown(QQuickWindow *window)
{
    if (!window)
        return;
    // Page and dialog transitions are short; let any still running finish while the window is
    // whole, so none completes in the middle of its destruction.
    const auto transitionRunning = [window] {
        const QList<QObject *> objects = window->findChildren<QObject *>();
        return std::any_of(objects.begin(), objects.end(), [](QObject *object) {
            if (object->inherits("QQuickStackView"))
                return object->property("busy").toBool();
            if (object->inherits("QQuickPopup"))
                return object->property("visible").toBool() != object->property("opened").toBool();
            return false;
        });
    };
    QDeadlineTimer deadline(TeardownTransitionWait);
    while (window->isVisible() && transitionRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (transitionRunning())
        qCDebug(lcStartUp) << "The window closes with a transition still running";

    // Every item that holds focus within its scope lets go, the innermost first, open dialogs
    // included: not only the active chain is announced on the way down.
    const std::function<void(QQuickItem *)> release = [&release](QQuickItem *item) {
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            release(child);
        if (item->hasFocus())
            item->setFocus(false);
    };
    release(window->contentItem());
}
