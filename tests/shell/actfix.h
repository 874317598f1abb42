// What the tests of the automation actions share, through execute strings or macro
// built-ins: a window's text and the value text a report parameter was given.
#pragma once

#include <string>

#include "base/winutl3.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "win16/window.h"

namespace kaldotest {

inline std::string wndtxt(win::HWND w) {
  char buf[128] = "";
  win::GetWindowText(w, buf, sizeof buf);
  return buf;
}

inline std::string prmval(appctx* app, const char* name) {
  docobj* o = fnddatobj(app, name);
  const datobj* d = o ? datrec(o) : nullptr;
  return d && d->fml ? d->fml : "(none)";
}

}  // namespace kaldotest
