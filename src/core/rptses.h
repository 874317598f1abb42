// The report session: the record of one open report (its document, queries, page and
// view settings, run state and macro engine). A report window holds the report's own
// record; its preview, query and macro-editor windows hold copies that share every pointer
// with it. A record is recognised by its signature word.
#pragma once

#include <cstdint>

#include "core/dattim.h"
#include "core/lst.h"
#include "core/txtpos.h"
#include "win16/forward.h"
#include "win16/gdi.h"

struct appctx;
struct con;
struct docobj;
struct pgh;
struct coldef;
struct bckrun;
struct dspinf;
struct inp;
struct qrycolent;
struct mcrdef;
struct crsdef;

inline constexpr uint16_t RPTSES_SIG = 0xE0E1;

// rptflg: the first report flag word.
enum : uint16_t {
  RSF_QRYEDT = 0x0001,   // a query was edited
  RSF_CHANGED = 0x0004,  // changed since opened or saved
  RSF_NOUPD = 0x0008,    // display updates are suppressed
  RSF_CTRCOL = 0x0010,   // "CenterColumns"
  RSF_RUN = 0x0020,      // a run of this report is active
  RSF_BCKEDT = 0x0040,   // the page background layer is being edited
  RSF_BUSY = 0x0080,     // the document is being built
  RSF_MINWND = 0x0200,   // the layout window is minimised
  RSF_CARET = 0x0400,    // the text cursor of the layout window exists
  RSF_GOQRY = 0x0800,    // go on to the query
  RSF_RANK = 0x1000,     // Rank is used (set by the compiler)
  RSF_PCTTOT = 0x2000,   // PercentOfTotal is used
  RSF_SUMHDR = 0x4000,   // a summary function is used in a header section
  RSF_DDE = 0x8000,      // opened for a DDE client
};

// vwflg[0]: view flags.
enum : uint16_t {
  VWF_STRUCT = 0x0002,   // "StructureWindow"
  VWF_RULER = 0x0008,    // "Ruler"
  VWF_SCTDIV = 0x0020,   // "SectionDividers"
  VWF_MARGINS = 0x0040,  // "Margins"
  VWF_PGHMRK = 0x0080,   // "PghMark"
  VWF_VARNAM = 0x0100,   // "DisplayVarName"
  VWF_COLDIV = 0x0200,   // "ColumnDividers"
  VWF_VRULER = 0x0800,   // "VerticalRuler"
  VWF_VWPRT = 0x1000,    // "ViewWhilePrinting"
};

// rptflg2: the second report flag word.
enum : uint16_t {
  RSF2_PRVCPY = 0x0001,  // cleared in a preview copy
  RSF2_PRVCLS = 0x0002,  // the preview is being closed by the end of its report window
  RSF2_RELOC = 0x0004,   // a data file was relocated
  RSF2_BNDFLD = 0x0008,  // the report's fields must be bound to the query's columns
  RSF2_SILENT = 0x0010,  // the current run is silent
  RSF2_PRTOFF = 0x0020,  // the printing offset must be refreshed on activation
  RSF2_HRZPAG = 0x0040,  // horizontal page break
  RSF2_REDCUR = 0x0080,  // the insertion point must be redrawn at the next timer tick
  RSF2_NORFRIDX = 0x0100,
  RSF2_IDXALWCRE = 0x0200,
  RSF2_QRYPND = 0x0400,  // the report query has not been run yet
  RSF2_AUTMCR = 0x0800,  // an automatic macro is running
  RSF2_MCRRUN = 0x1000,  // a macro runs in these records: the report window stays until it ends
};

inline constexpr uint16_t COLDEFSLOTS = 52;  // table-style slots

// The window kind of a record.
enum : uint16_t {
  SES_RPT = 1,  // the report's own record
  SES_QRY = 2,  // a query window's copy
  SES_PRV = 3,  // a preview's copy
  SES_MCR = 4,  // a macro editor's copy
};

struct rptses {
  uint16_t sig = 0;
  win::HWND rptwnd = nullptr;  // the hidden report window
  win::HWND vwwnd = nullptr;   // the window that shows this record (the layout window)
  win::HWND hrlwnd = nullptr;  // design panes: horizontal ruler,
  win::HWND vrlwnd = nullptr;  // vertical ruler,
  win::HWND strwnd = nullptr;  // structure window
  win::HWND prvwnd = nullptr;  // the report's preview window, 0 when none
  win::HWND qrywnd = nullptr;  // its query-result window, 0 when none
  uint16_t wndknd = 0;         // SES_*
  docobj* edtobj = nullptr;    // the section whose text is being edited
  txtpos savpos;               // insertion point saved while the report window handles a command
  pgh* curpgh = nullptr;       // paragraph of the insertion point
  docobj* docroot = nullptr;   // root object of the document
  docobj* dathed = nullptr;    // the report's variables: objects of kind 5
  docobj* dattal = nullptr;
  docobj* sctpar = nullptr;  // the root again: its children are the sections
  uint16_t datnamcnt = 0;    // last number used in "field%d" names
  uint16_t rptflg = 0;
  uint16_t rptflg2 = 0;

