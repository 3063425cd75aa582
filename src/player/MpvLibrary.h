#pragma once

#include "Result.h"

#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>

// The libmpv functions the player calls, resolved from the library loaded at run time.
struct MpvApi
{
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&mpv_set_option_string) setOptionString = nullptr;
    decltype(&mpv_observe_property) observeProperty = nullptr;
    decltype(&mpv_command_node_async) commandNodeAsync = nullptr;
    decltype(&mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&mpv_wait_event) waitEvent = nullptr;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&mpv_error_string) errorString = nullptr;
    decltype(&mpv_request_log_messages) requestLogMessages = nullptr;
    decltype(&mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&mpv_render_context_free) renderContextFree = nullptr;
    decltype(&mpv_render_context_render) renderContextRender = nullptr;
    decltype(&mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&mpv_render_context_update) renderContextUpdate = nullptr;
    decltype(&mpv_render_context_report_swap) renderContextReportSwap = nullptr;
};

// libmpv, loaded at run time rather than linked: the library and the many it pulls in would
// otherwise be relocated before the first frame of every start, though only the player needs them.
// Start-up begins the check after its first frame; the player waits for ready() before it opens.
class MpvLibrary
{
public:
    // Loads `library` (a file name or a path; empty for the platform's own) and resolves the
    // functions the player calls, on a worker thread. The numeric locale must already be "C" for
    // the player's cores (libmpv refuses to start otherwise): call prepareLocale() on the main
    // thread first.
    static Future<Done> check(const QString &library);
    // The file that check(library) loads: `library`, or the platform's own when it is empty.
    static QString fileName(const QString &library);
    static void prepareLocale();

    // Starts the check that everything after start-up waits for; later calls change nothing.
    static void begin(const QString &library);
    // The check begun by start-up, or a failure when none was begun.
    static Future<Done> ready();
    // The resolved functions; only valid once ready() has succeeded.
    static const MpvApi &api();
};
