#pragma once

#include "store/BaseData.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// One line of the table of coming birthdays: the record it shows and what is computed for it.
// The name, the date and whether the year is known are read from the store when the line is
// shown, so building the table copies nothing of the records.
// Eight bytes, so that the table of a big database is quick to make: the age is within the
// calendar's years -9998..10000.
struct BirthEntry {
    uint32_t Record = 0;         // index into Names, Dates and YearKnown (Count is 32-bit); 0 for none
    int32_t Age : 16 = 0;        // the age reached on the coming anniversary
    int32_t MonthsLeft : 5 = 0;  // whole 30.4375-day months until it (0..12)
    int32_t DaysLeft : 10 = 0;   // whole days until it (0..365), the total
};
static_assert(sizeof(BirthEntry) == 8);

// Rebuilds the table from the records: element 0 empty, elements 1..Count in ascending order of
// nearness, equal keys in record order. today is a whole day serial. The table stands for the
// store as it is: rebuild it after any change of the records.
void buildBirthArray(const DataTypeV2& data, double today, std::vector<BirthEntry>& table);

// The first entries of the table buildBirthArray makes, in the same order, without ordering the
// rest: what a paint of the list's top page shows. table gets element 0 and entries 1..n, n the
// smaller of rows and the record count.
void buildFirstRows(const DataTypeV2& data, double today, size_t rows, std::vector<BirthEntry>& table);

// The table's order: ascending nearness, which lies within 0..MaxNearnessKey.
inline constexpr int32_t MaxNearnessKey = 12 * 100 + 365;
inline constexpr int32_t nearnessKey(int32_t monthsLeft, int32_t daysLeft)
{
    return monthsLeft * 100 + daysLeft;
}
inline constexpr int32_t nearnessKey(const BirthEntry& e)
{
    return nearnessKey(e.MonthsLeft, e.DaysLeft);
}

// The table's order found by counting, since the key has few values: every entry's key is
// counted, then each entry, taken in record order, is given its position (0 for the nearest),
// so equal keys keep record order and each entry is written once, in its place.
class NearnessOrder {
public:
    void count(int32_t key) { ++before_[static_cast<size_t>(key) + 1]; }
    // Once every entry is counted.
    void startPlacing()
    {
        for (size_t k = 1; k < before_.size(); ++k)
            before_[k] += before_[k - 1];
    }
    size_t place(int32_t key) { return before_[static_cast<size_t>(key)]++; }

private:
    std::array<uint32_t, MaxNearnessKey + 2> before_{};
};

// The coming birthday of any birth date seen from one today (a whole day serial): the
// anniversaries of this year and the next are worked out once, so each date takes two lookups.
// buildBirthArray orders records with it, and so does the companion's listing.
class ComingBirthdayFinder {
public:
    explicit ComingBirthdayFinder(double today);
    BirthEntry find(uint32_t record, double birthDate) const;
    // The same when the caller has the birth date's serialToDate at hand.
    BirthEntry find(uint32_t record, double birthDate, std::chrono::year_month_day born) const;

private:
    int32_t today_ = 0;  // days since 01.01.1970
    int32_t thisYear_ = 0;
    // Indexed by [next year][month][day]; month and day 0 are never used.
    int32_t days_[2][13][32] = {};
};

// The one start-up effect of a run, chosen from the first table (its nearest entry).
enum class StartEffect { None, Music, Fade };
StartEffect chooseStartEffect(const DataTypeV2& data, const std::vector<BirthEntry>& table);
