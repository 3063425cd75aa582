/*
 * Picks the mpv library's file name at compile time, major version 2 included.
 */
#include "SharedLibraries.h"

namespace SharedLibraries {

QString mpvFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("libmpv-2.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libmpv.2.dylib");
#else
    return QStringLiteral("libmpv.so.2");
#endif
}

}
