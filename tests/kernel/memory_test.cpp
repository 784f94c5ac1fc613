// Global and local memory blocks, the memory limit and fault injection.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/kernel_controls.h"

namespace {

// Checks the global and local heaps, the limit they share and the failures that can be ordered for
// them. Blocks, limit, counts and ordered failures last beyond a test, so each test begins and
// ends with a reset; the exact counts below rely on that.
class MemoryTest : public testing::Test {
protected:
    void SetUp() override { platform::kernel::Reset(); }
    void TearDown() override { platform::kernel::Reset(); }
};

TEST_F(MemoryTest, BlocksAreZeroedFixedAndFreedOnce) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 1000);  // moveable or not, blocks never move
    HLOCAL l = LocalAlloc(LMEM_FIXED, 100);
    ASSERT_NE(g, 0);
    ASSERT_NE(l, 0);
    EXPECT_NE(g, l);
    EXPECT_EQ(GlobalSize(g), 1000u);
    EXPECT_EQ(LocalSize(l), 100u);

    auto* p = static_cast<uint8_t*>(GlobalLock(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 1000, 0), 1000);
    // The block is dirtied so that the last check of this test means something: memory used again
    // must be zeroed anew.
    std::memset(p, 0xAB, 1000);
    // A second lock gives the same address and adds to the lock count, so it takes two unlocks to
    // bring the count back to none.
    EXPECT_EQ(GlobalLock(g), p);
    EXPECT_TRUE(GlobalUnlock(g));   // still locked once
    EXPECT_FALSE(GlobalUnlock(g));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(g));  // not locked at all
    EXPECT_EQ(platform::kernel::BlocksInUse(), 2u);
    // The sizes asked for are counted, over both heaps: 1000 + 100.
    EXPECT_EQ(platform::kernel::BytesInUse(), 1100u);

    EXPECT_EQ(GlobalFree(g), 0);
    EXPECT_EQ(GlobalFree(g), g);  // a freed handle is refused, not freed twice
    EXPECT_EQ(GlobalLock(g), nullptr);
    EXPECT_EQ(GlobalSize(g), 0u);
    EXPECT_EQ(LocalFree(l), 0);
    EXPECT_EQ(platform::kernel::BytesInUse(), 0u);

    // A reused handle gives a zeroed block again.
    HGLOBAL again = GlobalAlloc(GMEM_FIXED, 1000);
    auto* q = static_cast<uint8_t*>(GlobalLock(again));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::count(q, q + 1000, 0), 1000);
}

TEST_F(MemoryTest, BadHandlesAreRefused) {
    HLOCAL l = LocalAlloc(LPTR, 16);
    HGLOBAL g = GlobalAlloc(GPTR, 16);
    for (HANDLE bad : {HANDLE(0), HANDLE(0xFFFF), HANDLE(12345)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(LocalLock(bad), nullptr);
        // Freeing returns 0 when it worked and the handle itself when it did not.
        EXPECT_EQ(GlobalFree(bad), bad);
        EXPECT_EQ(GlobalSize(bad), 0u);
    }
    // A handle of one heap means nothing to the other.
    EXPECT_EQ(GlobalLock(l), nullptr);
    EXPECT_EQ(LocalLock(g), nullptr);
    EXPECT_EQ(GlobalFree(l), l);
    EXPECT_EQ(LocalFree(g), g);
    // The refused free through the other heap must have left the block as it was.
    EXPECT_NE(LocalLock(l), nullptr);
}

TEST_F(MemoryTest, GlobalBlocksGoFarBeyond64K) {
    // 3 * 3840 * 2160 is 24883200 bytes, which a 16-bit size could not hold.
    const DWORD size = 3u * 3840u * 2160u;
    HGLOBAL g = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    ASSERT_NE(g, 0);
    EXPECT_EQ(GlobalSize(g), size);
    auto* p = static_cast<uint8_t*>(GlobalLock(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size / 2], 0);
    EXPECT_EQ(p[size - 1], 0);
    p[size - 1] = 7;  // the whole block is ours
    EXPECT_EQ(p[size - 1], 7);
    EXPECT_EQ(GlobalFree(g), 0);
}

TEST_F(MemoryTest, AllocationOverTheLimitFails) {
    platform::kernel::SetMemoryLimit(1000);
    HGLOBAL g = GlobalAlloc(GMEM_FIXED, 600);
    // Leaves 400 bytes under the limit.
    ASSERT_NE(g, 0);
    // The limit counts global and local blocks together.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 401), 0);
    HLOCAL l = LocalAlloc(LMEM_FIXED, 400);  // exactly at the limit
    EXPECT_NE(l, 0);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 1), 0);
    // Added to the 1000 bytes in use, this size would wrap in 32 bits to 999 and seem to fit, so
    // the check must not be made on a wrapped sum.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0xFFFFFFFFu), 0);
    EXPECT_EQ(GlobalFree(g), 0);
    // The freed 600 bytes count as room again: 400 + 600 is exactly the limit.
    EXPECT_NE(GlobalAlloc(GMEM_FIXED, 600), 0);

    // A limit of 0 means no limit, not that nothing may be allocated.
    platform::kernel::SetMemoryLimit(0);
    EXPECT_NE(GlobalAlloc(GMEM_FIXED, 100000), 0);
}

