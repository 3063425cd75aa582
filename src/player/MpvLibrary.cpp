#include "MpvLibrary.h"

#include "platform/SharedLibraries.h"

#include <QLibrary>
#include <QtConcurrent/QtConcurrentRun>

#include <clocale>
#include <mpv/client.h>
#include <optional>

namespace {
std::optional<Future<Done>> s_ready;

Result<Done> loadAndTry(const QString &name)
{
    QLibrary library(name);
    if (!library.load())
        return Failure::plain(QStringLiteral("Could not load %1: %2").arg(name, library.errorString()));
    // The library stays loaded for the run: the player resolves the same functions later.
    auto create = reinterpret_cast<decltype(&mpv_create)>(library.resolve("mpv_create"));
    auto destroy = reinterpret_cast<decltype(&mpv_terminate_destroy)>(library.resolve("mpv_terminate_destroy"));
    if (!create || !destroy)
        return Failure::plain(QStringLiteral("%1 is not a usable libmpv: %2").arg(name, library.errorString()));
    mpv_handle *handle = create();
    if (!handle)
        return Failure::plain(QStringLiteral("%1 could not create a player (mpv_create failed)").arg(name));
    destroy(handle);
    return Done {};
}
}

QString MpvLibrary::fileName(const QString &library)
{
    return library.isEmpty() ? SharedLibraries::mpvFileName() : library;
}

void MpvLibrary::prepareLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

Future<Done> MpvLibrary::check(const QString &library)
{
    const QString name = fileName(library);
    return QtConcurrent::run([name] { return loadAndTry(name); });
}

void MpvLibrary::begin(const QString &library)
{
    if (s_ready)
        return;
    prepareLocale();
    s_ready = check(library);
}

Future<Done> MpvLibrary::ready()
{
    if (!s_ready)
        return readyFuture<Done>(Failure::plain(QStringLiteral("The video library was never loaded")));
    return *s_ready;
}
