// The selection list and the paragraph-format copies.
#include "document/qlwsel.h"

#include "base/winfnt.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "output/twpcrd.h"
#include "output/txtedt.h"
#include "output/wintxt.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/window.h"

// A square of 90 units centred on a point of the rectangle: 0 to 3 are the middles of the top,
// bottom, right and left sides, 4 to 7 the top right, top left, bottom right and bottom left
// corners. For a rectangle from 0,0 to 1000,500, handle 2 runs from 955,205 to 1045,295.
lngrct gethdlrct(const lngrct& r, int idx) {
  int32_t cx = r.lft + (r.rgt - r.lft) / 2, cy = r.top + (r.btm - r.top) / 2;
  int32_t x = 0, y = 0;
  switch (idx) {
    case 0:
      x = cx - 45;
      y = r.top - 45;
      break;
    case 1:
      x = cx - 45;
      y = r.btm - 45;
      break;
    case 2:
      x = r.rgt - 45;
      y = cy - 45;
      break;
    case 3:
      x = r.lft - 45;
      y = cy - 45;
      break;
    case 4:
      x = r.rgt - 45;
      y = r.top - 45;
      break;
    case 5:
      x = r.lft - 45;
      y = r.top - 45;
      break;
    case 6:
      x = r.rgt - 45;
      y = r.btm - 45;
      break;
    default:
      x = r.lft - 45;
      y = r.btm - 45;
      break;
  }
  return {x, y, x + 90, y + 90};
}

// ---- handles ----

namespace {

// The handles of a selected object from its rectangle (view coordinates).
void sethdl(rptses* ses, docobj* obj, objsel* os) {
  // The object's rectangle is relative to its parent, so the parent's origin is added before the
  // scroll origin is taken off.
  lngrct r = obj->rct;
  if (obj->par) addrctorg(&r, obj->par->rct);
  subrctorg(&r, scrorgrct(ses));
  os->hdlcnt = 0;
  switch (objknd(obj)) {
    case OBJ_BMP:
    case OBJ_RCT:
      for (int i = 0; i < 8; ++i) os->hdl[i] = gethdlrct(r, i);
      os->hdlcnt = 8;
      break;
    case OBJ_LIN: {
      auto* ld = static_cast<const lindat*>(obj->dat);
      // A line needs only its two ends. When it runs downwards they are the top left and bottom
      // right corners, otherwise the bottom left and top right ones. Handle 0 is thus at the left
      // edge and handle 1 at the right.
      bool down = ld && ld->end.y > ld->bgn.y;
      os->hdl[0] = gethdlrct(r, down ? 5 : 7);
      os->hdl[1] = gethdlrct(r, down ? 6 : 4);
      os->hdlcnt = 2;
      break;
    }
    default:
      break;
  }
}

// Each handle as a black square.
void drwhdl(win::HDC hdc, const objsel* os) {
  if (!hdc) return;
  win::HBRUSH brush = win::GetStockBrush(win::BLACK_BRUSH);
  for (uint16_t i = 0; i < os->hdlcnt; ++i) {
    const lngrct& h = os->hdl[i];
    win::RECT rc{static_cast<int>(h.lft), static_cast<int>(h.top), static_cast<int>(h.rgt), static_cast<int>(h.btm)};
    win::FillRect(hdc, &rc, brush);
  }
}

// A selection node is an object of its own that points to the selected one through chd, so the
// search compares chd. Null when obj is not selected.
docobj* fndselnod(rptses* ses, const docobj* obj) {
  docobj* nod = ses ? ses->sellst : nullptr;
  while (nod && nod->chd != obj) nod = nod->nxt;
  return nod;
}

}  // namespace

