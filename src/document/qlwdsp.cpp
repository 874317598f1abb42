// Display lines: the display-line structure and the questions editing and drawing ask of
// it (the line of a position, the height of a text or a table row).
#include <cstdint>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "output/wintxt.h"

// old is neither changed nor freed, so the caller still holds it when this returns null.
dspinf* credspinf(appctx* app, const dspinf* old, uint16_t cap) {
  // Sized by its count of lines, past a 16-bit block when a text has that many.
  auto* d = static_cast<dspinf*>(malary(app, 1, uint32_t(dspinfsiz(cap))));
  if (!d) return nullptr;
  if (old) {
    // Lines beyond the new capacity are dropped: 50 old lines with a cap of 40 leave 40. The copy
    // is flat, so both structures point at the same paragraphs and blocks.
    uint16_t n = old->lincnt < cap ? old->lincnt : cap;
    d->lincnt = n;
    std::memcpy(d->lin, old->lin, sizeof(dsplin) * n);
  }
  d->maxlincnt = cap;
  return d;
}

// Finds the paragraph's first line, then walks its blocks and display lines side by side until it
// reaches the position. Zero is also the answer for an empty structure and for failed lookups, so
// callers cannot tell those from the first line.
uint16_t getlinoff(appctx* app, const dspinf* dsp, const txtpos* pos) {
  if (!dsp || dsp->lincnt == 0 || !pos->blk) return 0;
  const blk* b = pos->blk;
  const uint16_t last = static_cast<uint16_t>(dsp->lincnt - 1);
  uint16_t i = 0;
  while (i <= last && dsp->lin[i].pgh != b->par) ++i;
  if (i > last) {
    wrtlogf(app, "getlinoff: Failed to find paragraph: %d %x\n", pos->off,
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(b)));
    if (rptses* ses = app->wnd.actses) invrctwnd(app, ses->vwwnd, nullptr, 1);
    return 0;
  }
  const blk* cur = dsp->lin[i].blk;
  // rem counts the characters left in the current block and lc those left in the current line.
  // With blocks of 10 and 20 and lines of 6 and 24, the first line leaves rem 4; the second line
  // spends 4 on the first block and has 20 left for the second.
  unsigned rem = blklen(cur) - dsp->lin[i].lnoff;
  unsigned lc = dsp->lin[i].lnchr;
  // True when the line after l begins inside the target block.
  auto startsin = [&](uint16_t l) { return l < last && dsp->lin[l + 1].blk == b; };
  while (cur != b) {
    if (lc == 0 && rem > 0) {
      if (i == last) return last;
      lc = dsp->lin[++i].lnchr;
    }
    while (lc < rem) {
      rem -= lc;
      if (i == last) return last;
      lc = dsp->lin[++i].lnchr;
    }
    lc -= rem;
    if (!cur->nxt) {
      wrtlogf(app, "getlinoff: Failed to advance to segment: %d %x\n", pos->off,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(b)));
      dmpacttxt(app);
      return 0;
    }
    cur = nxtblk(cur);
    rem = blklen(cur);
  }
  // From here rem is the distance from the start of the target block to the position, while lc
  // still holds what the current line has left for that block.
  rem = pos->off;
  // When a line ends exactly where the block begins, offset 0 belongs to the next line.
  if (rem == 0 && lc == 0 && startsin(i)) lc = dsp->lin[++i].lnchr;
  // A position at the very end of a line whose next line starts in the same block belongs
  // to the next line, however many lines of the block lie before it.
  while (lc < rem || (rem > 0 && lc == rem && startsin(i))) {
    // For a block of 10 split into lines of 6 and 4, offset 6 uses up the first line exactly; rem
    // becomes 0 and the second line is returned.
    rem -= lc;
    if (i == last || !startsin(i)) return i;
    lc = dsp->lin[++i].lnchr;
  }
  if (dsp->lin[i].pgh == b->par) return i;
  wrtlogln(app, lodresstr(app, S_DSPMIS));
  return 0;
}

// Takes the lowest bottom rather than that of the last line, because cells of a table row lie side
// by side: bottoms of 240, 720 and 480 give 720. The counter is wider than 16 bits, so an lst of
// 65535 cannot make it wrap.
int32_t getlinbot(const dspinf* dsp, uint16_t fst, uint16_t lst) {
  int32_t bot = 0;
  if (!dsp) return 0;
  for (unsigned i = fst; i <= lst && i < dsp->lincnt; ++i) {
    int32_t b = dsp->lin[i].y + dsp->lin[i].hgt;
    if (b > bot) bot = b;
  }
  return bot;
}

int32_t getdsphgt(appctx*, const dspinf* dsp) {
  // The empty case must leave here, since lincnt - 1 would otherwise become 65535.
  if (!dsp || dsp->lincnt == 0) return 0;
  return getlinbot(dsp, 0, static_cast<uint16_t>(dsp->lincnt - 1));
}

