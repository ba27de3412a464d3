// Any bytes as a contacts file: the reader must not crash, every record it gives must be one the
// store can keep and the database file reads back the same, the same bytes arriving in pieces must
// give the same cards, and the records written out as vCards must read back the same.
#include "store/Calendar.h"
#include "store/DatabaseFile.h"
#include "store/VCard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The cards of the bytes handed over in pieces of the given sizes, one after another, as a file's
// reader hands them: what was not taken comes again at the front of the next piece.
std::vector<ContactCard> readInPieces(std::string_view bytes, std::string_view sizes)
{
    std::vector<ContactCard> cards;
    VCardReader reader([&](ContactCard&& card) { cards.push_back(std::move(card)); });
    std::string pending;
    size_t next = 0;
    while (!bytes.empty()) {
        const size_t piece = sizes.empty() ? bytes.size() : static_cast<unsigned char>(sizes[next++ % sizes.size()]) % 64 + 1;
        pending.append(bytes.substr(0, piece));
        bytes.remove_prefix(std::min(piece, bytes.size()));
        pending.erase(0, reader.read(pending, false));
    }
    if (reader.read(pending, true) != pending.size())
        std::abort();
    return cards;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::vector<ContactCard> cards = readVCards(input);
    // The first bytes choose the sizes of the pieces.
    const std::vector<ContactCard> pieces = readInPieces(input, input.substr(0, std::min<size_t>(size, 8)));
    if (pieces.size() != cards.size())
        std::abort();
    for (size_t i = 0; i < cards.size(); ++i)
        if (pieces[i].birthday != cards[i].birthday || pieces[i].skipped != cards[i].skipped || pieces[i].written != cards[i].written)
            std::abort();
    DataTypeV2 data;
    setDefaults(data);
    for (const ContactCard& card : cards) {
        if (!card.birthday)
            continue;
        const ContactBirthday& b = *card.birthday;
        if (b.name.empty() || b.name.find_first_of("\r\n\x1A") != std::string::npos || b.name.front() == ' '
            || b.name.back() == ' ')
            std::abort();
        // A day the database file keeps: what the import accepts, the next start reads back.
        if (!isCalendarSerial(b.date))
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

    // The records imported are saved and read back as they are, dates to their fields.
    DataTypeV2 saved;
    BaseRead(formatDatabase(data), saved);
    if (saved.Count != data.Count)
        std::abort();
    for (int i = 1; i <= data.Count; ++i)
        if (saved.Names[i] != data.Names[i] || saved.YearKnown[i] != data.YearKnown[i]
            || formatDateField(saved.Dates[i]) != formatDateField(data.Dates[i]))
            std::abort();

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
