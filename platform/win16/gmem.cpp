// Global memory objects and local heaps.
//
// Global objects are heap blocks of the C library with a little bookkeeping (a registry of
// live objects, so a stale handle is refused instead of followed; the last few handles
// found live are remembered, so the calls a local heap's segment gets again and again
// skip the registry). A local heap hands out blocks of its segment's bytes, each with an
// 8-byte header in the segment, from free lists by size: one list per size up to 512
// bytes (in steps of 8), then one per doubling. A request takes the first block of the
// smallest list whose blocks all fit (the first that fits in its own list above 512 bytes),
// found through a bit map of the lists that hold blocks. A freed block is merged at once
// with free neighbours on both sides (the header's lowest size bit says that the block
// before is free, whose size stands in its last four bytes), so free space is never split
// into neighbours and no request walks the heap. Like the platform's, a local heap grows its
// segment when it runs out of room, up to 64 KB: the segment reserves that much when the
// heap is set up, so blocks never move.
// Under AddressSanitizer headers and free space are poisoned, so a write past a local
// block is caught like one past a malloc block.
#include "win16/gmem.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "win16/liveset.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KALDO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KALDO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define KALDO_ISPOISONED(p, n) (__asan_region_is_poisoned((void*)(p), (n)) == (void*)(p))
#else
#define KALDO_POISON(p, n) ((void)(p), (void)(n))
#define KALDO_UNPOISON(p, n) ((void)(p), (void)(n))
#define KALDO_ISPOISONED(p, n) true
#endif

namespace win {

struct BlockHeader {
  uint32_t size;   // payload bytes, a multiple of 8; bit 0: the block before is free
  uint32_t magic;  // the used or free mark, mixed with the size
};

struct GlobalObject;

// Free lists: 64 of the payload sizes 8, 16, ... 512, then one each for 513-1024,
// 1025-2048, ... and 32769 up.
constexpr unsigned ksmall = 64;
constexpr unsigned kbins = ksmall + 7;

// A free list link: a free block's offset from the heap's first header in 8-byte units,
// plus one (0: none). A heap is at most 64 KB, so it fits 16 bits.
using Link = uint16_t;

struct LocalHeap {
  GlobalObject* seg = nullptr;
  unsigned char* begin = nullptr;  // first header
  unsigned char* end = nullptr;    // one past the last byte in use by the heap
  unsigned char* limit = nullptr;  // how far the heap may grow
  BlockHeader* tail = nullptr;     // the last block (ending at end), null while there is none
  Link bins[kbins] = {};           // the free lists; a free payload holds next, prev and, last, its size
  uint64_t binmap[2] = {};         // bit i: bins[i] is not empty
};

struct GlobalObject {
  unsigned char* data = nullptr;
  DWORD size = 0;
  DWORD capacity = 0;  // bytes of storage behind data
  UINT flags = 0;
  int locks = 0;
  LocalHeap* heap = nullptr;
};

namespace {

liveset<GlobalObject>& liveobjs() {
  static liveset<GlobalObject> s;
  return s;
}
std::unordered_map<const void*, GlobalObject*>& bydata() {
  static std::unordered_map<const void*, GlobalObject*> m;
  return m;
}

long globalfail = -1;
long localfail = -1;

// The segment whose local heap was asked for last: the calls of a heap come in runs on the
// same segment, which then needs no look-up. Forgotten when the segment is freed.
GlobalObject* lastheap = nullptr;

bool takefail(long& sw) {
  if (sw < 0) return false;
  if (sw == 0) return true;
  --sw;
  return false;
}

bool live(HGLOBAL mem) { return liveobjs().find(mem) != nullptr; }

}  // namespace

void setglobalfail(long count) { globalfail = count; }
void setlocalfail(long count) { localfail = count; }

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  if (takefail(globalfail)) return nullptr;
  DWORD cap = bytes ? bytes : 1;  // even an empty object has data, so its address is unique
  auto* data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(cap, 1) : std::malloc(cap));
  if (!data) return nullptr;
  auto* obj = new GlobalObject{data, bytes, cap, flags, 0, nullptr};
  liveobjs().insert(obj);
  bydata()[data] = obj;
  return obj;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  if (!live(mem) || mem->heap) return nullptr;  // a segment with a heap never moves
  if (takefail(globalfail)) return nullptr;
  DWORD cap = bytes ? bytes : 1;
  auto* data = static_cast<unsigned char*>(std::realloc(mem->data, cap));
  if (!data) return nullptr;
  if ((flags & GMEM_ZEROINIT) && bytes > mem->size) std::memset(data + mem->size, 0, bytes - mem->size);
  bydata().erase(mem->data);
  mem->data = data;
  mem->size = bytes;
  mem->capacity = cap;
  bydata()[data] = mem;
  return mem;
}

