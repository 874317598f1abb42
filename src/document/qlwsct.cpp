// Sections: creation, naming, the order of the section list, stacking, sizing, the band
// table of the design view, and the design view's questions about sections.
#include "document/qlwsct.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "output/twpcrd.h"
#include "output/txtedt.h"
#include "shell/windlgut.h"

namespace {

rptses* actses(appctx* app) { return app->wnd.actses; }

// laysct sets the document height to the lowest section bottom plus the bottom margin, starting
// from the bottom margin line, so the two heights are equal exactly when no section reaches below
// that line.
bool onepag(const rptses* ses) { return ses->dochgt == ses->paghgt; }

}  // namespace

namespace {

// The line height of the base font, font-table entry 1: its cell height and leading.
int32_t bashgt(appctx* app) {
  const fntent& f = app->fnttbl[1];
  return f.cellhgt + f.extlead;
}

}  // namespace

// Command minus 500 is the section kind, so 503 makes a group header and 507 a page footer. The
// new section is linked, sorted into place, stacked and made the active text. Null is returned
// when the command is out of range or memory runs out.
docobj* cresctcmd(appctx* app, uint16_t cmd, int grplvl) {
  rptses* ses = actses(app);
  if (!ses || !ses->docroot) return nullptr;
  ses->rptflg |= RSF_CHANGED;
  clrsel(app);
  if (cmd < 500 || cmd > 507) return nullptr;
  auto knd = static_cast<uint8_t>(cmd - 500);
  docobj* sct = cresct(app, knd, grplvl);
  if (!sct) return nullptr;
  if (!lnksct(app, ses->docroot, sct)) {
    freobjtre(app, sct, 0);  // never linked: nothing else points at it
    return nullptr;
  }
  if (!initxtobj(app, sct)) return nullptr;
  // The sort comes before laysct, which stacks the sections in list order and reads each one's
  // prv, so both the order and the back links must be right by then.
  ses->docroot->chd = static_cast<docobj*>(srtlst(ses->docroot->chd, cmpsct));
  fixobjlnk(app, ses->docroot->chd);
  laysct(app, ses->docroot);
  settxtobjact(app, sct);
  ses->sctchg = 1;
  invrctwnd(app, ses->vwwnd, nullptr, 1);
  return sct;
}

// Builds a section with its record and an empty text child but does not link it; cresctcmd does
// that through lnksct. With grplvl set, a new group section gets the level after those already
// listed: with two group headers present, the third gets level 3. Other sections have level 1.
docobj* cresct(appctx* app, uint8_t knd, int grplvl) {
  rptses* ses = actses(app);
  uint16_t lvl = 1;
  if (grplvl && (knd == SCT_GHD || knd == SCT_GFT)) lvl = static_cast<uint16_t>(cntsct(app, knd) + 1);
  docobj* sct = alcobj(app, OBJ_SCT);
  if (!sct) return nullptr;
  sct->knd |= knd;
  sct->flg &= ~OBF_SEL;
  if (knd == SCT_BCK) {
    sct->rct = {ses->prtoffx, ses->prtoffy, ses->pagwid - ses->prtoffx, ses->paghgt - ses->prtoffy};
  } else {
    sct->rct = {ses->lftmrg, 0, ses->rgtedg, bashgt(app)};
  }
  auto* sa = malobj<sctatr>(app);
  if (!sa) {
    fresiz(app, sct);
    return nullptr;
  }
  if (knd != SCT_BCK) sa->flg = SCF_TXTHGT;
  if (knd == SCT_GHD) sa->flg |= SCF_RPTBRK;
  sa->lvl = lvl;
  sct->dat = sa;
  void* td = alcobjdat(app, OBJ_TXT, sizeof(txtdat));
  // The text is as wide as the section's own rectangle: right edge less left edge, which for the
  // background takes the print offset off both sides.
  int32_t wid = knd == SCT_BCK ? ses->pagwid - 2 * ses->prtoffx : ses->rgtedg - ses->lftmrg;
  docobj* txt = td ? creobjchd(app, OBJ_TXT, 0, {0, 0, wid, sct->rct.btm}, td, sct) : nullptr;
  if (!txt) {
    // The text record belongs to no object until creobjchd succeeds, so it has to be freed apart
    // from the section.
    fresiz(app, td);
    freobj(app, sct);
    return nullptr;
  }
  return sct;
}