// Puts obj on the selection list under a new node and returns the node, or null when memory runs
// out, with obj left unmarked. A section becomes the active text instead of getting handles; other
// objects have theirs computed and, given a device context, drawn.
docobj* addselobj(appctx* app, win::HDC hdc, docobj* obj) {
  rptses* ses = app->wnd.actses;
  if (!ses) return nullptr;
  docobj* nod = alcobj(app, OBJ_SEL);
  if (!nod) return nullptr;
  auto* os = static_cast<objsel*>(alcobjdat(app, OBJ_SEL, sizeof(objsel)));
  if (!os) {
    fresiz(app, nod);
    return nullptr;
  }
  nod->dat = os;
  nod->chd = obj;
  addobjlst(app, &ses->sellst, nod);
  obj->flg |= OBF_SEL;
  if (objknd(obj) == OBJ_SCT) {
    settxtobjact(app, obj);
    updfmtbar(app);
  } else {
    sethdl(ses, obj, os);
    drwhdl(hdc, os);
  }
  if (app->wnd.frmwnd) win::SetFocus(app->wnd.frmwnd);
  return nod;
}

// Undoes addselobj and also frees what exists only for the selection: the ranges of a text object
// and, for a column, the object itself. A caller must not touch a column object after this.
void delselobj(appctx* app, docobj* obj) {
  if (!obj || !(obj->flg & OBF_SEL)) return;
  obj->flg &= ~OBF_SEL;
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  docobj* nod = ses->sellst;
  while (nod && nod->chd != obj) nod = nod->nxt;
  if (!nod) return;
  if (objknd(obj) == OBJ_TXT && obj->dat) {
    auto* td = static_cast<txtdat*>(obj->dat);
    for (txtsel* r = td->sel; r;) {
      txtsel* nxt = r->nxt;
      fresiz(app, r);
      r = nxt;
    }
    td->sel = nullptr;
  }
  // The node is taken out of the list before it is freed, and the list head moves on when the node
  // was the first.
  if (ses->sellst == nod) ses->sellst = nod->nxt;
  if (nod->nxt) nod->nxt->prv = nod->prv;
  if (nod->prv) nod->prv->nxt = nod->nxt;
  fresiz(app, nod->dat);
  fresiz(app, nod);
  if (objknd(obj) == OBJ_COL) {
    // A column object stands for a column of a table style: its rectangle's left value holds the
    // style's index and its kind's low byte the column. The index is checked against both tables
    // before the column's mark is cleared.
    uint16_t sty = static_cast<uint16_t>(obj->rct.lft);
    coldef* cd = sty < COLDEFSLOTS ? ses->coldefs[sty] : nullptr;
    if (cd && objsub(obj) < cd->colcnt) cd->col[objsub(obj)].flg &= ~CDF_SEL;
    fresiz(app, obj);
  }
}

// Takes nodes from the head until the list is empty. Buttons showing a mixed state are reset
// first, while there is still a selection to reset them for.
void clrsel(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (ses && ses->sellst) rstfmtbtn(app);
  while (ses && ses->sellst) {
    docobj* nod = ses->sellst;
    docobj* obj = nod->chd;
    if (obj && (obj->flg & OBF_SEL)) {
      delselobj(app, obj);
    } else {  // a node whose object lost its mark: drop it alone
      ses->sellst = nod->nxt;
      if (nod->nxt) nod->nxt->prv = nullptr;
      fresiz(app, nod->dat);
      fresiz(app, nod);
    }
  }
}

// Looks at the first selected object only; 0 when nothing is selected.
uint8_t getselknd(appctx* app) {
  rptses* ses = app->wnd.actses;
  return ses && ses->sellst && ses->sellst->chd ? objknd(ses->sellst->chd) : 0;
}

// Sets or removes a paragraph's element variable and keeps the use counts in step. Returns 0 when
// memory runs out, with the paragraph unchanged.
int setelmpgh(appctx* app, pgh* p, datobj* var) {
  if (!var) {
    frerec(app, p->elmvar);
    p->elmvar = nullptr;
    return 1;
  }
  varblk* e = p->elmvar;
  if (!e) {
    e = crestrsiz<varblk>(app, STR_VARBLK);
    if (!e) return 0;
    e->par = p;
    e->lin = -1;
    p->elmvar = e;
  } else if (e->var && e->var->usecnt > 0) {
    // The old variable gives up its use before the new one gains one, so setting the same variable
    // again leaves its count as it was.
    --e->var->usecnt;
  }
  e->fldflg |= FLD_ELM;
  e->var = var;
  cpystrz(e->pic, var->pic, sizeof e->pic);
  e->fmtnum = var->fmtnum;
  ++var->usecnt;
  return 1;
}

