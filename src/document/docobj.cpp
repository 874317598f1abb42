// Document objects: creation, linking, deletion with their subtrees, the freeing of typed
// records by structure type, and three searches over the active report.
#include "document/docobj.h"

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "engine/engllr.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "output/picimp.h"
#include "shell/mcrdef.h"
#include "win16/module.h"

// ---- creation and linking ----

docobj* alcobj(appctx* app, uint8_t knd) {
  // knd goes into the high byte with a zero low byte, so OBJ_TXT (4) is stored as 0x0400 and
  // objknd gets 4 back by shifting right by 8.
  auto* obj = malobj<docobj>(app);
  if (obj) obj->knd = static_cast<uint16_t>(knd << 8);
  return obj;
}

// The kind plays no part in the allocation; size alone decides it, and a null result goes straight
// back to the caller.
void* alcobjdat(appctx* app, uint8_t, uint16_t size) { return malsiz(app, size); }

// The object comes back unlinked, with flg in the low byte of the kind word: kind 1 with flg 2
// gives 0x0102. On a null return dat has not been freed and is still the caller's.
docobj* creobj(appctx* app, uint8_t knd, uint8_t flg, const lngrct& rct, void* dat) {
  docobj* obj = alcobj(app, knd);
  if (!obj) return nullptr;
  obj->knd |= flg;
  obj->flg &= ~OBF_SEL;
  obj->rct = rct;
  obj->dat = dat;
  return obj;
}

// par must not be null. When creation fails, the parent's list is unchanged and dat stays with the
// caller.
docobj* creobjchd(appctx* app, uint8_t knd, uint8_t flg, const lngrct& rct, void* dat, docobj* par) {
  docobj* obj = creobj(app, knd, flg, rct, dat);
  if (!obj) return nullptr;
  obj->par = par;
  addobjlst(app, &par->chd, obj);
  // Backward walks such as those in hittstobj and freobjlst follow prv, so the previous links are
  // rebuilt from the next links after the append.
  fixobjlnk(app, par->chd);
  return obj;
}

// obj->nxt is not touched, so it should be null on entry; otherwise whatever follows obj is
// appended with it. In an empty list obj becomes the head and its prv keeps its old value.
void addobjlst(appctx*, docobj** hed, docobj* obj) {
  if (!*hed) {
    *hed = obj;
    return;
  }
  docobj* last = *hed;
  while (last->nxt) last = last->nxt;
  last->nxt = obj;
  obj->prv = last;
}

void fixobjlnk(appctx*, docobj* hed) {
  docobj* prv = nullptr;
  for (docobj* obj = hed; obj; obj = obj->nxt) {
    obj->prv = prv;
    prv = obj;
  }
}

rctdat* crerctdat(appctx* app) {
  auto* rd = static_cast<rctdat*>(alcobjdat(app, OBJ_RCT, sizeof(rctdat)));
  if (!rd) return nullptr;
  // 20 twips make one point.
  rd->brdwid = 20;
  rd->clr[0] = 0;
  rd->clr[1] = 0;
  rd->clr[2] = 15;
  rd->sty = 0;
  rd->flg &= ~4;
  return rd;
}

// ---- deleting ----

void delobj(appctx* app, docobj* obj, int dsp) {
  if (!obj) return;
  // The screen work comes before the freeing because it still needs the object's rectangle, flags
  // and links. With dsp zero the subtree goes without any of it.
  if (dsp) {
    rptses* ses = app->wnd.actses;
    if (objknd(obj) == OBJ_SCT) {
      if (ses) {
        ses->lytchg = 1;
        invrctwnd(app, ses->vwwnd, nullptr, 1);
      }
    }
    if (obj->flg & OBF_SEL) delselobj(app, obj);
    if (objknd(obj) != OBJ_SCT) invelmrct(app, obj);
  }
  // freobjtre calls delobj again for each child and passes dsp on, so the steps above are repeated
  // at every level of the subtree.
  freobjtre(app, obj, dsp);
}

void freobjtre(appctx* app, docobj* obj, int dsp) {
  // Children go before their parent: unlobj writes to the parent's chd, and forgettxt reads the
  // section through the text's par. The next link is read first because delobj frees chd.
  for (docobj* chd = obj->chd; chd;) {
    docobj* nxt = chd->nxt;
    delobj(app, chd, dsp);
    chd = nxt;
  }
  unlobj(app, obj);
  freobj(app, obj);
}

