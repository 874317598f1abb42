// The segment suballocator: where blocks come from, the size hints, segment release and
// reuse, and resizing across the suballocation limit.
#include "base/hep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win16/gmem.h"

namespace {

const hepseg* segof(const void* p) {
  hepsts st = gethepsts();
  for (unsigned i = 0; i < st.segcnt; ++i)
    if (st.tbl[i].sel && win::LocalOwns(st.tbl[i].sel, p)) return &st.tbl[i];
  return nullptr;
}

bool allzero(const void* p, size_t n) {
  auto* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (c[i]) return false;
  return true;
}

}  // namespace

TEST(Suballocator, FirstAllocationMakesTableAndSmallSegment) {
  bool fresh = gethepsts().tbl == nullptr;
  void* p = alcmem(10);
  ASSERT_TRUE(p);
  hepsts st = gethepsts();
  ASSERT_TRUE(st.tbl);
  if (fresh) {
    EXPECT_EQ(st.segcnt, 1u);
    EXPECT_EQ(segof(p), &st.tbl[0]);
  }
  fremem(p);
}

TEST(Suballocator, LimitBetweenSuballocatedAndGlobal) {
  void* sub = alcmem(32768);
  void* glb = alcmem(32769);
  ASSERT_TRUE(sub && glb);
  EXPECT_TRUE(segof(sub));
  EXPECT_FALSE(segof(glb));
  EXPECT_TRUE(win::GlobalHandle(glb));  // a global block is the data of a global object
  EXPECT_EQ(sizmem(glb), 32769u);
  EXPECT_GE(sizmem(sub), 32768u);
  EXPECT_TRUE(allzero(sub, 32768));
  EXPECT_TRUE(allzero(glb, 32769));
  unsigned glbbefore = gethepsts().livglb;
  fremem(glb);
  EXPECT_EQ(gethepsts().livglb, glbbefore - 1);
  fremem(sub);
}

TEST(Suballocator, LargeRequestMakesSegmentOfItsSize) {
  // Fill the current segments so a 5000-byte request has to make a segment of its own.
  std::vector<void*> filler;
  void* p = nullptr;
  for (;;) {
    p = alcmem(5000);
    ASSERT_TRUE(p);
    const hepseg* s = segof(p);
    ASSERT_TRUE(s);
    if (s->livcnt == 1) break;  // the block opened a new segment
    filler.push_back(p);
  }
  EXPECT_GE(win::GlobalSize(segof(p)->sel), 5000u);
  EXPECT_LT(win::GlobalSize(segof(p)->sel), 5000u + 64u);
  fremem(p);
  for (void* f : filler) fremem(f);
}

TEST(Suballocator, HintSkipsSegmentUntilAFree) {
  void* first = alcmem(200);
  auto* seg = segof(first);
  ASSERT_TRUE(seg);
  std::vector<void*> blocks{first};
  // Fill the segment with 300-byte blocks until one has to go elsewhere.
  for (;;) {
    void* b = alcmem(300);
    ASSERT_TRUE(b);
    if (segof(b) != seg) {
      fremem(b);
      break;
    }
    blocks.push_back(b);
  }
  // The failed request made its size the hint: 300 bytes and more skip the segment now.
  EXPECT_EQ(seg->hint, 300u);
  void* b = alcmem(300);
  EXPECT_NE(segof(b), seg);
  fremem(b);
  // A free raises the hint by the freed block's size.
  uint32_t sz = sizmem(blocks.back());
  fremem(blocks.back());
  blocks.pop_back();
  EXPECT_EQ(seg->hint, 300u + sz);
  for (void* p : blocks) fremem(p);
}

TEST(Suballocator, HintStaysAtMaximum) {
  void* a = alcmem(100);
  void* b = alcmem(100);
  auto* seg = segof(a);
  ASSERT_EQ(seg, segof(b));
  if (seg->hint == 0xFFFF) {
    fremem(a);
    EXPECT_EQ(seg->hint, 0xFFFF);
  } else {
    fremem(a);
  }
  fremem(b);
}