// Copies the look of a paragraph but not its text or its table style and column, so a table cell
// stays in its column. Returns 0 when memory runs out; the plain settings have been copied by
// then.
int cpypghfmt(appctx* app, pgh* to, const pgh* from) {
  to->aln = from->aln;
  to->linspc = from->linspc;
  to->brdflg = from->brdflg;
  to->brdwid = from->brdwid;
  to->brdspc = from->brdspc;
  // Only the PGF_NOBLK bit comes from the source; the target's other flags stay.
  to->flg = static_cast<uint16_t>((to->flg & ~PGF_NOBLK) | (from->flg & PGF_NOBLK));
  if (!setelmpgh(app, to, from->elmvar ? from->elmvar->var : nullptr)) return 0;
  // The value's text is copied into a node of its own, and only when the target has none yet. This
  // has to follow setelmpgh, which creates the target's element variable.
  if (from->elmvar && from->elmvar->val && to->elmvar && !to->elmvar->val) {
    to->elmvar->val = cretxtnod(app, from->elmvar->val->txt);
    if (!to->elmvar->val) return 0;
  }
  return 1;
}

void drwselhdl(appctx* app, win::HDC hdc, docobj* obj) {
  rptses* ses = app->wnd.actses;
  docobj* nod = fndselnod(ses, obj);
  if (!nod) {
    dspasrt(app, "Failed to find objsel.", 313, "qlwsel");
    return;
  }
  auto* os = static_cast<objsel*>(nod->dat);
  // The handles are computed afresh, because the stored ones are in view coordinates and are out
  // of date once the object or the view has moved.
  sethdl(ses, obj, os);
  drwhdl(hdc, os);
}

// Searches the selection list in order and stops at the first handle under the point. *hdl is set
// only when 1 is returned.
int fndselhdl(appctx* app, int32_t x, int32_t y, int* hdl) {
  rptses* ses = app->wnd.actses;
  for (docobj* nod = ses ? ses->sellst : nullptr; nod; nod = nod->nxt) {
    auto* os = static_cast<const objsel*>(nod->dat);
    bool lin = nod->chd && objknd(nod->chd) == OBJ_LIN;
    for (uint16_t i = 0; os && i < os->hdlcnt; ++i)
      if (ptinrct(os->hdl[i], {x, y})) {
        *hdl = lin ? 5 + i : i;
        return 1;
      }
  }
  return 0;
}

// ---- the common format of what is selected ----

