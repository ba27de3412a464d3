#include "store/RecordSearch.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono;

namespace {

// The editor stores every date with its own time of day; the search pickers hold another.
constexpr double EditorDesigned = 37653.9002295949;
constexpr double PickerDesigned = 37727.9289572454;

double at(int y, unsigned m, unsigned d, double designed)
{
    return dateToSerial(year{y} / month{m} / day{d}) + (designed - std::trunc(designed));
}

double stored(int y, unsigned m, unsigned d)
{
    return at(y, m, d, EditorDesigned);
}

double picked(int y, unsigned m, unsigned d)
{
    return at(y, m, d, PickerDesigned);
}

struct Rec {
    const char* name;  // UTF-8
    double date;
    bool yearKnown;
};

DataTypeV2 make(const std::vector<Rec>& records)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = static_cast<int32_t>(records.size());
    resizeRecords(data);
    for (size_t i = 0; i < records.size(); ++i) {
        data.Names[i + 1] = utf8ToCp1251(records[i].name).value();
        data.Dates[i + 1] = records[i].date;
        data.YearKnown[i + 1] = records[i].yearKnown;
    }
    return data;
}

const DataTypeV2& people()
{
    static const DataTypeV2 data = make({
        {"Иван", stored(1980, 3, 5), true},           // 1
        {"АННА", stored(1990, 3, 2), true},           // 2
        {"Олег", 29281.9002295949, true},             // 3: 01.03.1980, as the editor stored it
        {"Мария", 29311.9002295949, true},            // 4: 31.03.1980
        {"Пётр", stored(1980, 3, 15), false},         // 5
        {"John Smith", stored(2001, 3, 30), true},    // 6
        {"ёлка зелёная", stored(1975, 12, 25), true}, // 7
        {"Анна-Мария", stored(1985, 1, 10), true},    // 8
    });
    return data;
}

SearchCriteria byName(const char* part)
{
    return {.byName = true, .namePart = part};
}

SearchCriteria byDay(unsigned m1, unsigned d1, unsigned m2, unsigned d2)
{
    return {.byName = false, .namePart = "", .byDate = true, .from = picked(2003, m1, d1), .to = picked(2003, m2, d2)};
}

struct Case {
    const char* what;
    SearchCriteria criteria;
    std::vector<int> found;
};

const Case Cases[] = {
    {"two letters match both cases", byName("ан"), {1, 2, 8}},
    {"an empty field matches everybody", byName(""), {1, 2, 3, 4, 5, 6, 7, 8}},
    {"no box ticked finds nothing", {.byName = false, .namePart = "ан"}, {}},
    {"Latin letters in either case", byName("SMI"), {6}},
    {"ё and Ё are one letter", byName("ЁЛКА ЗЕЛЁ"), {7}},
    {"е is not ё", byName("елка"), {}},
    {"a blank counts", byName("n s"), {6}},
    {"a trailing blank counts", byName("анна "), {}},
    {"no wildcards", byName("а*"), {}},
    {"a letter the code page lacks occurs nowhere", byName("Иван\u0101"), {}},
    {"March without the year: both ends left out", byDay(3, 1, 3, 31), {1, 2, 5, 6}},
    {"no wrap over the new year", byDay(12, 20, 1, 10), {}},
    {"equal ends find nothing", byDay(3, 5, 3, 5), {}},
    {"whole values with the year: time of day decides the ends",
     {.byName = false, .namePart = "", .byDate = true, .yearCounts = true, .from = picked(1980, 3, 1), .to = picked(1980, 3, 31)},
     {1, 4}},
    {"both tests together", {.namePart = "ан", .byDate = true, .from = picked(2003, 3, 1), .to = picked(2003, 3, 31)},
     {1, 2}},
    {"an unticked name box ignores its text", {.byName = false, .namePart = "zzz", .byDate = true,
                                               .from = picked(2003, 12, 1), .to = picked(2003, 12, 31)},
     {7}},
};

}  // namespace

TEST(FindRecords, answersEachCaseInStoreOrder)
{
    for (const Case& c : Cases)
        EXPECT_EQ(findRecords(people(), c.criteria), c.found) << c.what;
}

TEST(FindRecords, noRecordsNoMatches)
{
    DataTypeV2 empty;
    setDefaults(empty);
    resizeRecords(empty);
    EXPECT_TRUE(findRecords(empty, byName("")).empty());
}
