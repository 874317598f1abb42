// The records of a section's text: the text data of a text object, paragraphs, the three
// kinds of block, text positions and the display-line structure the layout fills.
//
// A text is a doubly linked list of paragraphs; a paragraph is a doubly linked list of
// blocks (runs of text in one font and colour, fields that stand for a report variable's
// value, and subreport boxes). Paragraphs and blocks are typed records, freed through
// frerec. A live text always has a paragraph, and a paragraph always has a block: an
// empty paragraph holds one text block of length 0. A subreport block is the first block
// of its paragraph and is followed by a text block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/lst.h"
#include "core/txtpos.h"

struct datobj;
struct VBL;
struct blk;
struct pgh;
struct dspinf;
struct txtsel;

// The private record of a text object.
struct txtdat {
  pgh* fstpgh = nullptr;
  dspinf* dsp = nullptr;  // display lines, null before the first layout
  txtsel* sel = nullptr;  // selected ranges
  uint16_t flg = 0;       // kept by the text editor
};

// Paragraph alignment (low byte of the alignment word); the high byte is the text mode.
enum : uint8_t { ALN_LFT = 0, ALN_RGT = 1, ALN_CTR = 2, ALN_JST = 3 };
// Paragraph flag word.
inline constexpr uint16_t PGF_NOBLK = 0x0001;
inline constexpr uint16_t PGF_PAGBRK = 0x0002;
// Border flags.
enum : uint16_t {
  BRD_LFT = 0x01,
  BRD_RGT = 0x02,
  BRD_TOP = 0x04,
  BRD_BTM = 0x08,
  BRD_CEL = 0x10,
  BRD_BOX = 0x20,
  BRD_RND = 0x40,
};

struct varblk;

// Paragraph, structure type 0.
struct pgh : typrec {
  uint16_t aln = 0;  // low byte alignment, high byte text mode
  blk* fstblk = nullptr;
  uint16_t coldefidx = 0;    // table style, 0 = plain paragraph
  uint16_t colidx = 0;       // column of the cell the paragraph belongs to
  uint16_t lincnt = 0;       // set by the layout
  uint16_t linspc = 0;       // 0 automatic, else the exact line height
  uint16_t flg = 0;          // PGF_*
  uint16_t brdflg = 0;       // BRD_*
  uint16_t brdwid = 0;       // border width, twips
  uint16_t brdspc = 0;       // border spacing, twips
  varblk* elmvar = nullptr;  // field block whose first value decides emptiness
};

// What every block begins with. Text and field blocks keep their font, line and colour
// here; a subreport block keeps its line here and zeros in the other two.
struct blk : typrec {
  pgh* par = nullptr;   // the paragraph whose list holds the block
  uint16_t fntidx = 0;  // index into the application's font table
  int16_t lin = 0;      // display line stamped by the line breaker, -1 when new
  uint16_t clr = 0;     // colour-table index
};

// Text block, structure type 1.
struct txtblk : blk {
  char* buf = nullptr;  // the characters, no terminator
  uint16_t frecap = 0;  // bytes allocated beyond the length
  uint16_t len = 0;
  uint16_t rsv = 0;
  uint16_t flg = 0;  // TBF_NUM
};
inline constexpr uint16_t TBF_NUM = 0x0001;  // the text is a numeric field value

// Value-text node: the field's value texts, appended by the run engine. The text follows
// the next link in the same block.
struct valtxt {
  valtxt* nxt = nullptr;
  char txt[1] = {};
};

// Field flags.
enum : uint16_t {
  FLD_ONCE = 0x0001,     // once per group
  FLD_TRIM = 0x0002,     // trim blanks
  FLD_BLNK0 = 0x0010,    // blank when zero
  FLD_ELM = 0x0020,      // element variable of a paragraph: its values show as "T" or "F"
  FLD_PAGREF = 0x0080,   // placed in a page section, its texts copied from the row instances
  FLD_NOCACHE = 0x0100,  // cached values are not used when the paragraph is copied (the
                         // run engine sets it when the text repeats the previous value)
};

