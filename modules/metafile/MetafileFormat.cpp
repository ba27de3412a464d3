/*
 * Reads a metafile's header and walks its records without drawing it, and writes and checks the
 * helper's answer. The readers u32, i32, u16 and i16 take little-endian values at offsets the
 * callers have already bounded. outlineEmf and outlineWmf each check the header and take the size
 * where the header gives one. Each then walks the records by their stated lengths until the end
 * record or the end of the bytes, counting them against MaxMetafileRecords, and sized applies the
 * size checks last. metafileReplyHeader and readMetafileReply are the two sides of the answer; the
 * reader checks each word against the fault before it accepts pixels.
 */
#include "modules/metafile/MetafileFormat.h"

#include <cstdlib>
#include <cstring>

namespace {

// No bounds check here: every caller has made sure that offset + 4 lies within bytes.
uint32_t u32(std::string_view bytes, size_t offset)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int32_t i32(std::string_view bytes, size_t offset)
{
    return static_cast<int32_t>(u32(bytes, offset));
}

uint16_t u16(std::string_view bytes, size_t offset)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

int16_t i16(std::string_view bytes, size_t offset)
{
    return static_cast<int16_t>(u16(bytes, offset));
}

constexpr int64_t ScreenPointsPerInch = 96;
constexpr int64_t HundredthMmPerInch = 2540;

// Windows rounds a metafile's size as MulDiv does: to nearest, halves away from zero.
int64_t mulDiv(int64_t value, int64_t numerator, int64_t denominator)
{
    // The inputs are differences of 32-bit values and the numerator is 96, so the product fits in
    // 64 bits. Example: 2000 × 96 = 192000, plus 1270 is 193270, divided by 2540 gives 76 (75.59
    // rounded). For −2000 the same steps give −76.
    const int64_t product = value * numerator;
    return product >= 0 ? (product + denominator / 2) / denominator : -((-product + denominator / 2) / denominator);
}

// A fault found here comes with size 0 × 0 and no count of records.
MetafileOutline faulty(MetafileFault fault)
{
    MetafileOutline outline;
    outline.fault = fault;
    return outline;
}

// The size is checked once the records are known to be whole: a cut file is reported as cut.
MetafileOutline sized(MetafileOutline outline)
{
    // 0 × 0 stays without a fault. Only a WMF without a placeable header, or without units,
    // arrives here so, and its size is left to drawing.
    if (outline.width == 0 && outline.height == 0)
        return outline;
    // One side of zero, or a negative side from an EMF frame whose right lies left of its left, is
    // NoSize.
    if (outline.width <= 0 || outline.height <= 0)
        outline.fault = MetafileFault::NoSize;
    else if (metafileTooLarge(outline.width, outline.height))
        outline.fault = MetafileFault::TooLarge;
    return outline;
}

// The EMF header record: its frame, in hundredths of a millimetre, is the picture's own size.
constexpr size_t EmfHeaderSize = 88;
constexpr uint32_t EmfHeaderType = 1;
constexpr uint32_t EmfEndType = 14;
constexpr uint32_t EmfSignature = 0x464D4520; // " EMF"

MetafileOutline outlineEmf(std::string_view bytes)
{
    if (bytes.empty())
        return faulty(MetafileFault::Empty);
    if (bytes.size() < EmfHeaderSize)
        return faulty(MetafileFault::Truncated);
    if (u32(bytes, 0) != EmfHeaderType || u32(bytes, 40) != EmfSignature)
        return faulty(MetafileFault::NoHeader);
    // The word at 48 is the size the header gives the whole file. More bytes than that are
    // allowed, and fewer are Truncated.
    if (u32(bytes, 48) > bytes.size())
        return faulty(MetafileFault::Truncated);

    MetafileOutline outline;
    // Right minus left and bottom minus top are taken in 64 bits, so the difference of two 32-bit
    // values cannot overflow, then turned from hundredths of a millimetre into 96 per inch.
    outline.width = mulDiv(int64_t(i32(bytes, 32)) - i32(bytes, 24), ScreenPointsPerInch, HundredthMmPerInch);
    outline.height = mulDiv(int64_t(i32(bytes, 36)) - i32(bytes, 28), ScreenPointsPerInch, HundredthMmPerInch);
    // An EMF always states its size, so 0 × 0 is refused here instead of being passed to sized as
    // unknown.
    if (outline.width == 0 && outline.height == 0)
        return faulty(MetafileFault::NoSize);

    size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8)
            return faulty(MetafileFault::Truncated);
        const uint32_t type = u32(bytes, offset);
        const uint32_t size = u32(bytes, offset + 4);
        // A record shorter than its type and size words would keep the walk from moving on. The
        // first record is the header and must be whole.
        if (size < 8 || (offset == 0 && size < EmfHeaderSize))
            return faulty(MetafileFault::BadRecord);
        // Comparing size with what is left keeps offset + size from overflowing.
        if (size > bytes.size() - offset)
            return faulty(MetafileFault::Truncated);
        if (++outline.records > MaxMetafileRecords)
            return faulty(MetafileFault::TooManyRecords);
        offset += size;
        // Bytes after the end record are not walked. A file that ends exactly at a record's end
        // without an end record is taken as whole.
        if (type == EmfEndType)
            break;
    }
    return sized(outline);
}

// A WMF may begin with the placeable header, which gives its frame and units; then comes the
// header proper and the records, each its length in 16-bit words and its function.
constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr size_t PlaceableSize = 22;
constexpr size_t WmfHeaderSize = 18;
constexpr uint16_t WmfEndFunction = 0;

