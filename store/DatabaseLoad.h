#pragma once

#include "store/BaseData.h"
#include "store/DatabaseFile.h"
#include "store/FileRead.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <thread>

// The one loader of the database file, shared by the program's start-up, every command of the
// companion and its listing, so that all of them tell the same three cases apart: the file was
// read, there is none yet, or it exists but cannot be read. The last must never be written over.

// The bytes of the database file at path.
FileRead readDatabaseBytes(const std::string& path, std::string& bytes);

// The file is read in pieces of this size: small enough that the buffer costs little memory to
// touch, large enough that the reads are few.
inline constexpr size_t DatabasePieceSize = size_t{64} << 10;

// The defaults, then the file over them: what a start finds. Missing or unreadable leaves the
// defaults alone.
FileRead loadDatabase(const std::string& path, DataTypeV2& data, size_t pieceSize = DatabasePieceSize);

// The database file read on a thread of its own from the program's first moment, while the
// application and the first window are made, so that the start-up finds it read. What nobody
// took is waited for when this ends. One at a time: a second one made while the first lives reads
// nothing, nor does one that can have no thread; the start-up then reads the file itself.
class DatabaseReadAhead {
public:
    // afterRead, when given, works on what was read, on the reader's thread, once the file has
    // been read: a head start on what the start-up will make of it. What it throws is dropped.
    explicit DatabaseReadAhead(std::string path, std::function<void(const DataTypeV2&)> afterRead = {});
    ~DatabaseReadAhead();
    DatabaseReadAhead(const DatabaseReadAhead&) = delete;
    DatabaseReadAhead& operator=(const DatabaseReadAhead&) = delete;

    // Whether takeDatabase has taken what this read.
    bool taken() const { return taken_; }

private:
    friend FileRead takeDatabase(const std::string& path, DataTypeV2& data, const std::function<void()>& whileReading);
    friend bool databaseBeingRead();

    std::string path_;
    std::function<void(const DataTypeV2&)> afterRead_;
    DataTypeV2 data_;
    FileRead outcome_;
    std::exception_ptr failure_;
    std::thread reader_;
    std::atomic<bool> finished_ = false;
    bool taken_ = false;
};

// loadDatabase of path, or what the read-ahead of the same path read, which is then taken. When
// the read-ahead is still reading, whileReading runs first, on the calling thread.
FileRead takeDatabase(const std::string& path, DataTypeV2& data, const std::function<void()>& whileReading = {});

// Whether a read-ahead is still reading: work that the start-up would otherwise wait through is
// better done by the waiting thread than by one more thread beside the reader.
bool databaseBeingRead();

// Set by the start-up when the database file exists but could not be read: nothing of this run
// is written over it.
extern bool DatabaseUnreadable;
