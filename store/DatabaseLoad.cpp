#include "store/DatabaseLoad.h"

#include "store/DatabaseFile.h"

bool DatabaseUnreadable = false;

FileRead readDatabaseBytes(const std::string& path, std::string& bytes)
{
    return readWholeFile(path, MaxDatabaseSize, bytes);
}

FileRead loadDatabase(const std::string& path, DataTypeV2& data)
{
    setDefaults(data);
    std::string bytes;
    const FileRead loaded = readDatabaseBytes(path, bytes);
    if (loaded.read())
        BaseRead(bytes, data);
    return loaded;
}
