/*
 * Tests appendOldRecords and OldBaseImport, which add the records of a fixed-size old-format
 * buffer to a DataTypeV2 after the records it already holds. Each test builds the buffer with
 * oldBaseFile from name and date pairs. It then checks Count and the three 1-based arrays, whose
 * slot 0 is unused, so each holds Count + 1 entries. The cases cover zero bytes inside a name
 * field, line-break bytes turned into blanks so that a formatDatabase and BaseRead round trip
 * keeps every record, and a stated count held to 0..500. Short input is refused with the store
 * unchanged, and a failed file import names its path.
 */
#include "store/OldBase.h"

#include "store/DatabaseFile.h"
#include "tests/support/OldBaseFile.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Fills slots 1..count with names "old1", "old2" and so on, dates 30000 + i and the year flag
// cleared, so the existing records stay apart from appended ones, which get the flag set.
DataTypeV2 withRecords(int count)
{
    DataTypeV2 data;
    setDefaults(data);
    data.Count = count;
    resizeRecords(data);
    for (int i = 1; i <= count; ++i) {
        data.Names.set(static_cast<size_t>(i), "old" + std::to_string(i));
        data.Dates[static_cast<size_t>(i)] = 30000 + i;
        data.YearKnown[static_cast<size_t>(i)] = 0;
    }
    return data;
}

// Covers a plain name, a name with zero bytes inside it and a negative fractional date, and an
// empty name with a fractional date; the dates must come back unchanged.
const std::vector<OldBaseRecord> Three = {
    {"\xC0\xED\xED\xE0", 29099},                         // Анна
    {std::string("\xC0\xED\xED\xE0\0\0\0\xC1", 8), -363.25},  // Анна, zero bytes, Б
    {"", 37653.9002295949},
};

}  // namespace

TEST(OldBase, appendsItsRecordsAfterTheExistingOnes)
{
    DataTypeV2 data = withRecords(5);
    // With five records already held, the three appended ones land in slots 6..8, Count goes from
    // 5 to 8 and each array grows to 9 entries.
    ASSERT_TRUE(appendOldRecords(oldBaseFile(Three), data));
    ASSERT_EQ(data.Count, 8);
    ASSERT_EQ(data.Names.size(), 9u);
    ASSERT_EQ(data.Dates.size(), 9u);
    ASSERT_EQ(data.YearKnown.size(), 9u);
    EXPECT_EQ(data.Names[5], "old5");
    EXPECT_EQ(data.Names[6], "\xC0\xED\xED\xE0");
    EXPECT_EQ(data.Names[7], "\xC0\xED\xED\xE0\xC1");  // АннаБ: the zero bytes between are skipped
    EXPECT_EQ(data.Names[8], "");
    EXPECT_EQ(data.Dates[6], 29099);
    EXPECT_EQ(data.Dates[7], -363.25);
    EXPECT_EQ(data.Dates[8], 37653.9002295949);
    for (size_t i = 6; i <= 8; ++i)
        EXPECT_TRUE(data.YearKnown[i]);
    // Appending leaves the flags of the existing records alone.
    EXPECT_FALSE(data.YearKnown[5]);

    // Nothing is compared: the same file twice gives its records twice.
    ASSERT_TRUE(appendOldRecords(oldBaseFile(Three), data));
    EXPECT_EQ(data.Count, 11);
    EXPECT_EQ(data.Names[10], data.Names[7]);
}

TEST(OldBase, readsAWholeFieldAndSkipsZeroBytesAnywhere)
{
    // A field of 255 nonzero bytes is kept whole, while zeros at every position but 0, 100 and 254
    // give "abc", so reading does not stop at the first zero byte.
    std::string full(255, '\xE0');
    std::string scattered(255, '\0');
    scattered[0] = 'a';
    scattered[100] = 'b';
    scattered[254] = 'c';
    DataTypeV2 data;
    setDefaults(data);
    ASSERT_TRUE(appendOldRecords(oldBaseFile({{full, 1}, {scattered, 2}}), data));
    ASSERT_EQ(data.Count, 2);
    EXPECT_EQ(data.Names[1], full);
    EXPECT_EQ(data.Names[2], "abc");
}