  // Page and view settings (twips).
  uint16_t pagwid = 0, paghgt = 0;  // page size
  int32_t paghgtl = 0;              // the page height as a long
  uint16_t lftmrg = 0, rgtedg = 0;  // left margin; right margin line (page width − right margin)
  uint16_t topmrg = 0, btmmrg = 0;
  uint16_t vwflg[2] = {};  // view flags (VWF_*)
  uint16_t unt = 0;        // report unit: 0 inches, 1 centimetres
  uint16_t snpstp = 0;     // grid step ("Snap"); 0 = no snapping

  // The view (twips at 100 %; scrolling in 360-twip steps).
  uint16_t vwmod = 0;                // zoom mode: 1 normal, 3 page view
  uint16_t vwwid = 0, vwhgt = 0;     // client size of the view window
  int32_t scrorgx = 0, scrorgy = 0;  // scroll origin
  int32_t scredgx = 0, scredgy = 0;  // right and bottom edge of the visible area
  uint16_t hrzpos = 0, vrtpos = 0;   // scroll positions
  uint16_t savhrz = 0, savvrt = 0;   // the scroll positions of the other view mode
  uint16_t fstsct = 0;               // the first section the layout window shows (from 0)
  uint16_t hrzrng = 0, vrtrng = 0;   // scroll ranges
  uint16_t hrzvis = 0, vrtvis = 0;   // steps visible across and down
  uint16_t rowhgt = 0;               // line height of the query-result window
  win::HPEN curpen = nullptr;        // drawing pen of the design view (one of the frame's pens), or none

  // The report's printer settings (winprt).
  win::HGLOBAL hdevmod = nullptr;    // its own DEVMODE, 0 until first needed
  uint16_t lndscp = 0;               // 1 landscape
  int16_t prtoffx = 0, prtoffy = 0;  // printing offset (twips)
  bckrun* run = nullptr;             // the record of this report's last run
  char* runwrk = nullptr;            // run work area: cleared before each run, the engine's
  uint16_t ntfknd = 0, ntfgrp = 0;   // section kind and group SET.NOTIFICATION watches
  int32_t pagoff = 0;                // x where the composed page's current slice begins
  uint16_t qukdat = 0;               // SET.USEQUICKDATA
  int32_t maxrow = 0;                // SET.MAXROWS: rows at most, 0 = no limit (32 bits, never cut)
  uint16_t mcrins = 0;               // the macro-engine instance (0 none), once a macro has run,
  uint16_t mcruse = 0;               // and its use count

  inp* qryhed = nullptr;  // the report's queries
  inp* qrytal = nullptr;
  inp* rptqry = nullptr;  // the query that feeds the report
  inp* curqry = nullptr;  // the query shown in the query window and edited
  lst conlst;             // connection records (con) of the report's queries
  int32_t dochgt = 0;     // height of the laid-out document
  uint16_t rgtmrg = 0;    // right-margin distance, as entered in the page dialog
  uint16_t txtwid = 0;
  uint16_t pgcolcnt = 0;  // snaking page columns (1 at creation)
  uint16_t pgcolgap = 0;  // their gutter (720 at creation)

  // The document.
  uint16_t coldefcnt = 0;  // table styles in use; style 0 is the plain-text style
  coldef* coldefs[COLDEFSLOTS] = {};
  docobj* sellst = nullptr;  // selection nodes (kind 9)
  dspinf* wrkdsp = nullptr;  // work display lines of the edited text
  dspinf* newdsp = nullptr;  // the display lines most recently laid out
  uint16_t lytchg = 0;       // the layout changed
  uint16_t sctchg = 0;       // the section structure changed: rulers and structure repaint
  uint16_t remeas = 0;       // the section sizes must be measured again
  char* rptfil = nullptr;    // full path of the report file, null for a new report
  crsdef* crs = nullptr;     // the crosstab definition, or null
  mcrdef* mcrhed = nullptr;  // the report's macros (a doubly linked list)
  mcrdef* curmcr = nullptr;  // the current macro: the one the macro dialogs last worked on
  appctx* app = nullptr;
  char* author = nullptr;       // summary texts: the report's author,
  char* lsteditor = nullptr;    // and the last editor
  char* title = nullptr;        // the report's title
  char* doccom = nullptr;       // its comment (several lines)
  dattim crtstp{}, revstp{};    // creation and revision stamps
  char* prmnam = nullptr;       // the parameter-name prefix ("_parameter")
  uint16_t prmcnt = 0;          // the parameter counter: a new parameter is named prefix + counter
  uint16_t prtmsgcnt = 0;       // sections with a print-message field
  qrycolent* qrycol = nullptr;  // the query-column table: one entry per result column
  uint16_t qrycolcnt = 0;       // of the report query
};
