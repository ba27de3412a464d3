#pragma once

#include "store/BaseData.h"

#include <string>
#include <string_view>
#include <vector>

// What the search dialog asks for: a part of the name and a range of dates, each taken into
// account only when its box is ticked.
struct SearchCriteria {
    bool byName = true;
    std::string namePart;  // as typed, UTF-8; blanks count, nothing is a wildcard
    bool byDate = false;
    bool yearCounts = false;
    double from = 0;  // the two pickers' values, day and time of day
    double to = 0;
};

// The indexes of the records that pass both tests, in store order; empty when neither box is
// ticked. The name test compares upper-cased text; the date test is strict at both ends and,
// with the year left out, compares month * 100 + day and does not run over the new year.
std::vector<int> findRecords(const DataTypeV2& data, const SearchCriteria& criteria);

// Windows-1251 text in upper case, letter by letter, as the Russian code page's case pairs
// have it: Latin, Russian and the other Cyrillic letters the code page holds.
std::string upperCp1251(std::string_view bytes);

