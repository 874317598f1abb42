// The function processors of the executor: text, date, number and finance functions, the
// choices IF, IIF, CASE and ICASE, ISNULL and PREVIOUS, the page number and running date and
// time, LOOKUP and SQL through the fetch layer, macro functions, and the records that build
// bucket tables. Each processor computes every open value of its record's result through the
// value walk of the executor; unless a function says otherwise a NULL operand makes the
// result NULL.
#pragma once

#include <cstdint>

struct engctx;
struct COD;
struct val;
struct inp;

int prczer(engctx* ctx, COD* rec);     // no operands: PageNumber, RunningDateTime
int prcuny(engctx* ctx, COD* rec);     // one operand (and the one-operand aggregates)
int prcbin(engctx* ctx, COD* rec);     // two or more operands
int prcmnyopd(engctx* ctx, COD* rec);  // CASE, macro functions, bucket-table rows, finance, STUFF
int prcimd(engctx* ctx, COD* rec);     // IIF and ICASE: branches computed only when chosen
int prcbktcre(engctx* ctx, COD* rec);  // a new bucket table

// EXTRACT: n characters of a Text from the 1-based position begin into out.
int prcext(engctx* ctx, COD* rec, val* txt, val* begin, val* len, val* out);
// Adds (ADD*) or subtracts (SUB*) a count of days, weeks, months or years.
int addymd(engctx* ctx, uint16_t cod, double dat, double cnt, double* out);
// DAYSBETWEEN, WEEKSBETWEEN, MONTHSBETWEEN, YEARSBETWEEN.
int difymd(engctx* ctx, uint16_t cod, double x, double y, double* out);
int prclkp(engctx* ctx, val* x, val* exc, val* sqltxt, inp* qry, val* out);
int prcsql(engctx* ctx, val* exc, val* sqltxt, inp* qry, val* out);
// The value of a lazily evaluated operand i of the newest open value: runs the operand
// variable's private code list first.
int getopdimd(engctx* ctx, COD* rec, int i, val** out);
