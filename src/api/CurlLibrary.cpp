#include "CurlLibrary.h"

#include "LibrarySymbols.h"

#include <QLibrary>
#include <QMutex>
#include <QPromise>
#include <thread>
#include <utility>

namespace {
// Written by the worker before its future completes, read only after; the future orders the two.
CurlApi s_api;

#if defined(ZORVANE_CURL_AT_RUN_TIME)
Result<Done> load()
{
    QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load())
        return Failure::plain(QStringLiteral("Could not load libcurl: %1").arg(library.errorString()));
    // The library stays loaded for the run: QLibrary does not unload it when this object goes.
    CurlApi found;
    const bool complete = resolveSymbol(library, found.globalInit, "curl_global_init")
            && resolveSymbol(library, found.easyInit, "curl_easy_init") && resolveSymbol(library, found.easyCleanup, "curl_easy_cleanup")
            && resolveSymbol(library, found.easySetopt, "curl_easy_setopt") && resolveSymbol(library, found.easyGetinfo, "curl_easy_getinfo")
            && resolveSymbol(library, found.easyStrerror, "curl_easy_strerror")
            && resolveSymbol(library, found.slistAppend, "curl_slist_append")
            && resolveSymbol(library, found.slistFreeAll, "curl_slist_free_all")
            && resolveSymbol(library, found.multiInit, "curl_multi_init") && resolveSymbol(library, found.multiCleanup, "curl_multi_cleanup")
            && resolveSymbol(library, found.multiSetopt, "curl_multi_setopt")
            && resolveSymbol(library, found.multiAddHandle, "curl_multi_add_handle")
            && resolveSymbol(library, found.multiRemoveHandle, "curl_multi_remove_handle")
            && resolveSymbol(library, found.multiAssign, "curl_multi_assign")
            && resolveSymbol(library, found.multiSocketAction, "curl_multi_socket_action")
            && resolveSymbol(library, found.multiInfoRead, "curl_multi_info_read")
            && resolveSymbol(library, found.multiStrerror, "curl_multi_strerror");
    if (!complete)
        return Failure::plain(QStringLiteral("%1 is not a usable libcurl: %2").arg(library.fileName(), library.errorString()));
    s_api = found;
    return Done {};
}

// The load begins with the first wait for it, unless start-up holds it back until begin().
struct Loading
{
    QMutex mutex;
    bool heldBack = false;
    bool begun = false;
    QPromise<Result<Done>> promise;
    Future<Done> future;

    Loading()
    {
        promise.start();
        future = promise.future();
    }

    void beginLocked()
    {
        if (std::exchange(begun, true))
            return;
        // A thread of its own: in the shared pool the load could queue behind long work.
        std::thread([this] {
            promise.addResult(load());
            promise.finish();
        }).detach();
    }
};

Loading &loadingState()
{
    // Never destroyed: the loading thread may still be finishing when the program exits.
    static Loading *const s_loading = new Loading;
    return *s_loading;
}

const Future<Done> &loading()
{
    Loading &state = loadingState();
    const QMutexLocker lock(&state.mutex);
    if (!state.heldBack)
        state.beginLocked();
    return state.future;
}
}

void CurlLibrary::holdBackUntilBegun()
{
    Loading &state = loadingState();
    const QMutexLocker lock(&state.mutex);
    state.heldBack = true;
}

void CurlLibrary::begin()
{
    Loading &state = loadingState();
    const QMutexLocker lock(&state.mutex);
    state.beginLocked();
}
#else
// Linked: ready at once, nothing to hold back or begin.
const Future<Done> &loading()
{
    static const Future<Done> s_loading = [] {
        s_api = { &curl_global_init, &curl_easy_init, &curl_easy_cleanup, &curl_easy_setopt, &curl_easy_getinfo,
                  &curl_easy_strerror, &curl_slist_append, &curl_slist_free_all, &curl_multi_init, &curl_multi_cleanup,
                  &curl_multi_setopt, &curl_multi_add_handle, &curl_multi_remove_handle, &curl_multi_assign,
                  &curl_multi_socket_action, &curl_multi_info_read, &curl_multi_strerror };
        return readyFuture<Done>(Done {});
    }();
    return s_loading;
}
}

void CurlLibrary::holdBackUntilBegun() { }
void CurlLibrary::begin() { }
#endif

Future<Done> CurlLibrary::ready()
{
    return Futures::share(loading()); // each waiter has its own, so none cancels the others'
}

bool CurlLibrary::isLoaded()
{
    const Future<Done> &future = loading();
    return future.isFinished() && future.resultCount() > 0 && future.result().ok();
}

const CurlApi &CurlLibrary::api()
{
    return s_api;
}
