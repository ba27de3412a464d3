#pragma once

#include "store/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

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

// What takes a file's bytes piece by piece, keeping no copy of the whole file.
class PieceTaker {
public:
    virtual ~PieceTaker() = default;

    // Called once before the bytes, with the size the file states.
    virtual void begin(size_t fileSize) = 0;

    // Every byte not yet taken, the earlier ones first; atEnd when no more will come. Returns how
    // many of them are read and done with: the rest comes again at the front of the next call.
    virtual size_t take(std::string_view bytes, bool atEnd) = 0;
};

// Reads the whole file as readWholeFile does, handing its bytes to taker in pieces of about
// pieceSize bytes (more when taker leaves a piece whole). When the result is not read, what taker
// made of the bytes so far is not the file.
FileRead readFileInPieces(const std::string& path, size_t maxSize, size_t pieceSize, PieceTaker& taker);
