#pragma once

#include <QString>

namespace AppVersion {
// Compared as text with the update manifest's "version" and shown on the start screen.
inline QString text()
{
    return QStringLiteral("1.2.0");
}
}
