// Global objects and local heaps: zero-filled growth, blocks that never move, refusal of
// stale handles and foreign pointers, and the failure switches.
#include "win16/gmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace win;

namespace {

bool allzero(const void* p, size_t n) {
  auto* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (c[i]) return false;
  return true;
}

struct Segment {
  HGLOBAL seg;
  explicit Segment(DWORD size) {
    seg = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    EXPECT_TRUE(LocalInit(seg, 0, size - 1));
    GlobalLock(seg);
  }
  ~Segment() {
    GlobalUnlock(seg);
    GlobalUnlock(seg);
    GlobalFree(seg);
  }
};

}  // namespace

TEST(GlobalMemory, GrowsZeroFilledAndRefusesStaleHandles) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_TRUE(h);
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_TRUE(allzero(p, 100));
  std::memset(p, 'x', 100);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(GlobalSize(h), 5000u);
  EXPECT_EQ(p[99], 'x');
  EXPECT_TRUE(allzero(p + 100, 4900));
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalHandle(p + 1), nullptr);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  // The handle is gone: every call refuses it.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, FailureSwitchFailsAfterCount) {
  setglobalfail(1);
  HGLOBAL a = GlobalAlloc(GHND, 10);
  HGLOBAL b = GlobalAlloc(GHND, 10);
  setglobalfail(-1);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  GlobalFree(a);
}

TEST(LocalHeap, BlocksAreZeroFilledAlignedAndReused) {
  Segment s(4096);
  void* a = LocalAlloc(s.seg, LPTR, 10);
  void* b = LocalAlloc(s.seg, LPTR, 100);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  EXPECT_GE(LocalSize(s.seg, a), 10u);
  EXPECT_TRUE(allzero(b, 100));
  std::memset(a, 0xAB, 10);
  EXPECT_EQ(LocalFree(s.seg, a), nullptr);
  EXPECT_EQ(LocalFree(s.seg, a), a);  // already free
  void* c = LocalAlloc(s.seg, LPTR, 8);
  EXPECT_EQ(c, a);  // first fit takes the freed hole
  EXPECT_TRUE(allzero(c, 8));
  EXPECT_EQ(LocalSize(s.seg, static_cast<char*>(b) + 8), 0u);  // inside a block: not a block
  LocalFree(s.seg, b);
  LocalFree(s.seg, c);
}

// Freeing tells the size the block had; a pointer that is no live block frees nothing.
TEST(LocalHeap, FreeTellsTheSizeOnlyOfALiveBlock) {
  Segment s(4096);
  auto* a = static_cast<char*>(LocalAlloc(s.seg, LPTR, 20));
  ASSERT_TRUE(a);
  UINT size = LocalSize(s.seg, a);
  int foreign = 0;
  for (void* p : {static_cast<void*>(a + 8), static_cast<void*>(&foreign), static_cast<void*>(nullptr)})
    EXPECT_EQ(LocalFreeSize(s.seg, p), 0u);
  EXPECT_EQ(LocalFreeSize(nullptr, a), 0u);
  EXPECT_EQ(LocalFreeSize(s.seg, a), size);
  EXPECT_EQ(LocalFreeSize(s.seg, a), 0u);  // already free
}

// Once its segment is freed, a heap is gone for every call, even right after it was used.
TEST(LocalHeap, AFreedSegmentsHeapIsRefused) {
  HGLOBAL seg = GlobalAlloc(GHND, 4096);
  ASSERT_TRUE(LocalInit(seg, 0, 4095));
  void* a = LocalAlloc(seg, LPTR, 16);
  ASSERT_TRUE(a);
  GlobalUnlock(seg);
  ASSERT_EQ(GlobalFree(seg), nullptr);
  EXPECT_EQ(LocalAlloc(seg, LPTR, 16), nullptr);
  EXPECT_EQ(LocalSize(seg, a), 0u);
  EXPECT_EQ(LocalFreeSize(seg, a), 0u);
  EXPECT_EQ(LocalReAlloc(seg, a, 8, LMEM_FIXED), nullptr);
}

