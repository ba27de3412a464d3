/*
 * Tests sortByName, sortByDate and NeedChange on stores that make builds from Rec triples and that
 * records reads back, both over slots 1..Count. Name order compares the whole names as unsigned
 * bytes, puts a prefix before the names it begins, and keeps equal names in stored order. Date
 * order puts records with an unknown year first, compared by month and day only, then known-year
 * records by the full serial including the time of day; it is stable too. A date that is no number
 * sorts as the earliest day, and stores with fewer than two records stay unchanged.
 */
#include "store/Ordering.h"

#include "store/Calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace std::chrono;

namespace {

// One stored record; the defaulted equality lets whole vectors of records be compared in one
// assertion.
struct Rec {
    std::string name;
    double date;
    bool yearKnown;
    bool operator==(const Rec&) const = default;
};

// Puts record i into slot i + 1, leaving slot 0 as setDefaults and resizeRecords left it.
DataTypeV2 make(const std::vector<Rec>& records)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = static_cast<int32_t>(records.size());
    resizeRecords(data);
    for (size_t i = 0; i < records.size(); ++i) {
        data.Names.set(i + 1, records[i].name);
        data.Dates[i + 1] = records[i].date;
        data.YearKnown[i + 1] = records[i].yearKnown;
    }
    return data;
}

// Turns the stored year flag into a bool with != 0, so any nonzero flag compares equal to true in
// a Rec.
std::vector<Rec> records(const DataTypeV2& data)
{
    std::vector<Rec> out;
    for (size_t i = 1; i <= static_cast<size_t>(data.Count); ++i)
        out.push_back({std::string(data.Names[i]), data.Dates[i], data.YearKnown[i] != 0});
    return out;
}

// A whole-day serial with no time of day; the tests add fractions to it where the time matters.
double serial(int y, unsigned m, unsigned d)
{
    return dateToSerial(year{y} / month{m} / day{d});
}

}  // namespace

TEST(SortByName, comparesUnsignedWindows1251Bytes)
{
    // б, Б, a (Latin), Ёж, then Анна Петрова and Анна: the prefix comes first.
    DataTypeV2 data = make({{"\xE1", 1, true}, {"\xC1", 2, false}, {"a", 3, true}, {"\xA8\xE6", 4, true},
                            {"\xC0\xED\xED\xE0 \xCF", 5, true}, {"\xC0\xED\xED\xE0", 6, true}, {" z", 7, true}});
    // As unsigned bytes, the blank (0x20) comes before Latin 'a', and every byte from 0x80 upward
    // comes after both, in byte order: 0xA8, then 0xC0, then 0xC1, then 0xE1.
    sortByName(data);
    EXPECT_EQ(records(data), (std::vector<Rec>{{" z", 7, true}, {"a", 3, true}, {"\xA8\xE6", 4, true},
                                               {"\xC0\xED\xED\xE0", 6, true}, {"\xC0\xED\xED\xE0 \xCF", 5, true},
                                               {"\xC1", 2, false}, {"\xE1", 1, true}}));
}

TEST(SortByName, comparesPastTheFirstEightBytes)
{
    // "Петрова " is eight bytes: the names differ only after them.
    const std::string maria = "\xCF\xE5\xF2\xF0\xEE\xE2\xE0 \xCC\xE0\xF0\xE8\xFF";  // Петрова Мария
    const std::string anna = "\xCF\xE5\xF2\xF0\xEE\xE2\xE0 \xC0\xED\xED\xE0";      // Петрова Анна
    const std::string longer = std::string(20, 'x');
    DataTypeV2 data = make({{maria, 1, true}, {longer + "b", 2, true}, {anna, 3, true}, {longer + "a", 4, true},
                            {longer, 5, true}});
    sortByName(data);
    EXPECT_EQ(records(data), (std::vector<Rec>{{longer, 5, true}, {longer + "a", 4, true}, {longer + "b", 2, true},
                                               {anna, 3, true}, {maria, 1, true}}));
}

// Both groups of equal names keep their stored order: a as 2, 4 and b as 1, 3, 5.
TEST(SortByName, keepsEqualNamesInTheirOrder)
{
    DataTypeV2 data = make({{"b", 1, true}, {"a", 2, true}, {"b", 3, false}, {"a", 4, false}, {"b", 5, true}});
    sortByName(data);
    EXPECT_EQ(records(data), (std::vector<Rec>{{"a", 2, true}, {"a", 4, false}, {"b", 1, true}, {"b", 3, false},
                                               {"b", 5, true}}));
}

TEST(SortByDate, putsUnknownYearsFirstByDayThenKnownByFullDate)
{
    DataTypeV2 data = make({{"A", serial(1990, 5, 1), true},
                            {"B", serial(2001, 3, 3), false},
                            {"C", serial(1985, 7, 20), true},
                            {"D", serial(1950, 1, 1), false}});
    // D and B have unknown years, so they come first; the known-year records follow by full date,
    // C in 1985 before A in 1990.
    sortByDate(data);
    EXPECT_EQ(records(data), (std::vector<Rec>{{"D", serial(1950, 1, 1), false},
                                               {"B", serial(2001, 3, 3), false},
                                               {"C", serial(1985, 7, 20), true},
                                               {"A", serial(1990, 5, 1), true}}));
}

