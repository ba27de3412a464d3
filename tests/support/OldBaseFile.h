#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record of a first-version file: the raw name field (at most 255 bytes, zero-padded in the
// file, so it may hold zero bytes of its own) and the date serial.
struct OldBaseRecord {
    std::string field;
    double date = 0;
};

// The bytes of a first-version file holding records, laid out where the reader looks for them.
// The count field says statedCount, which may differ from the number of records given.
std::string oldBaseFile(int32_t statedCount, const std::vector<OldBaseRecord>& records);
std::string oldBaseFile(const std::vector<OldBaseRecord>& records);
