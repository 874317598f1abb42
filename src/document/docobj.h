// Document objects, their geometry and the freeing of typed records.
//
// Every element of a report layout is a docobj: the page root, each section, its text
// object, pictures, lines and rectangles, each report variable, and the designer's
// selection nodes. Objects form a tree of sibling lists (next/prev, first child, parent)
// and carry a private record by kind; an object owns its private record and its children.
// Creating an object never links it unless the call says so; unlinking (unlobj) and
// freeing (freobj) are separate steps, and freobjtre does both for a whole subtree.
// frerec is the one routine through which every module frees a typed record together with
// what it owns.
//
// Lengths are twips in 32-bit values. Objects keep page coordinates, the children of a
// section keep coordinates relative to the section's top-left corner, and view coordinates
// are page coordinates less the session's scroll origin.
#pragma once

#include <cstdint>

#include "base/lst.h"
#include "base/winmsr.h"
#include "win16/forward.h"

struct appctx;
struct rptses;
struct varblk;
struct coldef;

// Object kinds: the high byte of the kind word.
enum : uint8_t {
  OBJ_SCT = 1,  // section (sctatr)
  OBJ_BMP = 2,  // picture (bmpdat)
  OBJ_LIN = 3,  // line (lindat)
  OBJ_TXT = 4,  // text object (txtdat)
  OBJ_DAT = 5,  // report variable (datobj)
  OBJ_RCT = 6,  // rectangle (rctdat)
  OBJ_PAG = 7,  // page root
  OBJ_COL = 8,  // table-style column, while the designer selects one
  OBJ_SEL = 9,  // selection node (objsel)
};

// Document-object flag word.
inline constexpr uint16_t OBF_SEL = 0x0001;  // the object is selected

struct docobj {
  docobj* nxt = nullptr;
  docobj* prv = nullptr;
  docobj* chd = nullptr;  // first child
  docobj* par = nullptr;  // parent
  docobj* alt = nullptr;  // sections: chain of displaced alternate sections
  uint16_t knd = 0;       // high byte: object kind; low byte: the kind's own byte
  char* nam = nullptr;    // heap string (sections)
  lngrct rct{};
  void* dat = nullptr;  // the kind's private record
  uint16_t flg = 0;
};

inline uint8_t objknd(const docobj* obj) { return static_cast<uint8_t>(obj->knd >> 8); }
inline uint8_t objsub(const docobj* obj) { return static_cast<uint8_t>(obj->knd & 0xFF); }

// Rectangle record: the private record of a rectangle object.
struct rctdat {
  uint16_t brdwid = 0;   // border width, twips
  uint16_t clr[3] = {};  // colour-table numbers
  uint16_t sty = 0;      // 0-6
  uint16_t flg = 0;      // 4 and 8 are stored in the report file
};

// Line record: the private record of a line object. nrmlin keeps the start's x not
// greater than the end's.
struct lindat {
  lngpnt bgn{}, end{};
  int16_t wid = 0;   // line width, twips
  uint16_t clr = 0;  // colour-table index
};

// Typed-record structure types known to frerec (the engine's numbering).
enum : uint8_t {
  STR_PGH = 0,      // paragraph
  STR_TXTBLK = 1,   // text block
  STR_VARBLK = 2,   // field block
  STR_QRYCND = 14,  // query condition
  STR_QRYCOL = 15,  // query column
  STR_QRYLNK = 16,  // query link
  STR_QRYORD = 17,  // query sort entry
  STR_QRYTBL = 19,  // query table, may own a temporary index file
  STR_FLDMAP = 20,  // field map
  STR_QRYCEL = 21,  // cached cell of a query-window row
  STR_QRYROW = 22,  // cached row of a query window
  STR_FLTENT = 25,  // picture-import filter entry
  STR_MCRPRM = 26,  // macro parameter
  STR_SUBBLK = 27,  // subreport block
  STR_SUBLNK = 29,  // parameter link of a subreport block
  STR_NAMNOD = 30,  // name node
  STR_MCRDEF = 32,  // macro definition
};

// A name node, structure type 30: the row and summary nodes of a crosstab definition, and
// other lists of names.
struct namnod : typrec {
  char* nam = nullptr;
  uint16_t sumcod = 0;  // summary code
  uint16_t dattyp = 0;  // result datatype
};

// ---- creation and linking (null when memory runs out, after the heap's own box) ----

docobj* alcobj(appctx* app, uint8_t knd);
void* alcobjdat(appctx* app, uint8_t knd, uint16_t size);
docobj* creobj(appctx* app, uint8_t knd, uint8_t flg, const lngrct& rct, void* dat);
docobj* creobjchd(appctx* app, uint8_t knd, uint8_t flg, const lngrct& rct, void* dat, docobj* par);
// Appends at the end of the sibling list; only the new object's previous link is set.
void addobjlst(appctx* app, docobj** hed, docobj* obj);
// Rebuilds every previous link of the list from its next links.
void fixobjlnk(appctx* app, docobj* hed);
rctdat* crerctdat(appctx* app);

// ---- deleting ----

// Deletes an object and its subtree; with dsp the design view follows (invalidation, the
// section's creation command enabled again, the selection).
void delobj(appctx* app, docobj* obj, int dsp);
void freobjtre(appctx* app, docobj* obj, int dsp);
// Frees what the private record owns by object kind, then the record; clears obj->dat.
void freobjdat(appctx* app, uint8_t knd, docobj* obj);
// Frees the record's owned parts by its structure type, then the record. Null is ignored.
void frerec(appctx* app, typrec* rec);
// Releases a loaded library.
void frelib(win::HMODULE lib);

// 1 while a report file is read into the active session (or its document is otherwise
// being built): messages and centring wait.
int chkrdgrpt(appctx* app);

// ---- searches over the active report ----

int chkrptsct(appctx* app);
varblk* fndcelvar(appctx* app, uint16_t sty, uint16_t col);
varblk* fndcolvar(appctx* app, uint16_t sty, uint16_t col);

// ---- rectangles and points ----

int32_t nrmrct(lngrct* rct);
void nrmlin(lindat* lin);
void infrct(lngrct* rct, int32_t n);
int ptinrct(lngrct rct, lngpnt pnt);
void suborgpnt(lngpnt* pts, lngrct org, int cnt);
void addorgpnt(lngpnt* pts, lngrct org, int cnt);
// The same for the two corners of a rectangle.
void addrctorg(lngrct* rct, const lngrct& org);

// ---- objects ----

void freobj(appctx* app, docobj* obj);
void freobjlst(appctx* app, docobj* fst);
docobj* unlobj(appctx* app, docobj* obj);
docobj* fndvarcol(appctx* app, uint16_t colnum);

// ---- hit tests ----

int fndobjpnt(appctx* app, lngpnt pnt, docobj** obj, lngrct* rct, int elm);
int hittstobj(appctx* app, lngpnt pnt, docobj** obj, lngrct* rct, int elm);

// ---- sorting ----

// Stable merge sort of a singly linked list whose records begin with their next link;
// returns the new first record. cmp gets the record of the earlier run first.
using srtcmp = int (*)(const void* a, const void* b);
void* srtlst(void* fst, srtcmp cmp);

// ---- table styles of equal columns ----

int crecoldef(appctx* app, uint16_t slot, uint16_t n, uint16_t wid, uint16_t gtr, int strict, const char* nam);
void setcolwid(appctx* app, uint16_t sty, uint16_t col, int32_t wid);
void snpcoldef(appctx* app, uint16_t sty);