TEST(SortByDate, isStableAndCountsTheTimeOfDayOnlyWithAKnownYear)
{
    DataTypeV2 data = make({{"late", serial(1980, 6, 1) + 0.75, true},
                            {"u1990", serial(1990, 2, 9) + 0.5, false},
                            {"early", serial(1980, 6, 1) + 0.25, true},
                            {"u1970", serial(1970, 2, 9), false},
                            {"same", serial(1980, 6, 1) + 0.25, true}});
    // u1990 and u1970 share month and day, so their year and time of day are ignored and they keep
    // stored order. Among known years, 0.25 comes before 0.75 of the same day, and "same" equals
    // "early" and stays after it.
    sortByDate(data);
    const std::vector<std::string> expected = {"u1990", "u1970", "early", "same", "late"};
    std::vector<std::string> names;
    for (const Rec& r : records(data))
        names.push_back(r.name);
    EXPECT_EQ(names, expected);
}

// Forty records, enough for a sort that is stable only on short runs to show it: two names (or
// two dates) alternate, and each equal group must keep its stored order.
TEST(Ordering, keepsEqualRecordsInStoredOrderInLongRuns)
{
    std::vector<Rec> byName, byDate;
    for (int i = 0; i < 40; ++i) {
        byName.push_back({i % 2 ? "a" : "b", 1000.0 + i, true});
        byDate.push_back({"r" + std::to_string(i), i % 2 ? serial(1990, 1, 1) : serial(1980, 1, 1), true});
    }
    // The expected order is std::stable_sort by the same key, which keeps each group of equal keys
    // in input order.
    const auto keyedOrder = [](const std::vector<Rec>& recs, auto key) {
        std::vector<Rec> expected = recs;
        std::stable_sort(expected.begin(), expected.end(), [&](const Rec& a, const Rec& b) { return key(a) < key(b); });
        return expected;
    };

    DataTypeV2 names = make(byName);
    sortByName(names);
    EXPECT_EQ(records(names), keyedOrder(byName, [](const Rec& r) { return r.name; }));

    DataTypeV2 dates = make(byDate);
    sortByDate(dates);
    EXPECT_EQ(records(dates), keyedOrder(byDate, [](const Rec& r) { return r.date; }));
}

TEST(NeedChange, followsTheFourCasesOfTheYearFlags)
{
    struct Case {
        Rec first, second;
        bool change;
    };
    // NeedChange on slot 1 tells whether the records in slots 1 and 2 are out of order. With both
    // years known the full value counts, even half a day. With both unknown, only month then day
    // count: 2 March after 1 March changes whatever the years, and 5 January before 1 February
    // does not. A known year before an unknown one always changes.
    const Case cases[] = {
        {{"", serial(1990, 1, 2), true}, {"", serial(1990, 1, 1), true}, true},
        {{"", serial(1990, 1, 1), true}, {"", serial(1990, 1, 1), true}, false},
        {{"", serial(1990, 1, 1) + 0.5, true}, {"", serial(1990, 1, 1), true}, true},
        {{"", serial(1950, 3, 2), false}, {"", serial(2000, 3, 1), false}, true},
        {{"", serial(2000, 3, 1), false}, {"", serial(1950, 3, 1), false}, false},  // month and day only
        {{"", serial(2000, 1, 5), false}, {"", serial(1990, 2, 1), false}, false},  // the month before the day
        {{"", serial(1900, 1, 1), true}, {"", serial(2000, 12, 31), false}, true},
        {{"", serial(2000, 12, 31), false}, {"", serial(1900, 1, 1), true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedChange(make({c.first, c.second}), 1), c.change) << c.first.date << " " << c.second.date;
}

TEST(SortByDate, takesADateThatIsNoNumberAsTheEarliestDay)
{
    // The NaN date sorts ahead of 40000, and it formats as the first day of year 1.
    DataTypeV2 data = make({{"b", 40000, false}, {"a", std::nan(""), false}});
    sortByDate(data);
    EXPECT_EQ(data.Names[1], "a");  // taken as the earliest day
    EXPECT_EQ(formatDateText(std::nan(""), true), "01.01.0001");
}

TEST(Ordering, leavesFewerThanTwoRecordsAlone)
{
    // An empty store has Count 0 and no names at all; both sorts must leave it so.
    DataTypeV2 none;
    setDefaults(none);
    sortByName(none);
    sortByDate(none);
    EXPECT_EQ(none.Count, 0);
    EXPECT_TRUE(none.Names.empty());

    DataTypeV2 one = make({{"x", 5, false}});
    sortByName(one);
    sortByDate(one);
    EXPECT_EQ(records(one), (std::vector<Rec>{{"x", 5, false}}));
}
