#pragma once

#include "store/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The first version's file: two integers of its own, the record count, 500 name fields of 255
// bytes and 500 dates as doubles, all little-endian.
namespace OldBaseLayout {
inline constexpr size_t CountOffset = 8;
inline constexpr size_t NamesOffset = 12;
inline constexpr size_t NameSize = 255;
inline constexpr size_t DatesOffset = 127512;
inline constexpr int32_t FieldCount = 500;
}  // namespace OldBaseLayout

inline constexpr size_t OldBaseSize = 131512;
static_assert(OldBaseLayout::DatesOffset == OldBaseLayout::NamesOffset + OldBaseLayout::NameSize * OldBaseLayout::FieldCount);
static_assert(OldBaseSize == OldBaseLayout::DatesOffset + 8 * OldBaseLayout::FieldCount);

// Appends the records of a first-version database held in bytes; false when there are too few bytes.
bool appendOldRecords(std::string_view bytes, DataTypeV2& data);
