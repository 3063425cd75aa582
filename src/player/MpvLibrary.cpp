#include "MpvLibrary.h"

#include "LibrarySymbols.h"

#include "platform/SharedLibraries.h"

#include <QLibrary>
#include <QtConcurrent/QtConcurrentRun>

#include <clocale>
#include <optional>

namespace {
std::optional<Future<Done>> s_ready;
// Written by the worker before its future completes, read only after; the future orders the two.
MpvApi s_api;

Result<Done> loadAndTry(const QString &name, MpvApi *api)
{
    QLibrary library(name);
    if (!library.load())
        return Failure::plain(QStringLiteral("Could not load %1: %2").arg(name, library.errorString()));
    // The library stays loaded for the run: QLibrary does not unload it when this object goes.
    MpvApi found;
    const bool complete = resolveSymbol(library, found.create, "mpv_create") && resolveSymbol(library, found.initialize, "mpv_initialize")
            && resolveSymbol(library, found.terminateDestroy, "mpv_terminate_destroy")
            && resolveSymbol(library, found.setOptionString, "mpv_set_option_string")
            && resolveSymbol(library, found.observeProperty, "mpv_observe_property")
            && resolveSymbol(library, found.commandNodeAsync, "mpv_command_node_async")
            && resolveSymbol(library, found.setPropertyAsync, "mpv_set_property_async")
            && resolveSymbol(library, found.waitEvent, "mpv_wait_event")
            && resolveSymbol(library, found.setWakeupCallback, "mpv_set_wakeup_callback")
            && resolveSymbol(library, found.errorString, "mpv_error_string")
            && resolveSymbol(library, found.requestLogMessages, "mpv_request_log_messages")
            && resolveSymbol(library, found.renderContextCreate, "mpv_render_context_create")
            && resolveSymbol(library, found.renderContextFree, "mpv_render_context_free")
            && resolveSymbol(library, found.renderContextRender, "mpv_render_context_render")
            && resolveSymbol(library, found.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback")
            && resolveSymbol(library, found.renderContextUpdate, "mpv_render_context_update")
            && resolveSymbol(library, found.renderContextReportSwap, "mpv_render_context_report_swap");
    if (!complete)
        return Failure::plain(QStringLiteral("%1 is not a usable libmpv: %2").arg(name, library.errorString()));
    // No player core is made here: creating and destroying one starts and stops mpv's threads and
    // sets up its libraries (libav, TLS) while the window draws its first frames, for nothing the
    // player would not find out itself; it reports a core that cannot be created when it opens.
    if (api)
        *api = found;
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
    return QtConcurrent::run([name] { return loadAndTry(name, nullptr); });
}

void MpvLibrary::begin(const QString &library)
{
    if (s_ready)
        return;
    prepareLocale();
    const QString name = fileName(library);
    s_ready = QtConcurrent::run([name] { return loadAndTry(name, &s_api); });
}

Future<Done> MpvLibrary::ready()
{
    if (!s_ready)
        return readyFuture<Done>(Failure::plain(QStringLiteral("The video library was never loaded")));
    return Futures::share(*s_ready); // every player and the start-up check wait on it
}

const MpvApi &MpvLibrary::api()
{
    return s_api;
}
