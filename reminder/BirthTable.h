#pragma once

#include "store/BaseData.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line of the table of coming birthdays: a copy of the record and what is computed from it.
struct BirthEntry {
    std::string Name;  // Windows-1251, as stored
    double BirthDate = 0;
    bool YearKnown = false;
    int32_t Age = 0;         // the age reached on the coming anniversary
    int32_t MonthsLeft = 0;  // whole 30.4375-day months until it (0..12)
    int32_t DaysLeft = 0;    // whole days until it (0..365), the total
};

// Rebuilds the table from the records: element 0 empty, elements 1..Count in ascending order of
// nearness (MonthsLeft * 100 + DaysLeft), equal keys in record order. today is a whole day serial.
void buildBirthArray(const DataTypeV2& data, double today, std::vector<BirthEntry>& table);

// Where an entry of the table comes from and what is computed for it, without a copy of the
// record.
struct ComingBirthday {
    uint32_t Record = 0;  // index into Names, Dates and YearKnown (Count is 32-bit)
    int32_t Age = 0;
    int32_t MonthsLeft = 0;
    int32_t DaysLeft = 0;
};

// The table's order: ascending nearness, which lies within 0..MaxNearnessKey.
inline constexpr int32_t MaxNearnessKey = 12 * 100 + 365;
inline int32_t nearnessKey(const ComingBirthday& c)
{
    return c.MonthsLeft * 100 + c.DaysLeft;
}

// The coming birthday of any birth date seen from one today (a whole day serial): the
// anniversaries of this year and the next are worked out once, so each date takes two lookups.
// buildBirthArray orders records with it, and so does the companion's listing.
class ComingBirthdayFinder {
public:
    explicit ComingBirthdayFinder(double today);
    ComingBirthday find(uint32_t record, double birthDate) const;
    // The same when the caller has the birth date's serialToDate at hand.
    ComingBirthday find(uint32_t record, double birthDate, std::chrono::year_month_day born) const;

private:
    int32_t today_ = 0;  // days since 01.01.1970
    int32_t thisYear_ = 0;
    // Indexed by [next year][month][day]; month and day 0 are never used.
    int32_t days_[2][13][32] = {};
};

// The one start-up effect of a run, chosen from the first complete table.
enum class StartEffect { None, Music, Fade };
StartEffect chooseStartEffect(const DataTypeV2& data, const std::vector<BirthEntry>& table);
