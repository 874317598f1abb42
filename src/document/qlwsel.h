// The selection: the session's list of selection nodes, one per selected section, graphic
// element, table-style column or text object, and the paragraph-format copies that work
// on what is selected.
//
// A selection node is a document object of kind 9 whose first-child link points at the
// selected object (which is not its child in any other sense) and whose private record is
// an objsel with the sizing handles of a selected graphic. A selected object has its
// selected bit set.
#pragma once

#include <cstdint>

#include "document/docobj.h"
#include "win16/forward.h"

struct pgh;
struct txtdat;
struct datobj;

struct objsel {
  uint16_t hdlcnt = 0;  // 8 for a picture or rectangle, 2 for a line, 0 otherwise
  lngrct hdl[8] = {};   // handle squares, view coordinates, 90 x 90 twips
};

docobj* addselobj(appctx* app, win::HDC hdc, docobj* obj);
void delselobj(appctx* app, docobj* obj);
void clrsel(appctx* app);
uint8_t getselknd(appctx* app);
// The square of handle idx (0-7) of a rectangle.
lngrct gethdlrct(const lngrct& rct, int idx);
// Copies a paragraph's format: alignment word, line spacing, border words, the no_blk
// flag and the element variable with a copy of its first value. 0 when out of memory.
int cpypghfmt(appctx* app, pgh* to, const pgh* from);
int setelmpgh(appctx* app, pgh* p, datobj* var);

// Recomputes a selected graphic's handles from its rectangle and draws them.
void drwselhdl(appctx* app, win::HDC hdc, docobj* obj);
// The sizing handle under a view point: 0-7 for a picture or rectangle, 5 and 6 for a
// line's two ends. 1 with *hdl, else 0.
int fndselhdl(appctx* app, int32_t x, int32_t y, int* hdl);
// The first paragraph of the selection, or null.
pgh* getselpgh(appctx* app);
// The format common to everything selected: an empty face, size -1 or weight -1 when they
// differ; flags 2 italic, 4 underline, 8 weights differ, 0x10 italics differ, 0x20
// underlines differ; alignment 0-3, 4 when mixed.
void getselfmt(appctx* app, char* face, int32_t* size, uint16_t* flags, int32_t* weight, uint16_t* aln);
// Shows the common format on the tool bar's buttons; the alignment.
uint16_t updfmtbar(appctx* app);
// Every format button in the mixed state goes up.
void rstfmtbtn(appctx* app);
// The font like the entry's with the operation's change: 0 face, 1 size, 2 flags, 3 weight,
// 5 and 7 all four.
uint16_t chgfntidx(appctx* app, uint16_t idx, int op, const char* face, uint16_t size, uint16_t flags, uint16_t weight);
// Changes the format of everything selected (operation 0 face, 1 size, 2 style flags,
// 3 weight, 5 font, 6 paragraph alignment, 7 font and colour); updfmtbar's value.
uint16_t setselfmt(appctx* app, int op, const char* face, uint16_t size, uint16_t flags, uint16_t weight, uint16_t aln,
                   uint16_t clr);
// Copies a paragraph's format and the element variable to every selected paragraph.
void setselpgh(appctx* app, pgh* tpl, datobj* var);
// The table flags of the range being selected, then the format bar.
void updseltbl(appctx* app, void* rsv, txtdat* td);
// The end of a text-selection drag: a click drops the range and the selection.
void endtxtsel(appctx* app);
