/*
 * Tests the record operations on DataTypeV2, which are appending, removing, replacing and the two
 * orderings, by reading the store back through its three parallel arrays. The tests check that
 * Names, Dates and YearKnown always hold Count + 1 slots with slot 0 unused. An index that holds
 * no record must be refused and leave the store untouched. The helpers build a small store through
 * setDefaults and appendRecord and flatten it into Rec values, so that each test compares whole
 * stores. The last test pins down RecordChanges: each real change adds exactly one, and a refused
 * or no-op call adds nothing.
 */
#include "store/RecordStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One record as plain values; the defaulted == compares all three fields, so two stores can be
// compared as vectors of Rec.
struct Rec {
    std::string name;
    double date;
    bool yearKnown;
    bool operator==(const Rec&) const = default;
};

// The records, after checking that the three arrays are in step with Count.
std::vector<Rec> records(const DataTypeV2& data)
{
    // Slot 0 of every array is unused, so a store of Count 3 has arrays of size 4.
    EXPECT_EQ(data.Names.size(), static_cast<size_t>(data.Count) + 1);
    EXPECT_EQ(data.Dates.size(), data.Names.size());
    EXPECT_EQ(data.YearKnown.size(), data.Names.size());
    std::vector<Rec> out;
    // Starts at 1 to skip the unused slot; YearKnown is stored as a number, and any nonzero value
    // reads as true.
    for (size_t i = 1; i < data.Names.size(); ++i)
        out.push_back({std::string(data.Names[i]), data.Dates[i], data.YearKnown[i] != 0});
    return out;
}

// Records a, b and c with dates 1, 2 and 3 are already in order by name and by date, which the
// counter test relies on.
DataTypeV2 threeRecords()
{
    DataTypeV2 data;
    setDefaults(data);  // as a start without a database file: Count 0, the arrays empty
    appendRecord(data, "a", 1, true);
    appendRecord(data, "b", 2, false);
    appendRecord(data, "c", 3, true);
    return data;
}

}  // namespace

TEST(RecordStore, appendsToAStoreThatHasNoArraysYet)
{
    DataTypeV2 data;
    setDefaults(data);
    ASSERT_TRUE(data.Names.empty());
    // appendRecord returns the new record's index counted from 1, even when the arrays start out
    // empty and must first gain slot 0.
    EXPECT_EQ(appendRecord(data, "a", 1, true), 1);
    EXPECT_EQ(appendRecord(data, "b", 2, false), 2);
    EXPECT_EQ(data.Count, 2);
    EXPECT_EQ(records(data), (std::vector<Rec>{{"a", 1, true}, {"b", 2, false}}));
}

TEST(RecordStore, removesAnyRecordKeepingTheOthersInOrder)
{
    // Removing the first, the middle and the last record must each keep the other two in their old
    // order.
    const std::pair<int, std::vector<Rec>> cases[] = {
        {1, {{"b", 2, false}, {"c", 3, true}}},
        {2, {{"a", 1, true}, {"c", 3, true}}},
        {3, {{"a", 1, true}, {"b", 2, false}}},
    };
    for (const auto& [index, left] : cases) {
        // Each case starts from a fresh store, because removal changes it.
        DataTypeV2 data = threeRecords();
        EXPECT_TRUE(removeRecord(data, index));
        EXPECT_EQ(data.Count, 2);
        EXPECT_EQ(records(data), left) << index;
    }

    // This store skips setDefaults. Removing its only record leaves Count 0, and records() still
    // requires arrays of size 1, so slot 0 outlives the last record.
    DataTypeV2 one;
    appendRecord(one, "only", 5, true);
    EXPECT_TRUE(removeRecord(one, 1));
    EXPECT_EQ(one.Count, 0);
    EXPECT_TRUE(records(one).empty());
}

TEST(RecordStore, replacesOneRecordWhole)
{
    DataTypeV2 data = threeRecords();
    // All three fields of record 2 change together, and its neighbours stay as they were.
    EXPECT_TRUE(replaceRecord(data, 2, "B", 20, true));
    EXPECT_EQ(records(data), (std::vector<Rec>{{"a", 1, true}, {"B", 20, true}, {"c", 3, true}}));
}

TEST(RecordStore, refusesAnIndexThatHoldsNoRecord)
{
    DataTypeV2 data = threeRecords();
    for (int index : {0, -1, 4}) {
        EXPECT_FALSE(replaceRecord(data, index, "x", 9, true)) << index;
        EXPECT_FALSE(removeRecord(data, index)) << index;
    }
    EXPECT_EQ(records(data), records(threeRecords()));

    // A default store has Count 0, so index 1 holds no record here either.
    DataTypeV2 empty;
    EXPECT_FALSE(removeRecord(empty, 1));
    EXPECT_FALSE(replaceRecord(empty, 1, "x", 9, true));
}

// Whatever holds record indexes checks this counter: every change of a record or of the order
// moves it on, and what changed nothing leaves it.
TEST(RecordStore, countsEveryChangeOfTheRecordsAndNothingElse)
{
    const std::pair<const char*, std::function<void(DataTypeV2&)>> changes[] = {
        {"append", [](DataTypeV2& d) { appendRecord(d, "d", 4, true); }},
        {"replace", [](DataTypeV2& d) { replaceRecord(d, 1, "a", 1, true); }},
        {"remove", [](DataTypeV2& d) { removeRecord(d, 3); }},
        {"order by name", [](DataTypeV2& d) { sortByName(d); }},
        {"order by date", [](DataTypeV2& d) { sortByDate(d); }},
    };
    for (const auto& [what, change] : changes) {
        DataTypeV2 data = threeRecords();
        // With z and 9 at index 1 the store is out of order both ways, so each sort must really
        // move records.
        replaceRecord(data, 1, "z", 9, true);  // now out of order by name and by date
        // Read after the setup, because the setup's own replace also moves the counter.
        const uint64_t before = data.RecordChanges;
        change(data);
        EXPECT_EQ(data.RecordChanges, before + 1) << what;
    }

    const std::pair<const char*, std::function<void(DataTypeV2&)>> refused[] = {
        {"replace of no record", [](DataTypeV2& d) { replaceRecord(d, 4, "x", 9, true); }},
        {"remove of no record", [](DataTypeV2& d) { removeRecord(d, 0); }},
        {"order by name, already so", [](DataTypeV2& d) { sortByName(d); }},
        {"order by date, already so", [](DataTypeV2& d) { sortByDate(d); }},
    };
    for (const auto& [what, change] : refused) {
        DataTypeV2 data = threeRecords();
        sortByDate(data);  // b, a, c; then A, a, c: in order by date and by name at once
        // An earlier date and a name that sorts first keep the store in order both ways, so
        // neither sort has anything to move.
        replaceRecord(data, 1, "A", 0.5, false);
        const uint64_t before = data.RecordChanges;
        change(data);
        EXPECT_EQ(data.RecordChanges, before) << what;
    }
}
