#pragma once

#include "store/BaseData.h"

// Both orderings change the stored order of the records and keep equal ones in their order.

// By name, byte by byte as unsigned Windows-1251 codes; a prefix comes first.
void sortByName(DataTypeV2& data);

// Whether records i and i + 1 are out of order by date (1 <= i < Count).
bool NeedChange(const DataTypeV2& data, int i);

// Records without a known year by month and day first, then the others by full date.
void sortByDate(DataTypeV2& data);
