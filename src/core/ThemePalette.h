#pragma once

#include <QList>
#include <QRgb>

// The fixed seed colours the user picks from. The settings grid stores an index into this list
// and the theme reads the same index, so the order never changes.
namespace ThemePalette {
const QList<QRgb> &colors();
// Entry `index` modulo the palette's length, never negative (37 gives 1, -1 gives 35).
QRgb seedFor(qint64 index);
}
