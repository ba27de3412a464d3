// Any bytes as a database file, listed on a day taken from the bytes: the companion's listing
// must not crash and must say exactly what the window's table and texts say of the same file.
#include "tests/support/ReferenceListing.h"
#include "tools/Listing.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The first two bytes pick today within the forty years from 01.01.2000, leap days included.
    if (size < 2)
        return 0;
    const double today = 36526 + (bytes[0] | bytes[1] << 8) % 14610;
    const std::string file(reinterpret_cast<const char*>(bytes) + 2, size - 2);

    const std::string expected = listedByTheTable(file, today);

    std::string listed;
    const bool done = writeListing(file, today, [&](std::string_view block) {
        listed += block;
        return true;
    });
    if (!done || listed != expected)
        std::abort();
    return 0;
}
