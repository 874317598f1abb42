// The report-file writer: puts the active report session's document out in the kdf dialect,
// to a report file (Save), into the memory output block (clipboard copies, automation
// replies) or as the pieces of an RTF export (winrtf).
//
// The writer is a set of writers, one per part of the file, that the callers run in the
// file's order: header (with the font table, colour table, information, version, page and
// table styles, report options), macros and variables, queries, then per section its group
// and its contents, then the closing brace. Every byte goes through wrtfilbuf, which appends
// to the memory output block for target -1 and passes file output through the locked-form
// transform while locked-report mode is on. Every text that comes from the document (run
// texts, names, formulas, SQL, file names) is written escaped, so no value can end a group
// or start a control word; the reader resolves the escapes.
//
// The writers of a complete file return 0 after message S_WRTFIL when a file write fails (for
// the memory target after the out-of-memory box); wrtpghrng, wrtpagbrk and wrtrptend return
// 0 without a message. The writer's face table (appctx.wrtfnt) lives from the header to
// frewrtfnt; the row-definition state (which table style's row definition was written last)
// lives across the sections of one output.
#pragma once

#include <cstdint>

struct appctx;
struct bckrpt;
struct datobj;
struct docobj;
struct inp;
struct pgh;
struct txtsel;

// The memory output block as a target.
inline constexpr int WRTMEM = -1;

// The count written, or -1 when the write failed (fewer bytes written or appended).
int wrtfilbuf(appctx* app, int fd, const void* bytes, uint16_t count);
// A text escaped: a backslash before every backslash and brace. 1/0.
int wrttxt(appctx* app, int fd, const char* txt, uint16_t len);
// The same for a zero-terminated text; a null text writes nothing and succeeds.
int wrttxtz(appctx* app, int fd, const char* txt);
// The face's number in the file being written, or -1 after entering a new face (and -1
// when the table has no room left): the first call for a face enters it, the next finds it.
int fndwrtfnt(appctx* app, const char* face);
void frewrtfnt(appctx* app);

// The header in one of three modes: save (full 1, save 1), export (full 1, save 0),
// clipboard (full 0, save 0).
int wrtfilhdr(appctx* app, int fd, int full, int sav);
int wrtrpthdr(appctx* app, int fd, int sav);
// Macros, variables and the crosstab words.
int wrtrptvbl(appctx* app, int fd);
int wrtvbl(appctx* app, int fd, uint16_t ord, docobj* obj, datobj* var);
int wrtdsc(appctx* app, int fd, const char* txt);
// Every query, the report query first.
int wrtqrylst(appctx* app, int fd);
int wrtqry(appctx* app, int fd, inp* qry);
int wrtqrymap(appctx* app, int fd, inp* qry);
// A section's group, and its contents: fld writes field blocks as field groups (else the
// value they show), sav marks a complete file, nat writes the program's own form (without
// it the form for RTF readers, the export's: graphics as metafile pictures, and every table
// row with its own row definition, ended by its last cell "\cell\row"), unl underlines
// every run; rpt limits the exported graphics to the final part of the page.
int wrtscthdr(appctx* app, int fd, docobj* sct);
int wrtsctcnt(appctx* app, int fd, docobj* sct, int unl, int fld, int sav, int nat, bckrpt* rpt);
// A range of paragraphs of one text (the clipboard copy): the selected range, or from the
// first paragraph to the end of its text; tbl writes table rows.
int wrtpghrng(appctx* app, int fd, txtsel* sel, pgh* fst, int fld, int tbl);
int wrtrptend(appctx* app, int fd);
// 1 when the table style is used by the current selection (every style without one).
int chkcoldefuse(appctx* app, uint16_t sty);

// ---- for the RTF export pieces ----

// 1 when the last text written ended inside a table row.
int chkrowlst(appctx* app);
// A zero-terminated text as it stands (no escapes). 1/0.
int wrtstr(appctx* app, int fd, const char* txt);
// Message S_WRTFIL for a file target, the out-of-memory box for the memory target; 0.
int wrterr(appctx* app, int fd);
