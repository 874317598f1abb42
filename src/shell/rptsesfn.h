// The report sessions' set-up, the copies that child windows hold, and the release of what
// a session owns (shell/rptses.cpp). The record itself is core/rptses.h.
#pragma once

#include <cstdint>

#include "core/appctx.h"
#include "core/rptses.h"
#include "win16/forward.h"

// Sets up a new session: its settings, page size and printing offset from the printer, its
// copy of the printer's DEVMODE, the document root, table style 0, the work display lines,
// the author and the parameter prefix. 0 when a step fails.
int inirptses(appctx* app, rptses* ses);
// A child window's copy of a session (kind SES_QRY, SES_PRV or SES_MCR), made the active
// session; null without memory. It shares every pointer with its source; the source learns
// its preview or query window. A preview's copy has no selection and no view flags, starts
// at the top of a page-high document and belongs to the running report; a query window's
// copy has view mode 1.
rptses* cpyrptses(appctx* app, rptses* src, win::HWND child, uint16_t kind);
// Frees what the active session owns (queries, work display lines, table styles 1 on, the
// summary texts, the macros, the parameter prefix) and the record; no session is active
// then.
void fresesdat(appctx* app, wndsys* wnd);