void* GlobalLock(HGLOBAL mem) {
  if (!live(mem)) return nullptr;
  ++mem->locks;
  return mem->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  if (!live(mem) || mem->locks == 0) return FALSE;
  --mem->locks;
  return mem->locks != 0;
}

DWORD GlobalSize(HGLOBAL mem) { return live(mem) ? mem->size : 0; }

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!live(mem)) return mem;
  if (mem == lastheap) lastheap = nullptr;
  if (mem->heap) {
    KALDO_UNPOISON(mem->data, mem->capacity);
    delete mem->heap;
  }
  bydata().erase(mem->data);
  liveobjs().erase(mem);
  std::free(mem->data);
  delete mem;
  return nullptr;
}

HGLOBAL GlobalHandle(const void* data) {
  auto it = bydata().find(data);
  return it == bydata().end() ? nullptr : it->second;
}

// ---- local heaps ----

namespace {

constexpr UINT kalign = 8;
constexpr UINT khdr = 8;
constexpr DWORD kmaxseg = 65536;
constexpr uint32_t kusedmagic = 0x4C4D5553;
constexpr uint32_t kfreemagic = 0x4C455246;
constexpr uint32_t kprevfree = 1;

UINT roundup(UINT n) { return (n + kalign - 1) & ~(kalign - 1); }

unsigned char* payload(BlockHeader* h) { return reinterpret_cast<unsigned char*>(h) + khdr; }

// Headers are poisoned except while the allocator itself looks at them; so is free space.
struct Hdr {
  BlockHeader* h;
  explicit Hdr(BlockHeader* b) : h(b) { KALDO_UNPOISON(h, khdr); }
  ~Hdr() { KALDO_POISON(h, khdr); }
  BlockHeader* operator->() const { return h; }
};

uint32_t hdrsize(const BlockHeader* h) { return h->size & ~(kalign - 1); }
bool isused(const BlockHeader* h) { return h->magic == (kusedmagic ^ hdrsize(h)); }
bool isfree(const BlockHeader* h) { return h->magic == (kfreemagic ^ hdrsize(h)); }
void mark(BlockHeader* h, uint32_t size, bool used, bool prevfree) {
  h->size = size | (prevfree ? kprevfree : 0);
  h->magic = (used ? kusedmagic : kfreemagic) ^ size;
}

uint32_t blksize(BlockHeader* h) { return hdrsize(Hdr(h).h); }
bool freeblock(BlockHeader* h) { return isfree(Hdr(h).h); }
bool prevfree(BlockHeader* h) { return Hdr(h)->size & kprevfree; }
void setprevfree(BlockHeader* h, bool on) {
  Hdr hh(h);
  h->size = hdrsize(h) | (on ? kprevfree : 0);
}

// A block's place in a free list, and back (a link is never 0 here).
Link linkof(LocalHeap* heap, BlockHeader* h) {
  return Link(size_t(reinterpret_cast<unsigned char*>(h) - heap->begin) / kalign + 1);
}
BlockHeader* blockof(LocalHeap* heap, Link l) {
  return reinterpret_cast<BlockHeader*>(heap->begin + size_t(l - 1) * kalign);
}

// The words kept in free space: at `at` bytes from `p`, poisoned again after use. The
// sanitizer marks memory in 8-byte units and cannot mark a unit's first bytes poisoned and
// its later ones not, so the whole unit of the word is opened and closed (free space starts
// and ends on a unit's edge, and no word crosses one).
template <class T>
T getword(const unsigned char* p, size_t at) {
  T v;
  const unsigned char* unit = p + at / kalign * kalign;
  KALDO_UNPOISON(unit, kalign);
  std::memcpy(&v, p + at, sizeof v);
  KALDO_POISON(unit, kalign);
  return v;
}
template <class T>
void setword(unsigned char* p, size_t at, T v) {
  unsigned char* unit = p + at / kalign * kalign;
  KALDO_UNPOISON(unit, kalign);
  std::memcpy(p + at, &v, sizeof v);
  KALDO_POISON(unit, kalign);
}
template <class T>
T getword(BlockHeader* f, size_t at) {
  return getword<T>(payload(f), at);
}
template <class T>
void setword(BlockHeader* f, size_t at, T v) {
  setword<T>(payload(f), at, v);
}
Link nextof(BlockHeader* f) { return getword<Link>(f, 0); }
Link prevof(BlockHeader* f) { return getword<Link>(f, sizeof(Link)); }
void setnext(LocalHeap* heap, Link f, Link next) { setword<Link>(blockof(heap, f), 0, next); }
void setprev(LocalHeap* heap, Link f, Link prev) { setword<Link>(blockof(heap, f), sizeof(Link), prev); }

// The list of free blocks of `size` payload bytes.
unsigned binof(uint32_t size) {
  if (size <= ksmall * kalign) return size / kalign - 1;
  unsigned b = ksmall + unsigned(std::bit_width((size - 1) / (ksmall * kalign))) - 1;
  return b < kbins ? b : kbins - 1;
}
void setbit(LocalHeap* heap, unsigned b, bool on) {
  uint64_t bit = uint64_t(1) << (b % 64);
  if (on)
    heap->binmap[b / 64] |= bit;
  else
    heap->binmap[b / 64] &= ~bit;
}
// The first list from b on that holds a block, or kbins.
unsigned firstbin(LocalHeap* heap, unsigned b) {
  if (b < 64)
    if (uint64_t m = heap->binmap[0] & (~uint64_t(0) << b)) return unsigned(std::countr_zero(m));
  uint64_t m = heap->binmap[1] & (b < 64 ? ~uint64_t(0) : ~uint64_t(0) << (b - 64));
  return m ? 64 + unsigned(std::countr_zero(m)) : kbins;
}

// Marks `h` free with `size` payload bytes (the block before it is in use or there is
// none) and writes its size into its last four bytes.
void markfree(BlockHeader* h, uint32_t size) {
  {
    Hdr hh(h);
    mark(h, size, false, false);
  }
  KALDO_POISON(payload(h), size);
  setword<uint32_t>(h, size - sizeof(uint32_t), size);
}
// markfree, and tells the block after it.
void setfree(LocalHeap* heap, BlockHeader* h, uint32_t size) {
  markfree(h, size);
  auto* next = reinterpret_cast<BlockHeader*>(payload(h) + size);
  if (reinterpret_cast<unsigned char*>(next) < heap->end) setprevfree(next, true);
}
// setfree, and puts the block at the front of its list.
void pushfree(LocalHeap* heap, BlockHeader* h, uint32_t size) {
  setfree(heap, h, size);
  unsigned b = binof(size);
  Link first = heap->bins[b], self = linkof(heap, h);
  setword<Link>(h, 0, first);
  setword<Link>(h, sizeof(Link), Link(0));
  if (first) setprev(heap, first, self);
  heap->bins[b] = self;
  setbit(heap, b, true);
}

// The free block `to` takes the place of `from` in its list `b` (a free block moved or grown
// within the sizes of its list).
void relink(LocalHeap* heap, BlockHeader* from, BlockHeader* to, unsigned b) {
  Link next = nextof(from), prev = prevof(from), self = linkof(heap, to);
  setword<Link>(to, 0, next);
  setword<Link>(to, sizeof(Link), prev);
  if (next) setprev(heap, next, self);
  if (prev)
    setnext(heap, prev, self);
  else
    heap->bins[b] = self;
}

// Takes the free block `h` out of its list `b` (it stays marked free).
void unlinkfree(LocalHeap* heap, BlockHeader* h, unsigned b) {
  Link next = nextof(h), prev = prevof(h);
  if (next) setprev(heap, next, prev);
  if (prev) {
    setnext(heap, prev, next);
  } else {
    heap->bins[b] = next;
    if (!next) setbit(heap, b, false);
  }
}
void unlinkfree(LocalHeap* heap, BlockHeader* h) { unlinkfree(heap, h, binof(blksize(h))); }

// A header that a merge puts inside another block: it no longer looks like any block's.
void wipe(BlockHeader* h) {
  Hdr hh(h);
  h->size = 0;
  h->magic = 0;
}

// Makes `h` (in no list) free with `size` payload bytes, merged with a free block before
// it and one after it. Where a merged block's list stays that of the free block it grew
// from, it takes that block's place in the list.
void release(LocalHeap* heap, BlockHeader* h, uint32_t size) {
  auto* next = reinterpret_cast<BlockHeader*>(payload(h) + size);
  bool after = reinterpret_cast<unsigned char*>(next) < heap->end && freeblock(next);
  bool before = prevfree(h);
  if (after) {
    uint32_t nsize = blksize(next);
    unsigned nb = binof(nsize);
    size += khdr + nsize;
    if (heap->tail == next) heap->tail = h;
    if (!before && binof(size) == nb) {
      relink(heap, next, h, nb);
      wipe(next);
      markfree(h, size);  // the block after it knows a free block is before it
      return;
    }
    unlinkfree(heap, next, nb);
    wipe(next);
  }
  if (before) {
    uint32_t psize = getword<uint32_t>(reinterpret_cast<unsigned char*>(h) - kalign, kalign - sizeof(uint32_t));
    auto* prev = reinterpret_cast<BlockHeader*>(reinterpret_cast<unsigned char*>(h) - khdr - psize);
    unsigned pb = binof(psize);
    size += khdr + psize;
    wipe(h);
    if (heap->tail == h) heap->tail = prev;
    if (binof(size) == pb) {  // grown in place, within its list
      setfree(heap, prev, size);
      return;
    }
    unlinkfree(heap, prev, pb);
    h = prev;
  }
  pushfree(heap, h, size);
}

// Marks `h` used with `size` payload bytes (the block before it is in use or there is none),
// its payload open and, when asked, zero-filled. Returns the payload.
void* handout(BlockHeader* h, uint32_t size, UINT flags) {
  {
    Hdr hh(h);
    mark(h, size, true, false);
  }
  KALDO_UNPOISON(payload(h), size);
  return flags & LMEM_ZEROINIT ? std::memset(payload(h), 0, size) : payload(h);
}

// Hands out the free block `h` (still in its list `b`) for `need` payload bytes: the rest
// stays free when it can hold a block of its own, in h's place in the list when its size
// belongs there.
void* useblock(LocalHeap* heap, BlockHeader* h, unsigned b, UINT need, UINT flags) {
  uint32_t size = blksize(h);
  if (size >= need + khdr + kalign) {
    auto* rest = reinterpret_cast<BlockHeader*>(payload(h) + need);
    uint32_t rsize = size - need - khdr;
    if (heap->tail == h) heap->tail = rest;
    // The block after the rest already knows a free block is before it.
    if (binof(rsize) == b) {
      relink(heap, h, rest, b);
      markfree(rest, rsize);
    } else {
      unlinkfree(heap, h, b);
      pushfree(heap, rest, rsize);
    }
    size = need;
  } else {
    unlinkfree(heap, h, b);
    if (payload(h) + size < heap->end) setprevfree(reinterpret_cast<BlockHeader*>(payload(h) + size), false);
  }
  return handout(h, size, flags);
}

// Grows the heap by a block of `need` payload bytes in use at its end (the free block at the
// end grows into it when there is one): its payload, or null when the segment has no room
// left for it.
void* growblock(LocalHeap* heap, UINT need, UINT flags) {
  BlockHeader* last = heap->tail;
  bool extend = last && freeblock(last);
  auto* h = extend ? last : reinterpret_cast<BlockHeader*>(heap->end);
  if (payload(h) + need > heap->limit) return nullptr;
  if (extend) unlinkfree(heap, last);
  heap->end = payload(h) + need;
  heap->tail = h;
  heap->seg->size = DWORD(heap->end - heap->seg->data);
  return handout(h, need, flags);
}

// A free block of at least `need` payload bytes, left in its list (whose number goes to
// `b`): the first of the smallest list of blocks that all fit, else the first that fits in
// the list of its size.
BlockHeader* takefit(LocalHeap* heap, UINT need, unsigned* b) {
  unsigned own = binof(need);
  // Above 512 bytes a list holds sizes up to twice its lowest: only the next one up fits all.
  bool exact = own < ksmall;
  *b = firstbin(heap, exact ? own : own + 1);
  if (*b < kbins) return blockof(heap, heap->bins[*b]);
  if (exact) return nullptr;
  *b = own;
  for (Link l = heap->bins[own]; l; l = nextof(blockof(heap, l)))
    if (blksize(blockof(heap, l)) >= need) return blockof(heap, l);
  return nullptr;
}

// Grows the heap (and its segment) so that a free block of `need` payload bytes is there:
// the free block at the end of the heap is extended when there is one, else a new block is
// added.
bool growheap(LocalHeap* heap, UINT need) {
  BlockHeader* last = heap->tail;
  if (last && freeblock(last)) {
    UINT have = blksize(last);
    size_t add = need - have;
    if (heap->end + add > heap->limit) return false;
    unlinkfree(heap, last);
    heap->end += add;
    pushfree(heap, last, need);
  } else {
    size_t add = khdr + need;
    if (heap->end + add > heap->limit) return false;
    auto* h = reinterpret_cast<BlockHeader*>(heap->end);
    heap->end += add;
    pushfree(heap, h, need);
    heap->tail = h;
  }
  heap->seg->size = DWORD(heap->end - heap->seg->data);
  return true;
}

// The heap of a segment other than the last one: kept out of heapof, so the calls on the
// last segment pay for no more than a comparison.
[[gnu::noinline]] LocalHeap* findheap(HGLOBAL seg) {
  if (!live(seg) || !seg->heap) return nullptr;
  lastheap = seg;
  return seg->heap;
}
LocalHeap* heapof(HGLOBAL seg) { return seg == lastheap && seg ? seg->heap : findheap(seg); }

// The header of the live block whose payload starts at `block`, or null for a pointer that
// is not one (foreign, stale, or inside a block).
BlockHeader* usedblock(LocalHeap* heap, const void* block) {
  auto* p = static_cast<const unsigned char*>(block);
  if (!heap || p < heap->begin + khdr || p > heap->end) return nullptr;
  if ((p - heap->begin) % kalign != 0) return nullptr;
  auto* h = reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(p) - khdr);
  if (!KALDO_ISPOISONED(h, khdr)) return nullptr;  // payload bytes, not a header
  Hdr hd(h);
  if (!isused(h) || payload(h) + hdrsize(h) > heap->end) return nullptr;
  return h;
}

}  // namespace

