// The guarded heap, a few character helpers and the checks of variable names.
//
// Every module allocates through malsiz (or its twin getmem; malary for internal arrays
// sized by a count), resizes through relsiz and frees through fresiz. Each block carries its size before and behind its data, so a free
// finds a write past the end. All memory is zero-filled. The allocation counter of the
// application context makes a chosen allocation fail, or every one from it on (/A, /N);
// a forced failure looks exactly like a real one. Out of memory shows one box, for which
// a 2048-byte reserve is given back first.
#pragma once

#include <cstdint>

#include "core/dattim.h"
#include "win16/forward.h"

struct appctx;
struct docobj;
struct rptses;

void* malsiz(appctx* app, uint16_t size);
void* getmem(appctx* app, uint16_t size);
// The block must be one malsiz or relsiz returned. Null (after the box) leaves it intact.
void* relsiz(appctx* app, void* block, uint16_t size);
void fresiz(appctx* app, void* block);
// A block for an internal array sized by its count, which may pass the 16-bit sizes of
// malsiz: a table of one pointer or record per row or per line holds as many of them as
// the count asks for, however large a pointer is. Counted and forced to fail like malsiz;
// freed by fresiz, never resized.
void* malary(appctx* app, uint32_t count, uint32_t elmsiz);
void dspnomem(appctx* app);
// Does nothing: a fixed place for a debugger's breakpoint, called after a failed free check.
void dbghook();

// Typed helpers over malsiz.
template <class T>
T* malobj(appctx* app) {
  static_assert(sizeof(T) <= 0xFFFF);
  return static_cast<T*>(malsiz(app, static_cast<uint16_t>(sizeof(T))));
}

// The out-of-memory texts (S_NOMEM and the causes S_SUMHDR, S_PCTUSD, S_RNKUSD), filled at start-up.
inline constexpr int NOMEMTXT = 0, NOMEMSUMHDR = 1, NOMEMPCT = 2, NOMEMRANK = 3;
extern char nomemtxt[4][256];
// The 2048-byte reserve block, taken at start-up, given back at the first out-of-memory box.
extern void* memrsv;
inline constexpr uint16_t MEMRSVSIZ = 2048;
// Fills the out-of-memory texts from the string table (each only when it fits whole in
// 254 bytes).
void lodnomemtxt(appctx* app);

// Character and text helpers.
char* skpspc(char* text);
const char* skpspc(const char* text);
char* trmspc(char* text);
int chklwrchr(const char* text);

// Names of report variables.
int chkidnam(appctx* app, char* name, int show, int reserved);
int chknam(appctx* app, char* name);
int mkdatnam(appctx* app, char* text);
void nxtdatnam(appctx* app, char* out);

// Report-variable look-ups.
// The variable object whose name equals `name` ignoring case, in the active session's
// variable list; null for a null name or no match.
docobj* fnddatobj(appctx* app, const char* name);

// Display pictures: the built-in list (texts S_PICGEN up to the text "~"), seven of them named
// with the short codes report files store, and the pictures added while the program runs.
struct fmtpic {
  fmtpic* nxt;
  char* txt;  // heap copy
};
// Appends a node with a copy of the text to the list; null when the copy fails.
fmtpic* addfmtnod(appctx* app, const char* text, fmtpic** list);
// Loads the built-in list and the named table once.
void lodfmtpic(appctx* app);
// Adds the picture to the user list unless the same text (case counts) is listed already.
void addfmtpic(appctx* app, const char* picture);
// The stored code of a named picture (its name compared ignoring case), else the picture.
const char* getfmtcod(appctx* app, const char* picture);
void frefmtlst(appctx* app);

// ---- report-variable look-ups, captions, use counts ----

// The variable's database column name when it is bound to a column, else null.
const char* getdatcol(appctx* app, const char* name);
// The caption of a section (its kind's short name, or the long one with lng; group
// sections with their level) into cap and the section's own name into txt; each buffer,
// when given, holds SCTCAPSIZ bytes.
inline constexpr uint16_t SCTCAPSIZ = 64;
void getsctcap(appctx* app, docobj* sct, char* cap, char* txt, int lng);
// Recounts how often each variable of the session is used.
void cntdatref(appctx* app, rptses* ses);
// Called after a variable was added; nothing to do.
void ntfdatnew(const char* name);

// ---- page size, tools, windows ----

// Applies a page size to the session: margins, the plain style's width, the sections'
// right edges, the scroll ranges; the report is marked changed.
void setpagsiz(appctx* app, uint16_t wid, uint16_t hgt, rptses* ses);
// Posts the tool command of the tool-table entry with the tool id to the tool bar.
void psttolcmd(appctx* app, uint16_t tolid, int32_t lp);
// The session in a window's long 0 when it is a valid record, else null.
rptses* wndses(win::HWND wnd);
// The session record its report window holds, or null when the window is gone.
rptses* getwndses(rptses* ses);

// ---- files ----
// File names from reports are DOS names; they are resolved before use (win::dosname).
// These report failure by their results only.

int delfil(const char* name);
int rnmfil(const char* oldname, const char* newname);
char* getcurdir(char* buf, uint16_t size);
int chgcurdir(const char* path);
// The whole file (under 32000 bytes) in a guarded-heap block with a zero after the data.
char* redfilmem(appctx* app, const char* name);
int32_t getfilsiz(int fd);
// Temporary files this process made: only a recorded file is ever deleted through
// deltmpfil, which also forgets it.
int rectmpfil(appctx* app, const char* name);
int deltmpfil(appctx* app, const char* name);

// ---- the user, the clock, locked files ----

// A heap copy of the report author's name (the user's account name), or null.
char* getusrstr(appctx* app);
void getdattim(dattim* out);
// The stamp as text in the regional short-date form with the time; out holds 100 bytes.
void fmtdattim(appctx* app, char* out, const dattim* stamp);
// The locked-report byte transform; its own inverse.
uint8_t tglchr(uint8_t b);
// Writes the bytes to a file, in locked form while report files are locked (APF_LOCKED);
// the caller's bytes stay as they are. The count, or -1 when fewer bytes were written.
int wrtlckfil(appctx* app, int fd, const void* bytes, uint16_t count);
// From now on the writes of wrtlckfil to `fd` are held in a buffer of the context (64 KB,
// one file at a time: a file buffered before is written out first) and reach the file
// when the buffer is full, at flsfilbuf and at clsfilbuf. A write that fails makes every
// later write and flush of the file fail, so a short file never passes for a whole one.
// Without memory for the buffer the writes go straight to the file.
void opnfilbuf(appctx* app, int fd);
// Writes out what is held (for any file when fd is -1): 1, or 0 when it could not be.
int flsfilbuf(appctx* app, int fd);
// Stops holding the writes of fd: what is held is written out (1 or 0 as flsfilbuf), or
// with `drop` thrown away (1).
int clsfilbuf(appctx* app, int fd, int drop);
