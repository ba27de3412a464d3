/*
 * Checks two layout functions against tables of cases: the row metrics computeRowMetrics derives
 * from a font size, and the row rowUnderY finds under a mouse y. Each failing check prints its
 * input.
 */
#include "engine/RowMetrics.h"

#include <gtest/gtest.h>

namespace {

struct MetricsCase {
    int fontSize;
    RowMetrics expected;
};

TEST(FontCount, metricsFollowTheFontSizeClampedTo10To30)
{
    // Each entry is a font size and the five metrics it must give. Sizes below 10 or above 30 must
    // match 10 and 30 exactly, so the clamp is checked at both ends, out to near the int limit.
    const MetricsCase cases[] = {
        {10, {15, 15, 420, 520, 610}},
        {13, {19, 11, 375, 490, 589}},
        {20, {30, 7, 270, 420, 540}},
        {25, {37, 6, 195, 370, 505}},
        {30, {45, 5, 120, 320, 470}},
        // Only a hand-edited file holds these; 0 would divide by zero.
        {0, {15, 15, 420, 520, 610}},
        {-7, {15, 15, 420, 520, 610}},
        {9, {15, 15, 420, 520, 610}},
        {31, {45, 5, 120, 320, 470}},
        {2000000000, {45, 5, 120, 320, 470}},
    };
    for (const MetricsCase& c : cases) {
        const RowMetrics m = computeRowMetrics(c.fontSize);
        EXPECT_EQ(m.RowHeight, c.expected.RowHeight) << c.fontSize;
        EXPECT_EQ(m.PageRows, c.expected.PageRows) << c.fontSize;
        EXPECT_EQ(m.DateX, c.expected.DateX) << c.fontSize;
        EXPECT_EQ(m.AgeX, c.expected.AgeX) << c.fontSize;
        EXPECT_EQ(m.LeftX, c.expected.LeftX) << c.fontSize;
    }
}

TEST(RowUnderMouse, bandsOfRowHeightFromTheTopRow)
{
    // The fields are y, row height, top row and expected row. The row is topRow plus y / rowHeight
    // truncated toward zero: y 89 at height 30 from row 1 gives 1 + 2 = 3, y -5 stays on the top
    // row and y -30 gives the row above it.
    struct {
        int y, rowHeight, topRow, row;
    } const cases[] = {
        {0, 30, 1, 1},   {29, 30, 1, 1},  {30, 30, 1, 2},  {89, 30, 1, 3},  {90, 30, 1, 4},
        {210, 30, 1, 8}, {229, 30, 1, 8}, {35, 30, 4, 5},  {-5, 30, 1, 1},  {-30, 30, 1, 0},
        {14, 15, 10, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowUnderY(c.y, c.rowHeight, c.topRow), c.row) << "y " << c.y << ", top " << c.topRow;
}

}  // namespace
