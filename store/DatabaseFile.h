#pragma once

#include "store/BaseData.h"
#include "store/FileRead.h"
#include "store/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Over six million records; a larger file is refused rather than read into memory, and never
// written.
inline constexpr size_t MaxDatabaseSize = size_t{256} << 20;

// Fills every field of data from the bytes of a database file, over what it held. Never fails:
// damaged input reads as far as it can.
void BaseRead(std::string_view bytes, DataTypeV2& data);

// The same bytes read one record line at a time, for a reader that keeps no copy of the names
// (the companion's listing); BaseRead is this reader storing every record.
class RecordLines {
public:
    // Reads the settings part over data's fields; data.Count is left as the file states it and
    // the record arrays are not touched. bytes must outlive the reader.
    RecordLines(std::string_view bytes, DataTypeV2& data);

    // The room to reserve for the records left: as many as the file states, but never more
    // than the bytes left can hold.
    size_t expected() const;

    // The next record, false after the last one. The name points into the bytes, or into this
    // reader when its line held a stray CR, which is left out: then only until the next call.
    bool next(std::string_view& name, double& date, uint8_t& yearKnown);

    // Records handed out so far: the Count of the store that reads them all.
    size_t read() const { return read_; }

    // Where the next line starts: every byte before it is read and done with.
    const char* position() const { return p_; }

    // Goes on with the next bytes of the same file, once the ones before are all read. They start
    // a line and end after a LF or at the end of the data (where a Ctrl-Z ends it, before it).
    void more(std::string_view bytes);

private:
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    size_t stated_ = 0;
    size_t read_ = 0;
    std::string scratch_;
};

// BaseRead over bytes that come in pieces, for a loader that keeps no copy of the whole file:
// the same data from the same bytes, however they are cut.
class BaseReadInPieces : public PieceTaker {
public:
    // data is filled over what it held.
    explicit BaseReadInPieces(DataTypeV2& data) : data_(data) {}

    // The size only sizes the arrays.
    void begin(size_t fileSize) override { fileSize_ = fileSize; }
    size_t take(std::string_view bytes, bool atEnd) override;

private:
    DataTypeV2& data_;
    size_t fileSize_ = 0;
    std::optional<RecordLines> lines_;
    bool done_ = false;
};

// The 23-character date field of a record line.
std::string formatDateField(double serial);

// The whole file, byte for byte.
std::string formatDatabase(const DataTypeV2& data);

// Replaces the file at path with data, all or nothing: a failure leaves the previous file whole.
// Only a file that reads back as data in every field is written; anything else (a file name with a
// Ctrl-Z, a file too large to be read again) fails with the reason and leaves the old file.
Result BaseWrite(const std::string& path, const DataTypeV2& data);
