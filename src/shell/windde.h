// The DDE server's memory output block: the bytes that exports into memory, clipboard
// copies and automation replies are written to (output handle -1 of the writers). The block
// is one moveable global object that grows in steps of 4096 bytes; a zero always follows
// the bytes written, so the block can be handed over as a text.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// Makes the block (4096 bytes) or grows it by 4096; its handle, or null when the memory is
// not there (a block that could not grow is dropped).
win::HGLOBAL grwmemout(appctx* app);
// Appends count bytes and a terminating zero; the count, or 0 when the block cannot grow
// (the block is then dropped).
uint32_t wrtmemout(appctx* app, const void* data, uint32_t count);
// Drops the block.
void frememout(appctx* app);
// Takes the block away from the context (for the clipboard, which then owns it); null when
// there is none.
win::HGLOBAL tkememout(appctx* app);
