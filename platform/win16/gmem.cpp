// Global memory objects and local heaps.
//
// Global objects are heap blocks of the C library with a little bookkeeping (a registry of
// live objects, so a stale handle is refused instead of followed). A local heap is a
// first-fit allocator over its segment's bytes with an address-ordered free list that
// merges neighbours on free; each block carries an 8-byte header in the segment. Like the
// platform's, a local heap grows its segment when it runs out of room, up to 64 KB: the
// segment reserves that much when the heap is set up, so blocks never move.
// Under AddressSanitizer headers and free space are poisoned, so a write past a local
// block is caught like one past a malloc block.
#include "win16/gmem.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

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
  uint32_t size;   // payload bytes, a multiple of 8
  uint32_t magic;  // the used or free mark, mixed with the size
};

struct GlobalObject;

struct LocalHeap {
  GlobalObject* seg = nullptr;
  unsigned char* begin = nullptr;   // first header
  unsigned char* end = nullptr;     // one past the last byte in use by the heap
  unsigned char* limit = nullptr;   // how far the heap may grow
  BlockHeader* freelist = nullptr;  // free blocks by address; a free payload holds the next link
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

std::unordered_set<GlobalObject*>& liveobjs() {
  static std::unordered_set<GlobalObject*> s;
  return s;
}
std::unordered_map<const void*, GlobalObject*>& bydata() {
  static std::unordered_map<const void*, GlobalObject*> m;
  return m;
}

long globalfail = -1;
long localfail = -1;

bool takefail(long& sw) {
  if (sw < 0) return false;
  if (sw == 0) return true;
  --sw;
  return false;
}

bool live(HGLOBAL mem) { return mem && liveobjs().count(mem); }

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

UINT roundup(UINT n) { return (n + kalign - 1) & ~(kalign - 1); }

}  // namespace

namespace {

unsigned char* payload(BlockHeader* h) { return reinterpret_cast<unsigned char*>(h) + khdr; }

// Headers are poisoned except while the allocator itself looks at them; so is free space.
struct Hdr {
  BlockHeader* h;
  explicit Hdr(BlockHeader* b) : h(b) { KALDO_UNPOISON(h, khdr); }
  ~Hdr() { KALDO_POISON(h, khdr); }
  BlockHeader* operator->() const { return h; }
};

bool isused(const BlockHeader* h) { return h->magic == (kusedmagic ^ h->size); }
bool isfree(const BlockHeader* h) { return h->magic == (kfreemagic ^ h->size); }
void mark(BlockHeader* h, uint32_t size, bool used) {
  h->size = size;
  h->magic = (used ? kusedmagic : kfreemagic) ^ size;
}

BlockHeader* getlink(BlockHeader* f) {
  KALDO_UNPOISON(payload(f), sizeof(BlockHeader*));
  BlockHeader* n;
  std::memcpy(&n, payload(f), sizeof n);
  KALDO_POISON(payload(f), sizeof(BlockHeader*));
  return n;
}
void setlink(BlockHeader* f, BlockHeader* n) {
  KALDO_UNPOISON(payload(f), sizeof(BlockHeader*));
  std::memcpy(payload(f), &n, sizeof n);
  KALDO_POISON(payload(f), sizeof(BlockHeader*));
}

LocalHeap* heapof(HGLOBAL seg) { return live(seg) ? seg->heap : nullptr; }

// The header of the live block whose payload starts at `block`, or null for a pointer that
// is not one (foreign, stale, or inside a block).
BlockHeader* usedblock(LocalHeap* heap, const void* block) {
  auto* p = static_cast<const unsigned char*>(block);
  if (!heap || p < heap->begin + khdr || p > heap->end) return nullptr;
  if ((p - heap->begin) % kalign != 0) return nullptr;
  auto* h = reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(p) - khdr);
  if (!KALDO_ISPOISONED(h, khdr)) return nullptr;  // payload bytes, not a header
  Hdr hd(h);
  if (!isused(h) || payload(h) + h->size > heap->end) return nullptr;
  return h;
}

// Puts the free-marked block `h` into the free list, merging it with free neighbours.
void insertfree(LocalHeap* heap, BlockHeader* h) {
  KALDO_POISON(payload(h), (Hdr(h)->size));
  BlockHeader* prev = nullptr;
  BlockHeader* next = heap->freelist;
  while (next && next < h) {
    prev = next;
    next = getlink(next);
  }
  {
    Hdr hh(h);
    if (next && payload(h) + hh->size == reinterpret_cast<unsigned char*>(next)) {
      Hdr nn(next);
      BlockHeader* after = getlink(next);
      mark(h, hh->size + khdr + nn->size, false);
      setlink(h, after);
    } else {
      setlink(h, next);
    }
  }
  if (prev) {
    Hdr pp(prev);
    if (payload(prev) + pp->size == reinterpret_cast<unsigned char*>(h)) {
      Hdr hh(h);
      mark(prev, pp->size + khdr + hh->size, false);
      setlink(prev, getlink(h));
      return;
    }
    setlink(prev, h);
  } else {
    heap->freelist = h;
  }
}

void unlinkfree(LocalHeap* heap, BlockHeader* h) {
  BlockHeader* prev = nullptr;
  for (BlockHeader* f = heap->freelist; f; prev = f, f = getlink(f)) {
    if (f != h) continue;
    if (prev)
      setlink(prev, getlink(f));
    else
      heap->freelist = getlink(f);
    return;
  }
}

