// Sections: the vertical stack of a report layout.
//
// A section is a document object of kind 1 whose private record is a sctatr and whose
// first child is its text object; pictures, lines and rectangles follow. The sections are
// the children of the page root, kept in a fixed order (cmpsct): Background, page header,
// report header, group headers outermost first, body, group footers innermost first,
// report footer, page footer. Of every kind but the group sections the list holds one
// section; a further one takes its place and the displaced ones hang, newest first, from
// its alternates link. laysct stacks the listed sections on the page and rebuilds the
// design view's band table; the other calls create, name, resize and find sections.
#pragma once

#include <cstdint>

#include "core/sctbnd.h"
#include "document/docobj.h"

struct varblk;
struct sctist;
struct bckrpt;

// Section kinds: the low byte of a section object's kind word.
enum : uint8_t {
  SCT_BCK = 0,  // Background
  SCT_PHD = 1,  // page header
  SCT_RHD = 2,  // report header
  SCT_GHD = 3,  // group header
  SCT_BDY = 4,  // body
  SCT_GFT = 5,  // group footer
  SCT_RFT = 6,  // report footer
  SCT_PFT = 7,  // page footer
};

// Section flag word.
enum : uint16_t {
  SCF_UNLLST = 0x0001,
  SCF_RUN1 = 0x0002,  // run engine only
  SCF_RUN2 = 0x0004,  // run engine only
  SCF_KEPTGR = 0x0008,
  SCF_PAGBRK = 0x0010,
  SCF_TXTHGT = 0x0020,  // the section is exactly as tall as its text
  SCF_LBL = 0x0040,
  SCF_RPTBRK = 0x0080,
  SCF_RPLPAGFTR = 0x0100,
  SCF_KEPNXT = 0x0200,
  SCF_RSTPAGNO = 0x0400,
  SCF_RPLFSTPHD = 0x4000,
  SCF_BFRFSTPHD = 0x8000,
};
// Second flag word.
inline constexpr uint16_t SCF2_SUBRPT = 0x0001;  // the text holds a subreport block

// An element of a section's group-variable list.
struct grpvbl {
  grpvbl* nxt = nullptr;
  char* nam = nullptr;
};

// The section record.
struct sctatr {
  grpvbl* grpvbllst = nullptr;
  uint16_t lvl = 0;     // nesting level of a group section, 1 otherwise
  uint16_t blkcnt = 0;  // an empty line after every that many instances
  uint16_t shdcnt = 0;
  int32_t sctoff = 0;
  uint16_t flg = 0;          // SCF_*
  uint16_t flg2 = 0;         // SCF2_*
  varblk* prtmsg = nullptr;  // variable shown while the section prints
  rptses* plcses = nullptr;  // session of the run that placed a page copy
  typrec* ownrec = nullptr;  // owned typed record
  void* ownblk = nullptr;    // owned heap block
  uint16_t grpby = 0;
  int32_t grpbyarg = 0;
  sctist* plcist = nullptr;  // page composer: the instance being placed, or a copy's own
  bckrpt* plcrpt = nullptr;  // page composer: the output record it is placed for
};

inline sctatr* sctrec(const docobj* sct) { return static_cast<sctatr*>(sct->dat); }

docobj* cresctcmd(appctx* app, uint16_t cmd, int grplvl);
docobj* cresct(appctx* app, uint8_t knd, int grplvl);
int lnksct(appctx* app, docobj* root, docobj* sct);
docobj* fndsct(appctx* app, uint8_t knd, uint16_t lvl);
int cntsct(appctx* app, uint8_t knd);
docobj* gettxtobj(appctx* app, docobj* obj);
void setcursct(appctx* app, uint8_t knd, int shw);
void laysct(appctx* app, docobj* root);
void setsctpos(appctx* app, docobj* sct, int32_t dlt);
int32_t calscthgt(appctx* app, docobj* sct);
void setscthgt(appctx* app, docobj* sct, int32_t hgt);
int32_t sumscthgt(appctx* app, docobj* fst);
void updsctbnd(appctx* app);
int addsctbnd(appctx* app, uint16_t ord, docobj* sct, const lngrct& rct);
docobj* fndsctpnt(appctx* app, int32_t x, int32_t y, lngrct* rct, uint16_t* ord);
int fndsctdiv(appctx* app, lngpnt pnt, lngrct* rct);
void endsctdrg(appctx* app);
int cmpsct(const void* a, const void* b);
docobj* movobjprv(appctx* app, docobj* obj);
