// The report reader's control words of sections: the section words that create them, their
// flags, levels, rectangles and grouping, the print message, and the graphics a section
// holds (lines, rectangles, pictures).
#include "document/winopnkw.h"

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwgen.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/engllr.h"
#include "output/txtedt.h"
#include "win16/dc.h"

// ---- sections ----

// A section of the kind; a second Background is the first one again.
int sctword(kwctx& k, uint16_t knd) {
  appctx* app = k.app;
  redsta& r = *k.red;
  if (!r.fstsct) pxe(app);  // every variable has been read by now
  if (knd == SCT_BCK) {
    if (docobj* s = fndsct(app, SCT_BCK, 1)) {
      r.cursct = s;
      settxtobjact(app, s);
      r.rowend = 0;
      return 1;
    }
  }
  if (!inlen(k.prm)) return redbad(app, k.wrd, "section height out of range", k.prm);
  docobj* s = cresctcmd(app, static_cast<uint16_t>(500 + knd), 0);
  if (!s) return 0;
  r.cursct = s;
  sctatr* sa = sctrec(s);
  sa->flg &= ~(SCF_TXTHGT | SCF_RPTBRK);
  setscthgt(app, s, k.prm);
  if (knd != SCT_BCK && !r.fstsct) r.fstsct = s;
  r.rowend = 0;
  r.celcnt = 0;
  setcurpgh(app, 0);
  return 1;
}

int sctflgword(kwctx& k, uint16_t bits) {
  if (sctatr* sa = cursctrec(k)) sa->flg |= bits;
  return 1;
}

// The Background always has its own height.
int txthgtword(kwctx& k, uint16_t) {
  if (k.red->cursct && objsub(k.red->cursct) == SCT_BCK) return 1;
  return sctflgword(k, SCF_TXTHGT);
}

int nstlevword(kwctx& k, uint16_t) {
  if (sctatr* sa = cursctrec(k)) sa->lvl = u16(k.prm);
  return 1;
}

int blkcntword(kwctx& k, uint16_t) {
  if (sctatr* sa = cursctrec(k)) sa->blkcnt = u16(k.prm);
  return 1;
}

int sctoffword(kwctx& k, uint16_t) {
  if (sctatr* sa = cursctrec(k)) sa->sctoff = static_cast<int16_t>(k.prm & 0xFFFF);
  return 1;
}

int sctrctword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  docobj* s = k.red->cursct;
  if (!s || objsub(s) == SCT_BCK) return 1;
  int32_t v[4] = {k.prm, 0, 0, 0};
  rednums(txt, v + 1, 3);
  if (!incrd(v, 4) || !inlen(v[3] - v[1])) return redbad(k.app, k.wrd, "section rectangle out of range", v[1]);
  s->rct = {v[0], v[1], v[2], v[3]};
  return 1;
}

int grpbyword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  if (sctatr* sa = cursctrec(k)) {
    int32_t arg = 0;
    rednums(txt, &arg, 1);
    sa->grpby = u16(k.prm);
    sa->grpbyarg = arg;
  }
  return 1;
}

// The names of the group variables, appended to the section's list.
int grpvblword(kwctx& k, uint16_t) {
  sctatr* sa = cursctrec(k);
  grpvbl** tail = nullptr;
  if (sa) {
    tail = &sa->grpvbllst;
    while (*tail) tail = &(*tail)->nxt;
  }
  char txt[REDTXTMAX + 2];
  while (redwrd(k.app, k.fd, k.buf, txt, sizeof txt)) {
    if (!tail) continue;
    auto* g = malobj<grpvbl>(k.app);
    if (!g) return 0;
    g->nam = dupstr(k.app, txt);
    if (!g->nam) {
      fresiz(k.app, g);
      return 0;
    }
    *tail = g;
    tail = &g->nxt;
  }
  return 1;
}

int prtmsgword(kwctx& k, uint16_t) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  sctatr* sa = cursctrec(k);
  datobj* var = sa ? fndvar(k, nam) : nullptr;
  if (!var) return 1;
  varblk* f = crefld(k, var);
  if (!f) {
    dspmsg(k.app, MSG_EXCL, nullptr, S_MEMFLD);
    return 1;
  }
  frerec(k.app, sa->prtmsg);
  sa->prtmsg = f;
  ++k.ses->prtmsgcnt;
  return 1;
}

// ---- graphics ----

