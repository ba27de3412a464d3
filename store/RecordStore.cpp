#include "store/RecordStore.h"

#include "store/Calendar.h"

#include <utility>

namespace {

bool isRecord(const DataTypeV2& data, int i)
{
    return i >= 1 && i <= data.Count && static_cast<size_t>(i) < data.Names.size();
}

// A date the file cannot keep (no number, or a day outside the calendar's years) is stored as the
// reader would read it back, 0: what a window shows is then what the next start shows.
double storableDate(double date)
{
    return isCalendarSerial(date) ? date : 0.0;
}

}  // namespace

int appendRecord(DataTypeV2& data, std::string name, double date, bool yearKnown)
{
    // A start without a database file leaves the arrays empty, element 0 included.
    if (data.Count < 0)
        data.Count = 0;
    resizeRecords(data);
    data.Names.push_back(name);
    data.Dates.push_back(storableDate(date));
    data.YearKnown.push_back(yearKnown ? 1 : 0);
    ++data.RecordChanges;
    return ++data.Count;
}

bool replaceRecord(DataTypeV2& data, int i, std::string name, double date, bool yearKnown)
{
    if (!isRecord(data, i))
        return false;
    const auto k = static_cast<size_t>(i);
    data.Names.set(k, name);
    data.Dates[k] = storableDate(date);
    data.YearKnown[k] = yearKnown ? 1 : 0;
    ++data.RecordChanges;
    return true;
}

bool removeRecord(DataTypeV2& data, int i)
{
    if (!isRecord(data, i))
        return false;
    const auto k = static_cast<size_t>(i);
    data.Names.erase(k);
    data.Dates.erase(data.Dates.begin() + static_cast<std::ptrdiff_t>(k));
    data.YearKnown.erase(data.YearKnown.begin() + static_cast<std::ptrdiff_t>(k));
    --data.Count;
    resizeRecords(data);
    ++data.RecordChanges;
    return true;
}
