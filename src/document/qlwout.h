// Output paragraphs: copies of a section's paragraphs as they will print (every field
// replaced by the text of one of its values, every crosstab row widened to one cell per
// column value) or, for the designer's copy of a text range, with the fields kept. The
// copies form one new paragraph list that belongs to the caller, who frees it with
// delpgh or frerec; they are never part of a section's text.
//
// A table style with crosstab-repeated columns gets a derived style named "_crstab" whose
// repeated groups of columns occur once per crosstab column value; crecrstab makes the
// derived styles, frecrstab drops them. Derived styles take the slots after the base
// styles and are never written to a report file.
#pragma once

#include <cstdint>

#include "base/hep.h"

struct appctx;
struct rptses;
struct pgh;
struct txtblk;
struct txtsel;

// Freed output paragraphs and text blocks held for the next copies: a run makes and frees
// copies of the same shape for every instance of a section, and takes these back instead
// of allocating each record again. A record taken back is what a fresh one would be
// (zero-filled, its structure type set); a text block keeps its buffer when that holds the
// new text, the bytes past the text zeroed. A held record is no live record: the sanitizer
// build poisons it until it is taken. At most KEPPGH paragraphs and KEPBLK blocks are held;
// frepghkep frees them all.
struct pghkep {
  pgh* pghs = nullptr;       // linked through nxt
  txtblk* blks = nullptr;    // linked through nxt, each with its buffer; len is the buffer's size
  txtblk* blktal = nullptr;  // the last: blocks are taken in the order they were held, so that
                             // a copy of the same shape finds its texts' buffers in turn
  uint16_t npgh = 0;
  uint16_t nblk = 0;
};
inline constexpr uint16_t KEPPGH = 512, KEPBLK = 1024;
// Frees an output paragraph list, its paragraphs and text blocks into the keeper while it
// has room (the rest through frerec).
void kepoutpgh(appctx* app, pghkep* kep, pgh* fst);
void frepghkep(appctx* app, pghkep* kep);

// The output copy of the paragraphs from fst to the end of the text (or of the range
// only). undl underlines every copied run, kepfld keeps fields as fields, fstcol skips the
// paragraphs of table columns after the first, crs expands crosstab rows. Null when
// memory runs out (nothing of the copy is left). Paragraphs and text blocks come from the
// keeper while it holds some.
pgh* creoutpgh(rptses* ses, pgh* fst, int undl, int kepfld, const txtsel* rng, int fstcol, int crs,
               pghkep* kep = nullptr);
// One output paragraph of src with the fields' value number validx; with a range and fst
// the copy starts at the range's start, and *stop is set when the range's end was copied.
pgh* cpyoutpgh(rptses* ses, pgh* src, const txtsel* rng, uint16_t validx, int undl, int fst, int kepfld, int* stop,
               pghkep* kep = nullptr);
// Cleans an output list: tabs become spaces, carriage returns go, and each line feed ends
// its paragraph and starts a new one. 1, or 0 when memory runs out.
int splpghnl(rptses* ses, pgh* fst);
// Makes the derived crosstab styles; 0 when memory runs out.
int crecrstab(rptses* ses);
// Expands the crosstab row that starts at *src into the output list after *out... the
// first copy through *fstcpy; *src moves past the row. 1, or 0 when memory runs out.
int expcrsrow(rptses* ses, pgh** src, pgh** fstcpy);
// Drops the derived crosstab styles; with sub also those of the open subreports.
void frecrstab(rptses* ses, int sub);
