// The run engine: turns the rows of a report's query into section instances and hands them
// to the page composer.
//
// engfilrun creates the run context, opens the query, has the code-list builder compile the
// report and drives the row state machine: read a row ahead, make it current, run the group
// headers, the body and the group footers, output the pending instances. An instance that
// shows a value not done yet (a total in its group header) holds back every instance behind
// it until the value is done. When the page composer asks the engine to stop (subreports
// must run first), engfilrun returns with its run context in the caller's slot and resumes
// from there on the next call.
//
// The row-level work lives here too: reading the row ahead and its columns into values,
// deciding at read-ahead time which groups end, grouping break values by interval, marking
// repeated values after a break, the sorted crosstab column categories, and moving the texts
// of an instance into the field blocks of the layout.
#pragma once

#include <cstdint>

struct appctx;
struct wndsys;
struct engctx;
struct engsct;
struct sctist;
struct val;
struct VBL;
struct ITM;
struct inp;
struct bckrpt;
struct varblk;
struct crsval;

// Row states of the run context.
enum : uint8_t {
  RS_BGN = 0,
  RS_CUR = 1,
  RS_GRPHDR = 3,
  RS_BDY = 4,
  RS_GRPFTR = 5,
  RS_RPTFTR = 6,
  RS_DON = 7,
  RS_OUT = 8,
  RS_FIN = 9,
};

// ---- the run ----

// Runs (empty slot) or resumes (the slot holds a run context) one report output. Only the
// run driver calls it. 1/0.
int engfilrun(wndsys* wnd, inp* qry, char** filspc, bckrpt* rpt, engctx** slot);
int runrptsta(engctx* ctx);
// The page sections for the instance whose row the page section describes; the page
// composer calls them. 1 at once when the report has no such section.
int engpaghdr(sctist* ist, engctx* ctx);
int engpagftr(sctist* ist, engctx* ctx);
int engbck(sctist* ist, engctx* ctx);
int frepagistlst(engctx* ctx, sctist* ist);
int crelitrun(engctx* ctx);
void addistpnd(engctx* ctx, sctist* ist);
int setrowcur(engctx* ctx);
int ghfig(engctx* ctx);
int runbdy(engctx* ctx);
int rungrpftr(engctx* ctx);
int runrpthdr(engctx* ctx);
int runrptftr(engctx* ctx);
int prcist(engctx* ctx);
int chkvblusd(engctx* ctx, VBL* vbl);

// ---- rows, columns, group breaks ----

int redrow(engctx* ctx);
int redcol(engctx* ctx, VBL* vbl, sctist* ist, VBL* shr);
int stocel(engctx* ctx, ITM* itm, uint8_t dattyp, void* data, uint16_t len, uint16_t nul);
// One column of a query's current row into a value of out's datatype: 1, -1 or 0.
int redcolval(engctx* ctx, inp* q, uint16_t col, val* out);
// The group-break test of a break variable's new value (prv: the value before it, or null).
int chkbrkval(engctx* ctx, VBL* vbl, val* nv, val* prv);
int cmpbrkval(engctx* ctx, VBL* vbl, val* nv, val* prv);
void setbrk(engctx* ctx, val* nv, const val* prv);
// The interval category of a value into out (a copy); kind and size of Part's intervals.
int grpcat(engctx* ctx, const val* v, val* out, uint16_t knd, int32_t siz);
int fig(engctx* ctx, engsct* sct);

// ---- crosstab categories ----

int setcrs(engctx* ctx, sctist* ist, VBL* col, val* v);
crsval* crecrsval(engctx* ctx, const ITM* cat);
int cmpcrs(engctx* ctx, const val* v, const crsval* cat, val* wrk, int* ord);
// The category of a value: its entry's index (the creation number until the end of the
// input, then the sorted position).
int fndcrsidx(engctx* ctx, const val* v, uint16_t* pos);
int updcrsidx(engctx* ctx);
int iscrscol(engctx* ctx, const char* name);

// ---- instance texts into the layout ----

int prcist2(engctx* ctx, sctist* ist);
int svrp(engctx* ctx, engsct* sct, sctist* ist);
int stovrv(engctx* ctx, varblk* ref, uint16_t pos, char* txt, int keep);
void clrcrs(engctx* ctx, engsct* sct);
