// The rows of the query window: a query's result rows fetched as display texts into its row
// list (the first row the column names), 25 at first and then as they are asked for. The
// window that shows them is the designer's; the automation actions reload the rows of the
// query it shows when its SQL text changes.
#pragma once

#include <cstdint>

struct appctx;
struct inp;
struct qryrow;

// (Re)loads the rows of a query that shows its results: the header row and the first 25
// rows. 1 (also when the query shows no results), 0 when the query cannot be opened.
int lodqryrow(appctx* app, inp* q);
// Row n (0 the first data row), fetched when not yet in the list; null at the end of the
// data, after a read error, or while another fetch runs.
qryrow* getqryrow(appctx* app, inp* q, int32_t n);
