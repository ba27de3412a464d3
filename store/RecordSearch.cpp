#include "store/RecordSearch.h"

#include "store/Calendar.h"
#include "store/Cp1251.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace std::chrono;

namespace {

// The capital of a letter of the code page: Latin, the Russian alphabet, and the other Cyrillic
// letters it holds, whose capitals lie 0x50 lower, and ґ.
char32_t capitalOf(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я'))
        return c - 0x20;
    if (c >= U'ѐ' && c <= U'џ')
        return c - 0x50;
    if (c == U'ґ')
        return U'Ґ';
    return c;
}

// Each byte's capital, worked out once from the code page.
const std::array<unsigned char, 256>& upperTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned b = 0; b < t.size(); ++b)
            t[b] = cp1251Byte(capitalOf(cp1251CodePoint(static_cast<unsigned char>(b)))).value_or(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

void putUpper(std::string_view bytes, std::string& upper)
{
    const std::array<unsigned char, 256>& table = upperTable();
    upper.resize(bytes.size());
    for (size_t k = 0; k < bytes.size(); ++k)
        upper[k] = static_cast<char>(table[static_cast<unsigned char>(bytes[k])]);
}

// upperName is the caller's buffer, kept from one record to the next.
bool namePasses(std::string_view name, const std::optional<std::string>& upperPart, std::string& upperName)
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
    const int key = monthDayKey(r);
    return monthDayKey(c.from) < key && key < monthDayKey(c.to);
}
}

std::string upperCp1251(std::string_view bytes)
{
    std::string upper;
    putUpper(bytes, upper);
    return upper;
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

    std::string upperName;
    const int last = static_cast<int>(recordCount(data));
    for (int i = 1; i <= last; ++i) {
        if (!anyName && !namePasses(data.Names[i], upperPart, upperName))
            continue;
        if (c.byDate && !datePasses(data, i, c))
            continue;
        found.push_back(i);
    }
    return found;
}
