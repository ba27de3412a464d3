/*
 * Holds the run-wide database record and flags, and the helpers that fill defaults and keep the
 * three record arrays sized to Count.
 */
#include "store/BaseData.h"

#include <algorithm>

DataTypeV2 BaseData;
bool FirstAccess = false;
bool BaseOpened = false;
std::string StartDir;

void setDefaults(DataTypeV2& data)
{
    data.PanelStyle = 4;
    data.BackgroundFile = DefaultBackgroundFile;
    data.MusicFile = DefaultMusicFile;
    for (int i = 1; i <= 5; ++i)
        data.Colors[i] = DefaultColors[i];
    data.FadeSeconds = 0;
    data.MusicDays = 0;
    data.BackgroundMode = 1;
    data.FontSize = 20;
}

size_t recordCount(const DataTypeV2& data)
{
    const size_t arrays = std::min({data.Names.size(), data.Dates.size(), data.YearKnown.size()});
    // A negative Count reads as 0, and element 0 holds no record, so arrays of 4 elements allow 3
    // records: Count 7 gives 3, and empty arrays give 0.
    return std::min(static_cast<size_t>(std::max(data.Count, 0)), arrays > 0 ? arrays - 1 : 0);
}

void resizeRecords(DataTypeV2& data)
{
    const size_t n = data.Count < 0 ? 1 : static_cast<size_t>(data.Count) + 1;
    data.Names.resize(n);
    data.Dates.resize(n);
    data.YearKnown.resize(n);
}

void markForSaving()
{
    BaseOpened = true;
}
