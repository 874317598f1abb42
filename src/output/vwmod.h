// View modes: a report window shows its page at full size (normal view, one logical unit a
// twip) or fitted into the window (page view). Each mode keeps its own scroll position: the
// switch exchanges the pair in use with the one saved for the other mode, so each comes back
// to where it was left.
#pragma once

struct appctx;

inline constexpr unsigned CMD_NRMVW = 250, CMD_PAGVW = 251;  // the View menu's two commands

// Sets the active session's view mode: normal (nrm 1) or page view (nrm 0). Nothing happens
// when it already is in that mode; otherwise the scroll positions are exchanged, the View
// menu's check marks follow, the scroll ranges and the band table are made again and the
// session's windows repainted.
void setvwmod(appctx* app, int nrm);