namespace {

// What getselfmt gathers.
struct selfmt {
  char fac[32] = {};
  // -1 stands for sizes that differ, or for no font met at all; the weight below works the same
  // way.
  int32_t siz = -1;
  // Besides italic and underline this holds the marks for mixed values: 8 for weight, 0x10 for
  // italic, 0x20 for underline.
  uint16_t flg = 0;
  int32_t wgt = -1;
  // 0 to 3 are alignments; 4 means mixed or none.
  uint16_t aln = 4;
  bool fnt = false;  // a font has been met
  bool pgh = false;  // a paragraph has been met
};

// The first font fills the record and each later one can only turn values into mixed. An italic
// block followed by a plain one clears the italic bit and sets 0x10. An index outside the font
// table is ignored.
void mrgfntatr(appctx* app, selfmt& f, uint16_t idx) {
  if (idx >= FNTMAX) return;
  const fntent& e = app->fnttbl[idx];
  if (!f.fnt) {
    f.fnt = true;
    cpystrz(f.fac, e.reqfac, sizeof f.fac);
    f.siz = e.pts;
    f.flg = static_cast<uint16_t>(e.flg & (FNF_ITALIC | FNF_UNDER));
    f.wgt = e.weight;
    return;
  }
  if (f.siz != e.pts) f.siz = -1;
  if (f.wgt != e.weight) {
    f.wgt = -1;
    f.flg |= 8;
  }
  if (cmpstr(f.fac, e.reqfac) != 0) f.fac[0] = 0;
  if ((f.flg & FNF_ITALIC) != (e.flg & FNF_ITALIC) && !(f.flg & 0x10))
    f.flg = static_cast<uint16_t>((f.flg & ~FNF_ITALIC) | 0x10);
  if ((f.flg & FNF_UNDER) != (e.flg & FNF_UNDER) && !(f.flg & 0x20))
    f.flg = static_cast<uint16_t>((f.flg & ~FNF_UNDER) | 0x20);
}

// Only the low byte of the alignment word is the alignment. Once it is 4 it stays 4, since a later
// paragraph's own value does not match it.
void mrgaln(selfmt& f, const pgh* p) {
  uint16_t a = p->aln & 0xFF;
  if (!f.pgh) {
    f.pgh = true;
    f.aln = a;
  } else if (f.aln != a) {
    f.aln = 4;
  }
}

void mrgpgh(appctx* app, selfmt& f, const pgh* p) {
  mrgaln(f, p);
  for (const blk* b = p->fstblk; b; b = nxtblk(b)) mrgfntatr(app, f, b->fntidx);
}

pgh* txtof(appctx* app, docobj* sct) {
  docobj* t = gettxtobj(app, sct);
  return t ? static_cast<txtdat*>(t->dat)->fstpgh : nullptr;
}

// The column pseudo-object's style and column.
uint16_t colsty(const docobj* c) { return static_cast<uint16_t>(c->rct.lft & 0xFFFF); }
uint16_t colnum(const docobj* c) { return objsub(c); }

// Every paragraph of a column of a table style, in every section.
template <class F>
void forcolpgh(appctx* app, rptses* ses, const docobj* col, F f) {
  for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s; s = s->nxt)
    for (pgh* p = txtof(app, s); p; p = nxtpgh(p))
      if (p->coldefidx == colsty(col) && p->colidx == colnum(col)) f(s, p);
}

// The same with a change to each paragraph; every section changed is laid out again.
template <class F>
void forcolrel(appctx* app, rptses* ses, const docobj* col, F f) {
  // Paragraphs come section by section, so a section is laid out only when the walk has moved on
  // to the next one. Each changed section is thus laid out once, and not while its paragraphs are
  // still being visited; the last one follows after the walk.
  docobj* last = nullptr;
  forcolpgh(app, ses, col, [&](docobj* s, pgh* p) {
    f(p);
    if (s != last && last) updobjtxt(app, last);
    last = s;
  });
  if (last) updobjtxt(app, last);
}

// Every selected object, the report marked changed for each.
template <class F>
void forselchg(rptses* ses, F f) {
  // The next node is read after f has run, so f must not take the current object off the selection
  // list.
  for (docobj* nod = ses->sellst; nod; nod = nod->nxt) {
    if (!nod->chd) continue;
    ses->rptflg |= RSF_CHANGED;
    f(nod->chd);
  }
}

void tolsts(appctx* app, uint16_t id, uint16_t sts) {
  for (uint16_t i = 0; i < app->tolcnt && app->toltbl; ++i)
    if (app->toltbl[i].id == id) app->toltbl[i].sts = sts;
}

}  // namespace

