/*
 * Produces the expected listing text. It loads the bytes over default settings, builds the
 * birthday table for today, and turns each table entry into one tab-separated UTF-8 line using the
 * window's own text helpers.
 */
#include "tests/support/ReferenceListing.h"

#include "engine/BirthTable.h"
#include "engine/RowTexts.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"

#include <vector>

std::string listedByTheTable(const std::string& bytes, double today)
{
    DataTypeV2 data;
    setDefaults(data);
    BaseRead(bytes, data);
    std::vector<BirthEntry> table;
    buildBirthArray(data, today, table);
    std::string text;
    // The loop starts at index 1, so the table's first entry never gets a line.
    for (size_t k = 1; k < table.size(); ++k) {
        const BirthEntry& e = table[k];
        const bool yearKnown = data.YearKnown[e.Record] != 0;
        text += cp1251ToUtf8(data.Names[e.Record]) + '\t' + formatDateText(data.Dates[e.Record], yearKnown) + '\t' +
                ageText(yearKnown, e.Age) + '\t' + timeLeftText(e.MonthsLeft, e.DaysLeft) + '\t' + hintSentence(data, e, today) + '\n';
    }
    return text;
}
