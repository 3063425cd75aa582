/*
 * Reads and writes the system clipboard through Qt, leaving the X11 mouse selection alone.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Clipboard {

void setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

}