int fndpghlin(const pgh* p, const dspinf* dsp) {
  if (!dsp) return -1;
  for (uint16_t i = 0; i < dsp->lincnt; ++i)
    if (dsp->lin[i].pgh == p) return i;
  return -1;
}

// The range runs from the first line of the row's first paragraph to the last line of its last
// one, and the result is the row's lowest bottom. If either paragraph has no line the result is 0
// and *fst and *lst are not written.
int32_t getrowlin(rptses* ses, pgh* p, const dspinf* dsp, uint16_t* fst, uint16_t* lst) {
  pgh* lp = getrowlst(ses, p);
  int f = fndpghlin(getrowfst(p), dsp);
  int l = fndpghlin(lp, dsp);
  if (f < 0 || l < 0) return 0;
  while (l + 1 < dsp->lincnt && dsp->lin[l + 1].pgh == lp) ++l;
  *fst = static_cast<uint16_t>(f);
  *lst = static_cast<uint16_t>(l);
  return getlinbot(dsp, *fst, *lst);
}

int32_t fitscthgt(appctx* app, docobj* sct) {
  docobj* txt = sct->chd;
  if (!txt || objknd(txt) != OBJ_TXT) return txt ? objknd(txt) : 0;
  // A section tall enough for its text keeps its height; calscthgt is asked only when the text has
  // outgrown it.
  int32_t hgt = sct->rct.btm - sct->rct.top;
  if (hgt >= getdsphgt(app, static_cast<txtdat*>(txt->dat)->dsp)) return hgt;
  return calscthgt(app, sct);
}

uint16_t getposxy(appctx* app, win::HDC hdc, const dspinf* dsp, const txtpos* pos, int32_t* x, int32_t* y) {
  *x = *y = 0;
  if (!dsp || dsp->lincnt == 0) return 0;
  uint16_t li = getlinoff(app, dsp, pos);
  if (li >= dsp->lincnt) li = static_cast<uint16_t>(dsp->lincnt - 1);
  const dsplin& l = dsp->lin[li];
  setlinjst(app, hdc, dsp, li, 0);
  // The width is measured along the chain from the line's first block to the position, so that
  // block must lead to pos->blk.
  if (!chkblkchn(l.blk, pos->blk)) {
    dmpacttxt(app);
    return 0;
  }
  selelmfnt(app, hdc, l.blk, 0);
  // x is the line's indent plus the width from its start to pos. y sets the character on the
  // line's common baseline: with a line top of 1000, a line ascent of 200 and a font ascent of 150
  // it is 1050. A font index outside the table falls back to entry 0.
  txtpos st{l.blk, l.lnoff};
  uint16_t cnt = 0;
  *x = l.lndx + gettxtwid(app, hdc, &st, pos, 0, &cnt);
  *y = l.y + l.lnasc - app->fnttbl[pos->blk->fntidx < FNTMAX ? pos->blk->fntidx : 0].scrasc;
  rlselmfnt(app, hdc, pos->blk);
  return li;
}

