// Any bytes as a contacts file: the reader must not crash, every record it gives must be one the
// store can keep, and the records written out as vCards must read back the same.
#include "store/Calendar.h"
#include "store/VCard.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::vector<ContactCard> cards = readVCards(std::string_view(reinterpret_cast<const char*>(bytes), size));
    DataTypeV2 data;
    setDefaults(data);
    for (const ContactCard& card : cards) {
        if (!card.birthday)
            continue;
        const ContactBirthday& b = *card.birthday;
        if (b.name.empty() || b.name.find_first_of("\r\n\x1A") != std::string::npos || b.name.front() == ' '
            || b.name.back() == ' ')
            std::abort();
        if (!(b.date >= MinDateSerial - 1 && b.date <= MaxDateSerial + 1))
            std::abort();
        const auto date = serialToDate(b.date);
        if (std::abs(std::abs(b.date - std::trunc(b.date)) - EditorDayFraction) > 1e-6)
            std::abort();
        if (!b.yearKnown && date.year() != std::chrono::year{2000})
            std::abort();
        ++data.Count;
        resizeRecords(data);
        data.Names.set(data.Names.size() - 1, b.name);
        data.Dates.back() = b.date;
        data.YearKnown.back() = b.yearKnown ? 1 : 0;
    }

    const std::vector<ContactCard> again = readVCards(formatVCards(data));
    if (again.size() != static_cast<size_t>(data.Count))
        std::abort();
    for (size_t i = 0; i < again.size(); ++i) {
        const auto& b = again[i].birthday;
        if (!b || b->name != data.Names[i + 1] || b->date != data.Dates[i + 1] || b->yearKnown != (data.YearKnown[i + 1] != 0))
            std::abort();
    }
    return 0;
}
