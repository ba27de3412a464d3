#pragma once

#include "store/BaseData.h"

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
// record: for a caller that only reads the table once, such as the companion's listing.
struct ComingBirthday {
    uint32_t Record = 0;  // index into Names, Dates and YearKnown (Count is 32-bit)
    int32_t Age = 0;
    int32_t MonthsLeft = 0;
    int32_t DaysLeft = 0;
};

// The table's order: element k - 1 stands for entry k of buildBirthArray's table.
void orderComingBirthdays(const DataTypeV2& data, double today, std::vector<ComingBirthday>& order);

// The one start-up effect of a run, chosen from the first complete table.
enum class StartEffect { None, Music, Fade };
StartEffect chooseStartEffect(const DataTypeV2& data, const std::vector<BirthEntry>& table);
