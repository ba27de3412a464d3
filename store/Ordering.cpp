#include "store/Ordering.h"

#include "store/Calendar.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

namespace {

std::vector<size_t> recordIndexes(const DataTypeV2& data)
{
    std::vector<size_t> order(data.Count > 0 ? static_cast<size_t>(data.Count) : 0);
    std::iota(order.begin(), order.end(), size_t{1});
    return order;
}

// Moves the records into the given order of their old positions; all three elements of a
// record travel together. Records already in that order are left as they are, unchanged.
void applyOrder(DataTypeV2& data, const std::vector<size_t>& order)
{
    if (std::is_sorted(order.begin(), order.end()))
        return;
    ++data.RecordChanges;
    std::vector<size_t> names(data.Names.size());
    std::iota(names.begin(), names.end(), size_t{0});
    std::vector<double> dates(data.Dates.size());
    std::vector<uint8_t> yearKnown(data.YearKnown.size());
    for (size_t to = 1; to <= order.size(); ++to) {
        const size_t from = order[to - 1];
        names[to] = from;
        dates[to] = data.Dates[from];
        yearKnown[to] = data.YearKnown[from];
    }
    data.Names.reorder(names);
    for (size_t to = 1; to <= order.size(); ++to) {
        data.Dates[to] = dates[to];
        data.YearKnown[to] = yearKnown[to];
    }
}

// The by-date key: records without a known year come first, ordered by month and day only;
// the others follow, ordered by the full serial, time of day included.
struct DateKey {
    bool yearKnown;
    double value;

    bool operator<(const DateKey& other) const
    {
        if (yearKnown != other.yearKnown)
            return !yearKnown;
        return value < other.value;
    }
};

DateKey orderKey(const DataTypeV2& data, size_t i)
{
    if (data.YearKnown[i])
        return {true, data.Dates[i]};
    return {false, static_cast<double>(monthDayKey(data.Dates[i]))};
}

}  // namespace

void sortByName(DataTypeV2& data)
{
    if (data.Count < 2)
        return;
    // The first eight bytes of a name, big-endian, decide most comparisons without reaching the
    // name itself; equal ones fall back to the whole names. Both compare bytes as unsigned char,
    // the order of the Windows-1251 codes, and a prefix (padded with zeros) comes first.
    struct NameKey {
        uint64_t head;
        std::string_view name;
        size_t index;
    };
    std::vector<NameKey> keys;
    keys.reserve(static_cast<size_t>(data.Count));
    for (size_t i = 1; i <= static_cast<size_t>(data.Count); ++i) {
        const std::string_view name = data.Names[i];
        uint64_t head = 0;
        for (size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        keys.push_back({head, name, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const NameKey& a, const NameKey& b) {
        return a.head != b.head ? a.head < b.head : a.name < b.name;
    });
    std::vector<size_t> order(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        order[k] = keys[k].index;
    applyOrder(data, order);
}

bool NeedChange(const DataTypeV2& data, int i)
{
    const auto k = static_cast<size_t>(i);
    return orderKey(data, k + 1) < orderKey(data, k);
}

void sortByDate(DataTypeV2& data)
{
    if (data.Count < 2)
        return;
    std::vector<DateKey> keys(data.Names.size());
    for (size_t i = 1; i <= static_cast<size_t>(data.Count); ++i)
        keys[i] = orderKey(data, i);
    std::vector<size_t> order = recordIndexes(data);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    applyOrder(data, order);
}