int lnksct(appctx* app, docobj* root, docobj* sct) {
  sct->par = root;
  uint8_t knd = objsub(sct);
  for (docobj* s = root->chd; s; s = s->nxt) {
    // Group sections may occur several times in the list, so they skip the displacement below and
    // are added as further entries.
    if (objsub(s) != knd || knd == SCT_GHD || knd == SCT_GFT) continue;
    uint16_t n = 0;
    for (docobj* a = s->alt; a; a = a->nxt) ++n;
    char nam[32];
    fmtstr(nam, sizeof nam, "Alternate%d", n + 1);
    sct->nam = dupstr(app, nam);
    // The name is made before any list link changes, so a failure here leaves the list as it was
    // and cresctcmd can free the new section.
    if (!sct->nam) return 0;
    // The new section takes the listed one's place; the listed one heads the chain.
    sct->prv = s->prv;
    sct->nxt = s->nxt;
    if (s->prv) s->prv->nxt = sct;
    if (s->nxt) s->nxt->prv = sct;
    if (root->chd == s) root->chd = sct;
    sct->alt = s;
    // The older alternates now follow the displaced section, so the chain runs newest first. Its
    // old nxt was already handed to the new section above; overwriting it earlier would lose the
    // rest of the list. With one alternate hanging there before, the new section is named
    // Alternate2.
    s->nxt = s->alt;
    s->prv = nullptr;
    s->alt = nullptr;
    return 1;
  }
  sct->nam = dupstr(app, "Default");
  if (!sct->nam) return 0;
  addobjlst(app, &root->chd, sct);
  return 1;
}

// Level 0 matches a section of any level. Only listed sections are searched, so alternates are not
// found.
docobj* fndsct(appctx* app, uint8_t knd, uint16_t lvl) {
  rptses* ses = actses(app);
  if (!ses || !ses->docroot) return nullptr;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt)
    if (objsub(s) == knd && (lvl == 0 || sctrec(s)->lvl == lvl)) return s;
  return nullptr;
}

int cntsct(appctx* app, uint8_t knd) {
  rptses* ses = actses(app);
  int n = 0;
  if (ses && ses->docroot)
    for (docobj* s = ses->docroot->chd; s; s = s->nxt)
      if (objsub(s) == knd) ++n;
  return n;
}

docobj* gettxtobj(appctx*, docobj* obj) {
  if (!obj) return nullptr;
  for (docobj* c = obj->chd; c; c = c->nxt)
    if (objknd(c) == OBJ_TXT) return c;
  return nullptr;
}

void setcursct(appctx* app, uint8_t knd, int shw) {
  docobj* s = fndsct(app, knd, 0);
  if (!s) return;
  settxtobjact(app, s);
  if (shw) updtxtcur(app);
}

// Gives the listed sections their final top and bottom from their heights alone, so callers change
// a height and then call this. It also rebuilds the band table and the document height.
void laysct(appctx* app, docobj* root) {
  rptses* ses = actses(app);
  if (!root || !root->chd || !ses) return;
  // A zero top and bottom mark a free slot for addsctbnd, so the old bands must go before the new
  // ones are added.
  for (lngrct& r : app->bnd.rct) r = {};
  uint16_t ord = 0;
  docobj* fst = root->chd;
  if (objsub(fst) != SCT_BCK) {
    int32_t h = fst->rct.btm - fst->rct.top;
    fst->rct.top = ses->topmrg;
    fst->rct.btm = fst->rct.top + h;
  }
  int32_t pagbtm = ses->paghgt - ses->btmmrg;
  // Starting at the bottom margin line keeps the document at least one page high; only a section
  // that ends lower makes it grow.
  int32_t low = pagbtm;
  for (docobj* s = fst; s; s = s->nxt) {
    uint8_t knd = objsub(s);
    int32_t h = s->rct.btm - s->rct.top;
    docobj* prv = s->prv;
    bool stack = knd != SCT_BCK;
    if (knd == SCT_PFT) {
      // The page footer rests on the bottom margin unless the section above would reach it. With
      // the margin line at 14400 and a footer 600 high, a section ending at 13000 leaves the
      // footer at 13800 to 14400; one ending at 14000 puts it at 14000 to 14600, and the document
      // grows by 200.
      stack = prv && objsub(prv) != SCT_BCK && prv->rct.btm + h >= pagbtm;
      if (!stack) {
        s->rct.btm = pagbtm;
        s->rct.top = pagbtm - h;
      }
    }
    if (stack) {
      // The background lies behind the stack and takes no room in it, so the section after it
      // starts at the top margin.
      s->rct.top = !prv || objsub(prv) == SCT_BCK ? ses->topmrg : prv->rct.btm;
      s->rct.btm = s->rct.top + h;
    }
    if (knd != SCT_BCK && s->rct.btm > low) low = s->rct.btm;
    lngrct band = s->rct;
    subrctorg(&band, scrorgrct(ses));
    addsctbnd(app, ord++, s, band);
  }
  ses->sctchg = 1;
  int32_t dh = low + ses->btmmrg;
  if (dh != ses->dochgt) {
    ses->dochgt = dh;
    setscrrng(app, ses->vwwid, ses->vwhgt);
  }
}

