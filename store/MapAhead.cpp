#include "store/MapAhead.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void mapAheadForWriting(const void* begin, size_t bytes)
{
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || bytes == 0)
        return;
    const auto start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    if (end <= first)
        return;
    // Errors are no matter: the pages are then mapped as they are written.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
