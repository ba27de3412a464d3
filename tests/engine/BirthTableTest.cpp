/*
 * Checks how a birthday table is built from a record store and a day serial. For each record it
 * checks the age at the coming anniversary and the months and days until it, then the order of the
 * rows, and the start effect chosen from the nearest row. Records builds stores from a name, a
 * dd.mm.yyyy text, a time-of-day fraction added to the serial and a year-known flag, and
 * Records::day turns a date text into the serial used as today. In every case here the table holds
 * an entry 0 with Record 0 ahead of the records, so one record gives a table of size 2.
 */
#include "engine/BirthTable.h"

#include "Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// One parameter row. timeOfDay is added to the birth serial, and age, monthsLeft and daysLeft are
// expected in the record's table entry.
struct Coming {
    std::string today;
    std::string birth;
    double timeOfDay;
    int age;
    int monthsLeft;
    int daysLeft;
};

// googletest calls this to describe a failing parameter in its output.
void PrintTo(const Coming& c, std::ostream* os)
{
    *os << "born " << c.birth << " + " << c.timeOfDay << " seen on " << c.today;
}

class ComingAnniversary : public ::testing::TestWithParam<Coming> {};

TEST_P(ComingAnniversary, givesAgeAndTimeLeft)
{
    // A single record, so the table holds entry 0 and the record's entry 1.
    const Coming& c = GetParam();
    Records r;
    r.add("x", c.birth, c.timeOfDay);
    std::vector<BirthEntry> table;
    buildBirthArray(r.data, Records::day(c.today), table);

    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].Age, c.age);
    EXPECT_EQ(table[1].MonthsLeft, c.monthsLeft);
    EXPECT_EQ(table[1].DaysLeft, c.daysLeft);
}

// Age is counted at the coming anniversary. Seen on 15.03.2025, a birth on 14.03.1990 next falls
// on 14.03.2026: 364 days away, at age 36. A birth on 01.06.2026 gives age -1 and 78 days (16 + 30
// + 31 + 1).
INSTANTIATE_TEST_SUITE_P(SeenOnMarch15, ComingAnniversary, ::testing::Values(
    Coming{"15.03.2025", "16.03.1990", 0, 35, 0, 1},
    Coming{"15.03.2025", "14.03.1990", 0, 36, 11, 364},
    Coming{"15.03.2025", "20.04.1985", 0, 40, 1, 36},
    Coming{"15.03.2025", "31.12.1970", 0, 55, 9, 291},
    Coming{"15.03.2025", "15.03.2000", 0, 25, 0, 0},
    Coming{"15.03.2025", "15.03.2001", 0, 24, 0, 0},
    Coming{"15.03.2025", "15.03.2001", 0.9, 24, 0, 0},
    Coming{"15.03.2025", "15.03.2025", 0, 0, 0, 0},
    Coming{"15.03.2025", "15.03.2025", 0.9, 0, 0, 0},
    Coming{"15.03.2025", "01.06.2026", 0, -1, 2, 78},
    Coming{"15.03.2025", "20.03.2025", 0, 0, 0, 5}));

// A year ago on today's date is one year whether or not a 29 February lies in between.
INSTANTIATE_TEST_SUITE_P(OneYearOld, ComingAnniversary, ::testing::Values(
    Coming{"15.03.2025", "15.03.2024", 0, 1, 0, 0},
    Coming{"15.03.2024", "15.03.2023", 0, 1, 0, 0}));

// Today's anniversary stays today with any time of day; yesterday's moves a year on, 364 or
// 365 days, and the time of day can carry the months to 12.
INSTANTIATE_TEST_SUITE_P(TodayAndYesterday, ComingAnniversary, ::testing::Values(
    Coming{"15.03.2025", "15.03.1990", 0.75, 35, 0, 0},
    Coming{"15.03.2025", "14.03.1990", 0.75, 36, 11, 364},
    Coming{"15.03.2023", "14.03.1990", 0, 34, 11, 365},
    Coming{"15.03.2023", "14.03.1990", 0.75, 34, 12, 365},
    Coming{"01.01.2025", "31.12.1999", 0, 26, 11, 364}));

// From 15.03 to 14.04 is 30 days and 0 months, while 15.04 is 31 days and 1 month. With half a day
// of time added, the 30 days already make a month.
INSTANTIATE_TEST_SUITE_P(MonthBoundary, ComingAnniversary, ::testing::Values(
    Coming{"15.03.2025", "14.04.1990", 0, 35, 0, 30},
    Coming{"15.03.2025", "15.04.1990", 0, 35, 1, 31},
    Coming{"15.03.2025", "14.04.1990", 0.5, 35, 1, 30},
    // Before 1900 the serial is negative and its fraction, the time of day, too: the editor's
    // 14.04.1890 is -3547.9002295949, whose 0.9 of a day still counts toward the month.
    Coming{"15.03.2025", "14.04.1890", -0.9002295949, 135, 1, 30}));

