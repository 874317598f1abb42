// The default report generator: the operations that build a report's first layout the way
// a typist would.
#pragma once

#include <cstdint>

struct appctx;

// Types a text at the insertion point of the edited text in the font: a carriage return
// starts a new paragraph, a tab moves to the next cell, line feeds are skipped. 0 as soon
// as a character is refused.
int typtxt(appctx* app, const char* txt, uint16_t fnt);
// Scrolls the active session's view so that the page's left and top margins lie at the
// view's edges (no scrolling along a side that fits the view, or for a margin of 0).
void scrtomrg(appctx* app);
