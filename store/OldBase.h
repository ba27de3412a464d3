#pragma once

#include "store/RecordStore.h"

#include <string>
#include <string_view>

inline constexpr size_t OldBaseSize = 131512;

// Appends the records of a first-version database held in bytes; false when there are too few bytes.
bool appendOldRecords(std::string_view bytes, DataTypeV2& data);
