#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// The one column rule of the card grids (section grids, search results, related titles, lists):
// a column for each `columnWidth` of the grid's width, never fewer than `least` nor more than
// `most`.
namespace CardGrid {

inline constexpr qreal ColumnWidth = 180;

inline int columns(qreal width, int least = 2, int most = 10, qreal columnWidth = ColumnWidth)
{
    return std::clamp(int(std::floor(width / columnWidth)), least, most);
}

}
