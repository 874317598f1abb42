// The segment suballocator.
//
// A request is tried in the last-used segment first, then in every other, skipping those
// whose size hint says a request this large has failed there since their last free; if
// none has room a new segment is made. A segment goes back to the platform the moment its
// last block is freed, and its table entry is reused. Whether a block is a suballocated one
// or a global block is told by the segments first (the one a block was last freed from is
// asked before the others), so freeing a suballocated block looks nothing up in the
// platform's bookkeeping of global objects; a block no segment holds is a global block when
// it is the data of a global object, and is no block of ours otherwise.
#include "base/hep.h"

#include <algorithm>
#include <cstring>

#include "win16/gmem.h"

namespace {

hepseg* segtbl = nullptr;    // HEPSEGCNT entries from the default data segment
unsigned segcnt = 0;         // entries ever used
hepseg* lastseg = nullptr;   // last-used entry
hepseg* frecache = nullptr;  // one-entry cache for frees
unsigned livglb = 0;

memhdl handler = nullptr;
bool inhandler = false;

uint16_t calmemhdl(uint32_t size) {
  if (!handler || inhandler) return 1;
  inhandler = true;
  uint16_t r = handler(size);
  inhandler = false;
  return r;
}

// A segment of `size` bytes with a local heap that holds a block of that size, in the
// first free entry (or the one past the count). Null when the platform has no memory or
// the table is full.
hepseg* addhepseg(uint32_t size) {
  hepseg* entry = nullptr;
  for (unsigned i = 0; i < segcnt; ++i)
    if (!segtbl[i].sel) {
      entry = &segtbl[i];
      break;
    }
  if (!entry && segcnt >= HEPSEGCNT) return nullptr;  // every entry is in use
  // A block of exactly the segment's size fits because the local heap grows its segment
  // by its own bookkeeping when it has to.
  uint32_t bytes = size;
  win::HGLOBAL seg = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, bytes);
  if (!seg) return nullptr;
  if (!win::LocalInit(seg, 0, bytes - 1)) {
    win::GlobalFree(seg);
    return nullptr;
  }
  auto* base = static_cast<unsigned char*>(win::GlobalLock(seg));
  if (!base) {
    win::GlobalFree(seg);
    return nullptr;
  }
  if (!entry) entry = &segtbl[segcnt++];
  *entry = hepseg{seg, 0, 0xFFFF, base};
  return entry;
}

bool inihep() {
  void* tbl = win::LocalAlloc(win::GetDefaultDataSegment(), win::LPTR, HEPSEGCNT * sizeof(hepseg));
  if (!tbl) return false;
  segtbl = static_cast<hepseg*>(tbl);
  if (!addhepseg(HEPMIN)) {
    win::LocalFree(win::GetDefaultDataSegment(), tbl);
    segtbl = nullptr;
    return false;
  }
  return true;
}

void* alchepseg(hepseg* entry, uint32_t size) {
  if (!entry->sel || size >= entry->hint) return nullptr;
  void* p = win::LocalAlloc(entry->sel, win::LMEM_FIXED | win::LMEM_ZEROINIT, size);
  if (!p) {
    entry->hint = static_cast<uint16_t>(size);
    return nullptr;
  }
  ++entry->livcnt;
  return p;
}

// A segment's heap never leaves the 64 KB its segment reserves from its data on, and those
// bytes are the segment's own: a block in a segment's span is that segment's or nobody's,
// which the local heap tells when it is handed the block.
bool inspan(const hepseg* e, const void* block) {
  auto* p = static_cast<const unsigned char*>(block);
  return e->sel && p >= e->base && p < e->base + HEPSPAN;
}

hepseg* fndhepseg(const void* block) {
  if (frecache && inspan(frecache, block)) return frecache;
  for (unsigned i = 0; i < segcnt; ++i)
    if (inspan(&segtbl[i], block)) return frecache = &segtbl[i];
  return nullptr;
}

