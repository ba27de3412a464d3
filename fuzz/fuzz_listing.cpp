// Any bytes as a database file, listed on a day taken from the bytes: the companion's listing
// must not crash and must say exactly what the window's table and texts say of the same file.
#include "reminder/BirthTable.h"
#include "reminder/Listing.h"
#include "reminder/RowTexts.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The first two bytes pick today among some forty years around 2025, leap days included.
    if (size < 2)
        return 0;
    const double today = 36526 + (bytes[0] | bytes[1] << 8) % 14610;
    const std::string file(reinterpret_cast<const char*>(bytes) + 2, size - 2);

    DataTypeV2 data;
    setDefaults(data);
    BaseRead(file, data);
    std::vector<BirthEntry> table;
    buildBirthArray(data, today, table);
    std::string expected;
    for (size_t k = 1; k < table.size(); ++k) {
        const BirthEntry& e = table[k];
        expected += cp1251ToUtf8(e.Name) + '\t' + formatDateText(e.BirthDate, e.YearKnown) + '\t' + ageText(e) + '\t' +
                    timeLeftText(e) + '\t' + hintSentence(e, today) + '\n';
    }

    std::string listed;
    const bool done = writeListing(file, today, [&](std::string_view block) {
        listed += block;
        return true;
    });
    if (!done || listed != expected)
        std::abort();
    return 0;
}