UINT LocalHeapOverhead() { return khdr + kalign; }

BOOL LocalInit(HGLOBAL seg, UINT start, UINT end) {
  if (!live(seg) || seg->heap || end < start || end >= seg->size || seg->size > kmaxseg) return FALSE;
  if (seg->capacity < kmaxseg) {
    // Reserve room for growth now, while no block points into the segment.
    auto* data = static_cast<unsigned char*>(std::realloc(seg->data, kmaxseg));
    if (!data) return FALSE;
    // The reserve is not zero-filled: its bytes are handed out only as blocks, which are
    // zero-filled when asked for (LMEM_ZEROINIT) like blocks made of freed space.
    bydata().erase(seg->data);
    seg->data = data;
    seg->capacity = kmaxseg;
    bydata()[data] = seg;
  }
  UINT first = roundup(start);
  UINT last = (end + 1) & ~(kalign - 1);
  auto* heap = new LocalHeap;
  heap->seg = seg;
  heap->begin = seg->data + first;
  heap->end = heap->begin;  // every byte up to end belongs to a block
  heap->limit = seg->data + kmaxseg;
  KALDO_POISON(seg->data, seg->capacity);
  if (last >= first + khdr + kalign) {
    auto* h = reinterpret_cast<BlockHeader*>(heap->begin);
    heap->end = seg->data + last;
    pushfree(heap, h, last - first - khdr);
    heap->tail = h;
  }
  seg->heap = heap;
  ++seg->locks;  // the heap keeps its segment locked, as the platform does
  return TRUE;
}

