// The query window (class "QLWQuery"): an MDI child holding a copy of its report's session
// that shows the current query's result rows as a grid of text cells, a header row with the
// column names over one row per fetched row. Rows are fetched as display texts into the
// query's row list (the first row the column names), 25 when the window opens and then as
// painting reaches them, so scrolling down reads the rows as they are needed and the
// vertical range grows with the rows known. Each column is 1440 twips wide with a 90-twip
// gap; the window scrolls by whole columns and whole rows.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct inp;
struct qryrow;
struct rptses;

// (Re)loads the rows of a query that shows its results: the header row and the first 25
// rows. 1 (also when the query shows no results), 0 when the query cannot be opened.
int lodqryrow(appctx* app, inp* q);
// Row n (0 the first data row), fetched when not yet in the list; null at the end of the
// data, after a read error, or while another fetch runs.
qryrow* getqryrow(appctx* app, inp* q, int32_t n);

// A query window for the active session (maximised on Windows 3.10 when the last one was
// left maximised); 0 when it cannot be made.
win::HWND creqrywnd(appctx* app);
win::LRESULT qrywndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Paints the grid of the query window's current query into the update rectangle (device
// units), or the hint to show the results when the query shows none.
void drwqrygrd(appctx* app, rptses* ses, inp* q, const win::RECT& upd, win::HDC dc);
// One row at y (logical twips): the cells from the horizontal position on, each clipped to
// its column, a line of the kind at each column's right edge and one under the row.
void drwqryrow(appctx* app, win::HDC dc, int32_t y, qryrow* row, int32_t gap, int32_t hgt, int lin);
// Scrolls the active query window: code and thumb as the scroll message gives them, the
// position field, the page size and the range; the window moves by whole columns or rows.
void scrqrywnd(appctx* app, int code, int thumb, uint16_t* pos, uint16_t page, uint16_t rng, int hrz);
// The horizontal range of the active query window for a column count: the columns that do
// not fit (0 when all fit), set on its scroll bar.
void setqryscr(appctx* app, uint16_t cols);
// Frees the rows fetched of a query and its column types.
void freqryrow(appctx* app, inp* q);
// Reloads the rows of the query in the active report's query window and repaints it;
// nothing when the report has no query window.
void rldqrywnd(appctx* app, inp* q);
// Shows or hides the results in the active query window: shown, the rows are loaded again;
// hidden, they are freed and the window shows the hint. The new state (1 shown, 0 hidden),
// or -1 when no query window has a current query.
int tglqryshw(appctx* app);
// Marks the report that owns the active session changed (its own record).
void setrptchg(appctx* app);