// In a common year the birthday of 29 February is kept on 28 February.
INSTANTIATE_TEST_SUITE_P(BornOnLeapDay, ComingAnniversary, ::testing::Values(
    Coming{"27.02.2025", "29.02.2000", 0, 25, 0, 1},
    Coming{"28.02.2025", "29.02.2000", 0, 25, 0, 0},
    Coming{"01.03.2025", "29.02.2000", 0, 26, 11, 364},
    Coming{"28.02.2024", "29.02.2000", 0, 24, 0, 1},
    Coming{"29.02.2024", "29.02.2000", 0.3, 24, 0, 0},
    Coming{"01.03.2024", "29.02.2000", 0, 25, 11, 364},
    Coming{"01.03.2027", "29.02.2000", 0, 28, 11, 365}));

// Skips entry 0 and maps each row's Record index to its name. at() throws on an index outside
// Names.
std::vector<std::string> namesOf(const DataTypeV2& data, const std::vector<BirthEntry>& table)
{
    std::vector<std::string> names;
    for (size_t i = 1; i < table.size(); ++i)
        names.emplace_back(data.Names.at(table[i].Record));
    return names;
}

// Expected order: today (0 days), tomorrow (1), then morning and evening, both 30 days away, with
// evening after morning because its time of day makes it a month. The three 20.04 twins follow in
// record order, whatever their year-known flag or time of day. Then comes late (31.12), and last
// yesterday (364 days).
TEST(BirthTable, ordersByNearnessKeepingRecordOrderOnEqualKeys)
{
    Records r;
    r.add("late", "31.12.1970")
        .add("twin-a", "20.04.1985", 0, false)
        .add("today", "15.03.2000", 0.9)
        .add("twin-b", "20.04.1990")
        .add("yesterday", "14.03.1990")
        .add("twin-c", "20.04.1985", 0.2)
        .add("tomorrow", "16.03.1990")
        .add("evening", "14.04.1990", 0.5)  // 30 days, but 30.5 of them make a month
        .add("morning", "14.04.1995");
    std::vector<BirthEntry> table;
    buildBirthArray(r.data, Records::day("15.03.2025"), table);

    EXPECT_EQ(namesOf(r.data, table), (std::vector<std::string>{"today", "tomorrow", "morning", "evening", "twin-a", "twin-b", "twin-c", "late", "yesterday"}));
    EXPECT_EQ(table[0].Record, 0u);
}

TEST(BirthTable, rebuildIntoALargerTableLeavesNothingOfTheOldOne)
{
    Records big;
    for (int i = 0; i < 5; ++i)
        big.add("old" + std::to_string(i), "01.01.1990");
    std::vector<BirthEntry> table;
    buildBirthArray(big.data, Records::day("15.03.2025"), table);
    // Scrambles entry 0, so a rebuild that kept old entries would show it.
    table[0] = table[3];

    Records small;
    small.add("new", "16.03.1990");
    buildBirthArray(small.data, Records::day("15.03.2025"), table);

    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Record, 0u);
    EXPECT_EQ(table[0].DaysLeft, 0);
    EXPECT_EQ(table[1].Record, 1u);
    EXPECT_EQ(table[1].DaysLeft, 1);
}

// The builder must follow what the arrays hold, not Count. Count 5 with one record gives only that
// record, and a negative Count gives only entry 0.
TEST(BirthTable, emptyOrInconsistentStoreGivesOnlyWhatTheArraysHold)
{
    std::vector<BirthEntry> table(3);
    DataTypeV2 fresh;  // a start without a database file: Count 0, arrays empty
    buildBirthArray(fresh, Records::day("15.03.2025"), table);
    EXPECT_EQ(table.size(), 1u);

    Records r;
    r.add("one", "16.03.1990");
    r.data.Count = 5;
    buildBirthArray(r.data, Records::day("15.03.2025"), table);
    EXPECT_EQ(namesOf(r.data, table), std::vector<std::string>{"one"});

    r.data.Count = -4;
    buildBirthArray(r.data, Records::day("15.03.2025"), table);
    EXPECT_EQ(table.size(), 1u);
}

