// A report document in memory for the document-model tests: a program context with a
// session whose page root exists, and helpers that build texts block by block. The
// fixture checks at its end that everything the test made has been freed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/hep.h"
#include "base/winstr.h"
#include "base/winfnt.h"
#include "base/winprt.h"
#include "base/winutl3.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "output/txtedt.h"
#include "output/wintxt.h"
#include "support/testapp.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"

namespace kaldotest {

inline unsigned liveblocks() {
  hepsts st = gethepsts();
  return st.livblk + st.livglb;
}

// One piece of a paragraph: a run of text or a field of a variable.
struct piece {
  const char* txt = nullptr;
  docobj* var = nullptr;
  piece(const char* t) : txt(t) {}  // NOLINT: implicit by design
  piece(docobj* v) : var(v) {}      // NOLINT: implicit by design
};

// Block n (from 0) of the paragraph.
inline blk* nth(pgh* p, int n) {
  blk* b = p->fstblk;
  while (n-- > 0) b = nxtblk(b);
  return b;
}

class DocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live0_ = liveblocks();
    rptses* s = ses();
    s->docroot = alcobj(app(), OBJ_PAG);
    s->sctpar = s->docroot;
    s->pagwid = 12240, s->paghgt = 15840, s->paghgtl = 15840;
    s->lftmrg = 1440, s->rgtedg = 10800, s->topmrg = 720, s->btmmrg = 720;
    s->vwmod = 1;
    s->pgcolcnt = 1, s->pgcolgap = 720;
    s->dochgt = 15840;
  }
  void TearDown() override {
    rptses* s = ses();
    app()->edt = {};
    s->edtobj = nullptr;
    s->newdsp = nullptr;
    freobjtre(app(), s->docroot, 0);
    s->docroot = s->sctpar = nullptr;
    while (s->dathed) freobjtre(app(), s->dathed, 0);
    for (coldef*& c : s->coldefs) {
      fresiz(app(), c);
      c = nullptr;
    }
    fresiz(app(), s->wrkdsp);
    s->wrkdsp = nullptr;
    if (realfonts_) {
      dellogfnt(app(), 1);
      win::RestoreDC(app()->hic, -1);
    } else {
      for (fntent& f : app()->fnttbl) {
        if (f.hprt) win::DeleteObject(f.hprt);
        f = {};
      }
    }
    if (app()->hic) win::DeleteDC(app()->hic);
    app()->hic = nullptr;
    while (app()->tmpfil.hed) {
      typrec* r = app()->tmpfil.hed;
      dellstnod(&app()->tmpfil, r);
      frerec(app(), r);
    }
    frefmtlst(app());              // picture lists loaded by conversions
    fresiz(app(), app()->lstres);  // the last stop message's text
    app()->lstres = nullptr;
    EXPECT_EQ(liveblocks(), live0_) << "blocks left allocated";
  }

  // Fonts of fixed metrics: a context that measures in twips (at the screen's resolution)
  // stands in for the printer, entry 1 is Courier New 10 pt (every character 120 twips
  // wide, 225 high, ascent 165), entry 2 Arial 10 pt. The session gets its work lines.
  void usefonts() {
    app()->hic = win::CreateCompatibleDC(nullptr);
    setdctwp(app(), app()->hic);
    mkfnt(1, "Courier New", 10);
    mkfnt(2, "Arial", 10);
    mkfnt(0, "Arial", 8);
    app()->fntcnt = 3;
    app()->curfnt = 1;
    if (!ses()->wrkdsp) ses()->wrkdsp = credspinf(app(), nullptr, 10);
  }
  // Real printer metrics: the printer information context and fonts of the font table.
  // Returns the index of Arial 10 pt, made the typing font.
  uint16_t userealfonts() {
    realfonts_ = true;
    app()->scrlpx = app()->scrlpy = 96;
    rstprtic(app());
    enuprtfnt(app());
    uint16_t f = fndfnt(app(), "Arial", 10, 0, 400);
    app()->curfnt = f;
    if (!ses()->wrkdsp) ses()->wrkdsp = credspinf(app(), nullptr, 10);
    return f;
  }
  void mkfnt(uint16_t idx, const char* face, int pts) {
    fntent& f = app()->fnttbl[idx];
    f.hprt = f.hscr = win::CreateFont(-20 * pts, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face);
    win::SelectObject(app()->hic, f.hprt);
    win::TEXTMETRIC tm;
    win::GetTextMetrics(app()->hic, &tm);
    std::strcpy(f.reqfac, face);
    f.pts = static_cast<uint16_t>(pts);
    f.cellhgt = static_cast<uint16_t>(tm.tmHeight);
    f.prtasc = f.scrasc = static_cast<uint16_t>(tm.tmAscent);
    f.extlead = static_cast<uint16_t>(tm.tmExternalLeading);
    f.weight = 400;
    f.subchk = 1;  // shown as they are in the page view
  }
  // A table style of the columns {x, width} (gutter 180) in slot i.
  void mksty(uint16_t i, std::initializer_list<std::pair<int32_t, int32_t>> cols) {
    auto* cd = static_cast<coldef*>(malsiz(app(), coldefsiz(static_cast<uint16_t>(cols.size()))));
    for (auto [x, w] : cols) cd->col[cd->colcnt++] = {x, w, 180, 0};
    fresiz(app(), ses()->coldefs[i]);
    ses()->coldefs[i] = cd;
    if (ses()->coldefcnt <= i) ses()->coldefcnt = static_cast<uint16_t>(i + 1);
  }
  // A section made the way the program makes one (the fonts must be in use).
  docobj* newsection(uint8_t knd, int grplvl = 0) { return cresctcmd(app(), static_cast<uint16_t>(500 + knd), grplvl); }
  // A new Body section typed "plain" in font `a`, with an empty block in font `b` after
  // it, selected whole: a selection of two formats.
  docobj* selmixed(uint16_t a, uint16_t b) {
    docobj* s = newsection(SCT_BDY);
    type("plain");
    pgh* p = txt(s)->fstpgh;
    p->fstblk->fntidx = a;
    cretxtblk(app(), p, p->fstblk, 4)->fntidx = b;
    addselobj(app(), nullptr, s);
    return s;
  }
  // Types a text at the insertion point of the edited text.
  void type(const char* t) {
    for (const char* p = t; *p; ++p) prctxtchr(app(), nullptr, static_cast<uint8_t>(*p), 0);
    updcurtxt(app(), nullptr, &app()->edt.inspos, 0, 0);
  }

  appctx* app() { return t_.app(); }
  rptses* ses() { return t_.ses(); }
  std::vector<shownbox>& boxes() { return t_.boxes(); }
  // What the modal dialogs other than message boxes get (TestApp::dialogs).
  void dialogs(std::function<void(win::HWND dlg, int pass)> handler) { t_.dialogs(std::move(handler)); }
  // The answer the next message boxes get (0: the first button).
  void answer(int id) { t_.answer(id); }

  // A section of the kind and level, with an empty text object, appended to the page
  // root's children (by hand, the way the report-file reader leaves them).
  docobj* mksct(uint8_t knd, uint16_t lvl = 1, int32_t top = 0, int32_t hgt = 240) {
    docobj* s = newsct(knd, lvl, top, hgt);
    s->par = ses()->docroot;
    addobjlst(app(), &ses()->docroot->chd, s);
    return s;
  }
  // The same, not linked anywhere yet.
  docobj* newsct(uint8_t knd, uint16_t lvl = 1, int32_t top = 0, int32_t hgt = 240) {
    docobj* s = alcobj(app(), OBJ_SCT);
    s->knd |= knd;
    auto* sa = malobj<sctatr>(app());
    sa->lvl = lvl;
    s->dat = sa;
    s->rct = {ses()->lftmrg, top, ses()->rgtedg, top + hgt};
    auto* td = static_cast<txtdat*>(alcobjdat(app(), OBJ_TXT, sizeof(txtdat)));
    creobjchd(app(), OBJ_TXT, 0, {0, 0, ses()->rgtedg - ses()->lftmrg, hgt}, td, s);
    return s;
  }
  static txtdat* txt(docobj* sct) { return static_cast<txtdat*>(sct->chd->dat); }

  // A paragraph of the pieces appended to the section's text (an empty text block when
  // there are none).
  pgh* addpgh(docobj* sct, std::initializer_list<piece> pcs, uint16_t sty = 0, uint16_t col = 0) {
    auto* p = crestrsiz<pgh>(app(), STR_PGH);
    p->coldefidx = sty, p->colidx = col;
    blk* last = nullptr;
    auto link = [&](blk* b) {
      b->par = p;
      if (last) {
        last->nxt = b;
        b->prv = last;
      } else {
        p->fstblk = b;
      }
      last = b;
    };
    for (const piece& pc : pcs) {
      if (pc.var) {
        auto* f = crestrsiz<varblk>(app(), STR_VARBLK);
        f->var = datrec(pc.var);
        ++f->var->usecnt;
        f->lin = -1;
        link(f);
      } else {
        link(mktxt(pc.txt));
      }
    }
    if (!last) link(mktxt(""));
    txtdat* td = txt(sct);
    if (!td->fstpgh) {
      td->fstpgh = p;
    } else {
      pgh* q = td->fstpgh;
      while (q->nxt) q = nxtpgh(q);
      q->nxt = p;
      p->prv = q;
    }
    return p;
  }
  txtblk* mktxt(const char* t) {
    auto n = static_cast<uint16_t>(std::strlen(t));
    txtblk* b = crestrsiz<txtblk>(app(), STR_TXTBLK);
    b->buf = static_cast<char*>(malsiz(app(), static_cast<uint16_t>(n + 4)));
    std::memcpy(b->buf, t, n);
    b->len = n;
    b->frecap = 4;
    b->lin = -1;
    return b;
  }
  // The paragraph's content: text as is, a field as {name}.
  static std::string show(const pgh* p) {
    std::string s;
    for (const blk* b = p->fstblk; b; b = nxtblk(b)) {
      if (istxtblk(b)) {
        auto* t = static_cast<const txtblk*>(b);
        s.append(t->buf, t->len);
      } else if (isvarblk(b)) {
        s += "{" + std::string(static_cast<const varblk*>(b)->var->nam) + "}";
      } else {
        s += "[sub]";
      }
      if (b->nxt) s += "|";
    }
    return s;
  }
  docobj* mkvar(const char* nam, uint16_t typ = 1) {
    return credatobj(app(), nam, 0, nullptr, nullptr, 0, 0, typ, nullptr);
  }

 private:
  TestApp t_;
  unsigned live0_ = 0;
  bool realfonts_ = false;
};

}  // namespace kaldotest
