/*
 * Derives the list layout from a font size clamped to 10..30, moving each column left as the font
 * grows; for example, 20 gives DateX 270, AgeX 420, LeftX 540, RowHeight 30 and PageRows 7.
 */
#include "reminder/RowMetrics.h"

#include <algorithm>

RowMetrics computeRowMetrics(int32_t fontSize)
{
    const int f = std::clamp<int32_t>(fontSize, 10, 30);
    RowMetrics m;
    m.DateX = 570 - 15 * f;
    m.AgeX = 620 - 10 * f;
    m.LeftX = 680 - 7 * f;
    m.RowHeight = static_cast<int>(f * 1.5);
    m.PageRows = 150 / f;
    return m;
}

// Integer division puts any y within the first rowHeight pixels on topRow.
int32_t rowUnderY(int32_t y, int32_t rowHeight, int32_t topRow)
{
    return y / rowHeight + topRow;
}
