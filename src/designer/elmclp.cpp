// The element clipboard.
#include "designer/elmclp.h"

#include <unistd.h>

#include <cstring>
#include <random>

#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsel.h"
#include "win16/clipboard.h"
#include "win16/gmem.h"

namespace {

// Copies the selected elements into a list headed by app->elmclp and puts a small identifying
// block on the clipboard in their place. A copy runs from cpyelmsel through cpyelmclp and cpyelm
// for each element, then mkclpblk stamps the block and app->clpnon with the same nonce. A paste
// runs from pstelmblk, which lets chkclpblk compare the two before pstelmclp builds new elements
// from the list. The list must be filled before the block is made, because freclplst also clears
// the nonce.
struct clpblk {
  uint32_t pid = 0;
  uint32_t rsv = 0;
  uint64_t non = 0;
};
static_assert(sizeof(clpblk) == 16);

// Returned by reference, so appending to an empty list or freeing the list changes the head kept
// in the context itself.
docobj*& clplst(appctx* app) { return *reinterpret_cast<docobj**>(&app->elmclp); }

// A free-standing copy of a picture, line or rectangle; null for another kind.
docobj* cpyelm(appctx* app, const docobj* src) {
  uint8_t knd = objknd(src);
  void* dat = nullptr;
  switch (knd) {
    case OBJ_BMP: {
      auto* s = static_cast<const bmpdat*>(src->dat);
      auto* d = static_cast<bmpdat*>(alcobjdat(app, knd, sizeof(bmpdat)));
      if (!d) return nullptr;
      *d = *s;
      // The picture is imported again when it is pasted.
      d->bmp = nullptr, d->aux = nullptr, d->dib = nullptr, d->pal = nullptr;
      // The structure copy left the source's file name pointer here; the copy needs its own
      // string, or freeing one picture would leave the other with a dead name.
      d->filnam = s->filnam ? dupstr(app, s->filnam) : nullptr;
      if (s->filnam && !d->filnam) {
        fresiz(app, d);
        return nullptr;
      }
      dat = d;
      break;
    }
    case OBJ_LIN:
    case OBJ_RCT: {
      uint16_t siz = knd == OBJ_LIN ? sizeof(lindat) : sizeof(rctdat);
      dat = alcobjdat(app, knd, siz);
      if (!dat) return nullptr;
      std::memcpy(dat, src->dat, siz);
      break;
    }
    default:
      return nullptr;
  }
  docobj* o = creobj(app, knd, 0, src->rct, dat);
  // Without an object nothing owns the data yet, so a temporary object carries it to the routine
  // that frees it by kind.
  if (!o) {
    docobj tmp;
    tmp.dat = dat;
    freobjdat(app, knd, &tmp);
  }
  return o;
}

}  // namespace

int cpyelmclp(appctx* app, docobj* nod) {
  docobj* src = nod ? nod->chd : nullptr;
  if (!src || !src->dat) return 0;
  docobj* cpy = cpyelm(app, src);
  if (!cpy) return 0;
  docobj* sel = alcobj(app, OBJ_SEL);
  void* rec = sel ? alcobjdat(app, OBJ_SEL, sizeof(objsel)) : nullptr;
  // A node without its record is useless, so both the node and the finished element copy are given
  // back before failing.
  if (!rec) {
    if (sel) freobj(app, sel);
    freobj(app, cpy);
    return 0;
  }
  sel->dat = rec;
  sel->chd = cpy;
  addobjlst(app, &clplst(app), sel);
  return 1;
}

