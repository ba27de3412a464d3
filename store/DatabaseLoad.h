#pragma once

#include "store/BaseData.h"
#include "store/DatabaseFile.h"
#include "store/FileRead.h"

#include <cstddef>
#include <string>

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

// Set by the start-up when the database file exists but could not be read: nothing of this run
// is written over it.
extern bool DatabaseUnreadable;
