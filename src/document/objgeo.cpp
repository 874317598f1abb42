// Object geometry and the small shared operations of the document: rectangle and point
// arithmetic in twips, freeing and unlinking objects, the variable of a database column,
// the design view's recursive hit test, a stable merge sort of singly linked lists, and
// table styles of equal columns with their grid snapping.
#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "output/twpcrd.h"

// ---- rectangles and points ----

int32_t nrmrct(lngrct* r) {
  // The two axes are put in order independently, so any two opposite corners give a proper
  // rectangle. The result is the bottom edge after the swap.
  if (r->lft > r->rgt) std::swap(r->lft, r->rgt);
  if (r->top > r->btm) std::swap(r->top, r->btm);
  return r->btm;
}

void nrmlin(lindat* lin) {
  // Whole points are swapped, not just the x values, so the slope survives: (300,0)-(100,50)
  // becomes (100,50)-(300,0). A vertical line is left as it is.
  if (lin->bgn.x > lin->end.x) std::swap(lin->bgn, lin->end);
}

// Each side moves by n, so width and height both grow by 2n; a negative n shrinks the rectangle.
void infrct(lngrct* r, int32_t n) {
  r->lft -= n;
  r->top -= n;
  r->rgt += n;
  r->btm += n;
}

// r is a copy, so ordering and growing it do not reach the caller. Edges count as inside. A
// rectangle without width or height grows by 90 twips on every side: a flat one from (100,500) to
// (900,500) is hit for y from 410 to 590 and x from 10 to 990.
int ptinrct(lngrct r, lngpnt p) {
  nrmrct(&r);
  if (r.btm == r.top || r.rgt == r.lft) infrct(&r, 90);
  return r.lft <= p.x && p.x <= r.rgt && r.top <= p.y && p.y <= r.btm;
}

void suborgpnt(lngpnt* pts, lngrct org, int cnt) {
  for (int i = 0; i < cnt; ++i) {
    pts[i].x -= org.lft;
    pts[i].y -= org.top;
  }
}

void addorgpnt(lngpnt* pts, lngrct org, int cnt) {
  for (int i = 0; i < cnt; ++i) {
    pts[i].x += org.lft;
    pts[i].y += org.top;
  }
}

// Both corners move by the same offset, so the size is kept; org's right and bottom are not used.
void addrctorg(lngrct* r, const lngrct& org) {
  r->lft += org.lft;
  r->rgt += org.lft;
  r->top += org.top;
  r->btm += org.top;
}

// ---- objects ----

void freobj(appctx* app, docobj* obj) {
  // Neither unlinks the object nor frees its children; freobjtre does both before it calls this.
  if (!obj) return;
  if (obj->dat) freobjdat(app, objknd(obj), obj);
  fresiz(app, obj->nam);  // a name that the private record's freeing did not take
  fresiz(app, obj);
}

// Finds the tail through nxt and then frees backwards through prv, so both chains must agree. It
// stops after fst, leaving objects before it alone, and the caller must drop its own pointers to
// the list.
void freobjlst(appctx* app, docobj* fst) {
  if (!fst) return;
  docobj* obj = fst;
  while (obj->nxt) obj = obj->nxt;
  while (obj) {
    docobj* prv = obj->prv;
    freobj(app, obj);
    if (obj == fst) break;
    obj = prv;
  }
}

docobj* unlobj(appctx* app, docobj* obj) {
  // An object without a parent is looked for at the ends of the session's list of variables, whose
  // head and tail are kept in the session. The object's own nxt, prv and par stay set, so they
  // need resetting before it is linked elsewhere.
  if (obj->par) {
    if (obj->par->chd == obj) obj->par->chd = obj->nxt;
  } else if (rptses* ses = app->wnd.actses) {
    if (ses->dathed == obj) ses->dathed = obj->nxt;
    if (ses->dattal == obj) ses->dattal = obj->prv;
  }
  if (obj->nxt) obj->nxt->prv = obj->prv;
  if (obj->prv) obj->prv->nxt = obj->nxt;
  return obj;
}

docobj* fndvarcol(appctx* app, uint16_t colnum) {
  rptses* ses = app->wnd.actses;
  if (!ses) return nullptr;
  // The first variable with this column number wins; entries without a private record are passed
  // over.
  for (docobj* v = ses->dathed; v; v = v->nxt)
    if (v->dat && static_cast<datobj*>(v->dat)->colnum == colnum) return v;
  return nullptr;
}

// ---- hit tests ----

namespace {

lngrct lessorg(lngrct r, rptses* ses) {
  subrctorg(&r, scrorgrct(ses));
  return r;
}

// Zero stands for no tool, whether the table is missing or the index lies beyond its count.
uint16_t curtolid(appctx* app) { return app->toltbl && app->curtol < app->tolcnt ? app->toltbl[app->curtol].id : 0; }

}  // namespace

