#include "store/MapAhead.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Mapping ahead is only a hint: whatever range it is given, in the middle of a page or across
// many, what the memory holds stays as it was.
TEST(MapAhead, leavesWhatTheMemoryHoldsAsItWas)
{
    std::vector<unsigned char> memory(5 * 4096 + 123);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<unsigned char>(i * 7 + 1);
    const std::vector<unsigned char> before = memory;

    mapAheadForWriting(memory.data(), memory.size());
    mapAheadForWriting(memory.data() + 1, 10);
    mapAheadForWriting(memory.data() + 4000, 5000);
    mapAheadForWriting(memory.data(), 0);
    mapAheadForWriting(nullptr, 0);
    EXPECT_EQ(memory, before);
}