TEST(OldBase, putsBlanksForLineBreaksSoEveryRecordSurvivesTheSave)
{
    // Each of CR, LF and byte 26 would split the record line or end the file early at the next
    // start: the records after it would shift and lose their dates.
    const std::vector<OldBaseRecord> broken = {
        {"Anna\r\n", 29099},
        {"Ivan\nPetrov", 30000},
        {std::string("Olga\x1A", 5), 31000},
        {"\rPetr\r", 32000},
        {"Kate", 33000},
    };
    DataTypeV2 data = withRecords(1);
    ASSERT_TRUE(appendOldRecords(oldBaseFile(broken), data));
    ASSERT_EQ(data.Count, 6);
    EXPECT_EQ(data.Names[2], "Anna  ");
    EXPECT_EQ(data.Names[3], "Ivan Petrov");
    EXPECT_EQ(data.Names[4], "Olga ");
    EXPECT_EQ(data.Names[5], " Petr ");

    // Saving with formatDatabase and reading back with BaseRead must give all six records, the one
    // that was there before and the five appended.
    DataTypeV2 reread;
    BaseRead(formatDatabase(data), reread);
    ASSERT_EQ(reread.Count, data.Count);
    EXPECT_EQ(reread.Names, data.Names);
    EXPECT_EQ(reread.Dates, data.Dates);
    EXPECT_EQ(reread.YearKnown, data.YearKnown);
}

TEST(OldBase, takesTheCountWithinTheFiveHundredFields)
{
    // Zero and negative counts add nothing, and counts above 500 are held to 500; for example
    // INT32_MAX adds 500 records to the two held, giving Count 502 and 503 names.
    const std::pair<int32_t, int> cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {500, 500}, {501, 500}, {INT32_MAX, 500}};
    for (const auto& [stated, appended] : cases) {
        DataTypeV2 data = withRecords(2);
        ASSERT_TRUE(appendOldRecords(oldBaseFile(stated, Three), data));
        EXPECT_EQ(data.Count, 2 + appended) << stated;
        EXPECT_EQ(data.Names.size(), static_cast<size_t>(data.Count) + 1) << stated;
        EXPECT_EQ(data.Names[2], "old2");
    }
}

TEST(OldBase, refusesTooFewBytes)
{
    DataTypeV2 data = withRecords(1);
    std::string bytes = oldBaseFile(Three);
    // One byte short of the full size: the call returns false and the store keeps Count 1 and two
    // names.
    bytes.pop_back();
    EXPECT_FALSE(appendOldRecords(bytes, data));
    EXPECT_EQ(data.Count, 1);
    EXPECT_EQ(data.Names.size(), 2u);
}

TEST(OldBase, importsFromAFileAndNamesTheFileOnFailure)
{
    const TemporaryFolder folder;
    DataTypeV2 data = withRecords(1);
    // Bytes after the old-format size are not read, so the import adds just the three records,
    // giving Count 4.
    const std::string good = folder.write("Kalvena.dat", oldBaseFile(Three) + "trailing bytes are not read");
    const Result imported = OldBaseImport(good, data);
    EXPECT_TRUE(imported.ok) << imported.message;
    EXPECT_EQ(data.Count, 4);

    const std::string shortFile = folder.write("short.dat", oldBaseFile(Three).substr(0, OldBaseSize - 1));
    const std::string missing = (folder / "missing.dat").string();
    // A short file, a missing path and a folder must each fail, quote the path between « and »,
    // and leave the four records as they were.
    for (const std::string& path : {shortFile, missing, folder.path().string()}) {
        const Result failed = OldBaseImport(path, data);
        EXPECT_FALSE(failed.ok) << path;
        EXPECT_NE(failed.message.find("«" + path + "»"), std::string::npos) << failed.message;
        EXPECT_EQ(data.Count, 4);
        EXPECT_EQ(data.Names.size(), 5u);
    }
}
