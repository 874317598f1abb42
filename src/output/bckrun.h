// The record of one report run and its flag and status words, shared by run start, the
// page composer, the preview, the printer and export back ends, the print-abort dialog and
// the run driver; the output record of one report within a run, in which the engine keeps
// its run context while it is suspended; and the page composer's entry points.
//
// The engine hands every section instance to the page composer through its outsct step,
// between opn and cls; the composer outputs each page the moment it is full. The engine and
// the run driver reach the composer through the run's bckops record (bckopsof), so a test
// can run the engine into a composer of its own; a run that names none, as every run that
// run start makes, uses the program's page composer, which lives in the files
// src/output/bck*.cpp. Every other part of the program reaches it only through the calls
// declared here.
#pragma once

#include <cstdint>

#include "base/lst.h"
#include "document/qlwout.h"
#include "win16/forward.h"

struct appctx;
struct docobj;
struct rptses;
struct bckrpt;
struct engctx;
struct sctist;

// runflg: the run flag word.
enum : uint16_t {
  RUN_PRV = 0x0001,   // preview
  RUN_PRT = 0x0002,   // printer
  RUN_FIL = 0x0004,   // export to a file
  RUN_MEM = 0x0008,   // export to the memory output
  RUN_HOLD = 0x0020,  // hold after each page (the print-abort dialog's Pause)
  RUN_SYNC = 0x0040,  // synchronous start
};

// runsts: the run status word.
enum : uint16_t {
  RST_OUT = 0x0001,     // output in progress (in a preview: waiting for the user)
  RST_CAN = 0x0004,     // cancelled or failed
  RST_LAST = 0x0008,    // run on to the last page
  RST_SILENT = 0x0010,  // silent run: no completion event, no engine
  RST_SCT = 0x0020,     // a section was output
  RST_NOPHD = 0x0040,   // the page header is suppressed for the current section
};

// expfmt: the export format.
inline constexpr uint16_t EXP_RTF = 0, EXP_TXT = 1;

// The page composer's steps that the engine and the run driver call, in their order: open
// a report's output, place each section of an instance, close the output; the busy state
// of the run around them.
struct bckops {
  int (*opn)(char** filspc, appctx* app);
  int (*outsct)(docobj* sct, sctist* ist, bckrpt* rpt, int* stop);
  int (*cls)(char** filspc, int failed, bckrpt* rpt);
  void (*setbsy)(appctx* app, int leave, int preview);
};

struct bckrun {
  uint16_t flg = 0;               // runflg
  docobj* paghed = nullptr;       // the composed page
  docobj** pagtal = nullptr;      // where the page's next object is linked
  uint16_t prvhgt = 0;            // the preview's client height, twips
  int32_t btmlim = 0;             // the lowest y a section may reach on the page
  win::HDC prtdc = nullptr;       // the print job's context
  uint32_t savvwflg = 0;          // the session's view flags before the run
  win::DLGPROC abrprc = nullptr;  // the print-abort dialog's procedure
  win::HWND abrdlg = nullptr;     // the print-abort dialog
  int16_t outfil = 0;             // export file: a handle, -1 the memory output, 0 closed
  char* exppth = nullptr;         // the export's file (a path of this system), while it is open
  char* exptmp = nullptr;         // the file written in its place until the run's end; null: written directly
  uint16_t expfmt = EXP_RTF;
  uint32_t fstpag = 0, lstpag = 0;  // page range of printer and export output (0: no limit)
  uint32_t pagnum = 0;              // the number printed on the current page
  uint32_t pagcnt = 0;              // 1 + the pages output so far
  uint16_t sts = 0;                 // runsts
  uint16_t lblcol = 0;              // label columns filled in the current row
  win::HWND prvwnd = nullptr;       // the preview window of this run
  bckrpt* rpthed = nullptr;         // the run's reports, the main report first
  bckrpt* rpttal = nullptr;
  bckrpt* stkhed = nullptr;  // the run driver's report stack
  bckrpt* stktal = nullptr;
  rptses* prvses = nullptr;  // the preview window's session copy
  uint16_t colcnt = 1;       // snaking columns
  uint16_t curcol = 1;
  int32_t colwid = 0;
  uint16_t colgtr = 0;
  uint16_t collft = 0;
  const bckops* ops = nullptr;  // the page composer; null: the program's (bckprgops)
  pghkep kep;                   // the paragraphs of the pages' freed copies, for the next copies
  docobj* sctkep = nullptr;     // the pages' freed section copies, emptied, linked through nxt
  uint16_t nsct = 0;            // how many (KEPSCT at most)
};
inline constexpr uint16_t KEPSCT = 128;

