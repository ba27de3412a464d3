// Placeholder until the anniversary engine lands; replaced in full.
#include "reminder/BirthTable.h"

void buildBirthArray(const DataTypeV2& data, double, std::vector<BirthEntry>& table)
{
    table.assign(static_cast<size_t>(data.Count < 0 ? 0 : data.Count) + 1, BirthEntry{});
}

StartEffect chooseStartEffect(const DataTypeV2&, const std::vector<BirthEntry>&)
{
    return StartEffect::None;
}
