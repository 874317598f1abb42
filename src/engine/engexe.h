// The executor's value operations: making a variable's next value and clearing a value,
// reference counts, the NULL rule, the arithmetic of every datatype, the comparison of two
// values and the comparison and logical codes built on it, text joining and replication,
// reading numbers out of texts for arithmetic on Text values, and the math-error hook that
// lets Power report a domain error or an overflow of pow.
//
// Every operation works on the result value in place. Integer arithmetic wraps as 32-bit
// two's complement. A division by zero asks the user whether to go on with 0; nothing
// traps. Processors apply the NULL rule (setnul) before they compute, so the arithmetic
// and cmpitm never look at NULL flags themselves; Anf and Or apply it themselves.
#pragma once

#include <cstdint>

struct engctx;
struct val;
struct VBL;
struct COD;
struct ITM;

// Makes the variable's next value: the new head of its value list, the one-shot requests
// waiting for it satisfied, cleared. 1/0.
int crevblval(engctx* ctx, VBL* vbl, uint8_t opdcnt);
// Clears the payload by datatype and the NULL flag; 0 after an internal error.
int clrval(engctx* ctx, val* v);
void increfcnt(engctx* ctx, val* v, const char* tag);
void decrefcnt(engctx* ctx, val* v, const char* tag);
// The NULL rule: the value becomes NULL when both operands are absent or a present one is
// NULL. 1 when it made the value NULL.
int setnul(engctx* ctx, val* v, const val* opd, const val* opd2);

// The datatype check of the arithmetic codes.
int cdt(engctx* ctx, val* a, val* b, val* res);
int add(engctx* ctx, val* a, val* b, val* res);
int sub(engctx* ctx, val* a, val* b, val* res);
int mul(engctx* ctx, val* a, val* b, val* res);
// The record names the field in the division-by-zero message (the current one when null).
int dvd(engctx* ctx, const COD* rec, val* a, val* b, val* res);

// Compares two items of one datatype: *out 0 equal, 1 first greater, 255 first less.
int cmpitm(engctx* ctx, const ITM* a, const ITM* b, uint8_t* out);

// Truth tables of the comparison codes: the answer for less, equal, greater.
struct cmptbl {
  uint8_t lss, eql, gtr;
};
inline constexpr cmptbl TBL_EQL{0, 1, 0}, TBL_NEQ{1, 0, 1}, TBL_GEQ{0, 1, 1}, TBL_GTR{0, 0, 1}, TBL_LEQ{1, 1, 0},
    TBL_LSS{1, 0, 0};
// The truth table of a comparison code (EQL to LSS), null for any other code.
const cmptbl* getcmptbl(uint16_t cod);
int prccmp(engctx* ctx, const cmptbl& tbl, val* a, val* b, val* res);
// INRANGE: both bounds inclusive; the result must be a Number.
int prcin(engctx* ctx, val* x, val* low, val* high, val* res);
int prcand(engctx* ctx, val* a, val* b, val* res);
int prcor(engctx* ctx, val* a, val* b, val* res);
int prcnot(engctx* ctx, val* a, val* res);
int prcneg(engctx* ctx, val* a, val* res);

// Joins two Texts; at most 65000 characters in all.
int cattyp(engctx* ctx, val* a, val* b, val* res);
// Repeats a Text a Number of times; at most 65000 characters.
int reptyp(engctx* ctx, val* txt, val* num, val* res);
inline constexpr int32_t TXTMAX = 65000;

// Reads a number out of a Text for arithmetic: an Integer, or a Number when it has a ".".
int prstxtnum(engctx* ctx, const val* txt, val* out);
// Reads both and gives all three their common numeric datatype.
int prstxtnum2(engctx* ctx, const val* a, const val* b, val* outa, val* outb, val* res);
// Converts a value in place into Integer, Number, BucketTable or Date.
int mngnum(engctx* ctx, val* v, uint8_t dattyp);

// The math-error hook. The exception record of a failed math function: the error type
// (1 domain, 2 singularity, 3 overflow, 4 underflow, 5 and 6 loss of precision), the
// function's name, its arguments and the value it returns.
struct mthexc {
  int type;
  const char* name;
  double arg1, arg2;
  double retval;
};
// For pow and sqrt: stores the error type in the math-error word and answers 1 (nothing is
// shown); for any other function answers 0.
int prcmthhok(mthexc* exc);
// The math-error word, written by the hook and read by Power.
extern uint16_t mtherr;
// pow and sqrt of the standard library, reporting their errors through the hook. A pole
// error of pow (zero to a negative power) is a domain error.
double mthpow(double x, double y);
double mthsqrt(double x);
// POWER: x to the power y into a Number; a domain error shows message S_POWRNG, an overflow
// S_RESBIG, and both fail.
int prcpow(engctx* ctx, val* x, val* y, val* res);

// ---------------------------------------------------------------------------------------
// The executor: code lists and the bookkeeping of code records
//
// A code record names a result variable (for OUTSCT an engine section, for OUTVAL a field
// block) and carries flags that choose its steps, in this order: que (a NOP queues the
// operands' newest values on the result's newest value), all (make the result's next
// value), chg (compute: the processor of the engine code), lnk (bind operand slots of the
// newest value), don (mark the open values done and fill the placeholders that waited for
// them), out, ref and der. A variable's open values are its values from the newest up to
// the first done one; a processor updates every open value, each with its operand values
// paired by getopdfst and getopdnxt.

struct varblk;
struct varreftxt;

// Runs the records of a list in order; 0 at the first record that fails.
int runcodlst(engctx* ctx, COD* first);
// Processes the record at *pos; *pos moves to its successor before any step runs, so that a
// processor may run other lists in between.
int prccod(engctx* ctx, COD** pos);

// The operand value i that pairs with the newest open value of the record's result; with
// getopdnxt the one that pairs with a further open value w (fst: the operand value the walk
// began with; *inout: the previous one). A null slot of the record gives null.
int getopdfst(engctx* ctx, const COD* rec, int i, val** out);
int getopdnxt(engctx* ctx, const COD* rec, val* w, int i, val* fst, val** inout);

// The most operands a processor pairs.
inline constexpr int OPDMAX = 24;
// Computes one value v from its paired operand values (opd[i] null for an empty slot).
using valfn = int (*)(engctx* ctx, COD* rec, val* v, val** opd);
// The value walk: fn for every open value of the record's result variable, newest first,
// with nopd operands paired. With lnk, a value with pending links takes operands 0 and 1 from
// them, one link after the other.
int walkval(engctx* ctx, COD* rec, int nopd, int lnk, valfn fn);

int serlnk(engctx* ctx, val* res, val* opd, val* opd2);
int prclnk(engctx* ctx, COD* rec);
// The done step: nulnoinp makes a value that took no non-NULL input NULL.
int negnotdoncnt(engctx* ctx, COD* rec, int nulnoinp);
int prcoutdon(engctx* ctx, COD* rec);
int addobjvec(engctx* ctx, COD* rec);
int crevarreftxt(engctx* ctx, varblk* ref, VBL* vbl, val* v, varreftxt** out);
int setvarreftxt(engctx* ctx, varblk* ref, VBL* vbl, val* v, varreftxt* p);
// Formats a value as Text with the block's picture (none: no picture) into out, which is
// cleared first and becomes a Text.
int fmtvalpic(engctx* ctx, const varblk* ref, const val* v, val* out);
// The bookkeeping of a list whose computation is skipped: done, ref and der steps only.
int skpcodlst(engctx* ctx, COD* first);
