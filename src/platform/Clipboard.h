#pragma once

#include <QString>

// The system clipboard, as plain text.
namespace Clipboard {
void setText(const QString &text);
QString text();
}