int linword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  docobj* sct = k.red->cursct;
  if (!sct) return 1;
  int32_t v[6] = {0, 0, 0, 0, 22, 0};
  rednums(txt, v, 6);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "line out of range", v[0]);
  auto* ld = static_cast<lindat*>(alcobjdat(k.app, OBJ_LIN, sizeof(lindat)));
  if (!ld) return 1;  // the line is left out
  ld->bgn = {v[0], v[1]};
  ld->end = {v[2], v[3]};
  ld->wid = static_cast<int16_t>(v[4]);
  // A colour is an index of the 16-colour palette.
  ld->clr = v[5] >= 0 && v[5] <= 15 ? static_cast<uint16_t>(v[5]) : 0;
  nrmlin(ld);
  lngrct rct{ld->bgn.x, ld->bgn.y, ld->end.x, ld->end.y};
  nrmrct(&rct);
  if (!creobjchd(k.app, OBJ_LIN, 0, rct, ld, sct)) fresiz(k.app, ld);
  return 1;
}

int rctword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  docobj* sct = k.red->cursct;
  if (!sct) return 1;
  int32_t v[11] = {};
  rednums(txt, v, 11);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "rectangle out of range", v[0]);
  rctdat* rd = crerctdat(k.app);
  if (!rd) return 0;
  rd->brdwid = static_cast<uint16_t>(v[4]);
  rd->clr[0] = v[5] >= 0 && v[5] <= 15 ? static_cast<uint16_t>(v[5]) : 0;
  rd->clr[1] = v[6] >= 0 && v[6] <= 15 ? static_cast<uint16_t>(v[6]) : 0;
  rd->clr[2] = v[7] >= 0 && v[7] <= 15 ? static_cast<uint16_t>(v[7]) : 15;
  rd->sty = v[8] >= 0 && v[8] <= 6 ? static_cast<uint16_t>(v[8]) : 0;
  rd->flg = static_cast<uint16_t>((v[9] ? 4 : 0) | (v[10] ? 8 : 0));
  if (!creobjchd(k.app, OBJ_RCT, 0, {v[0], v[1], v[2], v[3]}, rd, sct)) {
    fresiz(k.app, rd);
    return 0;
  }
  return 1;
}

// Pictures: the rectangle, then (from version 3 on) the loader's values, the word after
// them, the variable flag and the flags 2, 4 and 8; then the file name, or the name of the
// variable whose picture is shown.
int bmpword(kwctx& k, uint16_t) {
  char txt[258];
  if (!redgrp(k.app, k.fd, k.buf, txt, sizeof txt - 1)) return redbad(k.app, k.wrd, "picture text too long", 256);
  docobj* sct = k.red->cursct;
  if (!sct) return 1;
  int32_t v[11] = {};
  const char* rest = txt;
  rednums(txt, v, 4, &rest);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "picture out of range", v[0]);
  bool old = k.red->ver < 3;
  if (!old) rednums(rest, v + 4, 7, &rest);
  while (*rest == ' ' || *rest == '\t') ++rest;
  char nam[258];
  cpystrz(nam, rest, sizeof nam);
  trmspc(nam);
  bool shwvar = !old && v[7] != 0;
  lngrct rct{v[0], v[1], v[2], v[3]};
  docobj* obj = lodpicobj(k.app, sct, rct, shwvar || !*nam ? nullptr : nam);
  if (!obj) return 0;
  auto* bd = static_cast<bmpdat*>(obj->dat);
  if (old) return 1;
  bd->ldr1 = static_cast<uint16_t>(v[4]);
  bd->ldr2 = static_cast<uint16_t>(v[5]);
  bd->val3 = static_cast<uint16_t>(v[6]);
  bd->flg = static_cast<uint16_t>((bd->flg & BMF_SHARED) | (v[8] ? BMF_NATURAL : 0) | (v[9] ? BMF_4 : 0) |
                                  (v[10] ? BMF_8 : 0));
  if (shwvar) {
    if (datobj* var = fndvar(k, nam)) bd->fld = crefld(k, var);
    return 1;
  }
  if ((bd->flg & BMF_NATURAL) && bd->pixwid && bd->pixhgt) {
    // The size the picture has on the screen, in twips of the zoomed view.
    win::HWND wnd = k.ses->vwwnd;
    if (win::HDC dc = getdczom(k.app, wnd)) {
      win::POINT pt[2] = {{0, 0}, {bd->pixwid, bd->pixhgt}};
      cvtdevlog(dc, pt, 2);
      win::ReleaseDC(wnd, dc);
      obj->rct.rgt = obj->rct.lft + (pt[1].x - pt[0].x);
      obj->rct.btm = obj->rct.top + (pt[1].y - pt[0].y);
    }
  }
  return 1;
}
