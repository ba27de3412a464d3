#pragma once

#include "store/BaseData.h"
#include "store/Result.h"

#include <string>
#include <string_view>

inline constexpr size_t OldBaseSize = 131512;

// Appends the records of a first-version database held in bytes; false when there are too few bytes.
bool appendOldRecords(std::string_view bytes, DataTypeV2& data);

// Reads the first-version file at path and appends its records; nothing is appended on failure.
Result OldBaseImport(const std::string& path, DataTypeV2& data);