int fndobjpnt(appctx* app, lngpnt pnt, docobj** obj, lngrct* rct, int elm) {
  rptses* ses = app->wnd.actses;
  *obj = ses && ses->docroot ? ses->docroot->chd : nullptr;
  if (!*obj) return 0;
  lngrct r = (*obj)->rct;
  // The first section is tested out to the page width rather than to its own right edge.
  r.rgt = ses->pagwid;
  *rct = lessorg(r, ses);
  return hittstobj(app, pnt, obj, rct, elm);
}

// Returns 1 with *obj and *rct set to the element hit. A result of 0 still carries information:
// *obj is the section under the point, or null if no section was hit. On entry *rct is the view
// rectangle of the first section, or of the parent when *obj is an element.
int hittstobj(appctx* app, lngpnt pnt, docobj** obj, lngrct* rct, int elm) {
  rptses* ses = app->wnd.actses;
  docobj* cur = *obj;
  if (!cur || !ses) return 0;
  if (objknd(cur) == OBJ_SCT) {
    bool bckedt = (ses->rptflg & RSF_BCKEDT) != 0;
    for (;;) {
      bool bck = objsub(cur) == SCT_BCK;
      // SCT_BCK sections can be hit only while RSF_BCKEDT is set, and the other sections only
      // while it is clear.
      if ((bckedt && bck) || (!bckedt && !bck)) {
        if (ptinrct(*rct, pnt)) {
          *obj = cur;
          if (!cur->chd) return 0;
          *rct = lessorg(cur->rct, ses);
          *obj = cur->chd;
          // This call runs the element part below, with *rct as the section's origin. After a miss
          // *obj is pointed back at the section, so the caller does not receive its first child by
          // mistake.
          if (hittstobj(app, pnt, obj, rct, elm)) return 1;
          *obj = cur;
          return 0;
        }
      }
      cur = cur->nxt;
      if (!cur) {
        *obj = nullptr;
        return 0;
      }
      *rct = lessorg(cur->rct, ses);
      if (curtolid(app) == 1) {
        rct->lft = 0;
        rct->rgt = ses->pagwid;
      }
    }
  }
  // Elements: the one drawn last lies on top, so the walk goes backwards; with
  // SelectTextFirst only the section's text object is tested.
  docobj* par = cur->par;
  // Children are stored relative to the section, so its rectangle is kept as their origin while
  // *rct is free to take the result.
  lngrct parrct = *rct;
  docobj* e = cur;
  if (!(app->wnd.appflg & APF_SELTXT))
    while (e->nxt) e = e->nxt;
  for (; e; e = e->prv) {
    lngrct r = e->rct;
    addrctorg(&r, parrct);
    // hit serves the test alone; the caller receives r, the element's real rectangle.
    lngrct hit = r;
    if (objknd(e) == OBJ_TXT) {
      hit.lft = 0;
      hit.rgt = ses->pagwid;
    } else if (objknd(e) == OBJ_LIN && e->dat) {
      // A line's rectangle may be thinner than its stroke. One 2000 long, 0 high and 40 wide is
      // tested with a height of 40; having an area, it no longer gets the 90 twip margin of
      // ptinrct.
      int16_t w = static_cast<lindat*>(e->dat)->wid;
      if (w > hit.btm - hit.top)
        hit.btm = hit.top + w;
      else if (w > hit.rgt - hit.lft)
        hit.rgt = hit.lft + w;
    }
    if (ptinrct(hit, pnt)) {
      // With elm zero an element hit reports just the section that holds it, and the result stays
      // 0.
      if (!elm) {
        *obj = par;
        return 0;
      }
      *obj = e;
      *rct = r;
      return 1;
    }
  }
  return 0;
}

// ---- sorting ----

namespace {

struct lnkrec {
  lnkrec* nxt;
};

// tal is null exactly when the queue is empty. take needs a record to be there, and reads its link
// before put cuts it on the way into another queue.
struct srtque {
  lnkrec* hed = nullptr;
  lnkrec* tal = nullptr;
  void put(lnkrec* r) {
    r->nxt = nullptr;
    if (tal)
      tal->nxt = r;
    else
      hed = r;
    tal = r;
  }
  lnkrec* take() {
    lnkrec* r = hed;
    hed = r->nxt;
    if (!hed) tal = nullptr;
    return r;
  }
};

}  // namespace

