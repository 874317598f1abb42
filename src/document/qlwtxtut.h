// Table rows and the editing operations on the edited text at the level of rows and
// ranges: the paragraphs of a row, inserting, converting and deleting rows, deleting the
// selected ranges, inserting fields and subreports at the insertion point, pasting a list
// of paragraphs, and setting a paragraph's alignment.
//
// A table row of style s is a run of paragraphs of style s whose column indexes go
// 0, ..., 0, 1, ..., n - 1: each column's cell is a run of one or more paragraphs and
// every row has all n cells. Every operation that changes the text marks the report
// changed and asks the text layer for the re-layout.
#pragma once

#include <cstdint>

#include "document/txtobj.h"

struct appctx;
struct rptses;
struct docobj;
struct datobj;

// A clipboard element of pasted text.
struct clpelm {
  pgh* fstpgh = nullptr;
  uint16_t flg = 0;  // CLP_*
};
inline constexpr uint16_t CLP_CELLS = 0x0001;  // table cells pasted cell by cell
inline constexpr uint16_t CLP_INCEL = 0x0002;  // may be pasted into a table cell

pgh* getrowfst(pgh* p);
pgh* getrowlst(rptses* ses, pgh* p);
void delrow(appctx* app);
void delrowpgh(appctx* app, pgh* p);
void insrowpgh(appctx* app, int bfr);
void cvtpghrow(appctx* app, uint16_t sty);
void cvtcelpgh(appctx* app);
void deltxtsel(appctx* app, docobj* txt);
varblk* insrefblk(appctx* app, datobj* var, uint16_t fmtnum, const char* pic, uint16_t fldflg, int rdsp);
subblk* inssubrpt(appctx* app, const char* filnam, int rdsp);
int inspghlst(appctx* app, const clpelm* elm);
void typpgh(appctx* app, const pgh* src);
void setpghaln(appctx* app, uint16_t aln, int rdsp);
