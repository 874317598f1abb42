// The default report generator: a new report's first layout built from the database
// columns of its query, the way a typist would build it: the generator creates the
// sections, makes a section's text the edited text, sets fonts and alignment, types texts,
// inserts fields and table rows through the text-editing operations of the design view,
// and sizes the columns of table style 1 ("TABLE1").
//
// Report styles: 0 blank, 214 body only, 215 tabular (a label and a value per field),
// 216 mailing labels, 217 form letter, 218 crosstab summary, 219 columnar (a column per
// field). Fonts are font-table indexes: 1 base font (values and body text), 2 column font
// (labels), 3 title font, 4 subtitle font. Widths are twips; the character unit is the
// average character width of the screen's system font.
#pragma once

#include <cstdint>

struct appctx;
struct docobj;

// Report styles of mkdftrpt.
enum : uint16_t {
  RPT_BLANK = 0,
  RPT_BODY = 214,
  RPT_TABULAR = 215,
  RPT_LABELS = 216,
  RPT_LETTER = 217,
  RPT_CROSSTAB = 218,
  RPT_COLUMNAR = 219,
};

// Builds the default layout of the style on the active session, whose query is bound (every
// database column has its variable). Without fil the sections are made but left empty. For
// labels, lbl names the label stock; without one the label style dialog is shown. 1, or 0
// when a section could not be made or the named stock was not found.
int mkdftrpt(appctx* app, uint16_t sty, int fil, const char* lbl);

// Types a text at the insertion point of the edited text in the font: a carriage return
// starts a new paragraph, a tab moves to the next cell, line feeds are skipped. 0 as soon
// as a character is refused.
int typtxt(appctx* app, const char* txt, uint16_t fnt);
// Inserts a field of the named variable at the insertion point in the font, with the
// picture (or none) and the block flags (once per group is set on the new block itself).
// A name no variable has is typed in font 1 between "<" and ">". 1/0.
int insfld(appctx* app, const char* nam, const char* pic, uint16_t flg, uint16_t fnt);
// Lays out a label report: margins, label size and gap in inches, labels across and rows
// down; cont for continuous forms.
void setlbllay(appctx* app, double top, double lft, int across, int down, double wid, double hgt, double gap, int cont);
// Scrolls the active session's view so that the page's left and top margins lie at the
// view's edges (no scrolling along a side that fits the view, or for a margin of 0).
void scrtomrg(appctx* app);
// Creates a group header (kind 3) or footer (5) of the level that breaks on the variable;
// null when it could not be made.
docobj* cregrpsct(appctx* app, uint8_t knd, const char* var, uint16_t lvl);
