// The segment suballocator: the lowest layer of the program's memory.
//
// Blocks of at most 32768 bytes are packed into segments, each carrying its own local heap;
// larger blocks are global objects of their own. All memory is zero-filled, and grows
// zero-filled. Only the guarded heap (malsiz, relsiz, fresiz) calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "win16/forward.h"

inline constexpr unsigned HEPMIN = 4096;      // smallest segment
inline constexpr unsigned HEPSUBMAX = 32768;  // largest suballocated block
inline constexpr unsigned HEPSEGCNT = 1024;   // entries of the segment table
inline constexpr unsigned HEPSPAN = 65536;    // a segment's heap lies in this many bytes from its data on

// One entry of the segment table.
struct hepseg {
  win::HGLOBAL sel = nullptr;     // the segment; null = entry free
  uint16_t livcnt = 0;            // blocks allocated and not yet freed
  uint16_t hint = 0;              // a request of size s is tried here only when s < hint
  unsigned char* base = nullptr;  // the segment's data while it is locked
};

// The out-of-memory handler: returns 0 to have the allocation tried again, nonzero to give up.
using memhdl = uint16_t (*)(uint32_t size);

void* alcmem(uint32_t size);
// count x size, taken in 16 bits as the callers expect; a product that does not fit in 16
// bits fails as out of memory.
void* alcmemn(uint16_t count, uint16_t size);
// Returns the same or a new pointer, or null with the old block intact. block must not be null.
void* reamem(void* block, uint32_t size);
void fremem(void* block);
uint32_t sizmem(const void* block);
void setmemhdl(memhdl handler);

// A record a keeper holds for reuse is no live record: it is poisoned in the sanitizer build
// (a read or write of it is a fault) and unpoisoned when it is taken back or freed.
#if defined(__SANITIZE_ADDRESS__)
inline void psnkep(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void unpkep(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
inline void psnkep(void*, size_t) {}
inline void unpkep(void*, size_t) {}
#endif

// For tests and traces: the segment table as it stands.
struct hepsts {
  const hepseg* tbl;  // null before the first allocation
  unsigned segcnt;    // high-water mark of entries used
  unsigned livblk;    // live suballocated blocks in all segments
  unsigned livglb;    // live global blocks
};
hepsts gethepsts();
