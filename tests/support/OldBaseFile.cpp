/*
 * Builds the raw bytes of a first-version database in memory so tests can feed the importer exact
 * input. It starts from a zero-filled buffer of the layout's fixed size, then writes the stated
 * count and each record's name slot and date at the layout's offsets. The one-argument overload
 * states the true record count.
 */
#include "tests/support/OldBaseFile.h"

#include "store/OldBase.h"

#include <bit>
#include <stdexcept>

std::string oldBaseFile(int32_t statedCount, const std::vector<OldBaseRecord>& records)
{
    using namespace OldBaseLayout;
    if (records.size() > static_cast<size_t>(FieldCount))
        throw std::invalid_argument("a first-version file holds at most 500 records");
    std::string bytes(OldBaseSize, '\0');
    // Stores the low size bytes of value, least significant first: 0x01020304 with size 4 becomes
    // 04 03 02 01.
    const auto put = [&](size_t offset, uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
    };
    // The two leading integers mean nothing to the reader: marks show that it skips them.
    put(0, 0xDEADBEEF, 4);
    put(4, 0xDEADBEEF, 4);
    put(CountOffset, static_cast<uint32_t>(statedCount), 4);
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].field.size() > NameSize)
            throw std::invalid_argument("a first-version name field holds at most 255 bytes");
        // A name shorter than NameSize leaves the rest of its slot at the zero bytes the buffer
        // started with.
        bytes.replace(NamesOffset + NameSize * k, records[k].field.size(), records[k].field);
        put(DatesOffset + 8 * k, std::bit_cast<uint64_t>(records[k].date), 8);
    }
    return bytes;
}

std::string oldBaseFile(const std::vector<OldBaseRecord>& records)
{
    return oldBaseFile(static_cast<int32_t>(records.size()), records);
}
