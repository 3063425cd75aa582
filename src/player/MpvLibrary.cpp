#include "MpvLibrary.h"

#include "platform/SharedLibraries.h"

#include <QLibrary>
#include <QtConcurrent/QtConcurrentRun>

#include <clocale>
#include <optional>

namespace {
std::optional<Future<Done>> s_ready;
// Written by the worker before its future completes, read only after; the future orders the two.
MpvApi s_api;

template<typename F>
bool resolve(QLibrary &library, F &target, const char *name)
{
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}

Result<Done> loadAndTry(const QString &name, MpvApi *api)
{
    QLibrary library(name);
    if (!library.load())
        return Failure::plain(QStringLiteral("Could not load %1: %2").arg(name, library.errorString()));
    // The library stays loaded for the run: QLibrary does not unload it when this object goes.
    MpvApi found;
    const bool complete = resolve(library, found.create, "mpv_create") && resolve(library, found.initialize, "mpv_initialize")
            && resolve(library, found.terminateDestroy, "mpv_terminate_destroy")
            && resolve(library, found.setOptionString, "mpv_set_option_string")
            && resolve(library, found.observeProperty, "mpv_observe_property")
            && resolve(library, found.commandNodeAsync, "mpv_command_node_async")
            && resolve(library, found.setPropertyAsync, "mpv_set_property_async")
            && resolve(library, found.waitEvent, "mpv_wait_event")
            && resolve(library, found.setWakeupCallback, "mpv_set_wakeup_callback")
            && resolve(library, found.errorString, "mpv_error_string")
            && resolve(library, found.requestLogMessages, "mpv_request_log_messages")
            && resolve(library, found.renderContextCreate, "mpv_render_context_create")
            && resolve(library, found.renderContextFree, "mpv_render_context_free")
            && resolve(library, found.renderContextRender, "mpv_render_context_render")
            && resolve(library, found.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback")
            && resolve(library, found.renderContextUpdate, "mpv_render_context_update")
            && resolve(library, found.renderContextReportSwap, "mpv_render_context_report_swap");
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
