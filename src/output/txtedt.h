// Text editing: the edited text, its insertion point and the current paragraph, the typing
// font, the text cursor and the table-row insertion that typing uses.
//
// One section text at a time is the edited text; its state (rectangles, display lines,
// first paragraph, anchor and insertion point) lives in the application context's editing
// state, its section and current paragraph in the report session. Without a report layout
// window (headless) the text cursor is not placed and nothing is repainted; the document
// changes are the same.
#pragma once

#include <cstdint>

#include "base/winmsr.h"
#include "document/txtobj.h"
#include "win16/forward.h"

struct appctx;
struct docobj;

// Makes the section's text the edited text: with a window point (a click) the insertion
// point goes to the position under it, else to the start of the text. 0 without a text
// object.
int settxtobjact(appctx* app, docobj* sct, const lngpnt* pnt = nullptr);
// Makes the paragraph of the insertion point current; with shw its alignment is shown.
pgh* setcurpgh(appctx* app, int shw);
void setfntidx(appctx* app, uint16_t fnt, uint16_t clr);
// Prepares typing in the current font and colour at the insertion point.
int splblkfnt(appctx* app);
void updtxtcur(appctx* app);
// Gives a new section an empty text: one paragraph in font 1 and room for 10 lines.
int initxtobj(appctx* app, docobj* sct);
// Lays the edited text out again after an edit (from pos with partial, stopping after its
// paragraph with defer) and repaints what changed; with pos the text cursor goes there.
int updcurtxt(appctx* app, win::HWND wnd, txtpos* pos, int partial, int defer);
// Grows or shrinks a section to its text; 1 when its height had to change.
int grwscttxt(appctx* app, docobj* sct, const dspinf* dsp);
// Turns the current plain paragraph into a row of the style.
int setpghrow(appctx* app, uint16_t sty);
// Inserts a row of the style at the insertion point.
int instblrow(appctx* app, uint16_t sty);
// Handles one typed character in the edited text: 8 backspace, 9 tab, 13 new paragraph,
// 27 leaves the drawing tool, any other is inserted. 0 when it could not be handled.
int prctxtchr(appctx* app, win::HWND wnd, uint8_t ch, int rdsp);
// Moves the insertion point to the next (fwd) or previous paragraph or cell, across
// sections; 0 when there is none.
int tabcel(appctx* app, txtpos* ip, int fwd);
// The Delete key at the insertion point: a character, a block, or the paragraph end
// joined with the next paragraph. 0 when nothing could be deleted.
int delkey(appctx* app);
void plctxtcur(appctx* app, win::HDC hdc, const dspinf* dsp, const txtpos* pos);
