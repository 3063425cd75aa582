/*
 * Holds the seed colours in one list, built on first use, and maps an index of whatever size or
 * sign onto an entry. A stored index therefore needs no range check before seedFor.
 */
#include "ThemePalette.h"

namespace ThemePalette {

const QList<QRgb> &colors()
{
    static const QList<QRgb> palette = {
        0xFFEF5350, 0xFFD32F2F, 0xFFB71C1C, // red 400, 700, 900
        0xFFEC407A, 0xFFC2185B, 0xFF880E4F, // pink
        0xFFF57C00, 0xFFE65100,             // orange 700, 900
        0xFFE64A19, 0xFFBF360C,             // deep orange 700, 900
        0xFFAB47BC, 0xFF7B1FA2, 0xFF4A148C, // purple
        0xFF7E57C2, 0xFF512DA8, 0xFF311B92, // deep purple
        0xFF5C6BC0, 0xFF303F9F, 0xFF1A237E, // indigo
        0xFF42A5F5, 0xFF1976D2, 0xFF0D47A1, // blue
        0xFF0288D1, 0xFF01579B,             // light blue 700, 900
        0xFF0097A7, 0xFF006064,             // cyan 700, 900
        0xFF26A69A, 0xFF00796B, 0xFF004D40, // teal
        0xFF388E3C, 0xFF1B5E20,             // green 700, 900
        0xFF689F38,                         // light green 700
        0xFF8D6E63, 0xFF5D4037, 0xFF3E2723, // brown
        0xFF455A64,                         // blue grey 700
    };
    return palette;
}

QRgb seedFor(qint64 index)
{
    const qint64 n = colors().size();
    // The remainder takes the sign of `index`, hence the correction below: with 36 colours, -37
    // leaves -1, and adding 36 gives entry 35.
    qint64 i = index % n;
    if (i < 0)
        i += n;
    return colors().at(i);
}

}