TEST_F(MemoryTest, FaultInjectionFailsTheNthCall) {
    // The count starts at this call and runs over both heaps, so the local allocation is the
    // second. The failure strikes once, and the one after it succeeds.
    platform::kernel::FailAllocation(2);
    HGLOBAL first = GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_NE(first, 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 10), 0);
    EXPECT_NE(GlobalAlloc(GMEM_FIXED, 10), 0);
    // The call that was made to fail is counted too.
    EXPECT_EQ(platform::kernel::Allocations(), 3u);

    platform::kernel::FailLock(1);
    EXPECT_EQ(GlobalLock(first), nullptr);
    EXPECT_NE(GlobalLock(first), nullptr);

    platform::kernel::FailAllocation(1);
    platform::kernel::FailAllocation(0);  // cleared again
    EXPECT_NE(GlobalAlloc(GMEM_FIXED, 10), 0);
}

TEST_F(MemoryTest, RunningOutOfHandlesFailsAndRecovers) {
    std::vector<HLOCAL> handles;
    for (;;) {
        HLOCAL h = LocalAlloc(LMEM_FIXED, 1);
        if (h == 0) break;
        handles.push_back(h);
        // Ends the test with a failure if the handles never give out, where the loop would
        // otherwise not stop.
        ASSERT_LT(handles.size(), 70000u) << "handles never run out";
    }
    EXPECT_GT(handles.size(), 1000u);
    EXPECT_EQ(LocalFree(handles[10]), 0);
    HLOCAL reused = LocalAlloc(LMEM_FIXED, 1);
    // With every other handle taken, the one just freed is the only one that can be given.
    EXPECT_EQ(reused, handles[10]);
    EXPECT_NE(LocalLock(reused), nullptr);
}

TEST_F(MemoryTest, ResetFreesEverything) {
    platform::kernel::SetMemoryLimit(50);
    platform::kernel::FailLock(1);
    HGLOBAL g = GlobalAlloc(GMEM_FIXED, 40);
    ASSERT_NE(g, 0);
    platform::kernel::Reset();
    EXPECT_EQ(platform::kernel::BlocksInUse(), 0u);
    EXPECT_EQ(platform::kernel::BytesInUse(), 0u);
    EXPECT_EQ(platform::kernel::MemoryLimit(), 0u);
    EXPECT_EQ(platform::kernel::Allocations(), 0u);
    EXPECT_EQ(GlobalLock(g), nullptr);
    // 100 bytes would not fit under the old limit of 50, so this succeeds only if the limit is
    // gone.
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 100);
    EXPECT_NE(GlobalLock(h), nullptr);
}

}  // namespace
