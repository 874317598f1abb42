// Text drawing: display lines into a device context, fields and subreport boxes.
#include "output/drwtxt.h"

#include <algorithm>
#include <cstring>

#include "base/winfnt.h"
#include "base/winmsg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/txtobj.h"
#include "output/drwobj.h"
#include "output/twpcrd.h"
#include "output/wintxt.h"
#include "win16/dc.h"
#include "win16/font.h"

namespace {

constexpr win::COLORREF FLDCLR = win::RGB(0, 0, 255);
constexpr win::COLORREF SUBCLR = win::RGB(255, 0, 0);
constexpr uint8_t PGHMRK = 0xB6;

// The width is the low word of GetTextExtent's result; zero characters give 0 without a call.
uint16_t ext(win::HDC dc, const char* s, uint16_t n) { return n ? win::LOWORD(win::GetTextExtent(dc, s, n)) : 0; }

// Null means the paragraph is not laid out as a table column: index 0 marks a plain paragraph, and
// an index out of range, an empty slot or a column past the count is treated the same way.
const coldefcol* pghcol(const rptses* ses, const pgh* p) {
  if (!ses || !p || !p->coldefidx || p->coldefidx >= COLDEFSLOTS) return nullptr;
  const coldef* cd = ses->coldefs[p->coldefidx];
  return cd && p->colidx < cd->colcnt ? &cd->col[p->colidx] : nullptr;
}

win::RECT clprct(const lngrct& r) { return {clpcrd(r.lft), clpcrd(r.top), clpcrd(r.rgt), clpcrd(r.btm)}; }

// Strict comparisons: rectangles that only share an edge, one ending at 100 and the other starting
// there, do not meet.
bool meets(const win::RECT& a, const win::RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The ascent of the current font in the chosen placement.
uint16_t curasc(appctx* app, int prt) {
  // An index outside the font table falls back to entry 0. The result follows app->curfnt, so the
  // block's font has to be selected first.
  const fntent& f = app->fnttbl[app->curfnt < FNTMAX ? app->curfnt : 0];
  return prt ? f.prtasc : f.scrasc;
}

}  // namespace

void settxtclr(appctx* app, win::HDC dc, int grey) { win::SetTextColor(dc, grey ? app->gryclr : getclr(0)); }

int colonpag(const rptses* ses, const pgh* p) {
  const coldefcol* c = pghcol(ses, p);
  if (!c) return 1;
  // The column's place after the horizontal page offset. With margins at 1000 and 9000 and an
  // offset of 5000, a column at 6000 of width 2000 runs from 2000 to 4000 and is on the page; one
  // at 4000 starts at 0 and is not.
  int32_t l = ses->lftmrg + c->x - ses->pagoff;
  return l >= ses->lftmrg && l + c->wid <= ses->rgtedg ? 1 : 0;
}

uint16_t drwfld(appctx* app, win::HDC dc, const varblk* fld, int32_t y, int32_t x, const win::RECT& clp, int grey,
                int prt) {
  uint16_t w = drwvblfld(app, dc, fld, nullptr, prt);
  win::COLORREF old = win::SetTextColor(dc, grey ? app->gryclr : FLDCLR);
  if (const char* t = fldtxt(app, fld)) {
    win::ExtTextOut(dc, clpcrd(x), clpcrd(y), win::ETO_CLIPPED, &clp, t, static_cast<win::UINT>(std::strlen(t)),
                    nullptr);
  } else {
    // No value yet: the placeholder as often as it fits whole, then its first character.
    const char* ph = lodresstr(app, S_FLDPHD);
    uint16_t n = static_cast<uint16_t>(std::strlen(ph));
    uint16_t pw = ext(dc, ph, n), cw = ext(dc, ph, n ? 1 : 0);
    int32_t at = x, end = x + w;
    // For a width of 100, a placeholder of 30 and a first character of 8, three placeholders reach
    // 90 and one character ends at 98. The tests for zero widths keep both loops from running
    // forever.
    while (pw && at + pw <= end) {
      win::TextOut(dc, clpcrd(at), clpcrd(y), ph, n);
      at += pw;
    }
    while (cw && at + cw <= end) {
      win::TextOut(dc, clpcrd(at), clpcrd(y), ph, 1);
      at += cw;
    }
  }
  // Putting the colour back keeps drwtxtobj's note of the last colour set in step with the
  // context.
  win::SetTextColor(dc, old);
  return w;
}

uint16_t drwsub(appctx* app, win::HDC dc, subblk* sub, int32_t y, int32_t x, const win::RECT& clp, int grey, int prt) {
  uint16_t w = drwsubbox(app, dc, sub, nullptr, prt);
  const char* n = sub->filnam ? sub->filnam : "";
  if (const char* bs = std::strrchr(n, '\\')) n = bs + 1;
  win::COLORREF old = win::SetTextColor(dc, grey ? app->gryclr : SUBCLR);
  win::ExtTextOut(dc, clpcrd(x), clpcrd(y), win::ETO_CLIPPED, &clp, n, static_cast<win::UINT>(std::strlen(n)), nullptr);
  win::SetTextColor(dc, old);
  return w;
}

void drwtxtobj(appctx* app, win::HDC dc, rptses* ses, pgh* fst, const dspinf* dsp, const lngrct& rct,
               const win::RECT& upd, int grey, int prt, int pag) {
  // The first paragraph is only tested; the drawing itself walks the display lines.
  if (!dc || !fst || !dsp) return;
  bool running = ses && (ses->rptflg & RSF_RUN);
  bool marks = !prt && ses && (ses->vwflg[0] & VWF_PGHMRK);
  bool hrzpag = pag && ses && (ses->rptflg2 & RSF2_HRZPAG);
  uint16_t savfnt = app->curfnt, savclr = app->curclr;
  auto colour = [&](const blk* b) { return !running && grey ? app->gryclr : getclr(b->clr); };
  // SetTextColor is skipped while the colour stays the same, so the context must arrive with
  // colour 0 set; the last line of this function leaves it that way again.
  win::COLORREF lastclr = getclr(0);
  int lastfnt = -1;
  win::RECT txtclp = clprct(rct);
  for (uint16_t i = 0; i < dsp->lincnt; ++i) {
    const dsplin& l = dsp->lin[i];
    blk* b = l.blk;
    if (!b) continue;
    // Done before the repaint test, so lastfnt matches the context even when the line is then
    // skipped.
    if (b->fntidx != lastfnt || !(istxtblk(b) || isvarblk(b))) {
      selelmfnt(app, dc, b, prt);
      lastfnt = b->fntidx;
    }
    win::COLORREF clr = colour(b);
    if (!running) {
      int32_t top = rct.top + l.y;
      // With paragraph marks shown, an empty line counts as reaching the right edge, so the area
      // of its mark is repainted too.
      int32_t rgt = l.lnchr == 0 && (ses && (ses->vwflg[0] & VWF_PGHMRK)) ? rct.rgt : rct.lft + l.lnendx;
      win::RECT lr{clpcrd(rct.lft + l.x), clpcrd(top), clpcrd(rgt), clpcrd(top + l.hgt)};
      if (!meets(lr, upd)) continue;
    }
    if (clr != lastclr) {
      win::SetTextColor(dc, clr);
      lastclr = clr;
    }
    setlinjst(app, dc, dsp, i, prt);
    int32_t x = rct.lft + (prt ? l.x : l.lndx);
    uint16_t basasc = prt ? l.lnasc : l.lnsasc;
    // All blocks of a line share one baseline: with a line ascent of 200 and a font ascent of 150,
    // the text starts 50 below the line's top.
    int32_t y = rct.top + l.y + basasc - curasc(app, prt);
    win::RECT clp = txtclp;
    win::UINT opt = 0;
    if (const coldefcol* c = pghcol(ses, l.pgh)) {
      if (hrzpag && !colonpag(ses, l.pgh)) continue;
      clp.left = clpcrd(x);
      clp.right = clpcrd(x + c->wid);
      opt = win::ETO_CLIPPED;
    }
    // The offset applies to the line's first block only, and a field or subreport box counts as
    // one character. Ten characters from offset 4 of a 7-character block take 3 there, 1 for a
    // following field and 6 from the text after it.
    uint16_t left = l.lnchr, off = l.lnoff;
    while (b && left) {
      if (isvarblk(b)) {
        x += drwfld(app, dc, asvar(b), y, x, clp, !running && grey, prt);
        --left;
      } else if (issubblk(b)) {
        x += drwsub(app, dc, assub(b), y, x, clp, !running && grey, prt);
        --left;
      } else if (istxtblk(b)) {
        txtblk* t = astxt(b);
        uint16_t n = std::min<uint16_t>(left, static_cast<uint16_t>(t->len > off ? t->len - off : 0));
        if (n) win::ExtTextOut(dc, clpcrd(x), clpcrd(y), opt, opt ? &clp : nullptr, t->buf + off, n, nullptr);
        left = static_cast<uint16_t>(left - n);
        // The extent is needed only when more of the line or a paragraph mark follows.
        if (left || marks) x += ext(dc, t->buf + off, n);
      }
      b = nxtblk(b);
      off = 0;
      if (b && left) {
        if (b->fntidx != lastfnt || issubblk(b)) {
          selelmfnt(app, dc, b, prt);
          lastfnt = b->fntidx;
        }
        clr = colour(b);
        if (clr != lastclr) {
          win::SetTextColor(dc, clr);
          lastclr = clr;
        }
        y = rct.top + l.y + basasc - curasc(app, prt);
      }
    }
    bool pghend = i + 1 == dsp->lincnt || dsp->lin[i + 1].pgh != l.pgh;
    if (marks && pghend && x < clp.right) {
      char m = static_cast<char>(PGHMRK);
      win::TextOut(dc, clpcrd(x), clpcrd(y), &m, 1);
    }
  }
  app->curfnt = savfnt;
  app->curclr = savclr;
  win::SetTextColor(dc, getclr(0));
}