// Moves the edge that fndsctdiv offers for dragging: the top of a page footer while the document
// is one page high, the bottom otherwise. The sections below are not moved; the caller runs laysct
// afterwards.
void setsctpos(appctx* app, docobj* sct, int32_t dlt) {
  rptses* ses = actses(app);
  bool pft = objsub(sct) == SCT_PFT && onepag(ses);
  lngpnt p{0, (pft ? sct->rct.top : sct->rct.btm) + dlt};
  snpptl(app, &p, 1, nullptr);
  int32_t hgt = pft ? ses->paghgt - ses->btmmrg - p.y : p.y - sct->rct.top;
  // A section dragged to no height or less keeps its old rectangle.
  if (hgt <= 0) return;
  if (pft)
    sct->rct.top = p.y;
  else
    sct->rct.btm = p.y;
  ses->sctchg = 1;
  invrctwnd(app, ses->vwwnd, nullptr, 1);
  docobj* txt = sct->chd;
  if (!txt || objknd(txt) != OBJ_TXT) {
    dspasrt(app, "setsctpos failure", 1171, "qlwsct");
    return;
  }
  int32_t th = getdsphgt(app, static_cast<txtdat*>(txt->dat)->dsp);
  // A section cannot be made shorter than its text. It gets the text's height and the flag that
  // says so, which is why endsctdrg clears that flag before the call.
  if (th > sct->rct.btm - sct->rct.top) {
    sct->rct.btm = sct->rct.top + th;
    sctrec(sct)->flg |= SCF_TXTHGT;
  }
  txt->rct = {0, 0, ses->rgtedg - ses->lftmrg, sct->rct.btm - sct->rct.top};
}

// Fits a section to its laid-out text and restacks the page. A page header or footer is limited so
// that the margins, the other of the two and 120 units more still fit: with a page of 15840,
// margins of 1440 and an opposite section of 600, the limit is 12240.
int32_t calscthgt(appctx* app, docobj* sct) {
  rptses* ses = actses(app);
  if (!sct || objsub(sct) == SCT_BCK) return 0;
  docobj* txt = gettxtobj(app, sct);
  if (!txt) return 0;
  int32_t hgt = getdsphgt(app, static_cast<txtdat*>(txt->dat)->dsp);
  uint8_t knd = objsub(sct);
  if (knd == SCT_PHD || knd == SCT_PFT) {
    docobj* oth = fndsct(app, knd == SCT_PHD ? SCT_PFT : SCT_PHD, 1);
    int32_t othhgt = oth ? oth->rct.btm - oth->rct.top : 0;
    int32_t lim = ses->paghgt - (ses->topmrg + ses->btmmrg) - othhgt - 120;
    if (hgt > lim) {
      hgt = lim;
      if (!chkrdgrpt(app)) {
        char nam[64], txt2[64];
        // The section name strings follow one another in the order of the kinds, so the kind is
        // the offset from the first.
        cpystrz(nam, lodresstr(app, S_SCTBCK + knd), sizeof nam);
        cvttwptxt(app, lim, txt2, 2);
        dspmsg(app, MSG_EXCL, nullptr, S_SCTHGT, nam, txt2);
      }
    }
  }
  setscthgt(app, sct, hgt);
  return hgt;
}

void setscthgt(appctx* app, docobj* sct, int32_t hgt) {
  if (sct->chd) sct->chd->rct.btm = sct->chd->rct.top + hgt;
  sct->rct.btm = sct->rct.top + hgt;
  rptses* ses = actses(app);
  if (ses) laysct(app, ses->docroot);
}

int32_t sumscthgt(appctx*, docobj* fst) {
  int32_t sum = 0;
  for (docobj* s = fst; s; s = s->nxt)
    if (objsub(s) != SCT_BCK) sum += s->rct.btm - s->rct.top;
  return sum;
}

// Rebuilds the bands without moving a section. Bands are in view coordinates, so they go stale
// when the scroll origin changes.
void updsctbnd(appctx* app) {
  rptses* ses = actses(app);
  if (!ses || ses->wndknd != 1) return;
  app->bnd = {};
  uint16_t ord = 0;
  for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s; s = s->nxt) {
    lngrct band = s->rct;
    subrctorg(&band, scrorgrct(ses));
    addsctbnd(app, ord++, s, band);
  }
  if (ses->vwflg[0] & VWF_VRULER) invrctwnd(app, ses->vrlwnd, nullptr, 1);
}

