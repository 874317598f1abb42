// The application font table: every run of text names its font by an index into one table
// of 60 entries, shared and never duplicated. A font is made for the printer first and
// measured on the printer information context; the screen font is then made to the
// printer font's character height, so the screen follows the printed page; a third font,
// in the PreviewFont face, stands in for type too small for the smallest page view.
// Entries 0-4 are the settings fonts, entry 0 (the status font) for the screen only.
#pragma once

#include <cstdint>

#include "core/fntent.h"
#include "win16/font.h"

struct appctx;

// The point sizes of a face, as the size box offers them: for a scalable face 6, 8, ...
// 32 points with their LOGFONTs.
struct fntsizlst {
  uint16_t cnt = 0;
  uint16_t pts[16] = {};
  win::LOGFONT lf[16];
};
extern fntsizlst fntsiz;  // the list behind the tool bar's size box

// The entry for the font, made when the table has none like it; 1 for a null face, 0
// when the table is full ("Too many fonts requested!", said once).
uint16_t fndcrefnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint8_t pitfam,
                   int scronly);
// The page view's substitute of entry idx where the smallest page view cannot show its
// size (a font of the "PreviewFont" face), else null; measured when first asked for.
win::HFONT subfnt(appctx* app, uint16_t idx);
// fndcrefnt with the variable pitch (2), for the printer and the screen.
uint16_t fndfnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight);
// Makes the font and colour current; with redraw a change repaints the status bar and the
// tool buttons. Returns the colour.
uint16_t setcurfnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint16_t clr,
                   int redraw);
// The same without redraw and with the pitch and family given (the report reader's).
uint16_t setcurfntr(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint16_t clr,
                    uint8_t pitfam);
// Deletes the fonts of every entry (all) or of the entries from 5 on, emptying them.
void dellogfnt(appctx* app, int all);
// Empties the printer's face list (the printer changed): enumerating the faces realises
// every installed font, so a face is looked up only when it is asked for, and the whole
// list only by getprtfnt.
void enuprtfnt(appctx* app);
// The printer's face by name (any case), or null when the printer has no such face.
const prtfntent* fndprtfac(appctx* app, const char* face);
// The printer's whole face list, enumerated on first use.
const prtfntlst* getprtfnt(appctx* app);
// Called when the typing font or paragraph style changes: it does nothing.
void ntffntchg(appctx* app);
// The Format Character dialog "FMTCHR" (the platform's font dialog with the printer's
// faces, effects and colours), from the selection's common format or else the typing
// font; the choice goes to the selection, or becomes the typing font and colour.
void dlgfmtchr(appctx* app);
// Enumerates the face on the printer information context into the list; with refill the
// size box shows the sizes (" 6", " 8", ...).
void getfntsiz(appctx* app, fntsizlst* list, const char* face, int refill);
// With refill, the size box gets the sizes of the current font's face.
void updsizbox(appctx* app, int refill);
