// A CardDAV or CalDAV server's reply, as the sync reads it: whatever a server sends, the reader
// ends with a reason or a multistatus within its limits, never a crash, a hang or an entity
// expanded.
#include "modules/dav/Multistatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    constexpr size_t MaxResponses = 64;
    Multistatus out;
    const Result read = parseMultistatus(std::string_view(reinterpret_cast<const char*>(bytes), size), MaxResponses, out);
    if (read && out.responses.size() > MaxResponses)
        std::abort();
    if (!read && read.message.empty())
        std::abort();
    return 0;
}
