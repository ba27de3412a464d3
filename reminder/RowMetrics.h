#pragma once

#include <cstdint>

// Row layout of the reminder list for a font size in points.
struct RowMetrics {
    int RowHeight = 0;
    int PageRows = 0;
    int DateX = 0;
    int AgeX = 0;
    int LeftX = 0;
};

// Sizes outside 10..30 (only a hand-edited file has them) are taken as the nearest of the two.
RowMetrics computeRowMetrics(int32_t fontSize);