namespace {

void fresctdat(appctx* app, docobj* obj) {
  fresiz(app, obj->nam);
  // freobj frees obj->nam once more after the private record is gone, so the pointer has to be
  // null by then.
  obj->nam = nullptr;
  auto* sa = static_cast<sctatr*>(obj->dat);
  for (grpvbl* g = sa->grpvbllst; g;) {
    grpvbl* nxt = g->nxt;
    fresiz(app, g->nam);
    fresiz(app, g);
    g = nxt;
  }
  sa->grpvbllst = nullptr;
  // These two are typed records and may own further blocks, so they go through frerec, which
  // accepts null; ownblk is released as a plain block.
  frerec(app, sa->prtmsg);
  frerec(app, sa->ownrec);
  fresiz(app, sa->ownblk);
}

// The editing state forgets a text that goes: its insertion point, anchor, saved point and
// lines would otherwise point into freed blocks.
void forgettxt(appctx* app, docobj* txt, txtdat* td) {
  txtedt& e = app->edt;
  rptses* ses = app->wnd.actses;
  docobj* sct = txt->par;
  // The null test keeps an idle editing state from matching a text that has no paragraphs.
  if (e.fstpgh && e.fstpgh == td->fstpgh) {
    e.fstpgh = nullptr;
    e.dsp = nullptr;
    e.inspos = e.anchor = {};
  }
  if (sct && e.savobj == sct) {
    e.savobj = nullptr;
    e.savpos = {};
  }
  // The session stores the section being edited, not its text object, so the comparison is with
  // the parent. The editing state is cleared here as well, even if its first paragraph did not
  // match above.
  if (sct && ses && ses->edtobj == sct) {
    ses->edtobj = nullptr;
    ses->curpgh = nullptr;
    ses->savpos = {};
    e.fstpgh = nullptr;
    e.dsp = nullptr;
    e.inspos = e.anchor = {};
  }
}

void fretxtdat(appctx* app, docobj* obj) {
  auto* td = static_cast<txtdat*>(obj->dat);
  // This must run before the paragraphs are freed and td->fstpgh is cleared, because it recognises
  // the text by that pointer.
  forgettxt(app, obj, td);
  frepghlst(app, td->fstpgh);
  td->fstpgh = nullptr;
  if (td->dsp) {
    // The session must not go on pointing at lines that are gone.
    rptses* ses = app->wnd.actses;
    if (ses && ses->newdsp == td->dsp) {
      dspasrt(app, "freeing newdsp", 308, "winutl2");
      ses->newdsp = nullptr;
    }
    // forgettxt may have left this pointer set if neither its paragraph test nor its section test
    // matched, so the lines themselves are compared before they are freed.
    if (app->edt.dsp == td->dsp) app->edt.dsp = nullptr;
    fresiz(app, td->dsp);
    td->dsp = nullptr;
  }
  // The selected ranges belong to the text too.
  for (txtsel* r = td->sel; r;) {
    txtsel* nxt = r->nxt;
    fresiz(app, r);
    r = nxt;
  }
  td->sel = nullptr;
}

void fredatdat(appctx* app, docobj* obj) {
  auto* d = static_cast<datobj*>(obj->dat);
  fresiz(app, d->fml);
  d->fml = nullptr;
  frevbldep(d);
  fresiz(app, d->colnam);
  d->colnam = nullptr;
  fresiz(app, d->tblnam);
  d->tblnam = nullptr;
  frevbldep(d);  // the reference and query lists of its formula
  if (d->vbl) {
    // An engine variable still points here: break the link before the record goes.
    dspasrt(app, "frevbl", 266, "winutl2");
    // Several engine variables can share one record, chained through datobjvbllst. Each loses its
    // back pointer, but the variables themselves are not freed here.
    for (VBL* v = d->vbl; v; v = v->datobjvbllst) v->dat = nullptr;
    d->vbl = nullptr;
  }
  fresiz(app, d->dftprm);
  d->dftprm = nullptr;
  fresiz(app, d->desc);
  d->desc = nullptr;
}

}  // namespace

