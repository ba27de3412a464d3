// Any bytes as a database file: the reader must not crash, must keep the record arrays in step
// with Count, and what it read must survive a save and a second read unchanged.
#include "store/Calendar.h"
#include "store/DatabaseFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    DataTypeV2 first;
    BaseRead(std::string_view(reinterpret_cast<const char*>(bytes), size), first);
    if (first.Count < 0 || first.Names.size() != static_cast<size_t>(first.Count) + 1
        || first.Dates.size() != first.Names.size() || first.YearKnown.size() != first.Names.size())
        std::abort();
    for (double date : first.Dates)
        if (!(date >= MinDateSerial && date <= MaxDateSerial))
            std::abort();

    const std::string written = formatDatabase(first);
    DataTypeV2 second;
    BaseRead(written, second);
    if (second.Count != first.Count || second.Names != first.Names || second.YearKnown != first.YearKnown
        || second.BackgroundFile != first.BackgroundFile || second.MusicFile != first.MusicFile)
        std::abort();
    if (formatDatabase(second) != written)
        std::abort();
    return 0;
}
