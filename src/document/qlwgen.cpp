// The default report generator.
#include "document/qlwgen.h"

#include "base/winmsr.h"
#include "output/txtedt.h"
#include "shell/appctx.h"
#include "shell/rptses.h"

int typtxt(appctx* app, const char* txt, uint16_t fnt) {
  setfntidx(app, fnt, app->curclr);
  win::HWND wnd = app->wnd.actses ? app->wnd.actses->vwwnd : nullptr;
  for (const char* p = txt; p && *p; ++p) {
    if (*p == '\n') continue;
    if (!prctxtchr(app, wnd, static_cast<uint8_t>(*p), 0)) return 0;
  }
  return 1;
}

void scrtomrg(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  // The step that shows the margin at the view's edge: the one before an exact multiple.
  auto step = [](int32_t mrg) { return static_cast<int>(mrg % 360 ? mrg / 360 : mrg / 360 - 1); };
  int h = ses->pagwid <= ses->vwwid || !ses->lftmrg ? 0 : step(ses->lftmrg);
  int v = ses->dochgt <= ses->vwhgt || !ses->topmrg ? 0 : step(ses->topmrg);
  setscrpos(ses, h, 1);
  setscrpos(ses, v, 0);
}
