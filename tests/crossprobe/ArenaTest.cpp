#include "crossprobe/Arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "crossprobe/LayoutMap.h"

namespace qv::crossprobe {
namespace {

bool alignedTo(const void* p, size_t alignment) {
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

TEST(Arena, AlignsKeepsBlocksOnRewindAndTakesLargeRequests) {
    Arena arena;
    std::string_view text = arena.copy("abc");
    EXPECT_EQ(text, "abc");
    for (size_t alignment : {1u, 2u, 8u, 16u, 64u, 256u}) {
        (void)arena.allocate(1, 1);  // leaves the next offset odd
        EXPECT_TRUE(alignedTo(arena.allocate(24, alignment), alignment)) << alignment;
    }
    // Larger than a block: room of its own, writable to the end.
    auto* big = static_cast<char*>(arena.allocate(Arena::kBlockSize * 2 + 3, 64));
    EXPECT_TRUE(alignedTo(big, 64));
    big[Arena::kBlockSize * 2 + 2] = 'x';
    // Requests that fill several blocks, then a rewind: the same memory is handed out again.
    void* first = nullptr;
    arena.rewind();
    first = arena.allocate(100, 8);
    for (int i = 0; i < 3000; ++i) {
        (void)arena.allocate(1000, 8);
    }
    arena.rewind();
    EXPECT_EQ(arena.allocate(100, 8), first);
    arena.release();
    EXPECT_EQ(arena.copy("after release"), "after release");
}

// A reload rewinds the map's memory: what the earlier fill made is gone, what a caller copied
// out stays its own, and names too long to be stored inline are freed with their items.
TEST(LayoutMap, RefillAfterResetAndCopiesOutliveIt) {
    const std::string longName(100, 'n');
    LayoutMap map;
    SelectionList copy;
    for (int fill = 0; fill < 3; ++fill) {
        for (int i = 0; i < 2000; ++i) {
            SelectionList& list =
                map.assign(7, "U" + std::to_string(i) + "." + std::to_string(fill));
            list.append({1, 7, longName + std::to_string(i), {}, fill, 0});
        }
        ASSERT_EQ(map.size(), 2000u);
        copy = *map.find(7, "U5." + std::to_string(fill));
        map.reset();
        EXPECT_EQ(map.find(7, "U5." + std::to_string(fill)), nullptr);
        EXPECT_EQ(map.size(), 0u);
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_EQ(copy[0].name, longName + "5");
        EXPECT_EQ(copy[0].sheet, fill);
    }
    map.release();
    EXPECT_EQ(map.bucketCount(), LayoutMap::kBuckets);
    map.assign(5, "GND").append({2, 5, longName, {}, -1, 0});
    EXPECT_EQ((*map.find(5, "GND"))[0].name, longName);
}

}  // namespace
}  // namespace qv::crossprobe