int pstelmclp(appctx* app, docobj* nod) {
  rptses* ses = app->wnd.actses;
  docobj* sct = ses ? ses->edtobj : nullptr;
  docobj* src = nod ? nod->chd : nullptr;
  if (!sct || !src) return 0;
  lngpnt at = app->edt.crspnt;
  // The shift from the copied place to the cursor: with the cursor at 500 and a left edge of 200,
  // dx is 300, and a right edge of 450 becomes 750.
  int32_t dx = at.x - src->rct.lft, dy = at.y - src->rct.top;
  lngrct r{at.x, at.y, src->rct.rgt + dx, src->rct.btm + dy};
  docobj* got = nullptr;
  switch (objknd(src)) {
    case OBJ_BMP: {
      auto* s = static_cast<const bmpdat*>(src->dat);
      // The copy holds no bitmap, so the picture is loaded from its file again; one without a file
      // name is not pasted.
      got = s->filnam ? lodpicobj(app, sct, r, s->filnam) : nullptr;
      if (auto* d = got ? static_cast<bmpdat*>(got->dat) : nullptr) {
        d->pixwid = s->pixwid, d->pixhgt = s->pixhgt, d->wid = s->wid, d->hgt = s->hgt;
        d->flg = uint16_t(d->flg | (s->flg & 0x6));
      }
      break;
    }
    case OBJ_LIN: {
      auto* d = static_cast<lindat*>(alcobjdat(app, OBJ_LIN, sizeof(lindat)));
      if (!d) return 0;
      *d = *static_cast<const lindat*>(src->dat);
      // A line keeps its end points apart from its rectangle, so they take the same shift.
      d->bgn.x += dx, d->bgn.y += dy, d->end.x += dx, d->end.y += dy;
      got = creobjchd(app, OBJ_LIN, 0, r, d, sct);
      if (!got) fresiz(app, d);
      break;
    }
    case OBJ_RCT: {
      auto* d = static_cast<rctdat*>(alcobjdat(app, OBJ_RCT, sizeof(rctdat)));
      if (!d) return 0;
      *d = *static_cast<const rctdat*>(src->dat);
      got = creobjchd(app, OBJ_RCT, 0, r, d, sct);
      if (!got) fresiz(app, d);
      break;
    }
    default:
      break;
  }
  if (!got) return 0;
  invelmrct(app, got);
  return 1;
}

void freclplst(appctx* app) {
  docobj*& hed = clplst(app);
  while (docobj* n = hed) {
    hed = n->nxt;
    if (n->chd) freobj(app, n->chd);
    // The element is already freed; clearing the link keeps the node from pointing at it when the
    // node itself is freed.
    n->chd = nullptr;
    freobj(app, n);
  }
  app->clpnon = 0;
}

win::HGLOBAL mkclpblk(appctx* app) {
  std::random_device rd;
  uint64_t non = 0;
  while (!non) non = (uint64_t(rd()) << 32) ^ rd();
  // Zero means no valid item, so the loop above draws until the nonce is nonzero. It is stored
  // before the allocation, so an earlier item is stale even if this one fails.
  app->clpnon = non;
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, sizeof(clpblk));
  auto* b = h ? static_cast<clpblk*>(win::GlobalLock(h)) : nullptr;
  if (!b) {
    if (h) win::GlobalFree(h);
    return nullptr;
  }
  b->pid = uint32_t(::getpid());
  b->rsv = 0;
  b->non = non;
  win::GlobalUnlock(h);
  return h;
}

int chkclpblk(appctx* app, win::HGLOBAL blk) {
  // The size is checked before the block is read, since another program may have put a shorter one
  // there.
  if (!blk || !app->elmclp || !app->clpnon || win::GlobalSize(blk) < sizeof(clpblk)) return 0;
  auto* b = static_cast<const clpblk*>(win::GlobalLock(blk));
  if (!b) return 0;
  clpblk c;
  std::memcpy(&c, b, sizeof c);
  win::GlobalUnlock(blk);
  return c.pid == uint32_t(::getpid()) && c.rsv == 0 && c.non == app->clpnon;
}

int cpyelmsel(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->sellst) return 0;
  freclplst(app);
  int ok = 0;
  for (docobj* n = ses->sellst; n; n = n->nxt) ok = cpyelmclp(app, n);
  // Nothing in the selection could be copied; the clipboard keeps what it had.
  if (!app->elmclp) return 0;
  win::HGLOBAL blk = mkclpblk(app);
  if (!blk) return 0;
  if (!win::OpenClipboard(app->wnd.frmwnd)) {
    win::GlobalFree(blk);
    return 0;
  }
  win::EmptyClipboard();
  // Once this succeeds the clipboard owns the block, so it is freed here only on failure.
  if (!win::SetClipboardData(app->cfint, blk)) {
    win::GlobalFree(blk);
    ok = 0;
  }
  win::CloseClipboard();
  return ok;
}

int pstelmblk(appctx* app, win::HGLOBAL blk) {
  if (!chkclpblk(app, blk)) {
    freclplst(app);
    return 0;
  }
  // The list is only read, so the same item can be pasted again.
  for (docobj* n = clplst(app); n; n = n->nxt) pstelmclp(app, n);
  if (rptses* ses = app->wnd.actses) ses->rptflg |= RSF_CHANGED;
  return 1;
}
