// The text model: creating and linking paragraphs and blocks, moving a position over a
// text, inserting and deleting characters, the questions asked of paragraphs, the release
// of field blocks, the trace dumps of a text, and the display-line structure with its
// position look-ups.
//
// The unlinking primitives (delblk, delpgh) fix only the neighbours' links: an operation
// that removes a text's first paragraph or a paragraph's first block updates the text's
// or the paragraph's first pointer itself. The insertion point, the anchor and the typing
// font live in the application context's editing state.
#pragma once

#include <cstdint>

#include "base/winmsr.h"
#include "document/txtobj.h"
#include "win16/forward.h"

struct appctx;
struct docobj;
struct rptses;

// ---- creation and linking ----

pgh* crepgh(appctx* app, pgh* aft);
txtblk* cretxtblk(appctx* app, pgh* par, blk* aft, uint16_t cap);
// Inserts a linked chain (paragraphs or blocks) after rec; with a null rec only the
// chain's previous link is cleared.
void inslst(typrec* rec, typrec* chain);
valtxt* cretxtnod(appctx* app, const char* txt);
void delblk(appctx* app, typrec* rec);
void delpgh(appctx* app, pgh* p);
// Frees a list of paragraphs (a text, or output paragraphs) with their blocks; nothing is
// unlinked.
void frepghlst(appctx* app, pgh* fst);
txtblk* clrpgh(appctx* app, pgh* p);
int clrtxtobj(appctx* app, docobj* sct);

// ---- positions ----

// Direction 1 moves one character forward, any other back; 1 when moved. With a device
// context, the font of each block entered is selected into it.
int movtxtpos(appctx* app, win::HDC hdc, txtpos* pos, int dir);
int chkpghend(const txtpos* pos);
uint16_t getchrcnt(const txtpos* from, const txtpos* to);
int chkblkchn(const blk* start, const blk* b);
blk* getnxtblk(const blk* b);
void savtxtpos(appctx* app);
void rsttxtpos(appctx* app);

// ---- editing primitives ----

int inschr(appctx* app, txtpos* pos, char c, int* flg);
void delchr(appctx* app, txtpos* pos, uint16_t cnt, int* flg, int mrg);
int movblktxt(appctx* app, txtblk* from, txtblk* to, const txtpos* pos);

// ---- paragraph questions ----

int chkpghemp(const pgh* p);
int chkcelemp(const pgh* p);
int chksubrpt(appctx* app, docobj* sct);
pgh* getendpgh(appctx* app, docobj* sct);
int cmppghcel(const pgh* a, const pgh* b);

// ---- fields ----

// Releases a field block's value texts (and the bucket table a BucketTable field's first
// text names); frevarref also lowers its variable's use count, for a block that goes.
void frevartxt(appctx* app, varblk* fld);
void frevarref(appctx* app, varblk* fld);

// ---- trace dumps ----

void dmpacttxt(appctx* app);
void dmptxt(appctx* app, pgh* fst);
void dmptxtobj(appctx* app, docobj* txt);

// ---- display lines and position look-up ----

dspinf* credspinf(appctx* app, const dspinf* old, uint16_t cap);
uint16_t getlinoff(appctx* app, const dspinf* dsp, const txtpos* pos);
uint16_t getposxy(appctx* app, win::HDC hdc, const dspinf* dsp, const txtpos* pos, int32_t* x, int32_t* y);
int getxypos(appctx* app, win::HDC hdc, const dspinf* dsp, txtpos* pos, lngpnt pnt);
int snpxypos(appctx* app, win::HDC hdc, lngpnt* pnt, txtpos* pos);
uint16_t getwrdwid(appctx* app, win::HDC hdc, txtpos* pos, int16_t lin);
// getwrdwid's step over the word without its measure (for the line breaker, which measures
// the line from its start): false, reported, when a field block cannot be stepped over.
bool skpwrd(appctx* app, win::HDC hdc, txtpos* pos, int16_t lin);
int32_t getdsphgt(appctx* app, const dspinf* dsp);
int32_t getlinbot(const dspinf* dsp, uint16_t fst, uint16_t lst);
int fndpghlin(const pgh* p, const dspinf* dsp);
int32_t getrowlin(rptses* ses, pgh* p, const dspinf* dsp, uint16_t* fst, uint16_t* lst);
int32_t fitscthgt(appctx* app, docobj* sct);