// knd selects the cast applied to obj->dat, so it must match the record really stored there. Kinds
// without a case, such as lines and rectangles, have just the record itself freed.
void freobjdat(appctx* app, uint8_t knd, docobj* obj) {
  if (!obj->dat) return;
  switch (knd) {
    case OBJ_SCT:
      fresctdat(app, obj);
      break;
    case OBJ_BMP:
      frebmpdat(app, static_cast<bmpdat*>(obj->dat));
      break;
    case OBJ_TXT:
      fretxtdat(app, obj);
      break;
    case OBJ_DAT:
      fredatdat(app, obj);
      break;
    default:
      break;
  }
  fresiz(app, obj->dat);
  obj->dat = nullptr;
}

// The switch relies on rec->typ being right. A new structure type that owns other blocks needs a
// case here, or the default frees the record alone. Neighbouring records are not relinked, so the
// caller takes the record out of its list first.
void frerec(appctx* app, typrec* rec) {
  if (!rec) return;
  switch (rec->typ) {
    case STR_PGH:
      // The paragraph's chain of blocks at fstblk is not followed here; fretxtdat releases
      // paragraphs through frepghlst instead.
      frerec(app, static_cast<pgh*>(rec)->elmvar);
      break;  // its element block
    case STR_TXTBLK:
      fresiz(app, static_cast<txtblk*>(rec)->buf);
      break;
    case STR_VARBLK:
      frevarref(app, static_cast<varblk*>(rec));
      break;
    case STR_QRYCND: {
      auto* r = static_cast<qrycnd*>(rec);
      fresiz(app, r->dsptxt);
      fresiz(app, r->coltxt);
      fresiz(app, r->val);
      break;
    }
    case STR_QRYCOL:
      fresiz(app, static_cast<qrycol*>(rec)->nam);
      break;
    case STR_QRYLNK: {
      auto* r = static_cast<qrylnk*>(rec);
      fresiz(app, r->dsptxt);
      fresiz(app, r->tbl1);
      fresiz(app, r->col1);
      fresiz(app, r->tbl2);
      fresiz(app, r->col2);
      break;
    }
    case STR_QRYORD: {
      auto* r = static_cast<qryord*>(rec);
      fresiz(app, r->colnam);
      fresiz(app, r->tblnam);
      break;
    }
    case STR_QRYTBL: {
      auto* r = static_cast<qrytbl*>(rec);
      fresiz(app, r->nam);
      fresiz(app, r->rsv);
      // Only an index file this process made and recorded is deleted; the flag alone,
      // which a report file can carry, never decides it.
      if (r->idxspc && (r->flg & QTF_IDXCRE)) deltmpfil(app, r->idxspc);
      // The path is freed after the deletion above, which still needs it.
      fresiz(app, r->idxspc);
      fresiz(app, r->tmpidx);
      frelst(app, &r->collst);
      break;
    }
    case STR_FLDMAP: {
      auto* r = static_cast<fldmap*>(rec);
      fresiz(app, r->varnam);
      fresiz(app, r->colnam);
      fresiz(app, r->tblnam);
      break;
    }
    case STR_QRYCEL:
      fresiz(app, static_cast<qrycel*>(rec)->txt);
      break;
    case STR_QRYROW:
      frelst(app, &static_cast<qryrow*>(rec)->cellst);
      break;
    case STR_FLTENT: {
      auto* r = static_cast<fltent*>(rec);
      fresiz(app, r->ext);
      fresiz(app, r->libnam);
      if (r->lib) {
        frelib(r->lib);
        r->lib = nullptr;
      }
      frelst(app, &r->lst);
      break;
    }
    case STR_MCRPRM:
      fresiz(app, static_cast<mcrprm*>(rec)->val);
      break;
    case STR_SUBBLK: {
      auto* r = static_cast<subblk*>(rec);
      fresiz(app, r->filnam);
      // Parameter links have no case of their own in this switch, so the field each one owns is
      // released here before the link. The next link is read first because e is freed within the
      // pass.
      for (typrec* e = r->prmlst.hed; e;) {
        typrec* nxt = e->nxt;
        frerec(app, static_cast<sublnk*>(e)->fld);
        fresiz(app, e);
        e = nxt;
      }
      r->prmlst = {};
      break;
    }
    case STR_NAMNOD:
      fresiz(app, static_cast<namnod*>(rec)->nam);
      break;
    case STR_MCRDEF: {
      auto* r = static_cast<mcrdef*>(rec);
      fresiz(app, r->nam);
      fresiz(app, r->desc);
      fresiz(app, r->src);
      frelst(app, &r->prmlst);
      break;
    }
    default:  // a record that owns nothing beyond itself
      break;
  }
  fresiz(app, rec);
}

