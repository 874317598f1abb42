// The report-file reader's state (document/winopn.cpp and the control words of
// winopnkw*.cpp): what one read of a report file or of a pasted text keeps between its
// control words. The application context holds the one record: one report is read at a
// time. rstredsta starts it afresh before every read.
#pragma once

#include <cstdint>

struct docobj;
struct datobj;
struct varblk;
struct subblk;
struct mcrdef;
struct dattim;
struct rptses;

inline constexpr int REDFACMAX = 60;  // faces of a report's font table

// The reports whose subreports are being opened, innermost first (opnallsub): a report
// that is being opened higher up the chain is not opened again.
struct redchn {
  rptses* ses;
  redchn* up;
};

struct redsta {
  docobj* cursct = nullptr;  // current section
  docobj* fstsct = nullptr;  // first section read (not the Background)
  datobj* curvar = nullptr;  // current variable
  docobj* fndobj = nullptr;  // object found by the last "v" or "varref"
  varblk* curfld = nullptr;  // current field block
  subblk* cursub = nullptr;  // current subreport block
  mcrdef* curmcr = nullptr;  // current macro
  char** dsctrg = nullptr;   // the description field the next "desc" fills
  dattim* curstp = nullptr;  // the date stamp the date words fill

  // Character format; the colour is the application's current colour.
  uint16_t fac = 0;  // face number, 0-59
  uint16_t siz = 0;  // points; 0 = none given yet
  uint16_t sty = 0;  // 2 italic, 4 underline
  uint16_t wgt = 400;
  struct {
    char* nam;  // heap copy
    uint8_t pitfam;
  } facs[REDFACMAX] = {};

  int32_t dep = 0;  // brace depth
  // The program's own groups (variables, sections), which its files leave open: the depth
  // counts none of them; the one open is closed by the next, or by a brace at its depth.
  int32_t ownpar = -1;  // the depth the open own group stands at; -1 when none is open
  uint16_t ownend = 0;  // the last brace read closed an own group

  // Tables.
  uint16_t cursty = 0;  // current table style
  uint16_t celcnt = 0;  // cell counter
  uint16_t coldef = 0;  // columns defined; 0 = none
  uint16_t rowend = 0;  // a row has just ended
  uint16_t fstrow = 0;  // paste: the first row has not been entered yet

  int16_t ver = 0;      // version; 0 when the file has none
  int16_t subver = -1;  // sub-version; -1 when the file has none
  uint16_t hasver = 0;  // the file has a version word
  uint16_t demo = 0;

  // Paste: table styles of the pasted text merged into the report's.
  struct {
    uint16_t ord, idx;  // style ordinal in the pasted text, style index in the report
  } psp[52] = {};
  uint16_t pspcnt = 0;
  uint16_t pstord = 0;  // ordinal of the last pasted style
  int32_t stydep = 0;   // depth at which the current style group ends
  uint16_t instygrp = 0;

  int32_t filsiz = 0;   // file size
  int32_t filpos = 0;   // file position before the last buffer read
  uint16_t rered = 0;   // the byte reader's re-read mark
  uint16_t rederr = 0;  // the file could not be read
  int lstkwd = -1;      // the last entry of the control words' sorted index found

  // Not part of one read: the chain outlives the reads of the subreports it opens.
  redchn* subchn = nullptr;
};