// Under the address sanitizer a header and free space are poisoned and a live payload is
// not, through splits, merges and growth: a write past a block is caught as past malloc's.
TEST(LocalHeap, HeadersAndFreeSpaceArePoisoned) {
#if defined(__SANITIZE_ADDRESS__)
  auto poisoned = [](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!__asan_address_is_poisoned(static_cast<const char*>(p) + i)) return false;
    return true;
  };
  Segment s(4096);
  auto* a = static_cast<char*>(LocalAlloc(s.seg, LPTR, 24));
  auto* b = static_cast<char*>(LocalAlloc(s.seg, LPTR, 40));
  auto* c = static_cast<char*>(LocalAlloc(s.seg, LPTR, 24));
  auto* big = static_cast<char*>(LocalAlloc(s.seg, LPTR, 6000));  // grows the segment
  ASSERT_TRUE(a && b && c && big);
  for (auto [p, n] : {std::pair{a, 24}, {b, 40}, {c, 24}, {big, 6000}}) {
    EXPECT_EQ(__asan_region_is_poisoned(p, n), nullptr);
    EXPECT_TRUE(poisoned(p - 8, 8));  // its header
  }
  EXPECT_TRUE(poisoned(big + 6000, GlobalSize(s.seg) - (big + 6000 - static_cast<char*>(GlobalLock(s.seg)))));
  GlobalUnlock(s.seg);
  LocalFree(s.seg, b);
  EXPECT_TRUE(poisoned(b - 8, 48));
  LocalFree(s.seg, a);  // merges with b
  EXPECT_TRUE(poisoned(a - 8, 32 + 48));
  auto* d = static_cast<char*>(LocalAlloc(s.seg, LPTR, 16));  // split from the merged block
  ASSERT_EQ(d, a);
  EXPECT_EQ(__asan_region_is_poisoned(d, 16), nullptr);
  EXPECT_TRUE(poisoned(d + 16, 32 + 48 - 8 - 16));
  for (char* p : {d, c, big}) LocalFree(s.seg, p);
#else
  GTEST_SKIP() << "needs the address sanitizer";
#endif
}

TEST(LocalHeap, ResizeInPlaceOrNotAtAll) {
  Segment s(4096);
  auto* a = static_cast<char*>(LocalAlloc(s.seg, LPTR, 16));
  auto* b = static_cast<char*>(LocalAlloc(s.seg, LPTR, 16));
  std::memset(a, 'a', 16);
  // b follows a, so a cannot grow; once b is freed it can, in place.
  EXPECT_EQ(LocalReAlloc(s.seg, a, 64, LMEM_FIXED | LMEM_ZEROINIT), nullptr);
  LocalFree(s.seg, b);
  EXPECT_EQ(LocalReAlloc(s.seg, a, 64, LMEM_FIXED | LMEM_ZEROINIT), a);
  EXPECT_EQ(a[15], 'a');
  EXPECT_TRUE(allzero(a + 16, 48));
  EXPECT_EQ(LocalReAlloc(s.seg, a, 8, LMEM_FIXED), a);
  EXPECT_EQ(LocalSize(s.seg, a), 8u);
  LocalFree(s.seg, a);
}

// A freed block merges at once with a free block on either side: the three blocks give one
// block that a request of their whole size gets, in place and without growing the heap.
TEST(LocalHeap, AFreedBlockMergesWithFreeNeighboursOnBothSides) {
  Segment s(4096);
  void* a = LocalAlloc(s.seg, LPTR, 64);
  void* b = LocalAlloc(s.seg, LPTR, 64);
  void* c = LocalAlloc(s.seg, LPTR, 64);
  void* d = LocalAlloc(s.seg, LPTR, 3000);  // holds the rest, so nothing else fits
  ASSERT_TRUE(a && b && c && d);
  DWORD size = GlobalSize(s.seg);
  for (void* p : {a, c, b}) EXPECT_EQ(LocalFree(s.seg, p), nullptr);
  EXPECT_EQ(LocalFree(s.seg, b), b);  // merged away: no longer a block
  void* abc = LocalAlloc(s.seg, LPTR, 3 * 64 + 2 * 8);
  EXPECT_EQ(abc, a);
  EXPECT_TRUE(allzero(abc, 3 * 64 + 2 * 8));
  EXPECT_EQ(GlobalSize(s.seg), size);
  LocalFree(s.seg, abc);
  LocalFree(s.seg, d);
}

TEST(LocalHeap, GrowsItsSegmentUpTo64K) {
  Segment s(4096);
  // A block as large as the segment itself fits: the heap grows by its own bookkeeping.
  void* big = LocalAlloc(s.seg, LPTR, 4096);
  ASSERT_TRUE(big);
  EXPECT_GT(GlobalSize(s.seg), 4096u);
  EXPECT_TRUE(allzero(big, 4096));
  std::vector<void*> blocks;
  while (void* p = LocalAlloc(s.seg, LPTR, 1000)) {
    EXPECT_TRUE(allzero(p, 1000));
    blocks.push_back(p);
  }
  EXPECT_GE(blocks.size(), 55u);
  EXPECT_LE(GlobalSize(s.seg), 65536u);
  for (void* p : blocks) EXPECT_EQ(LocalFree(s.seg, p), nullptr);
  EXPECT_EQ(LocalFree(s.seg, big), nullptr);
  // Everything merged back: one block of nearly the whole segment fits again.
  EXPECT_TRUE(LocalAlloc(s.seg, LPTR, 60000));
}

TEST(LocalHeap, FailureSwitch) {
  Segment s(4096);
  setlocalfail(0);
  EXPECT_EQ(LocalAlloc(s.seg, LPTR, 10), nullptr);
  setlocalfail(-1);
  EXPECT_NE(LocalAlloc(s.seg, LPTR, 10), nullptr);
}
