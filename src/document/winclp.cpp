// Clipboard copy and paste of report parts: the clipboard text and the paste merge.
#include "document/winclp.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "document/winsav.h"
#include "shell/windde.h"

namespace {

constexpr uint16_t MRGMAX = 50;  // table styles a report may have (indices 0-49)

// Names are not compared, so a pasted style can merge into one with another name as long as the
// columns agree.
bool samcol(const coldef* a, const coldef* b) {
  if (a->colcnt != b->colcnt) return false;
  for (uint16_t i = 0; i < a->colcnt; ++i) {
    const coldefcol& x = a->col[i];
    const coldefcol& y = b->col[i];
    // The designer's selection mark is no part of a column.
    if (x.x != y.x || x.wid != y.wid || x.gtr != y.gtr || (x.flg & ~CDF_SEL) != (y.flg & ~CDF_SEL)) return false;
  }
  return true;
}

int addpair(appctx* app, uint16_t idx) {
  redsta& r = app->red;
  if (r.pspcnt >= sizeof r.psp / sizeof r.psp[0]) return 0;
  r.psp[r.pspcnt++] = {r.pstord, idx};
  return 1;
}

}  // namespace

int wrtclptxt(appctx* app) {
  rptses* ses = app->wnd.actses;
  docobj* obj = ses && ses->sellst ? ses->sellst->chd : nullptr;
  if (!obj || (objknd(obj) != OBJ_TXT && objknd(obj) != OBJ_SCT)) return 0;
  // This comes after the kind check, so a selection that cannot be copied leaves the earlier
  // memory output untouched.
  frememout(app);
  if (!wrtfilhdr(app, WRTMEM, 0, 0)) return 0;
  int ok;
  if (objknd(obj) == OBJ_TXT) {
    auto* td = static_cast<txtdat*>(obj->dat);
    ok = td && wrtpghrng(app, WRTMEM, td->sel, td->fstpgh, 1, 0);
  } else {
    ok = wrtsctcnt(app, WRTMEM, obj, 0, 1, 0, 1, nullptr);
  }
  ok = ok && wrtrptend(app, WRTMEM);
  // The header is already in the block by now; freeing it keeps a cut-off text from being left
  // there.
  if (!ok) frememout(app);
  return ok;
}

// For example, a style pasted as ordinal 3 and read into slot 7, with the columns of slot 2, gives
// the pair {3, 2}; slot 7 is emptied. A 0 makes prsrptrtf stop the paste.
int mrgpststy(appctx* app, uint16_t h) {
  rptses* ses = app->wnd.actses;
  if (!ses || h == 0 || h >= COLDEFSLOTS || !ses->coldefs[h]) return 0;
  coldef* sty = ses->coldefs[h];
  for (uint16_t r = 1; r < h; ++r) {
    const coldef* old = ses->coldefs[r];
    if (!old || !samcol(old, sty)) continue;
    if (!addpair(app, r)) return 0;
    fresiz(app, sty);
    ses->coldefs[h] = nullptr;
    --ses->coldefcnt;
    // Slot h is now empty, so the reader's current style has to move to the surviving one.
    app->red.cursty = r;
    return 1;
  }
  // Tested only after the search: a style at index 50 may still merge into an older one, but
  // cannot stay.
  if (h == MRGMAX) {
    dspmsg(app, MSG_EXCL, nullptr, S_STYMAX, static_cast<int>(MRGMAX));
    return 0;
  }
  if (!addpair(app, h)) return 0;
  for (uint16_t r = 1; r < h; ++r) {
    if (ses->coldefs[r] && std::strcmp(ses->coldefs[r]->nam, sty->nam) == 0) {
      fmtstr(sty->nam, sizeof sty->nam, lodresstr(app, S_TBLSTY), static_cast<int>(h));
      break;
    }
  }
  return 1;
}
