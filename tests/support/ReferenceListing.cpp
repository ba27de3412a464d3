#include "tests/support/ReferenceListing.h"

#include "reminder/BirthTable.h"
#include "reminder/RowTexts.h"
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
    for (size_t k = 1; k < table.size(); ++k) {
        const BirthEntry& e = table[k];
        text += cp1251ToUtf8(e.Name) + '\t' + formatDateText(e.BirthDate, e.YearKnown) + '\t' + ageText(e) + '\t' +
                timeLeftText(e) + '\t' + hintSentence(e, today) + '\n';
    }
    return text;
}
