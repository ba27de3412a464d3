// Any bytes as an EMF, as a WMF and as the metafile helper's answer: all that the program itself
// reads of a metafile. The drawing is the helper's, in a process of its own under limits of time and
// memory (its converters loop for ever on some damaged files, which would stop a fuzzer too), so what
// is fuzzed here is the check before a metafile is handed over and the reading of what comes back.
// What passes the check must be within the limits the helper relies on; an answer is taken only
// when it is exactly one, so that written anew it gives the same bytes.
#include "modules/metafile/MetafileFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (const MetafileKind kind : {MetafileKind::Enhanced, MetafileKind::Plain}) {
        const MetafileOutline outline = outlineMetafile(bytes, kind);
        const bool sized = outline.width != 0 || outline.height != 0;
        switch (outline.fault) {
        case MetafileFault::None:
            if (outline.records == 0 || outline.records > MaxMetafileRecords)
                std::abort();
            // Only a WMF without its placeable header leaves the size to the drawing.
            if (sized ? outline.width <= 0 || outline.height <= 0 || metafileTooLarge(outline.width, outline.height)
                      : kind == MetafileKind::Enhanced)
                std::abort();
            break;
        case MetafileFault::TooLarge:
            if (!metafileTooLarge(outline.width, outline.height))
                std::abort();
            break;
        case MetafileFault::Unreadable:
        case MetafileFault::NoMemory:
            // Only drawing finds these.
            std::abort();
        default:
            break;
        }
    }

    MetafileReply reply;
    if (readMetafileReply(bytes, reply)) {
        if (reply.fault == MetafileFault::None
            && (reply.width == 0 || reply.height == 0 || metafileTooLarge(reply.width, reply.height)
                || reply.pixels.size() != uint64_t(reply.width) * reply.height * 4))
            std::abort();
        std::string again = metafileReplyHeader(reply.fault, reply.width, reply.height);
        again.append(reply.pixels);
        if (again != bytes)
            std::abort();
    }
    return 0;
}
