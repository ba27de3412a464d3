#include "store/MapAhead.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>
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

// The pages inside the range are in memory once the call returns, those outside are not touched.
// Where the kernel cannot map ahead (MADV_POPULATE_WRITE came with Linux 5.14) or cannot say what
// is resident, there is nothing to check.
TEST(MapAhead, mapsTheWholePagesOfTheRangeAndNoOthers)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    constexpr size_t Pages = 16;
    void* mapped = mmap(nullptr, Pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<unsigned char*>(mapped);
    const auto resident = [&] {
        std::vector<unsigned char> in(Pages);
        if (mincore(memory, Pages * page, in.data()) != 0)
            return std::vector<bool>();
        std::vector<bool> pages;
        for (unsigned char flag : in)
            pages.push_back((flag & 1) != 0);
        return pages;
    };
    if (resident().empty() || madvise(memory, page, MADV_POPULATE_WRITE) != 0) {
        munmap(mapped, Pages * page);
        GTEST_SKIP() << "the kernel cannot map ahead or say which pages are resident";
    }
    munmap(mapped, Pages * page);
    mapped = mmap(nullptr, Pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    memory = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(resident(), std::vector<bool>(Pages, false));

    // From the middle of page 2 to the middle of page 9: pages 3 to 8 are whole inside it.
    mapAheadForWriting(memory + 2 * page + page / 2, 7 * page);
    std::vector<bool> expected(Pages, false);
    for (size_t i = 3; i <= 8; ++i)
        expected[i] = true;
    EXPECT_EQ(resident(), expected);
    munmap(mapped, Pages * page);
}
