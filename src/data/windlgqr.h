// The group check before a run and the sort order it relies on: group sections must form
// consistent levels, and the report query must be sorted by every group break column, level
// by level (and by the crosstab column), because the engine sees a group break only by
// comparing consecutive rows. When the sort list does not fit, the user may have it rebuilt
// from the break fields; the default report generator rebuilds it the same way. Also the
// small group-section questions the section dialogs ask.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct crsdef;
struct docobj;
struct grpvbl;
struct inp;
struct qrycol;

// 1 when the report may run: the sort check, then the levels of group headers and footers.
int chkgrpdef(appctx* app);
// The sort-list part of the check; 1 = go on, 0 = do not run.
int chkgrpsrt(appctx* app);
// The level part of the check for one section kind (group header or footer); 1/0.
int chkgrplvl(appctx* app, uint8_t knd);
// Rebuilds the query's sort list from the group break fields (and the crosstab's column
// field) and generates its SQL text again; 1 when the query has SQL text afterwards.
int setgrpsrt(inp* q, crsdef* crs);
// 1 when both break lists name the same variables in the same order (case counts).
int cmpbrklst(const grpvbl* a, const grpvbl* b);
// Appends an ascending sort entry for the variable's result column; 1, or 0 on an internal
// inconsistency or no memory. A variable bound to no column is skipped with a message.
int addgrpsrt(inp* q, const char* varnam);
// The column of the owning table that matches the n-th selected column (from 1), or null.
qrycol* getselcol(inp* q, uint16_t n);
// The highest group level among the report's sections of the kind; 0 when none.
uint16_t getmaxlvl(appctx* app, uint8_t knd);
// With exactly one item of the multiple-selection list box selected, the combo box is
// refilled with the break kinds of the datatype of the variable that item names, the kind
// given selected; otherwise it is only emptied.
void filbrkcmb(win::HWND dlg, int lst, int cmb, uint16_t knd);
// Copies a group section's group-by values to the section of the other kind at its level.
void cpygrpby(appctx* app, docobj* sct);