// Takes the first free slot. Returns 0 when all SCTBNDMAX slots are taken; a section left out has
// no edge that fndsctdiv can find.
int addsctbnd(appctx* app, uint16_t ord, docobj* sct, const lngrct& rct) {
  for (int i = 0; i < SCTBNDMAX; ++i) {
    lngrct& r = app->bnd.rct[i];
    if (r.top != 0 || r.btm != 0) continue;
    r = rct;
    sctbndent& e = app->bnd.ent[i];
    e.ord = ord;
    e.idx = static_cast<uint16_t>(i);
    e.rct = rct;
    e.rct.lft = 0;
    e.sct = sct;
    return 1;
  }
  return 0;
}

// Works from the sections themselves, not the band table. The ordinal counts the background
// although it is never hit, so it agrees with the one laysct stores: behind a background, the next
// section is 1.
docobj* fndsctpnt(appctx* app, int32_t x, int32_t y, lngrct* rct, uint16_t* ord) {
  rptses* ses = actses(app);
  if (!ses || !ses->docroot || (ses->rptflg & RSF_BCKEDT)) return nullptr;
  uint16_t n = 0;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt, ++n) {
    if (objsub(s) == SCT_BCK) continue;
    lngrct band = s->rct;
    band.lft = 0;
    subrctorg(&band, scrorgrct(ses));
    if (ptinrct(band, {x, y})) {
      if (rct) *rct = band;
      if (ord) *ord = n;
      return s;
    }
  }
  return nullptr;
}

// Returns the slot in the band table, not the section's ordinal, or -1. The edge can be caught 45
// units to either side, so one at 1000 is hit from about 955 to 1045.
int fndsctdiv(appctx* app, lngpnt pnt, lngrct* rct) {
  rptses* ses = actses(app);
  for (int i = 0; i < SCTBNDMAX; ++i) {
    const lngrct& b = app->bnd.rct[i];
    if (b.top == 0 && b.btm == 0) continue;
    docobj* s = app->bnd.ent[i].sct;
    bool top = s && objsub(s) == SCT_PFT && ses && onepag(ses);
    int32_t edg = top ? b.top : b.btm;
    lngrct hit{0, edg - 45, b.rgt, edg + 45};
    if (ptinrct(hit, pnt)) {
      if (rct) *rct = hit;
      return i;
    }
  }
  return -1;
}

// Applies the vertical distance of the finished drag. laysct must follow setsctpos, and the text
// rectangle is copied only after both, when it is final.
void endsctdrg(appctx* app) {
  rptses* ses = actses(app);
  docobj* sct = ses ? ses->edtobj : nullptr;
  if (!sct) return;
  sctrec(sct)->flg &= ~SCF_TXTHGT;
  setsctpos(app, sct, app->edt.drgend.y - app->edt.drgbgn.y);
  laysct(app, ses->docroot);
  if (docobj* txt = gettxtobj(app, sct)) app->edt.txtrct = txt->rct;
  updtxtcur(app);
  ses->rptflg |= RSF_CHANGED;
}

// Kinds sort by their number. Group headers go up by level and group footers down, so three groups
// give headers 1, 2, 3 and footers 3, 2, 1 around the body.
int cmpsct(const void* a, const void* b) {
  auto* sa = static_cast<const docobj*>(a);
  auto* sb = static_cast<const docobj*>(b);
  uint8_t ka = objsub(sa), kb = objsub(sb);
  if (ka < kb) return -1;
  if (ka > kb) return 1;
  int r = sctrec(sa)->lvl < sctrec(sb)->lvl ? -1 : 1;
  return ka == SCT_GFT ? -r : r;
}

// Moves an object one place forward but never into first place, where setsctpos expects the text.
// Returns null after a swap, and the parent's first child when nothing moved.
docobj* movobjprv(appctx* app, docobj* obj) {
  docobj* prv = obj->prv;
  docobj* fst = obj->par ? obj->par->chd : nullptr;
  if (!prv || prv == fst) return fst;
  // Swap obj with prv.
  docobj* pp = prv->prv;
  docobj* nx = obj->nxt;
  if (pp) pp->nxt = obj;
  obj->prv = pp;
  obj->nxt = prv;
  prv->prv = obj;
  prv->nxt = nx;
  if (nx) nx->prv = prv;
  invelmrct(app, obj);
  return nullptr;
}
