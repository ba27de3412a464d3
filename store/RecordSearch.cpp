#include "store/RecordSearch.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace std::chrono;

namespace {
constexpr std::array<unsigned char, 256> UpperTable = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b);
    for (unsigned b = 'a'; b <= 'z'; ++b)
        table[b] = static_cast<unsigned char>(b - 0x20);
    for (unsigned b = 0xE0; b <= 0xFF; ++b)  // а..я
        table[b] = static_cast<unsigned char>(b - 0x20);
    // The Cyrillic letters outside the Russian alphabet's run, and ё, lie scattered.
    constexpr unsigned char Pairs[][2] = {
        {0xB8, 0xA8},  // ё
        {0x83, 0x81},  // ѓ
        {0x90, 0x80},  // ђ
        {0x9A, 0x8A},  // љ
        {0x9C, 0x8C},  // њ
        {0x9D, 0x8D},  // ќ
        {0x9E, 0x8E},  // ћ
        {0x9F, 0x8F},  // џ
        {0xA2, 0xA1},  // ў
        {0xBC, 0xA3},  // ј
        {0xB4, 0xA5},  // ґ
        {0xB3, 0xB2},  // і
        {0xBA, 0xAA},  // є
        {0xBF, 0xAF},  // ї
        {0xBE, 0xBD},  // ѕ
    };
    for (const auto& [lower, upper] : Pairs)
        table[lower] = upper;
    return table;
}();

void putUpper(std::string_view bytes, std::string& upper)
{
    upper.resize(bytes.size());
    for (size_t k = 0; k < bytes.size(); ++k)
        upper[k] = static_cast<char>(UpperTable[static_cast<unsigned char>(bytes[k])]);
}

// upperName is the caller's buffer, kept from one record to the next.
bool namePasses(const std::string& name, const std::optional<std::string>& upperPart, std::string& upperName)
{
    // A typed character the code page cannot hold occurs in no stored name.
    if (!upperPart)
        return false;
    putUpper(name, upperName);
    return upperName.find(*upperPart) != std::string::npos;
}

bool datePasses(const DataTypeV2& data, int i, const SearchCriteria& c)
{
    const double r = data.Dates[i];
    if (c.yearCounts)
        return data.YearKnown[i] != 0 && c.from < r && r < c.to;
    const int key = dateKey(r);
    return dateKey(c.from) < key && key < dateKey(c.to);
}
}

std::string upperCp1251(std::string_view bytes)
{
    std::string upper;
    putUpper(bytes, upper);
    return upper;
}

int dateKey(double serial)
{
    const year_month_day d = serialToDate(serial);
    return static_cast<int>(static_cast<unsigned>(d.month()) * 100 + static_cast<unsigned>(d.day()));
}

std::vector<int> findRecords(const DataTypeV2& data, const SearchCriteria& c)
{
    std::vector<int> found;
    if (!c.byName && !c.byDate)
        return found;
    const bool anyName = !c.byName || c.namePart.empty();
    std::optional<std::string> upperPart;
    if (!anyName)
        if (const std::optional<std::string> part = utf8ToCp1251(c.namePart))
            upperPart = upperCp1251(*part);

    const size_t stored = std::min({data.Names.size(), data.Dates.size(), data.YearKnown.size()});
    std::string upperName;
    const int last = std::min<int>(data.Count, static_cast<int>(stored) - 1);
    for (int i = 1; i <= last; ++i) {
        if (!anyName && !namePasses(data.Names[i], upperPart, upperName))
            continue;
        if (c.byDate && !datePasses(data, i, c))
            continue;
        found.push_back(i);
    }
    return found;
}