// The paragraph that stands for the first selected object: a section's first, the one where a text
// object's first range begins, or the first one found in a column. Null for other kinds and for an
// empty selection.
pgh* getselpgh(appctx* app) {
  rptses* ses = app->wnd.actses;
  docobj* obj = ses && ses->sellst ? ses->sellst->chd : nullptr;
  if (!obj) return nullptr;
  switch (objknd(obj)) {
    case OBJ_SCT:
      return txtof(app, obj);
    case OBJ_TXT: {
      const txtsel* r = static_cast<txtdat*>(obj->dat)->sel;
      return r && r->bgn.blk ? r->bgn.blk->par : nullptr;
    }
    case OBJ_COL: {
      // The table style is taken from the current paragraph, not from the column object, so
      // without a current paragraph nothing is found.
      pgh* cur = ses->curpgh;
      for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s; s = s->nxt)
        for (pgh* p = txtof(app, s); p; p = nxtpgh(p))
          if (cur && p->coldefidx == cur->coldefidx && p->colidx == colnum(obj)) return p;
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// Merges the fonts and alignments of the selection into one answer. face must have room for 32
// bytes. Where values differ, face is empty, size and weight are -1 and the alignment is 4; an
// empty selection gives the same values, with no flags set.
void getselfmt(appctx* app, char* face, int32_t* size, uint16_t* flags, int32_t* weight, uint16_t* aln) {
  rptses* ses = app->wnd.actses;
  selfmt f;
  for (docobj* nod = ses ? ses->sellst : nullptr; nod; nod = nod->nxt) {
    docobj* obj = nod->chd;
    if (!obj) continue;
    switch (objknd(obj)) {
      case OBJ_SCT:
        for (pgh* p = txtof(app, obj); p; p = nxtpgh(p)) mrgpgh(app, f, p);
        break;
      case OBJ_TXT:
        for (const txtsel* r = static_cast<txtdat*>(obj->dat)->sel; r; r = r->nxt) {
          f = selfmt{};  // the range's first block counts as the first one met
          blk* b = r->bgn.blk;
          // A range that begins at the end of a text block covers none of its characters. With a
          // block of length 5 and a start offset of 5, the next block of the paragraph is the
          // first to count.
          if (istxtblk(b) && r->bgn.off >= astxt(b)->len && nxtblk(b)) b = nxtblk(b);
          for (; b; b = getnxtblk(b)) {
            mrgaln(f, b->par);
            mrgfntatr(app, f, b->fntidx);
            if (b == r->end.blk) break;
          }
        }
        break;
      case OBJ_COL:
        forcolpgh(app, ses, obj, [&](docobj*, pgh* p) { mrgpgh(app, f, p); });
        break;
      default:
        break;
    }
  }
  cpystrz(face, f.fac, 32);
  *size = f.siz;
  *flags = f.flg;
  *weight = f.wgt;
  *aln = f.aln;
}

// Shows the merged format on the tool buttons and returns the alignment. Without a tool bar or a
// selection, the alignment shown last is returned and no button changes.
uint16_t updfmtbar(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!(app->appopt & APO_TOOLBAR) || !ses || !ses->sellst) return app->edt.shwaln;
  char face[32];
  int32_t siz, wgt;
  uint16_t flg, aln;
  getselfmt(app, face, &siz, &flg, &wgt, &aln);
  app->edt.fntboxidx = 0;
  // State 1 means the format holds throughout, 3 that it is mixed, 0 that it is off. A uniform
  // weight other than 700 therefore gives 0.
  tolsts(app, 16, wgt == 700 ? 1 : (flg & 8) ? 3 : 0);
  tolsts(app, 17, (flg & FNF_ITALIC) ? 1 : (flg & 0x10) ? 3 : 0);
  tolsts(app, 18, (flg & FNF_UNDER) ? 1 : (flg & 0x20) ? 3 : 0);
  // Button ids indexed by alignment: 2 belongs to button 13. All four are set to 0, or to 3 when
  // mixed, before the matching one gets 1, and the test below keeps the mixed value 4 from
  // indexing past the table.
  static const uint16_t alnbtn[] = {12, 14, 13, 15};
  for (uint16_t id : alnbtn) tolsts(app, id, aln == 4 ? 3 : 0);
  if (aln < 4) tolsts(app, alnbtn[aln], 1);
  app->edt.shwaln = aln;
  return aln;
}

// Only buttons in the mixed state 3 go back to 0; a button in state 1 keeps it.
void rstfmtbtn(appctx* app) {
  for (uint16_t id : {16, 17, 18, 12, 14, 13, 15})
    for (uint16_t i = 0; i < app->tolcnt && app->toltbl; ++i)
      if (app->toltbl[i].id == id && app->toltbl[i].sts == 3) app->toltbl[i].sts = 0;
}

// ---- changing the format of what is selected ----

uint16_t chgfntidx(appctx* app, uint16_t idx, int op, const char* face, uint16_t size, uint16_t flags,
                   uint16_t weight) {
  // The entry's present values are the starting point and op says which of them are replaced, so
  // op 1 with size 12 looks up the same face, flags and weight at 12. An index outside the table
  // starts from entry 0.
  const fntent& e = app->fnttbl[idx < FNTMAX ? idx : 0];
  char fac[32];
  cpystrz(fac, e.reqfac, sizeof fac);
  uint16_t siz = e.pts, flg = e.flg, wgt = e.weight;
  if (op == 0 || op == 5 || op == 7) cpystrz(fac, face ? face : "", sizeof fac);
  if (op == 1 || op == 5 || op == 7) siz = size;
  if (op == 2 || op == 5 || op == 7) flg = flags;
  if (op == 3 || op == 5 || op == 7) wgt = weight;
  return fndfnt(app, fac, siz, flg, wgt);
}

namespace {

// One format change. op 0 to 3 change the face, size, flags or weight, 5 all four, 6 the paragraph
// alignment, and 7 all four and the colour.
struct fmtop {
  int op;
  const char* face;
  uint16_t size, flags, weight, aln, clr;
};

void setblkfmt(appctx* app, const fmtop& o, blk* b) {
  b->fntidx = chgfntidx(app, b->fntidx, o.op, o.face, o.size, o.flags, o.weight);
  if (o.op == 7) b->clr = o.clr;
}

void setpghfmt(appctx* app, const fmtop& o, pgh* p) {
  if (o.op == 6) {
    // The high byte of the alignment word is kept: 0x0102 set to alignment 0 becomes 0x0100.
    p->aln = static_cast<uint16_t>((p->aln & 0xFF00) | (o.aln & 0xFF));
    return;
  }
  for (blk* b = p->fstblk; b; b = nxtblk(b)) setblkfmt(app, o, b);
}

// Splits text block t at offset n: the characters from n on move into a new block after
// it, in font fnt and colour clr. The new block, or null (after the message).
txtblk* splblk(appctx* app, txtblk* t, uint16_t n, uint16_t fnt, uint16_t clr) {
  if (n > t->len) {
    dspmsg(app, MSG_STOP, nullptr, S_NEGBLK);
    return nullptr;
  }
  uint16_t mov = static_cast<uint16_t>(t->len - n);
  // A split at the very end moves no characters, yet the new block is still asked for with a
  // length of at least 1.
  txtblk* nb = cretxtblk(app, t->par, t, mov ? mov : 1);
  txtpos at{t, n};
  if (!nb || !movblktxt(app, t, nb, &at)) {
    // A block that did not receive its characters is taken out again, so no stray block stays in
    // the paragraph.
    if (nb) delblk(app, nb);
    dspmsg(app, MSG_EXCL, nullptr, S_MEMSETFNT);
    return nullptr;
  }
  nb->fntidx = fnt;
  nb->clr = clr;
  return nb;
}

// The format change over the selected ranges of a text object.
void setrngfmt(appctx* app, const fmtop& o, docobj* txt) {
  auto* td = static_cast<txtdat*>(txt->dat);
  for (txtsel* r = td->sel; r; r = r->nxt) {
    blk* b = r->bgn.blk;
    // Where the range enters the current block: the start offset in the first block, 0 in the
    // later ones.
    uint16_t entoff = r->bgn.off;
    while (b) {
      bool isend = b == r->end.blk;
      if (o.op == 6) {
        b->par->aln = static_cast<uint16_t>((b->par->aln & 0xFF00) | (o.aln & 0xFF));
      } else if (!istxtblk(b)) {
        // A range that ends at offset 0 of a field does not include the field.
        if (!(isend && r->end.off == 0)) setblkfmt(app, o, b);
      } else {
        txtblk* t = astxt(b);
        uint16_t oldfnt = t->fntidx, oldclr = t->clr;
        uint16_t newfnt = chgfntidx(app, oldfnt, o.op, o.face, o.size, o.flags, o.weight);
        uint16_t newclr = o.op == 7 ? o.clr : oldclr;
        // The tail is split off before the front, so the start offset still holds. For eight
        // characters with 2 to 5 selected, the split at 5 leaves blocks of 5 and 3; the split at 2
        // then leaves 2 and 3. The middle block gets the new font, and the range becomes 0 to 3 in
        // it.
        if (isend && r->end.off < t->len) {
          // The characters after the range keep their font.
          if (!splblk(app, t, r->end.off, oldfnt, oldclr)) return;
        }
        if (entoff == 0) {
          t->fntidx = newfnt;
          t->clr = newclr;
        } else if (entoff < t->len || (isend && entoff < r->end.off)) {
          txtblk* nb = splblk(app, t, entoff, newfnt, newclr);
          if (!nb) return;
          // This has to be read before the range's ends are rewritten, or the test would compare
          // against the new block.
          bool endin = r->end.blk == t;
          r->bgn = {nb, 0};
          if (endin) r->end = {nb, static_cast<uint16_t>(r->end.off - entoff)};
          // The walk goes on from the new block; going on from the old one would visit the new
          // block again as the next.
          b = nb;
          isend = endin;
        }
      }
      if (isend) break;
      entoff = 0;
      blk* n = getnxtblk(b);
      if (!n) {
        // The range runs past the end of the text.
        const char* tag = lodresstr(app, S_SELEND);
        wrtlogf(app, "*** %s\n", tag);
        dmptxt(app, td->fstpgh);
        wrtlogf(app, "Selection begin: %x:%x %d   end: %x:%x %d\n", 0, 0, static_cast<int>(r->bgn.off), 0, 0,
                static_cast<int>(r->end.off));
        dspasrt(app, tag, 1040, "qlwsel");
        return;
      }
      b = n;
    }
  }
}

}  // namespace

// Applies one change to each selected object, lays out the text affected and returns the alignment
// from updfmtbar. RSF_NOUPD is set throughout the work and given back its earlier value, so a
// caller that had set it finds it still set.
uint16_t setselfmt(appctx* app, int op, const char* face, uint16_t size, uint16_t flags, uint16_t weight, uint16_t aln,
                   uint16_t clr) {
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  fmtop o{op, face, size, flags, weight, aln, clr};
  docobj* edt = ses->edtobj;
  txtpos ip = app->edt.inspos;
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  bool txtsel = false;
  forselchg(ses, [&](docobj* obj) {
    switch (objknd(obj)) {
      case OBJ_SCT:
        for (pgh* p = txtof(app, obj); p; p = nxtpgh(p)) setpghfmt(app, o, p);
        updobjtxt(app, obj);
        break;
      case OBJ_TXT:
        txtsel = true;
        setrngfmt(app, o, obj);
        if (ses->edtobj) {
          updobjtxt(app, ses->edtobj);
          invsctara(app, ses->edtobj);
        }
        break;
      case OBJ_COL:
        forcolrel(app, ses, obj, [&](pgh* p) { setpghfmt(app, o, p); });
        invsctara(app, nullptr);
        break;
      default:
        break;
    }
  });
  // The saved insertion position is put back only when no text range was selected. setrngfmt may
  // have split blocks, after which the saved offset could lie past the end of its block.
  if (!txtsel && edt) {
    settxtobjact(app, edt);
    app->edt.inspos = ip;
    setcurpgh(app, 0);
    updtxtcur(app);
    invsctara(app, edt);
  }
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
  return updfmtbar(app);
}

// Gives the selected paragraphs the format of tpl and the element variable var, which may differ
// from tpl's own; a null var removes theirs. The insertion position is saved and put back, since
// no block is split here.
void setselpgh(appctx* app, pgh* tpl, datobj* var) {
  rptses* ses = app->wnd.actses;
  if (!ses || !tpl) return;
  docobj* edt = ses->edtobj;
  txtpos ip = app->edt.inspos;
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  auto cpy = [&](pgh* p) {
    // The template may itself lie in the selection and has nothing to take from itself.
    if (p == tpl) return;
    cpypghfmt(app, p, tpl);
    p->flg = static_cast<uint16_t>((p->flg & ~PGF_NOBLK) | (tpl->flg & PGF_NOBLK));
    if (var != (tpl->elmvar ? tpl->elmvar->var : nullptr)) setelmpgh(app, p, var);
  };
  forselchg(ses, [&](docobj* obj) {
    switch (objknd(obj)) {
      case OBJ_SCT:
        for (pgh* p = txtof(app, obj); p; p = nxtpgh(p)) cpy(p);
        updobjtxt(app, obj);
        break;
      case OBJ_TXT:
        for (txtsel* r = static_cast<txtdat*>(obj->dat)->sel; r; r = r->nxt) {
          // A paragraph's blocks follow one another, so remembering the last paragraph is enough
          // to format each once for the range.
          pgh* lst = nullptr;
          for (blk* b = r->bgn.blk; b; b = getnxtblk(b)) {
            if (b->par != lst) cpy(b->par);
            lst = b->par;
            if (b == r->end.blk) break;
          }
        }
        if (ses->edtobj) updobjtxt(app, ses->edtobj);
        break;
      case OBJ_COL:
        forcolrel(app, ses, obj, cpy);
        break;
      default:
        break;
    }
  });
  if (edt) {
    settxtobjact(app, edt);
    app->edt.inspos = ip;
  }
  updtxtcur(app);
  invsctara(app, nullptr);
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
}

// Settles whether the first range counts as a table selection. It is assumed to; a range with
// TSF_ROWS loses the mark as soon as one of its paragraphs has no table style. Both flags are then
// copied to the text record, whose other flags stay.
void updseltbl(appctx* app, void*, txtdat* td) {
  txtsel* r = td ? td->sel : nullptr;
  if (!r) return;
  r->flg |= TSF_TBL;
  if ((r->flg & TSF_ROWS) && r->bgn.blk && r->end.blk) {
    for (pgh* p = r->bgn.blk->par; p; p = nxtpgh(p)) {
      if (p->coldefidx == 0) {
        r->flg &= ~TSF_TBL;
        break;
      }
      if (p == r->end.blk->par) break;
    }
  }
  td->flg = static_cast<uint16_t>((td->flg & ~(TSF_ROWS | TSF_TBL)) | (r->flg & (TSF_ROWS | TSF_TBL)));
  updfmtbar(app);
}

// Ends a mouse selection. A drag that ended where it began was a plain click and drops the
// selection; otherwise the new range is checked for table rows. The drag object is cleared either
// way.
void endtxtsel(appctx* app) {
  docobj* obj = app->edt.drgobj;
  if (obj && objknd(obj) == OBJ_TXT) {
    auto* td = static_cast<txtdat*>(obj->dat);
    if (app->edt.drgbgn.x == app->edt.drgend.x && app->edt.drgbgn.y == app->edt.drgend.y) {
      for (txtsel* r = td->sel; r;) {
        txtsel* n = r->nxt;
        fresiz(app, r);
        r = n;
      }
      // The list must be empty before clrsel, which frees a selected text's ranges through
      // delselobj and would otherwise free these a second time.
      td->sel = nullptr;
      clrsel(app);
      if (app->wnd.frmwnd) win::SetFocus(app->wnd.frmwnd);
    } else {
      updseltbl(app, nullptr, td);
    }
  }
  app->edt.drgobj = nullptr;
}
