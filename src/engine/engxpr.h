// The expression compiler: turns a field's formula into engine code records, field by
// field in dependency order, and places every record in the code list of the engine section
// where it must run, so that each value is computed where its operands are available and is
// ready where it is needed.
//
// gca compiles one field: the cycle check over the fields its formula names, the wait for
// formula fields not compiled yet (the field is compiled the moment the last of them is),
// the parse, the translation of the tree (cvtxprnod) and the assignment of the result to the
// field. The section routines give the order of one row cycle: report header, group headers
// from the outermost inward, body, group footers from the innermost outward, report footer;
// page sections (page header, page footer, background) run apart, while pages are composed.
#pragma once

#include <cstdint>

struct datobj;
struct engctx;
struct engsct;
struct varblk;
struct VBL;
struct COD;
struct xprnod;

// The field definition being compiled is the parse record's curfld (core/prssta.h): set
// while a field's formula is compiled, null otherwise. Every message of the compiler and of
// the formula parser names that field.

// Compiles one field for a placement (or none) in a section (or none: the section where the
// formula's value is complete). 1 also when the field has to wait; 0 after a reported
// failure.
int gca(engctx* ctx, datobj* fld, varblk* ref, engsct* sct);
int depend(engctx* ctx, datobj* fld, varblk* ref, engsct* sct, int* wait);
int undepend(engctx* ctx, datobj* fld, varblk* ref);
int chkcir(engctx* ctx, datobj* fld);
int crevbltmp(engctx* ctx, VBL** out, uint8_t dattyp, engsct* sct);

// Translates a formula tree into code records. *sct: the section in which the caller needs
// the value, or null (the translation chooses one and reports it back); *slot receives the
// variable that holds the value.
int cvtxprnod(engctx* ctx, engsct** sct, xprnod* node, VBL** slot);

// ---- section order ----

int esdb(engctx* ctx, engsct* a, engsct* b, int* out);     // a executes before b
int esdbpag(engctx* ctx, engsct* a, engsct* b, int* out);  // the same with page sections
int latsct(engctx* ctx, engsct* a, engsct* b, engsct** out);
int engsctfstsib(engctx* ctx, engsct* s, engsct** out);  // first section of s's pair
int engsctlstsib(engctx* ctx, engsct* s, engsct** out);  // last section of s's pair
// The section that closes a range number: -2 none, -1 body, 0 report footer, n group n.
int sctspc(engctx* ctx, int32_t rng, engsct** out, uint16_t cod);
int getrngsct(engctx* ctx, const xprnod* node, engsct** out, uint16_t cod);
// The display name of a section's kind.
int gsn2(engctx* ctx, const engsct* s, char* out, uint16_t size);
int ispagsct(const engsct* s);
int isnstsct(const engsct* a, const engsct* b);  // a is more frequent than b
int issamgrp(const engsct* a, const engsct* b);
int iscrsgrp(engctx* ctx, const engsct* s);

// ---- checks: 1 when the check passes, else the message and 0 ----

int chkpagnum(engctx* ctx, const VBL* opd);
int chkpagsct(engctx* ctx, const engsct* s);
int chkcrsagg(engctx* ctx, const VBL* opd);
int chkcrsgrp(engctx* ctx, const engsct* s);
int chkcrshdr(engctx* ctx, const engsct* s);

// ---- placing code ----

int lnkhdrsum(engctx* ctx, VBL* res, int n, VBL* const* opd, engsct* s, COD** out);
int refvblsct(engctx* ctx, VBL* vbl, engsct* a, engsct* b);
int lnkopd(engctx* ctx, VBL* res, VBL* opd, engsct* s);
int cvtvbltyp(engctx* ctx, VBL** slot, uint8_t dattyp, int* conv);
int setcodres(engctx* ctx, engsct* s, COD* rec, VBL** slot, uint8_t dattyp);
int derrptend(engctx* ctx, VBL* vbl);
