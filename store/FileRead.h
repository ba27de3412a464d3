#pragma once

#include "store/Result.h"

#include <cstddef>
#include <string>

// Reading a file the user points at. Only a regular file is read: a folder, a FIFO, a device or
// a socket is refused, and is opened without waiting for a writer, so no name can hang the
// program. Paths are UTF-8 file-system paths.

enum class FileState {
    Read,        // the bytes are there
    Missing,     // there is no file of that name
    Unreadable,  // something of that name exists but could not be read; the result says why
};

struct FileRead {
    FileState state = FileState::Read;
    Result result;  // a Russian message naming the file when not read

    bool read() const { return state == FileState::Read; }
};

// Reads the whole file. A file of more than maxSize bytes is unreadable, and the message gives its size.
FileRead readWholeFile(const std::string& path, size_t maxSize, std::string& bytes);

// Reads at most limit bytes from the start of the file; fewer when the file is shorter.
FileRead readFileStart(const std::string& path, size_t limit, std::string& bytes);
