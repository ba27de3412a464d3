#pragma once

#include "store/BaseData.h"
#include "store/Result.h"

#include <string>
#include <string_view>

// Fills every field of data from the bytes of a database file, over what it held. Never fails:
// damaged input reads as far as it can.
void BaseRead(std::string_view bytes, DataTypeV2& data);

// Reads the file at path into data; false, data untouched, when the file cannot be opened.
bool readDatabaseFile(const std::string& path, DataTypeV2& data);

// What the start-up does: the defaults, then the file over them. True when the file opened.
bool loadDatabase(const std::string& path, DataTypeV2& data);

// The 23-character date field of a record line.
std::string formatDateField(double serial);

// The whole file, byte for byte.
std::string formatDatabase(const DataTypeV2& data);

// Replaces the file at path with data, all or nothing: a failure leaves the previous file whole.
Result BaseWrite(const std::string& path, const DataTypeV2& data);