// Grows the heap (and its segment) so that a block of `need` payload bytes fits: the free
// block at the end of the heap is extended when there is one, else a new block is added.
bool growheap(LocalHeap* heap, UINT need) {
  BlockHeader* last = nullptr;
  for (BlockHeader* f = heap->freelist; f; f = getlink(f)) last = f;
  if (last && payload(last) + Hdr(last)->size == heap->end) {
    UINT have = Hdr(last)->size;
    size_t add = need - have;
    if (heap->end + add > heap->limit) return false;
    KALDO_POISON(heap->end, add);
    Hdr ll(last);
    mark(last, need, false);
    heap->end += add;
  } else {
    size_t add = khdr + need;
    if (heap->end + add > heap->limit) return false;
    auto* h = reinterpret_cast<BlockHeader*>(heap->end);
    {
      Hdr hh(h);
      mark(h, need, false);
    }
    heap->end += add;
    insertfree(heap, h);
  }
  heap->seg->size = DWORD(heap->end - heap->seg->data);
  return true;
}

}  // namespace

UINT LocalHeapOverhead() { return khdr + kalign; }

BOOL LocalInit(HGLOBAL seg, UINT start, UINT end) {
  if (!live(seg) || seg->heap || end < start || end >= seg->size || seg->size > kmaxseg) return FALSE;
  if (seg->capacity < kmaxseg) {
    // Reserve room for growth now, while no block points into the segment.
    auto* data = static_cast<unsigned char*>(std::realloc(seg->data, kmaxseg));
    if (!data) return FALSE;
    std::memset(data + seg->capacity, 0, kmaxseg - seg->capacity);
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
  heap->end = seg->data + (last > first ? last : first);
  heap->limit = seg->data + kmaxseg;
  KALDO_POISON(seg->data, seg->capacity);
  if (last >= first + khdr + kalign) {
    auto* h = reinterpret_cast<BlockHeader*>(heap->begin);
    {
      Hdr hh(h);
      mark(h, last - first - khdr, false);
    }
    setlink(h, nullptr);
    heap->freelist = h;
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
  for (int round = 0; round < 2; ++round) {
    BlockHeader* prev = nullptr;
    for (BlockHeader* h = heap->freelist; h; prev = h, h = getlink(h)) {
      Hdr hh(h);
      if (hh->size < need) continue;
      BlockHeader* rest = getlink(h);
      if (hh->size >= need + khdr + kalign) {  // split: the tail stays free
        auto* tail = reinterpret_cast<BlockHeader*>(payload(h) + need);
        {
          Hdr tt(tail);
          mark(tail, hh->size - need - khdr, false);
        }
        setlink(tail, rest);
        rest = tail;
        mark(h, need, true);
      } else {
        mark(h, hh->size, true);
      }
      if (prev)
        setlink(prev, rest);
      else
        heap->freelist = rest;
      KALDO_UNPOISON(payload(h), hh->size);
      if (flags & LMEM_ZEROINIT) std::memset(payload(h), 0, hh->size);
      return payload(h);
    }
    if (round == 0 && !growheap(heap, need)) break;
  }
  return nullptr;
}

UINT LocalSize(HGLOBAL seg, const void* block) {
  BlockHeader* h = usedblock(heapof(seg), block);
  return h ? Hdr(h)->size : 0;
}

void* LocalFree(HGLOBAL seg, void* block) {
  LocalHeap* heap = heapof(seg);
  BlockHeader* h = usedblock(heap, block);
  if (!h) return block;
  {
    Hdr hh(h);
    mark(h, hh->size, false);
  }
  insertfree(heap, h);
  return nullptr;
}

void* LocalReAlloc(HGLOBAL seg, void* block, UINT bytes, UINT flags) {
  LocalHeap* heap = heapof(seg);
  BlockHeader* h = usedblock(heap, block);
  if (!h) return nullptr;
  if (flags & LMEM_MOVEABLE) return nullptr;  // moving local blocks is not offered
  if (takefail(localfail)) return nullptr;
  UINT need = roundup(bytes ? bytes : 1);
  UINT old = Hdr(h)->size;
  if (need > old) {
    // Grow into the following block when it is free and large enough; at the end of the
    // heap, grow the heap first.
    auto* next = reinterpret_cast<BlockHeader*>(payload(h) + old);
    if (reinterpret_cast<unsigned char*>(next) >= heap->end && !growheap(heap, need - old)) return nullptr;
    bool nextfree;
    UINT avail;
    {
      Hdr nn(next);
      nextfree = isfree(next);
      avail = old + khdr + nn->size;
    }
    if (!nextfree || avail < need) return nullptr;
    unlinkfree(heap, next);
    KALDO_UNPOISON(payload(h) + old, avail - old);
    Hdr hh(h);
    mark(h, avail, true);
  }
  UINT have = Hdr(h)->size;
  if (have >= need + khdr + kalign) {  // give back the tail
    auto* tail = reinterpret_cast<BlockHeader*>(payload(h) + need);
    {
      Hdr hh(h);
      mark(h, need, true);
    }
    KALDO_POISON(tail, khdr);
    {
      Hdr tt(tail);
      mark(tail, have - need - khdr, false);
    }
    insertfree(heap, tail);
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
