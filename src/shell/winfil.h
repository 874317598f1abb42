// Report file commands: opening and saving report files, the recent-file list, the
// common-dialog filter texts, closing report windows and emptying a report document.
#pragma once

#include <cstdint>

struct appctx;

// Appends one filter pair built from a string-table text that ends with a file pattern in
// parentheses, such as "BMP files (*.bmp)": the text, a zero, the pattern, a zero, and the
// final zero of the whole filter. With an old filter the pair replaces its final zero and
// the old buffer is freed (also when the new one cannot be made). *len holds the filter's
// length with its final zero. Null when memory runs out.
char* makfilflt(appctx* app, char* old, unsigned id, uint16_t* len);
// Frees the active document's contents: the selection and every section; with all also
// the variables, the query-column table and the queries (the variable-name counter
// starts again), the macros, the crosstab definition and the parameter-name prefix; the
// table styles but style 0; the file name and the summary texts.
void clrdocdat(appctx* app, int all);
// clrdocdat, then a new Background section; the report counts as unchanged.
void clrrptdoc(appctx* app, int all);
