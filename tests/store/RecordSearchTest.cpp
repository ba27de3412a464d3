/*
 * Tests findRecords on a fixed store of eight records, and upperCp1251. The stored names are
 * Windows-1251 bytes made from UTF-8 by cp1251, while the name part of the criteria is given as
 * UTF-8. The name test is a case-insensitive substring match with no wildcards, in which a blank
 * counts like any letter. Without yearCounts the date test compares month and day only, leaves
 * both ends out and does not wrap over the new year; with it, whole serials are compared. Matches
 * come back as 1-based store indices in store order.
 */
#include "store/RecordSearch.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "tests/engine/Records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono;

namespace {

// The editor stores every date with its own time of day; the search pickers hold another.
constexpr double EditorTime = 0.9002295949;
// Only the fraction of this value is used, giving picker dates a time of day other than
// EditorTime.
constexpr double PickerDesigned = 37727.9289572454;

// For example picked(2003, 3, 1) is the serial of 1 March 2003 plus the fraction of
// PickerDesigned.
double picked(int y, unsigned m, unsigned d)
{
    return dateToSerial(year{y} / month{m} / day{d}) + (PickerDesigned - std::trunc(PickerDesigned));
}

std::string cp1251(const char* utf8)
{
    return utf8ToCp1251(utf8).value();
}

const DataTypeV2& people()
{
    // The trailing numbers are the store indices that the expected results list; the fifth record
    // is the only one added with false.
    static const DataTypeV2 data = Records()
                                       .add(cp1251("Иван"), "05.03.1980", EditorTime)          // 1
                                       .add(cp1251("АННА"), "02.03.1990", EditorTime)          // 2
                                       .add(cp1251("Олег"), "01.03.1980", EditorTime)          // 3
                                       .add(cp1251("Мария"), "31.03.1980", EditorTime)         // 4
                                       .add(cp1251("Пётр"), "15.03.1980", EditorTime, false)   // 5
                                       .add("John Smith", "30.03.2001", EditorTime)            // 6
                                       .add(cp1251("ёлка зелёная"), "25.12.1975", EditorTime)  // 7
                                       .add(cp1251("Анна-Мария"), "10.01.1985", EditorTime)    // 8
                                       .data;
    return data;
}

SearchCriteria byName(const char* part)
{
    return {.byName = true, .namePart = part};
}

// Both ends use 2003; the year does not matter while yearCounts is unset.
SearchCriteria byDay(unsigned m1, unsigned d1, unsigned m2, unsigned d2)
{
    return {.byName = false, .namePart = "", .byDate = true, .from = picked(2003, m1, d1), .to = picked(2003, m2, d2)};
}

struct Case {
    const char* what;
    SearchCriteria criteria;
    std::vector<int> found;
};

// In the year case, record 3 on 1 March 1980 carries the editor time, which is earlier than the
// picker time on the same day, so it falls before the from end. Record 4 on 31 March falls before
// the to end and is found, and record 5, added with false, is not.
const Case Cases[] = {
    {"two letters match both cases", byName("ан"), {1, 2, 8}},
    {"an empty field matches everybody", byName(""), {1, 2, 3, 4, 5, 6, 7, 8}},
    {"no box ticked finds nothing", {.byName = false, .namePart = "ан"}, {}},
    {"Latin letters in either case", byName("SMI"), {6}},
    {"ё and Ё are one letter", byName("ЁЛКА ЗЕЛЁ"), {7}},
    {"е is not ё", byName("елка"), {}},
    {"я in capitals", byName("МАРИЯ"), {4, 8}},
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

// Every letter of the code page that has a capital there, and characters that have none.
TEST(UpperCp1251, turnsEveryLowerCaseLetterIntoItsCapital)
{
    // Each lower-case string and its capitals go through cp1251, upperCp1251 and back to UTF-8, so
    // a letter missing from the code page would fail in the conversion, not in the case mapping.
    const std::pair<const char*, const char*> cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"ђѓєѕіїјљњћќўџґ", "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ"},
        {"ABC АБВЯ ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ", "ABC АБВЯ ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ"},
        {"0-9 «»№€µ§", "0-9 «»№€µ§"},  // µ has no capital in the code page
    };
    for (const auto& [lower, upper] : cases)
        EXPECT_EQ(cp1251ToUtf8(upperCp1251(cp1251(lower))), upper) << lower;
}

TEST(FindRecords, noRecordsNoMatches)
{
    // The empty name part matches everybody, yet with Count 0 there is nobody to find.
    DataTypeV2 empty;
    setDefaults(empty);
    resizeRecords(empty);
    EXPECT_TRUE(findRecords(empty, byName("")).empty());
}
