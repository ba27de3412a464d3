#include "store/OldBase.h"

#include "store/FileRead.h"
#include "store/RecordName.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using namespace OldBaseLayout;

uint64_t littleEndian(const unsigned char* p, size_t size)
{
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

}  // namespace

bool appendOldRecords(std::string_view bytes, DataTypeV2& data)
{
    if (bytes.size() < OldBaseSize)
        return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto stated = static_cast<int32_t>(static_cast<uint32_t>(littleEndian(raw + CountOffset, 4)));
    // The layout has room for 500 records; a larger count would read past the name fields.
    const int32_t n = stated < 0 ? 0 : stated > FieldCount ? FieldCount : stated;
    if (n == 0)
        return true;

    for (int32_t k = 0; k < n; ++k) {
        // The first version kept its names as zero-padded fields and left stray zero bytes
        // inside them; only the other bytes make the name.
        const char* field = bytes.data() + NamesOffset + NameSize * static_cast<size_t>(k);
        std::string name;
        for (size_t i = 0; i < NameSize; ++i)
            if (field[i] != '\0')
                name += field[i];
        blankOutLineBreaks(name);
        const double date = std::bit_cast<double>(littleEndian(raw + DatesOffset + 8 * static_cast<size_t>(k), 8));
        appendRecord(data, std::move(name), date, true);
    }
    return true;
}

Result OldBaseImport(const std::string& path, DataTypeV2& data)
{
    std::string bytes;
    if (const FileRead opened = readFileStart(path, OldBaseSize, bytes); !opened.read())
        return opened.result;
    if (!appendOldRecords(bytes, data))
        return Result::failure("Файл " + inQuotes(path) + " не является базой данных первой версии: в нём меньше "
                               + std::to_string(OldBaseSize) + " байт");
    return Result::success();
}
