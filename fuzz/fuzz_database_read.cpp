// Any bytes as a database file: the reader must not crash, must keep the record arrays in step
// with Count, what it read must survive a save and a second read unchanged, and the bytes read in
// pieces (as the program loads its file) must give the same data.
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
        if (!isCalendarSerial(date))
            std::abort();

    // Pieces of 1 to 64 bytes, as the first byte says, handed on as the file loader does.
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const size_t pieceSize = size > 0 ? bytes[0] % 64 + 1 : 1;
    DataTypeV2 pieces;
    BaseReadInPieces reader(pieces);
    reader.begin(size);
    std::string waiting;
    for (size_t at = 0;; at += pieceSize) {
        const bool atEnd = at >= size;
        if (!atEnd)
            waiting += input.substr(at, pieceSize);
        waiting.erase(0, reader.take(waiting, atEnd));
        if (atEnd)
            break;
    }
    if (pieces.Count != first.Count || pieces.Names != first.Names || pieces.Dates.size() != first.Dates.size()
        || formatDatabase(pieces) != formatDatabase(first))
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