void* LocalAlloc(HGLOBAL seg, UINT flags, UINT bytes) {
  LocalHeap* heap = heapof(seg);
  if (!heap) return nullptr;
  if (takefail(localfail)) return nullptr;
  UINT need = roundup(bytes ? bytes : 1);
  unsigned b;
  BlockHeader* h = takefit(heap, need, &b);
  return h ? useblock(heap, h, b, need, flags) : growblock(heap, need, flags);
}

UINT LocalSize(HGLOBAL seg, const void* block) {
  BlockHeader* h = usedblock(heapof(seg), block);
  return h ? blksize(h) : 0;
}

UINT LocalFreeSize(HGLOBAL seg, void* block) {
  LocalHeap* heap = heapof(seg);
  BlockHeader* h = usedblock(heap, block);
  if (!h) return 0;
  UINT size = blksize(h);
  release(heap, h, size);
  return size;
}

void* LocalFree(HGLOBAL seg, void* block) { return LocalFreeSize(seg, block) ? nullptr : block; }

void* LocalReAlloc(HGLOBAL seg, void* block, UINT bytes, UINT flags) {
  LocalHeap* heap = heapof(seg);
  BlockHeader* h = usedblock(heap, block);
  if (!h) return nullptr;
  if (flags & LMEM_MOVEABLE) return nullptr;  // moving local blocks is not offered
  if (takefail(localfail)) return nullptr;
  UINT need = roundup(bytes ? bytes : 1);
  UINT old = blksize(h);
  bool before = prevfree(h);
  UINT have = old;
  if (need > old) {
    // Grow into the following block when it is free and large enough; at the end of the
    // heap, grow the heap first.
    auto* next = reinterpret_cast<BlockHeader*>(payload(h) + old);
    if (reinterpret_cast<unsigned char*>(next) >= heap->end && !growheap(heap, need - old)) return nullptr;
    if (!freeblock(next) || old + khdr + blksize(next) < need) return nullptr;
    unlinkfree(heap, next);
    have = old + khdr + blksize(next);
    wipe(next);
    if (heap->tail == next) heap->tail = h;
    KALDO_UNPOISON(payload(h) + old, have - old);
    if (payload(h) + have < heap->end) setprevfree(reinterpret_cast<BlockHeader*>(payload(h) + have), false);
  }
  {
    Hdr hh(h);
    mark(h, have, true, before);
  }
  if (have >= need + khdr + kalign) {  // give back the tail
    {
      Hdr hh(h);
      mark(h, need, true, before);
    }
    auto* rest = reinterpret_cast<BlockHeader*>(payload(h) + need);
    if (heap->tail == h) heap->tail = rest;
    {
      Hdr rr(rest);
      mark(rest, have - need - khdr, true, false);
    }
    release(heap, rest, have - need - khdr);
    have = need;
  }
  if ((flags & LMEM_ZEROINIT) && have > old) std::memset(payload(h) + old, 0, have - old);
  return block;
}

bool LocalOwns(HGLOBAL seg, const void* p) {
  LocalHeap* heap = heapof(seg);
  auto* c = static_cast<const unsigned char*>(p);
  return heap && c >= heap->begin && c < heap->end;
}

HGLOBAL GetDefaultDataSegment() {
  static HGLOBAL ds = nullptr;
  if (!ds) {  // made on first use; tried again when the platform had no memory for it
    HGLOBAL seg = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    if (seg && LocalInit(seg, 0, 4095)) {
      GlobalLock(seg);
      ds = seg;
    } else if (seg) {
      GlobalFree(seg);
    }
  }
  return ds;
}

}  // namespace win
