#pragma once

#include <QString>

// The names the platform gives the shared libraries the program loads at run time.
namespace SharedLibraries {
QString mpvFileName();
}
