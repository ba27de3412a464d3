#pragma once

#include <cstdint>

// The font sizes the list is drawn in, in points.
inline constexpr int32_t MinFontSize = 10;
inline constexpr int32_t MaxFontSize = 30;

// Each row's text stands RowTextTop pixels below the top of its band; the names start at NameX.
inline constexpr int RowTextTop = 5;
inline constexpr int NameX = 10;

// Row layout of the reminder list for a font size in points.
struct RowMetrics {
    int RowHeight = 0;
    int PageRows = 0;
    int DateX = 0;
    int AgeX = 0;
    int LeftX = 0;
};

// Sizes outside MinFontSize..MaxFontSize (only a hand-edited file has them) are taken as the
// nearest of the two.
RowMetrics computeRowMetrics(int32_t fontSize);

// The table entry under the mouse at y pixels from the top of the list area: bands of rowHeight
// (> 0) from the top, the first being topRow. The text offset RowTextTop of the drawing does not
// apply, and the band below the last drawn row names the next entry.
int32_t rowUnderY(int32_t y, int32_t rowHeight, int32_t topRow);
