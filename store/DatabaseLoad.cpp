#include "store/DatabaseLoad.h"

#include "store/DatabaseFile.h"

#include <utility>

bool DatabaseUnreadable = false;

FileRead readDatabaseBytes(const std::string& path, std::string& bytes)
{
    return readWholeFile(path, MaxDatabaseSize, bytes);
}

FileRead loadDatabase(const std::string& path, DataTypeV2& data, size_t pieceSize)
{
    setDefaults(data);
    // Read in pieces: a copy of the whole file would cost as much memory again as the records,
    // and the time of touching it.
    DataTypeV2 loaded;
    BaseReadInPieces reader(loaded);
    const FileRead outcome = readFileInPieces(path, MaxDatabaseSize, pieceSize, reader);
    if (outcome.read())
        data = std::move(loaded);
    return outcome;
}