TEST(Suballocator, EmptySegmentIsReleasedAndItsEntryReused) {
  // Make a segment holding one big block, free it, and see the next segment take the entry.
  std::vector<void*> hold;
  void* big = nullptr;
  for (;;) {
    big = alcmem(30000);
    ASSERT_TRUE(big);
    if (segof(big)->livcnt == 1) break;
    hold.push_back(big);
  }
  const hepseg* entry = segof(big);
  unsigned count = gethepsts().segcnt;
  fremem(big);
  EXPECT_EQ(entry->sel, nullptr);
  void* again = alcmem(30000);
  // Either an older segment had room, or the new segment took the freed entry.
  if (segof(again) && segof(again)->livcnt == 1) {
    EXPECT_EQ(segof(again), entry);
  }
  EXPECT_EQ(gethepsts().segcnt, count);
  fremem(again);
  for (void* h : hold) fremem(h);
}

TEST(Suballocator, ResizeToGlobalKeepsContents) {
  auto* p = static_cast<char*>(alcmem(100));
  std::memset(p, 'k', 100);
  auto* q = static_cast<char*>(reamem(p, 40000));
  ASSERT_TRUE(q);
  EXPECT_TRUE(win::GlobalHandle(q));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], 'k');
  EXPECT_TRUE(allzero(q + 100, 40000 - 100));
  // A global block stays global when it shrinks.
  auto* r = static_cast<char*>(reamem(q, 1000));
  EXPECT_TRUE(win::GlobalHandle(r));
  EXPECT_EQ(r[99], 'k');
  fremem(r);
}

TEST(Suballocator, FailedResizeLeavesBlockAndFreeOfForeignPointerIsIgnored) {
  auto* p = static_cast<char*>(alcmem(64));
  std::memset(p, 'z', 64);
  win::setglobalfail(0);
  win::setlocalfail(0);
  EXPECT_EQ(reamem(p, 50000), nullptr);
  win::setglobalfail(-1);
  win::setlocalfail(-1);
  EXPECT_EQ(p[63], 'z');
  int local = 0;
  unsigned live = gethepsts().livblk;
  fremem(&local);  // not ours: nothing happens
  EXPECT_EQ(gethepsts().livblk, live);
  fremem(p);
}

// A pointer into a segment that is no block of it (here: inside a block) is refused by
// every call and changes nothing.
TEST(Suballocator, PointerInsideABlockIsNoBlock) {
  auto* p = static_cast<char*>(alcmem(64));
  ASSERT_TRUE(p && segof(p));
  unsigned live = gethepsts().livblk;
  EXPECT_EQ(sizmem(p + 8), 0u);
  EXPECT_EQ(reamem(p + 8, 100), nullptr);
  fremem(p + 8);
  EXPECT_EQ(gethepsts().livblk, live);
  EXPECT_GE(sizmem(p), 64u);
  fremem(p);
  EXPECT_EQ(gethepsts().livblk, live - 1);
}

TEST(Suballocator, HandlerDecidesRetryOrGiveUp) {
  static int calls = 0;
  setmemhdl([](uint32_t) -> uint16_t {
    if (++calls > 1) return 1;  // give up the second time
    win::setglobalfail(-1);     // make room, then ask for a retry
    return 0;
  });
  win::setglobalfail(0);
  void* p = alcmem(40000);
  EXPECT_TRUE(p);
  EXPECT_EQ(calls, 1);
  setmemhdl(nullptr);
  fremem(p);
  win::setglobalfail(0);
  EXPECT_EQ(alcmem(40000), nullptr);  // no handler: null at once
  win::setglobalfail(-1);
}

TEST(Suballocator, ProductThatDoesNotFitFails) {
  EXPECT_EQ(alcmemn(300, 300), nullptr);
  void* p = alcmemn(10, 10);
  EXPECT_TRUE(p);
  fremem(p);
}