// Output-record flags.
enum : uint16_t {
  BRF_RPTHDR = 0x0002,  // repeated headers are being output
  BRF_RPLPF = 0x0004,   // the last placed section replaces the page footer
  BRF_RSTPAG = 0x0008,  // restart the page number at the next page
  BRF_KEPNXT = 0x0010,  // the last placed section keeps with the next one
  BRF_FRESH = 0x0020,   // nothing but page sections placed since the page began
  BRF_PHDPND = 0x0040,  // page header pending
  BRF_SUB = 0x0080,     // the output of a subreport
  BRF_LSTSUB = 0x0100,  // last subreport of its table row
  BRF_NOPAG = 0x0200,   // no page sections (a subreport inside a table cell)
};

inline constexpr uint8_t STR_BCKRPT = 28;

// The output state of one report within a run: a typed record (structure type 28).
struct bckrpt : typrec {
  bckrun* run = nullptr;
  rptses* ses = nullptr;
  int32_t y = 0;             // current vertical position on the page
  uint16_t x = 0;            // left edge of a subreport's output
  int32_t lowy = 0;          // lowest bottom reached by a subreport on this page
  uint16_t blkcnt = 0;       // instances placed since the last blank-block gap
  uint16_t flg = 0;          // BRF_*
  engctx* ctx = nullptr;     // the engine's run context while it is suspended
  void* pndobj = nullptr;    // the object continued on the next page, or subreport outputs
  int32_t phdbot = 0;        // bottom of the page header, 0 without one
  int32_t pfthgt = 0;        // height of the page footer, 0 without one
  sctist* lstist = nullptr;  // the last section instance placed
  int32_t bgny = 0;          // y at which a subreport's output started
};

// ---- the page composer's entry points ----

// The program's page composer: bckopn, bckoutsct, bckcls and setrunbsy.
extern const bckops bckprgops;
// The page composer of a run: its own, else the program's.
inline const bckops& bckopsof(const bckrun* run) { return run && run->ops ? *run->ops : bckprgops; }

// An empty step of opening a report's output: 1.
int bckopn(char** filspc, appctx* app);
// Places one section of an instance on the current page of the output. 0 on failure or
// cancel; *stop set when the run driver must run other outputs before this report goes on.
int bckoutsct(docobj* sct, sctist* ist, bckrpt* rpt, int* stop);
// Closes a report's output; for the main report it ends the run and posts the completion
// event ("Report.Complete", "Report.Complete.Error" when failed or cancelled). 0 when the
// close itself fails (the last page, the end of the print job, the export's taking its
// place): the run has failed then.
int bckcls(char** filspc, int failed, bckrpt* rpt);
// The section held by an output whose placement subreports interrupted (the output's
// pending object), placed again once they are done; only the run driver calls these. The
// subreport paragraphs at the front of its text go first (the report's changed flag stays
// as it was); then it is placed at its instance, with the page header it asks to follow it.
// *pagful: further subreports in the rest of it must run first. 1/0.
void rmvsubpgh(appctx* app, docobj* held, rptses* ses);
int plchldsct(bckrpt* rpt, docobj* held, int* pagful);
// Enters (leave 0) or leaves (leave 1) the busy state of a run.
void setrunbsy(appctx* app, int leave, int preview);
// Frees the composed page of a run and the paragraphs its keeper holds (run start, the
// report and preview windows, the run's end).
void frepaglst(appctx* app, bckrun* run);
// Frees the composed page of a run between two of its pages: its copies' paragraphs go to
// the run's keeper for the next page's copies.
void rclpaglst(appctx* app, bckrun* run);
// Opens the export output of a run (a file for RUN_FIL, the memory output for RUN_MEM) and
// writes its header; 0 when it cannot (the run then composes without writing).
int opnexp(appctx* app, bckrun* run, uint16_t runflg, uint16_t expfmt, const char* filnam);