// ---- searches over the active report ----

int chkrdgrpt(appctx* app) {
  rptses* ses = app->wnd.actses;
  // Either condition is enough. Without an active session the application's own flag decides
  // alone.
  return app->rdgrpt || (ses && (ses->rptflg & RSF_BUSY));
}

int chkrptsct(appctx* app) {
  // The answer is 1 as soon as one section is not of subkind SCT_BCK. A report holding nothing but
  // SCT_BCK sections counts as having none, as does a missing session or root.
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->docroot) return 0;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt)
    if (objsub(s) != SCT_BCK) return 1;
  return 0;
}

namespace {

// The Body section's first paragraph, or null.
pgh* bdypgh(appctx* app) {
  // Each stage may be absent: the section, its text object or the text's record. Callers get null
  // for any of these and need no checks of their own.
  docobj* bdy = fndsct(app, SCT_BDY, 1);
  if (!bdy) return nullptr;
  docobj* txt = gettxtobj(app, bdy);
  if (!txt || !txt->dat) return nullptr;
  return static_cast<txtdat*>(txt->dat)->fstpgh;
}

varblk* fstvarblk(pgh* p) {
  for (blk* b = p->fstblk; b; b = nxtblk(b))
    if (isvarblk(b)) return asvar(b);
  return nullptr;
}

// The span of a column, relative to the left margin, as 16-bit unsigned values: from its
// x less half the previous column's gutter to its right edge plus half its own.
void colspn(const coldef* cd, uint16_t col, uint16_t* bgn, uint16_t* end) {
  const coldefcol& c = cd->col[col];
  uint16_t b = static_cast<uint16_t>(c.x);
  if (col > 0) b = static_cast<uint16_t>(b - cd->col[col - 1].gtr / 2);
  *bgn = b;
  *end = static_cast<uint16_t>(b + c.wid + c.gtr / 2);
}

}  // namespace

// Searches the unbroken run of paragraphs in style sty that opens the body, and ends at the first
// paragraph of another style. The first paragraph found in column col decides: if it has no
// variable the result is null, and later rows are not tried.
varblk* fndcelvar(appctx* app, uint16_t sty, uint16_t col) {
  pgh* p = bdypgh(app);
  if (!p || p->coldefidx != sty) return nullptr;
  while (p && p->coldefidx == sty && p->colidx != col) p = nxtpgh(p);
  // The loop can end by running out of paragraphs, by leaving the style or by finding the column,
  // so the conditions are tested again before p is used.
  if (!p || p->coldefidx != sty || p->colidx != col) return nullptr;
  return fstvarblk(p);
}

// Matches by position rather than by style and column number, so a variable is also found in
// another table style whose column overlaps the given one.
varblk* fndcolvar(appctx* app, uint16_t sty, uint16_t col) {
  rptses* ses = app->wnd.actses;
  if (!ses || sty >= COLDEFSLOTS || !ses->coldefs[sty] || col >= ses->coldefs[sty]->colcnt) return nullptr;
  uint16_t tb, te;
  colspn(ses->coldefs[sty], col, &tb, &te);
  for (pgh* p = bdypgh(app); p; p = nxtpgh(p)) {
    // Index 0 marks a paragraph outside any table style; it and out-of-range indexes are skipped
    // before they can address coldefs.
    if (p->coldefidx == 0 || p->coldefidx >= COLDEFSLOTS) continue;
    const coldef* cd = ses->coldefs[p->coldefidx];
    if (!cd || p->colidx >= cd->colcnt) continue;
    uint16_t cb, ce;
    colspn(cd, p->colidx, &cb, &ce);
    // Tests whether either edge of the candidate lies inside the target. For a target of 1000 to
    // 2000, a column of 1500 to 2500 matches by its start, while one of 2000 to 3000 does not,
    // since touching edges do not count.
    bool ovl = (cb >= tb && cb < te) || (ce > tb && ce <= te);
    if (!ovl) continue;
    // An overlapping paragraph without a variable does not end the search.
    if (varblk* v = fstvarblk(p)) return v;
  }
  return nullptr;
}

// The handle must not be used afterwards, which is why frerec clears its copy right after the
// call.
void frelib(win::HMODULE lib) { win::FreeLibrary(lib); }