void frehepseg(hepseg* entry, void* block) {
  uint32_t size = win::LocalFreeSize(entry->sel, block);
  if (!size) return;  // not a live block of this segment
  entry->hint = static_cast<uint16_t>(std::min<uint32_t>(0xFFFF, entry->hint + size));
  if (--entry->livcnt == 0) {
    win::GlobalUnlock(entry->sel);  // the creation lock
    win::GlobalUnlock(entry->sel);  // the local heap's lock
    if (!win::GlobalFree(entry->sel)) {
      entry->sel = nullptr;
      entry->base = nullptr;
      if (lastseg == entry) lastseg = nullptr;
    }
  }
}

// The global object whose data the block is, for a block no segment holds.
win::HGLOBAL glbof(const void* block) { return block ? win::GlobalHandle(block) : nullptr; }

// The whole search: the last-used segment, every other, a new segment, the out-of-memory
// handler and again. Kept out of alcmem, so alcmem's first try stays short.
[[gnu::noinline]] void* alcany(uint32_t size) {
  for (;;) {
    if (!segtbl && !inihep()) goto outofmemory;
    if (size > HEPSUBMAX) {
      win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, size);
      if (h) {
        void* p = win::GlobalLock(h);
        ++livglb;
        return p;
      }
      goto outofmemory;
    }
    {
      if (!lastseg) lastseg = &segtbl[0];
      if (void* p = alchepseg(lastseg, size)) return p;
      hepseg* skip = lastseg;
      for (unsigned i = 0; i < segcnt; ++i) {
        if (&segtbl[i] == skip) continue;
        lastseg = &segtbl[i];
        if (void* p = alchepseg(lastseg, size)) return p;
      }
      hepseg* entry = addhepseg(std::max<uint32_t>(size, HEPMIN));
      if (entry) {
        lastseg = entry;
        if (void* p = alchepseg(entry, size)) return p;
      }
    }
  outofmemory:
    if (calmemhdl(size) != 0) return nullptr;
  }
}

}  // namespace

void* alcmem(uint32_t size) {
  // Most requests fit the last-used segment: tried here first, without the search's setup.
  if (lastseg && size <= HEPSUBMAX)
    if (void* p = alchepseg(lastseg, size)) return p;
  return alcany(size);
}

void* alcmemn(uint16_t count, uint16_t size) {
  uint32_t total = uint32_t(count) * size;
  if (total > 0xFFFF) return nullptr;
  return alcmem(total);
}

void fremem(void* block) {
  // Most blocks come back to the segment the last one came back to.
  if (frecache && inspan(frecache, block)) {
    frehepseg(frecache, block);
    return;
  }
  if (!block) return;
  if (hepseg* entry = segtbl ? fndhepseg(block) : nullptr) {
    frehepseg(entry, block);
    return;
  }
  if (win::HGLOBAL h = glbof(block)) {
    win::GlobalUnlock(h);
    win::GlobalFree(h);
    --livglb;
  }
}

uint32_t sizmem(const void* block) {
  if (hepseg* entry = segtbl ? fndhepseg(block) : nullptr) return win::LocalSize(entry->sel, block);
  return win::GlobalSize(glbof(block));
}

void* reamem(void* block, uint32_t size) {
  hepseg* entry = segtbl ? fndhepseg(block) : nullptr;
  if (!entry) {
    win::HGLOBAL h = glbof(block);
    win::GlobalUnlock(h);
    win::HGLOBAL r = win::GlobalReAlloc(h, size, win::GMEM_MOVEABLE | win::GMEM_ZEROINIT);
    void* p = win::GlobalLock(r ? r : h);
    return r ? p : nullptr;  // a failed resize leaves the old block locked and whole
  }
  uint32_t old = win::LocalSize(entry->sel, block);
  if (!old) return nullptr;  // in a segment's span, but no live block of it
  if (size <= HEPSUBMAX && win::LocalReAlloc(entry->sel, block, size, win::LMEM_FIXED | win::LMEM_ZEROINIT))
    return block;
  void* p = alcmem(size);
  if (!p) return nullptr;
  std::memcpy(p, block, std::min(size, old));
  fremem(block);
  return p;
}

void setmemhdl(memhdl h) { handler = h; }

hepsts gethepsts() {
  unsigned live = 0;
  for (unsigned i = 0; i < segcnt; ++i)
    if (segtbl[i].sel) live += segtbl[i].livcnt;
  return hepsts{segtbl, segcnt, live, livglb};
}