// The first page of a big store, as a first paint takes it, is the whole table's beginning: equal
// keys in record order, also where the page ends among them, for every page size.
TEST(BirthTable, firstRowsAreTheWholeTablesFirstEntries)
{
    Records r;
    r.add("twin-a", "20.04.1985", 0, false)
        .add("late", "31.12.1970")
        .add("twin-b", "20.04.1990")
        .add("today", "15.03.2000", 0.9)
        .add("leap", "29.02.2000")
        .add("twin-c", "20.04.1985", 0.2)
        .add("evening", "14.04.1990", 0.5)
        .add("morning", "14.04.1995")
        .add("twin-d", "20.04.1975");
    // And many more, born on every day of a year in turn, several on each.
    for (int i = 0; i < 1000; ++i) {
        // Filled directly rather than through add. Since 37 and 366 share no factor, i*37 mod 366
        // visits every offset from 01.01.1980 (a leap year) before repeating, so each day of the
        // year gets two or three records.
        ++r.data.Count;
        r.data.Names.push_back("n" + std::to_string(i));
        r.data.Dates.push_back(Records::day("01.01.1980") + (i * 37) % 366);
        r.data.YearKnown.push_back(1);
    }
    std::vector<BirthEntry> whole;
    const double today = Records::day("15.03.2025");
    buildBirthArray(r.data, today, whole);
    // The page sizes include 0, several sizes that end inside groups of equal keys, exactly all
    // records, and more than all records. Each page must equal the start of the whole table, with
    // its size capped at the record count.
    for (const size_t rows : {size_t{0}, size_t{1}, size_t{4}, size_t{6}, size_t{25}, whole.size() - 1, whole.size() + 5}) {
        // Starts with seven stale entries to show that buildFirstRows resizes its output.
        std::vector<BirthEntry> first(7);
        buildFirstRows(r.data, today, rows, first);
        const size_t expected = std::min(rows, whole.size() - 1);
        ASSERT_EQ(first.size(), expected + 1) << rows;
        EXPECT_EQ(first[0].Record, 0u);
        for (size_t i = 1; i <= expected; ++i) {
            EXPECT_EQ(first[i].Record, whole[i].Record) << rows << " rows, entry " << i;
            EXPECT_EQ(first[i].Age, whole[i].Age);
            EXPECT_EQ(first[i].MonthsLeft, whole[i].MonthsLeft);
            EXPECT_EQ(first[i].DaysLeft, whole[i].DaysLeft);
        }
    }

    DataTypeV2 fresh;
    std::vector<BirthEntry> none(3);
    buildFirstRows(fresh, today, 10, none);
    EXPECT_EQ(none.size(), 1u);
}

// One start-effect case. A null nearest means an empty store.
struct EffectCase {
    int musicDays;
    int fadeSeconds;
    const char* nearest;  // nullptr: no records
    StartEffect expected;
};

// Music is chosen when the nearest birthday's DaysLeft is below MusicDays. So 2 days against 3
// gives Music, 3 days against 3 gives Fade, and MusicDays 0 never gives Music. Otherwise the
// effect is Fade when FadeSeconds is non-zero, even with no records, and None when it is zero.
TEST(StartEffect, musicWhenTheNearestIsCloserThanMusicDaysElseFadeWhenItHasSeconds)
{
    // Seen on 15.03.2025: 15.03 is 0 days away, 17.03 two, 18.03 three.
    const EffectCase cases[] = {
        {3, 5, "17.03.1990", StartEffect::Music},
        {3, 5, "18.03.1990", StartEffect::Fade},
        {3, 0, "18.03.1990", StartEffect::None},
        {1, 5, "15.03.1990", StartEffect::Music},
        {1, 5, "16.03.1990", StartEffect::Fade},
        {0, 5, "15.03.1990", StartEffect::Fade},
        {0, 0, "15.03.1990", StartEffect::None},
        {30, 5, nullptr, StartEffect::Fade},
        {30, 0, nullptr, StartEffect::None},
    };
    for (const EffectCase& c : cases) {
        Records r;
        r.data.MusicDays = c.musicDays;
        r.data.FadeSeconds = c.fadeSeconds;
        // "far" on 01.01 is 292 days away, so "near" is always the nearest.
        if (c.nearest)
            r.add("far", "01.01.1990").add("near", c.nearest);
        std::vector<BirthEntry> table;
        buildBirthArray(r.data, Records::day("15.03.2025"), table);
        EXPECT_EQ(chooseStartEffect(r.data, table), c.expected)
            << "MusicDays " << c.musicDays << ", FadeSeconds " << c.fadeSeconds << ", nearest " << (c.nearest ? c.nearest : "none");
    }
}

}  // namespace
