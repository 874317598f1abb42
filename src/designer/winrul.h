// The rulers of the design view and the margin service they own.
#pragma once

struct appctx;
struct rptses;

// Applies the session's left and right margins to every section but the Background (and
// lays the texts out again; with bck 1 the Background's text too), then restores the
// edited text and the insertion point.
void aplpagmrg(appctx* app, int bck, rptses* ses);
// The insertion point moved to a paragraph of another table style: with the Ruler view flag
// and a horizontal ruler, its marker band (below its baseline, 180 twips at the zoom above
// its bottom) is painted again. The runtime makes no rulers, so there it does nothing.
void updrul(appctx* app);
