#include "engine/RowMetrics.h"

#include <algorithm>

namespace {

// A column starts further to the left the larger the font: at base, less perPoint for each point.
struct ColumnStart {
    int base;
    int perPoint;

    int at(int fontSize) const { return base - perPoint * fontSize; }
};

constexpr ColumnStart DateColumn{570, 15};
constexpr ColumnStart AgeColumn{620, 10};
constexpr ColumnStart LeftColumn{680, 7};

constexpr double RowHeightPerPoint = 1.5;
// A page is PagePoints / size rows: rows of RowHeightPerPoint × size pixels fill the 225 pixels of
// the list below the text offset.
constexpr int PagePoints = 150;

}  // namespace

RowMetrics computeRowMetrics(int32_t fontSize)
{
    const int f = std::clamp<int32_t>(fontSize, MinFontSize, MaxFontSize);
    RowMetrics m;
    m.DateX = DateColumn.at(f);
    m.AgeX = AgeColumn.at(f);
    m.LeftX = LeftColumn.at(f);
    m.RowHeight = static_cast<int>(f * RowHeightPerPoint);
    m.PageRows = PagePoints / f;
    return m;
}

int32_t rowUnderY(int32_t y, int32_t rowHeight, int32_t topRow)
{
    return y / rowHeight + topRow;
}
