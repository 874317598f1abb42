// The records of the application font table: its entries (every run of text names its font
// by an index into the one table of FNTMAX entries) and the printer's face list. The table
// and its functions are in base/winfnt.h.
#pragma once

#include <cstdint>

#include "win16/forward.h"

inline constexpr uint16_t FNTMAX = 60;

// Style flags of a font-table entry.
enum : uint16_t {
  FNF_ITALIC = 0x0002,
  FNF_UNDER = 0x0004,
};

struct fntent {
  uint16_t flg = 0;           // FNF_*
  uint8_t pitfam = 0;         // pitch and family as the device reports it
  char reqfac[32] = {};       // the face asked for (emptied for screen-only entries)
  char relfac[32] = {};       // the face as realised
  uint16_t pts = 0;           // points asked for
  uint16_t relpts = 0;        // points realised on the printer
  uint16_t cellhgt = 0;       // cell height on the printer, twips
  win::HFONT hscr = nullptr;  // the screen font
  win::HFONT hsub = nullptr;  // the page view's substitute, or none (subfnt)
  uint8_t subchk = 0;         // 1: the page view's need of a substitute was measured
  win::HFONT hprt = nullptr;  // the printer font (none for screen-only entries)
  uint16_t prtasc = 0;        // ascent on the printer, twips
  uint16_t scrasc = 0;        // ascent on the screen, twips
  uint16_t extlead = 0;       // external leading, twips
  uint16_t weight = 0;        // 400 normal, 700 bold
};

// The printer's faces, as the information context enumerates them: every face once the
// whole list was asked for (all), before that only the faces asked for by name.
struct prtfntent {
  char fac[32] = {};
  uint8_t pitfam = 0;
  uint8_t chrset = 0;
  uint16_t typ = 0;  // font type (kept, not used)
};
struct prtfntlst {
  uint16_t cnt = 0;
  uint16_t all = 0;  // 1: every face of the printer is listed
  prtfntent ent[FNTMAX];
};