// Merges from the bottom up by relinking the records through four queues, without allocation or
// recursion. For 5,2,4,1 the queues start as 5,4 and 2,1; the first pass makes the runs 2,5 and
// 1,4, and the second gives 1,2,4,5.
void* srtlst(void* fst, srtcmp cmp) {
  if (!fst) return nullptr;
  srtque q[4];
  // Runs of one record, dealt alternately into queues 0 and 1.
  int to = 0;
  for (auto* r = static_cast<lnkrec*>(fst); r;) {
    lnkrec* nxt = r->nxt;
    q[to].put(r);
    to ^= 1;
    r = nxt;
  }
  srtque* in[2] = {&q[0], &q[1]};
  srtque* out[2] = {&q[2], &q[3]};
  unsigned run = 1;
  // An empty second queue means that a single run is left, so a list of one record never enters
  // the loop.
  while (in[1]->hed) {
    *out[0] = {};
    *out[1] = {};
    int o = 0;
    while (in[0]->hed) {
      unsigned n0 = 0, n1 = 0;
      for (;;) {
        // The counters stop each side after run records, so a merge does not reach into the next
        // run of the same queue.
        bool has0 = n0 < run && in[0]->hed;
        bool has1 = n1 < run && in[1]->hed;
        if (!has0 && !has1) break;
        // On equal records the one from in[0] goes first. Its run came earlier in the list, and
        // that keeps the sort stable.
        bool take1 = has1 && (!has0 || cmp(in[0]->hed, in[1]->hed) > 0);
        if (take1) {
          out[o]->put(in[1]->take());
          ++n1;
        } else {
          out[o]->put(in[0]->take());
          ++n0;
        }
      }
      // Merged runs alternate between the two outputs, so the next pass again finds its runs in
      // pairs.
      o ^= 1;
    }
    // Records left in the second input queue after the first ran dry form a last run.
    while (in[1]->hed) out[o]->put(in[1]->take());
    std::swap(in[0], out[0]);
    std::swap(in[1], out[1]);
    run *= 2;
  }
  if (in[0]->tal) in[0]->tal->nxt = nullptr;
  return in[0]->hed;
}

// ---- table styles of equal columns ----

int crecoldef(appctx* app, uint16_t slot, uint16_t n, uint16_t wid, uint16_t gtr, int strict, const char* nam) {
  rptses* ses = app->wnd.actses;
  if (!ses || n < 2 || slot >= COLDEFSLOTS) return 0;
  if (wid == 0) {
    // Shares out the space left after the n - 1 gutters. From 1000 to 10000 with four columns and
    // gutters of 200, 9000 - 600 = 8400 gives 2100 each; a remainder is dropped.
    uint16_t spc = static_cast<uint16_t>(ses->rgtedg - ses->lftmrg - gtr * (n - 1));
    wid = static_cast<uint16_t>(spc / n);
    // 360 twips are a quarter inch. At or below that, a strict call shows a message and fails, and
    // any other call goes on with 180. A width given by the caller skips this test.
    if (wid <= 360) {
      if (strict) {
        dspmsg(app, MSG_EXCL, nullptr, S_MRGCOL);
        return 0;
      }
      wid = 180;
    }
  }
  int32_t x = ses->lftmrg;
  // n columns need n - 1 splits. With a left margin of 1000, a width of 2100 and gutters of 200,
  // the splits fall at 3300, 5600 and 7900.
  for (uint16_t i = 0; i + 1 < n; ++i) {
    x += wid + gtr;
    if (!splcol(app, slot, x, 0)) return 0;
  }
  coldef* cd = ses->coldefs[slot];
  if (!cd) return 0;
  cpystrz(cd->nam, nam ? nam : "", sizeof cd->nam);
  ++ses->coldefcnt;
  // Runs from left to right because setting one width moves the columns after it. Snapping inside
  // setcolwid may leave widths slightly different from wid.
  for (uint16_t i = 0; i < cd->colcnt; ++i) setcolwid(app, slot, i, wid);
  invrctwnd(app, ses->hrlwnd, nullptr, 1);
  invsctara(app, nullptr);
  return 1;
}

void setcolwid(appctx* app, uint16_t sty, uint16_t col, int32_t wid) {
  rptses* ses = app->wnd.actses;
  coldef* cd = ses && sty < COLDEFSLOTS ? ses->coldefs[sty] : nullptr;
  if (!cd || col >= cd->colcnt) return;
  cd->col[col].wid = wid;
  // Each later column starts where the one before it ends, so the order must be ascending; columns
  // to the left stay where they are.
  for (uint16_t i = col + 1; i < cd->colcnt; ++i) cd->col[i].x = colend(cd->col[i - 1]);
  snpcoldef(app, sty);
}

void snpcoldef(appctx* app, uint16_t sty) {
  rptses* ses = app->wnd.actses;
  coldef* cd = ses && sty < COLDEFSLOTS ? ses->coldefs[sty] : nullptr;
  if (!cd || ses->snpstp == 0) return;
  // The middle of each gutter is snapped, not the column's edge, and the width absorbs the change.
  // With x 0, width 1000 and gutter 200 the point is 1100; if it snaps to 1080, the width becomes
  // 980. The next column's x is set before its own turn, and the first column's x never moves.
  for (uint16_t i = 0; i < cd->colcnt; ++i) {
    coldefcol& c = cd->col[i];
    lngpnt p{c.x + c.wid + c.gtr / 2, 0};
    snpptl(app, &p, 4, nullptr);
    c.wid = p.x - c.gtr / 2 - c.x;
    if (i + 1 < cd->colcnt) cd->col[i + 1].x = colend(c);
  }
}