MetafileOutline outlineWmf(std::string_view bytes)
{
    if (bytes.empty())
        return faulty(MetafileFault::Empty);
    size_t offset = 0;
    MetafileOutline outline;
    if (bytes.size() >= 4 && u32(bytes, 0) == PlaceableKey) {
        if (bytes.size() < PlaceableSize)
            return faulty(MetafileFault::Truncated);
        // The placeable frame is read as signed 16-bit values, and abs makes a frame given in
        // reverse still a size. Example: 1440 units at 1440 per inch give (138240 + 1439) / 1440 =
        // 96, and 1441 units give 97, rounded up.
        const int64_t width = std::abs(int64_t(i16(bytes, 10)) - i16(bytes, 6));
        const int64_t height = std::abs(int64_t(i16(bytes, 12)) - i16(bytes, 8));
        const int64_t unitsPerInch = u16(bytes, 14);
        // Without units the size is the scanned one, which only drawing finds.
        if (unitsPerInch > 0) {
            outline.width = (width * ScreenPointsPerInch + unitsPerInch - 1) / unitsPerInch;
            outline.height = (height * ScreenPointsPerInch + unitsPerInch - 1) / unitsPerInch;
            if (outline.width == 0 || outline.height == 0)
                return faulty(MetafileFault::NoSize);
        }
        offset = PlaceableSize;
    }
    if (bytes.size() - offset < WmfHeaderSize)
        return faulty(MetafileFault::Truncated);
    const uint16_t type = u16(bytes, offset);
    // The header's type must be 1 or 2, and its second word must give its own length in 16-bit
    // words, which is 9.
    if ((type != 1 && type != 2) || u16(bytes, offset + 2) != WmfHeaderSize / 2)
        return faulty(MetafileFault::NoHeader);

    offset += WmfHeaderSize;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 6)
            return faulty(MetafileFault::Truncated);
        // The length counts 16-bit words and is doubled in 64 bits, so no 32-bit length overflows.
        // Six bytes, the length and the function, is the least a record holds.
        const uint64_t size = uint64_t(u32(bytes, offset)) * 2;
        const uint16_t function = u16(bytes, offset + 4);
        if (size < 6)
            return faulty(MetafileFault::BadRecord);
        if (size > bytes.size() - offset)
            return faulty(MetafileFault::Truncated);
        if (++outline.records > MaxMetafileRecords)
            return faulty(MetafileFault::TooManyRecords);
        offset += size;
        if (function == WmfEndFunction)
            break;
    }
    // A header with no record after it, not even the end, is a file cut short.
    if (outline.records == 0)
        return faulty(MetafileFault::Truncated);
    return sized(outline);
}

// Four bytes with no terminator, so sizeof gives 4 for both the copy and the compare.
constexpr char ReplyMark[4] = {'K', 'M', 'F', '1'};

}  // namespace

bool metafileTooLarge(int64_t width, int64_t height)
{
    // Each side is checked before the product, so width * height is only formed for sides of at
    // most 4096 and cannot overflow.
    return width > MaxMetafileSide || height > MaxMetafileSide || width * height > MaxMetafilePixels;
}

MetafileOutline outlineMetafile(std::string_view bytes, MetafileKind kind)
{
    return kind == MetafileKind::Enhanced ? outlineEmf(bytes) : outlineWmf(bytes);
}

std::string metafileReplyHeader(MetafileFault fault, uint32_t width, uint32_t height)
{
    std::string header(MetafileReplyHeaderSize, '\0');
    const uint32_t words[3] = {static_cast<uint32_t>(fault), width, height};
    std::memcpy(header.data(), ReplyMark, sizeof ReplyMark);
    // memcpy keeps the machine's own byte order, and readMetafileReply reads the words back the
    // same way.
    std::memcpy(header.data() + sizeof ReplyMark, words, sizeof words);
    return header;
}

bool readMetafileReply(std::string_view bytes, MetafileReply& reply)
{
    if (bytes.size() < MetafileReplyHeaderSize || std::memcmp(bytes.data(), ReplyMark, sizeof ReplyMark) != 0)
        return false;
    uint32_t words[3];
    std::memcpy(words, bytes.data() + sizeof ReplyMark, sizeof words);
    // An unknown fault value is refused before the cast, so fault is always one of the enum's
    // values.
    if (words[0] >= MetafileFaultCount)
        return false;
    const auto fault = static_cast<MetafileFault>(words[0]);
    const uint32_t width = words[1];
    const uint32_t height = words[2];
    const std::string_view rest = bytes.substr(MetafileReplyHeaderSize);
    if (fault == MetafileFault::None) {
        // A drawn picture needs exactly width × height × 4 bytes after the header; 100 × 50 needs
        // 20000. The limit check comes first, and the product is taken in 64 bits.
        if (width == 0 || height == 0 || metafileTooLarge(width, height) || rest.size() != uint64_t(width) * height * 4)
            return false;
    } else if (!rest.empty()) {
        return false;
    } else if (fault == MetafileFault::TooLarge ? !metafileTooLarge(width, height) : width != 0 || height != 0) {
        return false;
    }
    reply.fault = fault;
    reply.width = width;
    reply.height = height;
    // pixels points into the caller's bytes, which must outlive reply.
    reply.pixels = fault == MetafileFault::None ? rest : std::string_view();
    return true;
}
