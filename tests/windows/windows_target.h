// Forced into every file the Windows check compiles: proves the compile really takes the
// Windows branches, not the Linux ones.
#pragma once
#include <QtCore/qsystemdetection.h>
#if !defined(Q_OS_WIN)
#error "the Windows check is not compiling for Windows"
#endif