// Field block (a variable reference), structure type 2.
struct varblk : blk {
  datobj* var = nullptr;
  char varnam[33] = {};  // filled only on copies that leave the report
  char pic[100] = {};    // display picture
  uint16_t fmtnum = 0;
  uint16_t fldflg = 0;  // FLD_*
  valtxt* val = nullptr;
  VBL* vbl = nullptr;  // the engine variable that serves the field while a run exists
};

// Subreport flags.
enum : uint16_t { SUB_PAGBRK = 1, SUB_RSTPAG = 2, SUB_MRG = 4 };

// Subreport block, structure type 27.
struct subblk : blk {
  char* filnam = nullptr;  // the subreport's report file
  lst prmlst;              // sublnk records
  uint16_t subflg = 0;     // SUB_*
};

// Parameter link of a subreport block, structure type 29.
struct sublnk : typrec {
  varblk* fld = nullptr;  // the variable passed as this parameter, or null
};

// A selected range of a text, made by the text editor and kept in the list of the text
// data's selection field. The start lies before the end in text order.
struct txtsel {
  txtsel* nxt = nullptr;
  uint16_t bgnlin = 0, endlin = 0;  // display lines of the two ends
  txtpos end;
  txtpos bgn;
  int32_t bgnx = 0, bgny = 0, endx = 0, endy = 0;
  uint16_t flg = 0;  // TSF_ROWS
};
inline constexpr uint16_t TSF_ROWS = 0x0001;  // whole table rows are selected
inline constexpr uint16_t TSF_TBL = 0x0002;   // the range may be pasted into a cell

inline pgh* nxtpgh(const pgh* p) { return static_cast<pgh*>(p->nxt); }
inline pgh* prvpgh(const pgh* p) { return static_cast<pgh*>(p->prv); }
inline blk* nxtblk(const blk* b) { return static_cast<blk*>(b->nxt); }
inline blk* prvblk(const blk* b) { return static_cast<blk*>(b->prv); }
inline bool istxtblk(const blk* b) { return b && b->typ == 1; }
inline bool isvarblk(const blk* b) { return b && b->typ == 2; }
inline bool issubblk(const blk* b) { return b && b->typ == 27; }
inline txtblk* astxt(blk* b) { return static_cast<txtblk*>(b); }
inline varblk* asvar(blk* b) { return static_cast<varblk*>(b); }
inline subblk* assub(blk* b) { return static_cast<subblk*>(b); }
// The length a position can reach in the block: its characters, or 1 for a field or
// subreport block.
inline uint16_t blklen(const blk* b) { return istxtblk(b) ? static_cast<const txtblk*>(b)->len : 1; }

// One display line, filled by the text layout. x and y are twips; the line's bottom is
// y + hgt; x + endx bounds the line's text for hit testing.
struct dsplin {
  ::blk* blk = nullptr;  // block where the line starts
  uint16_t lnoff = 0;    // offset in that block
  ::pgh* pgh = nullptr;
  uint16_t lnchr = 0;  // characters of the line, a field or subreport block counting 1
  int16_t lnpjst = 0;  // justification extra, printer placement
  uint16_t lnbrk = 0;  // breaks sharing the extra
  int32_t x = 0;       // left edge, printer placement
  int32_t y = 0;       // top of the line
  uint16_t hgt = 0;
  int16_t lnspc = 0;    // spacing extra
  uint16_t lnasc = 0;   // printer ascent (baseline from the top)
  int32_t lnendx = 0;   // right end of the line's text
  int16_t lndjst = 0;   // justification extra, target placement
  int32_t lndx = 0;     // left edge (first character), target placement
  uint16_t lnsasc = 0;  // screen ascent
  uint16_t lnbrd = 0;   // border allowance
};

// The display-line structure: lines in use, capacity, the lines.
struct dspinf {
  uint16_t lincnt = 0;
  uint16_t maxlincnt = 0;
  dsplin lin[1];
};
inline constexpr size_t dspinfsiz(uint16_t n) { return offsetof(dspinf, lin) + sizeof(dsplin) * (n ? n : 1); }
