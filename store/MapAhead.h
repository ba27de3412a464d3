#pragma once

#include <cstddef>

// Maps the memory pages of [begin, begin + bytes) in one call, ahead of writing them: memory filled
// right after it is allocated otherwise takes a page fault for every page, which on some virtual
// machines costs several times as much and is most of the time a big database takes to read. Only
// whole pages inside the range are mapped. A hint that may do nothing (an older kernel).
void mapAheadForWriting(const void* begin, size_t bytes);

// container.reserve(n) for a vector or string about to be filled, with the room past its elements
// mapped ahead.
template <typename Container>
void reserveMappedAhead(Container& container, size_t n)
{
    container.reserve(n);
    mapAheadForWriting(container.data() + container.size(),
                       (container.capacity() - container.size()) * sizeof(*container.data()));
}
