#pragma once

#include "Result.h"

#include <curl/curl.h>

// The libcurl functions the transfers call.
struct CurlApi
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_setopt) multiSetopt = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_assign) multiAssign = nullptr;
    decltype(&curl_multi_socket_action) multiSocketAction = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_strerror) multiStrerror = nullptr;
};

// libcurl, loaded on a worker thread where the build asks for it (ZORVANE_CURL_AT_RUN_TIME)
// rather than linked: with the TLS, LDAP and SSH libraries it pulls in, and their constructors,
// it would otherwise be loaded before main() on every start, though the first request can wait
// for the first frame. Elsewhere it is linked and ready at once.
namespace CurlLibrary {
// Starts loading it; later calls change nothing. The first wait for it starts it too, unless
// holdBackUntilBegun() was called: start-up holds the load back until its first frame is drawn,
// when nothing else is loading, and the first requests wait for it.
void begin();
void holdBackUntilBegun();
// Completes once it is loaded, or failed to load (the failure names the library).
Future<Done> ready();
// True once ready() has succeeded: api() may be used from then on.
bool isLoaded();
const CurlApi &api();
}
