// The heap thresholds the platform library sets when it loads: a block of
// the sizes the GL driver allocates and frees while it draws (and larger,
// up to 32 MiB) comes from the heap and, once freed, stays there for the
// next one instead of being given back and faulted in again.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "windows.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
constexpr bool kOwnAllocator = __has_feature(address_sanitizer);
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(PlatformAllocator, AFreedBlockOfEightMegabytesStaysInTheHeap) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no such thresholds";
    if (std::getenv("GLIBC_TUNABLES") != nullptr) GTEST_SKIP() << "GLIBC_TUNABLES chooses the thresholds";
    GetTickCount();   // the library is linked and loaded
    constexpr size_t size = 8u << 20;
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const struct mallinfo2 held = mallinfo2();
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    // Not a mapping of its own (glibc's default for blocks from 128 KiB)...
    EXPECT_EQ(held.hblkhd, before.hblkhd);
    // ...and the heap has not shrunk back once it is free.
    EXPECT_GE(after.arena, before.arena + size);
    EXPECT_GE(after.fordblks, size);
}

}  // namespace
