#pragma once

#include <QLibrary>

// For libraries loaded at run time: points `target` at the function `name` of `library`; false
// when the library has no such function.
template<typename F>
bool resolveSymbol(QLibrary &library, F &target, const char *name)
{
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}
