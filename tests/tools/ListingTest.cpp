#include "tools/Listing.h"

#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "tests/support/ReferenceListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string listed(const std::string& bytes, double today)
{
    std::string text;
    const bool done = writeListing(bytes, today, [&](std::string_view block) {
        text += block;
        return true;
    });
    EXPECT_TRUE(done);
    return text;
}

// Records of every kind the file can hold: any day of the calendar with and without a time of
// day, 29 February, birth dates after today, years not known, names with the three-byte
// characters of the code page and with a stray CR, a negative serial and one out of range.
std::string variedDatabase(size_t count)
{
    DataTypeV2 data;
    setDefaults(data);
    resizeRecords(data);
    std::mt19937 random(20250315);
    const std::string letters = "\xC0\xE1\xE2\xA8\xB8 \x88\x98\x85-1"; // А б в Ё ё, blank, € (0x88), the undefined 0x98, …
    const double feb29 = parseDateText("29.02.2000").value();
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        for (size_t n = 1 + random() % 12; n > 0; --n)
            name += letters[random() % letters.size()];
        if (i % 97 == 0)
            name += "\r\xC8";
        double date = 0;
        switch (i % 10) {
        case 0:
            date = feb29 + 365.25 * static_cast<double>(random() % 80 - 40);  // around 29 February
            break;
        case 1:
            date = -static_cast<double>(random() % 700000);  // before 1900, as negative serials
            break;
        case 2:
            date = 46000 + static_cast<double>(random() % 800);  // births still ahead
            break;
        default:
            date = 1 + static_cast<double>(random() % 50000) + (i % 4 == 0 ? (random() % 86400) / 86400.0 : 0);
        }
        if (i == count / 2)
            date = 1e9;  // out of the calendar's range
        data.Names.push_back(name);
        data.Dates.push_back(date);
        data.YearKnown.push_back(i % 7 == 0 ? 0 : 1);
        ++data.Count;
    }
    return formatDatabase(data);
}

TEST(Listing, givesTheTablesOrderAndTextsForEveryKindOfRecordAndDay)
{
    const std::string bytes = variedDatabase(20000);
    for (const char* day : {"15.03.2025", "28.02.2025", "29.02.2024", "01.03.2025", "31.12.2025", "01.01.2026", "31.01.2025"}) {
        const double today = parseDateText(day).value();
        const std::string expected = listedByTheTable(bytes, today);
        const std::string actual = listed(bytes, today);
        ASSERT_EQ(std::count(actual.begin(), actual.end(), '\n'), 20000) << day;
        EXPECT_TRUE(actual == expected) << day << ": the listing differs from the table";
    }
}

TEST(Listing, readsDamagedFilesAsTheStoreDoes)
{
    const std::string header = "65535 255 65280 16776960 -16777215\r\nФон.jpg\r\nМузыка.mid\r\n";
    const double today = parseDateText("15.03.2025").value();
    const std::string longName(3000, '\xC6');  // 3,000 × Ж: 6,000 bytes in UTF-8, and in the row twice
    for (const std::string& bytes : {
             "3 20 4 0 1 0 0\r\n" + header + "A 3.29480000000000E+0004\r\nB 3.29490000000000E+0004\r\n",  // fewer lines than stated
             "1 20 4 0 1 0 0\r\n" + header + "A 3.29480000000000E+0004\r\nB 3.29490000000000E+0004\r\n",  // more lines than stated
             "2 20 4 0 1 0 0\r\n" + header + "A 32948\r\nno date at all\r\n",                              // not the writer's field
             "2 20 4 0 1 0 0\r\n" + header + "A 3.29480000000000E+0004\r\n\x1A" "B 3.29490000000000E+0004\r\n",  // Ctrl-Z ends it
             "2 20 4 0 1 0 0\r\n" + header + "A 3.29480000000000E+0004\rX unknown\r\nB\r 3.29490000000000E+0004",  // CRs, no last LF
             "2 20 4 0 1 0 0\r\n" + header + longName + " 3.29480000000000E+0004\r\nB 3.29490000000000E+0004\r\n",
             std::string("5 20"),
             std::string(),
         })
        EXPECT_EQ(listed(bytes, today), listedByTheTable(bytes, today)) << bytes;
}

TEST(Listing, stopsAtTheFirstBlockTheWriterRefuses)
{
    const std::string bytes = variedDatabase(5000);
    int calls = 0;
    const bool done = writeListing(bytes, parseDateText("15.03.2025").value(), [&](std::string_view) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, 1);
}

}  // namespace
