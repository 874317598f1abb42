// A sample report of examples/ previewed in the running program (runprog), over the sample
// data, with the test acting each time a page waits for the user: it may look at the
// preview, scroll it, picture it, and then ask for the next page or end the run. And the
// preview as a picture: as it stands, and as a repaint of its whole client area draws it.
#pragma once

#include <functional>
#include <string>

#include "core/appctx.h"
#include "win16/forward.h"

namespace kaldotest {

// Called on each page (from 1) that waits, with the preview window; true asks for the next
// page (Next Page), false ends the run (Escape).
using prvpage = std::function<bool(appctx* app, win::HWND prv, int page)>;

// Previews `report` (a file of examples/, copied into the working folder) page by page.
// The number of pages that waited.
int walkprv(const char* report, const prvpage& atpage);

// The window as it is shown, as PNG bytes (also kept in the working folder as `name`).
std::string wndshot(win::HWND wnd, const std::string& name);
// The same after the whole client area was invalidated, erased and painted again.
std::string repaintshot(win::HWND wnd, const std::string& name);

}  // namespace kaldotest