// Picks a line by y, corrects it by x inside a table row, then steps along its characters to the
// nearest boundary. Returns the line, or -1 without touching *pos when there are no lines.
int getxypos(appctx* app, win::HDC hdc, const dspinf* dsp, txtpos* pos, lngpnt pnt) {
  rptses* ses = app->wnd.actses;
  if (!dsp || dsp->lincnt == 0) return -1;
  if (pnt.x < 0) pnt.x = 0;
  const uint16_t last = static_cast<uint16_t>(dsp->lincnt - 1);
  uint16_t li = 0;
  while (li < last && dsp->lin[li].y + dsp->lin[li].hgt <= pnt.y) ++li;
  const pgh* lp = dsp->lin[li].pgh;
  bool shift = false;
  docobj* sct = ses ? ses->edtobj : nullptr;
  if (sct && objsub(sct) == SCT_BCK) {
    if (lp->coldefidx) {
      pnt.x -= ses->lftmrg;
      shift = true;
    } else {
      pnt.x -= sct->rct.lft;
    }
  }
  if (lp->coldefidx && ses && lp->coldefidx < COLDEFSLOTS && ses->coldefs[lp->coldefidx]) {
    // The cells of a row share the same heights, so y alone may have found a line of the wrong
    // cell. The column is chosen by x, from mid-gutter to mid-gutter; if none contains the point,
    // the last one is used.
    const coldef* cd = ses->coldefs[lp->coldefidx];
    uint16_t col = static_cast<uint16_t>(cd->colcnt ? cd->colcnt - 1 : 0);
    for (uint16_t j = 0; j < cd->colcnt; ++j) {
      int32_t b = cd->col[j].x - (j ? cd->col[j - 1].gtr / 2 : 0);
      int32_t e = cd->col[j].x + cd->col[j].wid + cd->col[j].gtr / 2;
      if (b <= pnt.x && pnt.x <= e) {
        col = j;
        break;
      }
    }
    const pgh* q = lp;
    while (q->colidx > col && prvpgh(q)) q = prvpgh(q);
    while (q->colidx < col && nxtpgh(q)) q = nxtpgh(q);
    txtpos qs{q->fstblk, 0};
    li = getlinoff(app, dsp, &qs);
    // Goes down within the chosen cell while the point lies below the current line, without
    // leaving the column or the table style.
    while (li < last && dsp->lin[li + 1].pgh && dsp->lin[li + 1].pgh->colidx == col &&
           dsp->lin[li + 1].pgh->coldefidx == q->coldefidx && pnt.y >= dsp->lin[li].y + dsp->lin[li].hgt)
      ++li;
    if (li > 0 && dsp->lin[li].pgh->colidx != col) --li;
  }
  const dsplin& l = dsp->lin[li];
  txtpos p{l.blk, l.lnoff};
  selelmfnt(app, hdc, p.blk, 0);
  setlinjst(app, hdc, dsp, li, 0);
  // If the point was moved to margin coordinates above, the line's start gets the matching shift
  // so that the two can be compared.
  int32_t cur = l.lndx + (shift && sct ? sct->rct.lft - ses->lftmrg : 0);
  int32_t org = cur;
  // A large start value keeps a point left of the line from stepping back before its first
  // character.
  int32_t best = 32767;
  uint16_t cnt = 0;
  for (;;) {
    if (pnt.x <= cur) break;
    if (cur >= l.x + l.lnendx) break;
    if (++cnt > l.lnchr) break;
    if (isvarblk(p.blk)) {
      uint16_t fw = 0;
      drwvblfld(app, hdc, asvar(p.blk), &fw, 0);
      if (pnt.x < cur + fw) {
        best = cur;
        cur += fw;
        break;
      }
    }
    txtpos st{l.blk, l.lnoff};
    bool moved = movtxtpos(app, hdc, &p, 1) != 0;
    // Holds the distance to the boundary just passed. With boundaries at 100 and 160, a point at
    // 125 is 25 from the left and 35 from the right, so the position steps back; at 130 it stays
    // at 160. cur is measured anew from the line's start each time instead of being summed
    // character by character.
    best = pnt.x - cur;
    uint16_t c = 0;
    cur = org + gettxtwid(app, hdc, &st, &p, 0, &c);
    if (!moved) break;
  }
  // The nearer character boundary wins, the later one on a tie.
  if (cur - pnt.x > best) movtxtpos(app, nullptr, &p, 0);
  *pos = p;
  // The session's current paragraph follows the point, so even a plain query has this side effect.
  if (ses) ses->curpgh = p.blk->par;
  return li;
}

int snpxypos(appctx* app, win::HDC hdc, lngpnt* pnt, txtpos* pos) {
  int li = getxypos(app, hdc, app->edt.dsp, pos, *pnt);
  if (li < 0) return li;
  int32_t x = 0, y = 0;
  getposxy(app, hdc, app->edt.dsp, pos, &x, &y);
  pnt->x = x;
  // y is the top of the line found, not the character's own top that getposxy returned.
  pnt->y = app->edt.dsp->lin[li].y;
  return li;
}

// Moves pos to the space that ends the word or to the end of the paragraph, and marks the blocks
// it crosses with lin. A word may run over several blocks, and a block that is not text is passed
// as one step within it.
bool skpwrd(appctx* app, win::HDC hdc, txtpos* pos, int16_t lin) {
  for (;;) {
    blk* b = pos->blk;
    if (!istxtblk(b)) {
      // -1 means that no line has been recorded yet; a block already marked keeps its line.
      if (b->lin == -1) b->lin = lin;
      if (!movtxtpos(app, hdc, pos, 1)) {
        dmpacttxt(app);
        char t[256];
        cpystrz(t, lodresstr(app, S_VARREF), sizeof t);
        dspasrt(app, t, 1285, "qlwtxt");
        return false;
      }
      continue;
    }
    if (b->lin == -1) b->lin = lin;
    // Within the block a step is one character on: no font to select, nothing to stamp.
    const txtblk* t = astxt(b);
    while (pos->off + 1 < t->len && t->buf[pos->off] != ' ') ++pos->off;
    // The scan above stops on the block's last character at the latest, which leaves the crossing
    // into the next block to movtxtpos.
    if (chkpghend(pos) || t->buf[pos->off] == ' ') return true;
    movtxtpos(app, hdc, pos, 1);
    // A newly entered block that is not a field takes lin even if it held another line; fields are
    // marked at the top of the loop.
    if (pos->blk != b && !isvarblk(pos->blk)) pos->blk->lin = lin;
  }
}

uint16_t getwrdwid(appctx* app, win::HDC hdc, txtpos* pos, int16_t lin) {
  // skpwrd moves pos, so the start is kept for measuring. The caller gets pos back at the word's
  // end, ready for the next word.
  txtpos st = *pos;
  if (!skpwrd(app, hdc, pos, lin)) return 0;
  uint16_t cnt = 0;
  // The width is taken on app->hic, while hdc serves just for the movement.
  return gettxtwid(app, app->hic, &st, pos, 1, &cnt);
}
