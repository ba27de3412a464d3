#pragma once

#include "reminder/BirthTable.h"
#include "reminder/RowTexts.h"
#include "store/Calendar.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"

#include <string>
#include <vector>

// What the companion's listing of a database file must say: the window's own table and texts,
// one entry after the other, as the reminder window reads the same bytes.
inline std::string listedByTheTable(const std::string& bytes, double today)
{
    DataTypeV2 data;
    setDefaults(data);
    BaseRead(bytes, data);
    std::vector<BirthEntry> table;
    buildBirthArray(data, today, table);
    std::string text;
    for (size_t k = 1; k < table.size(); ++k) {
        const BirthEntry& e = table[k];
        text += cp1251ToUtf8(e.Name) + '\t' + formatDateText(e.BirthDate, e.YearKnown) + '\t' + ageText(e) + '\t' +
                timeLeftText(e) + '\t' + hintSentence(e, today) + '\n';
    }
    return text;
}
