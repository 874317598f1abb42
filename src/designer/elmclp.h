// The element clipboard: copied pictures, lines and rectangles kept in a private list of the
// application context (selection nodes, each pointing at a free-standing copy of its
// element), and the clipboard item that announces the list under "QLW internal format".
//
// The item names the list without naming an address: its block holds this process's id and
// a nonce drawn afresh for each copy, and only the running copy whose id and current nonce
// it holds accepts it, pasting from its own list. A block from another process, from an
// earlier copy or made up by another program is refused. Layout (16 bytes, little-endian):
//   0  u32  process id of the copy that put it there
//   4  u32  0
//   8  u64  the nonce of that copy
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct docobj;

// Copies the element a selection node points at into a new node at the end of the element
// clipboard; 1, or 0 for a kind that is not copied (sections, texts) or without memory.
int cpyelmclp(appctx* app, docobj* nod);
// Pastes a copy of a clipboard node's element into the edited section, its top-left corner
// at the text cursor; 1, or 0 without an edited section or on failure.
int pstelmclp(appctx* app, docobj* nod);
// Frees every node and copied element of the element clipboard.
void freclplst(appctx* app);

// The element list's clipboard item for the copy just made (a new nonce), or null without
// memory.
win::HGLOBAL mkclpblk(appctx* app);
// 1 when the item is one this running copy made for its current element list.
int chkclpblk(appctx* app, win::HGLOBAL blk);

// Copy and paste of the selected elements through the clipboard: every selected picture,
// line and rectangle copied into the element clipboard and announced; 1 when the item went
// on the clipboard. A paste of an item that is this copy's own puts the elements into the
// edited section (1); another copy's or a stale item frees the element clipboard (0), and the
// caller beeps and goes on with the text formats.
int cpyelmsel(appctx* app);
int pstelmblk(appctx* app, win::HGLOBAL blk);
