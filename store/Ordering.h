#pragma once

#include "store/RecordStore.h"

// sortByName and sortByDate are declared with the other changes of the records.

// Whether records i and i + 1 are out of order by date (1 <= i < Count).
bool NeedChange(const DataTypeV2& data, int i);
