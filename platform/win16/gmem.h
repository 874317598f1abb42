// Global memory objects and local heaps inside a segment.
//
// A global object is a block of its own (moveable or fixed, optionally zero-filled, locked
// to get at its data). A local heap lives inside a locked global object (a "segment") and
// hands out fixed blocks that never move; a resize either succeeds in place or fails.
// Local blocks are 8-byte aligned and may be larger than asked (LocalSize tells).
// Both kinds have a failure switch so tests can make the platform run out of memory.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizes; with GMEM_ZEROINIT the growth is zero-filled. The data may move: lock again.
// Returns null and leaves the object as it was when the memory is not there.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
// Returns null on success, the handle itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL mem);
// The global object whose data begins exactly at `data`, or null.
HGLOBAL GlobalHandle(const void* data);

// The local heap of a segment covers bytes `start` to `end` (inclusive) of its data.
BOOL LocalInit(HGLOBAL segment, UINT start, UINT end);
// Bytes a local heap needs for itself when its segment is to hold `bytes` in one block.
UINT LocalHeapOverhead();
void* LocalAlloc(HGLOBAL segment, UINT flags, UINT bytes);
// Without LMEM_MOVEABLE the block is resized in place or not at all (null).
void* LocalReAlloc(HGLOBAL segment, void* block, UINT bytes, UINT flags);
UINT LocalSize(HGLOBAL segment, const void* block);
// Returns null on success, the block when it is not a live block of this heap.
void* LocalFree(HGLOBAL segment, void* block);
// LocalFree that tells the size the block had (what LocalSize said), or 0 when it is not a
// live block of this heap and nothing was freed: one check of the block for both.
UINT LocalFreeSize(HGLOBAL segment, void* block);
// True when `p` lies inside the data of `segment`.
bool LocalOwns(HGLOBAL segment, const void* p);

// The program's default data segment: a segment with a local heap, made on first use.
HGLOBAL GetDefaultDataSegment();

// Failure switches for tests: after `count` further successful allocations every
// allocation of that kind fails (count 0: the next one fails); -1 turns the switch off.
void setglobalfail(long count);
void setlocalfail(long count);

}  // namespace win
