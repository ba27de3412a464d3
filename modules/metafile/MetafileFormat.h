#pragma once

// Metafile backgrounds are drawn by a helper program of ours (kalvena-metafile) in a process of its
// own, with limits on its time and memory: the converters behind it (libwmf, libemf2svg) can loop
// for ever or take gigabytes on a damaged file, and must not take the program with them. Here is
// what the program and the helper share: the limits, the reading of a metafile's header and records
// before it is drawn, and the helper's answer. No Qt, so that the fuzzers take it as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class MetafileKind : uint8_t
{
    Enhanced, // EMF
    Plain,    // WMF
};

// The drawn picture is refused above these, before any pixel memory is taken: no window shows more
// of a background, and the pixels come back through a pipe.
inline constexpr int64_t MaxMetafileSide = 4096;
inline constexpr int64_t MaxMetafilePixels = int64_t(16) * 1024 * 1024;

// The largest metafile the helper takes: the largest picture file the program reads.
inline constexpr size_t MaxMetafileBytes = size_t(80) * 1024 * 1024;

// A metafile of more records is refused before it is drawn: the converters take some fifteen
// microseconds of processor time and a kilobyte or two a record, and on a busy machine 20,000 of
// them take a second of the two the drawing may last. Clip art has some thousands.
inline constexpr size_t MaxMetafileRecords = 20'000;

// What keeps a metafile from being drawn.
enum class MetafileFault : uint32_t
{
    None,
    Empty,          // no bytes at all
    Truncated,      // the file ends inside a record or before the size its header gives
    NoHeader,       // it does not begin with the header of its kind
    NoSize,         // the header gives no size of the picture
    BadRecord,      // a record whose length cannot be
    TooManyRecords, // more than MaxMetafileRecords
    Unreadable,     // the converter made nothing of the records
    TooLarge,       // the picture's size is over the limits; the answer gives it
    NoMemory,       // the helper ran out of memory while drawing
};
inline constexpr uint32_t MetafileFaultCount = 10;

// What a metafile says of itself, read without drawing it.
struct MetafileOutline
{
    MetafileFault fault = MetafileFault::None;
    // The picture's own size at 96 points per inch; 0 × 0 when only drawing tells it (a WMF
    // without the placeable header).
    int64_t width = 0;
    int64_t height = 0;
    size_t records = 0;
};

// Reads the header and walks the records of a metafile: fault is None when the helper may draw it.
MetafileOutline outlineMetafile(std::string_view bytes, MetafileKind kind);

// Whether a picture of this size is over the limits above.
bool metafileTooLarge(int64_t width, int64_t height);

// The helper's answer, on its standard output: four 32-bit words in the machine's own order (the
// mark "KMF1", the fault, the width, the height); then, for a drawn picture, width × height points
// of premultiplied ARGB32 row by row, and nothing else. A refusal for size gives the picture's
// size, any other fault 0 × 0.
inline constexpr size_t MetafileReplyHeaderSize = 16;
inline constexpr size_t MaxMetafileReplySize = MetafileReplyHeaderSize + size_t(MaxMetafilePixels) * 4;

std::string metafileReplyHeader(MetafileFault fault, uint32_t width, uint32_t height);

struct MetafileReply
{
    MetafileFault fault = MetafileFault::None;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string_view pixels; // of the bytes read, when drawn
};

// Reads the helper's answer; false when the bytes are not one exactly as above (a drawn picture
// over the limits or with pixels missing or to spare is not).
bool readMetafileReply(std::string_view bytes, MetafileReply& reply);
