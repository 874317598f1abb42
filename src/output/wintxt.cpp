// Text layout: paragraphs, table rows and cells, paragraph borders, the line breaker,
// width measurement, and the re-layout of a section's text.
#include "output/wintxt.h"

#include <cstring>

#include "base/winfnt.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "output/txtedt.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"

namespace {

// Breaks paragraphs into display lines and gives each line its place. laytxt walks the paragraphs,
// finds each one's column and calls laypgh, whose brklin fills the line records in *dsp; endrowbrd
// then shifts a finished row down for its borders. Measuring goes through selelmfnt, which also
// sets app->curfnt, and maxfntmet reads that, so a block's font must be selected before its
// metrics are taken. Line structures are replaced when they grow, so pointers into them last only
// until the next call that can grow them. updobjtxt lays a section out into the session's work
// structure and copies the result to the text.
constexpr const char* kmod = "wintxt";

rptses* actses(appctx* app) { return app->wnd.actses; }

// GetTextExtent packs the width into the low word and the height into the high word.
uint16_t ext(win::HDC hdc, const char* s, uint16_t n) { return n ? win::LOWORD(win::GetTextExtent(hdc, s, n)) : 0; }

// ---- display-line structures ----

// Replaces the structure by one with 10 more lines.
bool grwdspinf(appctx* app, dspinf** dsp) {
  // 65525 is the largest capacity that can still grow, to exactly 65535.
  if ((*dsp)->maxlincnt > 0xFFFF - 10) {  // the line count is 16 bits
    dspnomem(app);
    return false;
  }
  dspinf* nw = credspinf(app, *dsp, static_cast<uint16_t>((*dsp)->maxlincnt + 10));
  if (!nw) return false;
  // The editor may hold the same structure, so its pointer is moved before the old one is
  // released.
  if (app->edt.dsp == *dsp) app->edt.dsp = nw;
  fresiz(app, *dsp);
  *dsp = nw;
  return true;
}

// Makes sure the edited section's own structure has room for n lines.
bool grwedtdsp(appctx* app, uint16_t n) {
  rptses* ses = actses(app);
  docobj* t = ses && ses->edtobj ? gettxtobj(app, ses->edtobj) : nullptr;
  auto* td = t ? static_cast<txtdat*>(t->dat) : nullptr;
  // Nothing to enlarge counts as success, so false means only that a new structure could not be
  // made.
  if (!td || !td->dsp || td->dsp->maxlincnt >= n) return true;
  dspinf* nw = credspinf(app, td->dsp, n);
  if (!nw) return false;
  // The editor and the session may both point at the text's structure; each follows it to the new
  // one before the old is released.
  if (app->edt.dsp == td->dsp) app->edt.dsp = nw;
  if (ses->newdsp == td->dsp) ses->newdsp = nw;
  fresiz(app, td->dsp);
  td->dsp = nw;
  return true;
}

// ---- the line breaker ----

struct lay {
  appctx* app;
  win::HDC hdc;  // the target context
  // Widths that decide a break are taken here; laytxt puts the target context in its place when
  // the program has no information context.
  win::HDC ic;   // the printer information context
  rptses* ses;
  docobj* sct;
  // Points at the owner's pointer, because growing replaces the structure and the owner must see
  // the new one.
  dspinf** dsp;
};

// '#' in place of a numeric field value too wide for its column.
void filnumhsh(lay& l, txtblk* t, int32_t w) {
  selelmfnt(l.app, l.ic, t, 1);
  uint16_t before = ext(l.ic, t->buf, t->len);
  if (before > w) {
    // Counts how many '#' fit in the width of the old text. With a text of 5 characters 600 wide
    // and a '#' of 150, four fit, so len becomes 4 and the spare byte goes to frecap, which keeps
    // len plus frecap constant.
    uint16_t n = 0;
    while (n < t->len) {
      t->buf[n] = '#';
      if (ext(l.ic, t->buf, static_cast<uint16_t>(n + 1)) > before) break;
      ++n;
    }
    for (uint16_t i = n; i < t->len; ++i) t->buf[i] = '#';
    t->frecap = static_cast<uint16_t>(t->frecap + t->len - n);
    t->len = n;
  }
  // The mark goes even when the value fits, so brklin does not test this block again unless the
  // flag is set anew.
  t->flg &= ~TBF_NUM;
}

// The end test stands before the buffer read, since at the paragraph's end there is no character
// to look at.
bool isspc(const txtpos& p) { return istxtblk(p.blk) && !chkpghend(&p) && astxt(p.blk)->buf[p.off] == ' '; }

// -1 means not yet placed. The first line that reaches a block wins, so a block running over
// several lines keeps the number of the first.
void stamp(blk* b, uint16_t a) {
  if (b->lin == -1) b->lin = static_cast<int16_t>(a);
}

// Breaks the lines of one paragraph from pos, writing lines from a on.
int brklin(lay& l, int32_t x0, int32_t x1, int32_t* y, txtpos* pos, uint16_t* a, uint16_t aln) {
  appctx* app = l.app;
  const int32_t w = x1 - x0;
  // Extra space left on the context from an earlier line would be counted in the text extents
  // below.
  win::SetTextJustification(l.hdc, 0, 0);
  // Empty blocks between two others go; numeric values too wide become '#'.
  for (blk* b = pos->blk; b;) {
    // Fetched first, because b may be deleted in this turn.
    blk* nxt = nxtblk(b);
    // Only a block with neighbours on both sides is removed, so nxt is not null here and a
    // paragraph's sole empty block survives.
    if (istxtblk(b) && astxt(b)->len == 0 && b->prv && b->nxt) {
      // The insertion position, the anchor and pos must leave the block before it is deleted; they
      // move to the start of the next block.
      txtpos& ip = app->edt.inspos;
      bool hadip = ip.blk == b;
      if (hadip) ip = {nxt, 0};
      if (app->edt.anchor.blk == b) app->edt.anchor = ip;
      if (pos->blk == b) *pos = {nxt, 0};
      delblk(app, b);
    } else {
      b->lin = -1;
      if (istxtblk(b) && (astxt(b)->flg & TBF_NUM)) filnumhsh(l, astxt(b), w);
    }
    b = nxt;
  }
  // Sets app->curfnt, so that the first line has font metrics even if it holds no text.
  selelmfnt(app, l.hdc, pos->blk, 1);
  if (istxtblk(pos->blk)) pos->blk->lin = static_cast<int16_t>(*a);
  const pgh* p = pos->blk->par;
  // The high byte of aln is the wrapping mode: 0 breaks at words, 1 makes a single line however
  // wide. The low byte is the alignment.
  bool single = (aln >> 8) == 1;
  bool ended = false;
  do {
    // Line *a is written at the end of this turn, so its slot must exist by then.
    if (*a >= (*l.dsp)->maxlincnt && !grwdspinf(app, l.dsp)) return 0;
    if (!grwedtdsp(app, static_cast<uint16_t>(*a + 10))) return 0;
    uint16_t brk = 0, hgt = 0, led = 0, asc = 0, sasc = 0;
    int32_t pw = 0;
    // Taken afresh for each line, because the last line of a justified paragraph is switched to
    // left alignment below.
    uint8_t al = static_cast<uint8_t>(aln & 0xFF);
    maxfntmet(app, &hgt, &led, &asc, &sasc);
    txtpos st = *pos;
    txtpos bfr = st;
    uint16_t cnt = 0;
    for (;;) {
      // The place before the spaces that lead to the next word; the line falls back to it if that
      // word does not fit.
      bfr = *pos;
      while (isspc(*pos)) {
        blk* was = pos->blk;
        bool moved = movtxtpos(app, l.hdc, pos, 1) != 0;
        ++brk;
        if (pos->blk != was && istxtblk(pos->blk)) stamp(pos->blk, *a);
        // Without this a position that cannot advance would keep the loop running for ever.
        if (!moved) break;
      }
      blk* wb = pos->blk;
      // The word alone needs no measure: the line is measured from its start below.
      skpwrd(app, l.hdc, pos, static_cast<int16_t>(*a));
      // A word may run through several blocks with different fonts, and each of them can raise the
      // line's height.
      for (blk* b = wb; b; b = nxtblk(b)) {
        selelmfnt(app, l.hdc, b, 1);
        maxfntmet(app, &hgt, &led, &asc, &sasc);
        if (b == pos->blk) break;
      }
      pw = gettxtwid(app, l.ic, &st, pos, 1, &cnt);
      ended = chkpghend(pos) != 0;
      if (pw >= w || ended) break;
    }
    int32_t dw;
    if (pw > w && (aln >> 8) == 0) {
      // The very first word is already too wide, so there is no earlier break. It stays whole on
      // this line with the spaces after it, and the line is recorded as exactly w wide.
      if (bfr.blk == st.blk && bfr.off == st.off) {
        while (isspc(*pos)) movtxtpos(app, nullptr, pos, 1);
        cnt = getchrcnt(&st, pos);
        pw = dw = w;
      } else {
        // The line ends at e, before the spaces, while the next line starts at nx, after them.
        txtpos e = bfr;
        uint16_t spc = 0;
        txtpos nx = bfr;
        while (isspc(nx)) {
          movtxtpos(app, nullptr, &nx, 1);
          ++spc;
        }
        // The spaces at the break no longer stand between words. For "aa bb cc" with cc too wide,
        // brk was 2 and spc is 1, leaving the one space between aa and bb to stretch.
        brk = static_cast<uint16_t>(brk > spc ? brk - spc : 0);
        dw = gettxtwid(app, l.hdc, &st, &e, 0, &cnt);
        pw = gettxtwid(app, l.ic, &st, &e, 1, &cnt);
        // The skipped spaces still belong to this line's characters, though not to its width: 6
        // characters in the example above.
        cnt = static_cast<uint16_t>(cnt + spc);
        *pos = nx;
        // The word that did not fit may have been the paragraph's last; it still needs a line of
        // its own.
        ended = false;
      }
    } else {
      // A line that ends the paragraph is not stretched.
      if (al == ALN_JST) al = ALN_LFT;
      dw = gettxtwid(app, l.hdc, &st, pos, 0, &cnt);
      // The word loop measured this span on the information context last; with no such
      // context the target is measured again, so that it is left with the printer fonts.
      if (!app->hic) pw = gettxtwid(app, l.ic, &st, pos, 1, &cnt);
    }
    int32_t po = 0, to = 0;
    // Names with p hold the printer's placement, those with d the target's. Right-aligned with w
    // 5000, pw 3000 and dw 3200, the line starts at 2000 for the printer and 1800 on the target.
    int16_t pjst = 0, djst = 0;
    switch (al) {
      case ALN_RGT:
        po = w - pw, to = w - dw, brk = 0;
        break;
      case ALN_CTR:
        po = (w - pw) / 2, to = (w - dw) / 2, brk = 0;
        break;
      case ALN_JST:
        // What is missing to the full width on each context, to be shared among the brk spaces: w
        // 5000, pw 4700 and dw 4800 give 300 and 200.
        pjst = static_cast<int16_t>(w - pw), djst = static_cast<int16_t>(w - dw);
        pw = dw = w;
        break;
      default:
        // A left-aligned line is only ever squeezed: if the target's fonts make it 5060 wide in a
        // column of 5000, -60 is spread over its spaces. Otherwise brk 0 tells setlinjst to add
        // nothing.
        if (dw > w && brk)
          djst = static_cast<int16_t>(w - dw);
        else
          brk = 0;
        break;
    }
    po += x0, to += x0;
    // A fixed line spacing decides the total height: linspc 240 with a font height of 300 gives
    // -60, and hgt + spc is 240 again. Without one the font's external leading is added.
    int16_t spc = p->linspc ? static_cast<int16_t>(p->linspc - hgt) : static_cast<int16_t>(led);
    // Taken only now, after the calls that can replace the structure.
    dsplin& dl = (*l.dsp)->lin[*a];
    dl = {};
    dl.blk = st.blk, dl.lnoff = st.off, dl.pgh = const_cast<pgh*>(p), dl.lnchr = cnt;
    dl.lnpjst = pjst, dl.lnbrk = brk, dl.x = po, dl.y = *y;
    dl.hgt = static_cast<uint16_t>(hgt + spc), dl.lnspc = spc, dl.lnasc = asc;
    dl.lnendx = po + dw, dl.lndjst = djst, dl.lndx = to, dl.lnsasc = sasc;
    dl.lnbrd = static_cast<uint16_t>(p->brdwid + p->brdspc);
    ++*a;
    (*l.dsp)->lincnt = *a;
    *y += dl.hgt;
  } while (!ended && !single && *y != 0);
  // The paragraph mark is drawn after the last line, so that line's end moves right by its width.
  if (actses(app) && (actses(app)->vwflg[0] & VWF_PGHMRK)) {
    const char mrk = '\xB6';
    (*l.dsp)->lin[*a - 1].lnendx += ext(l.hdc, &mrk, 1);
  }
  return 1;
}

// Lays one paragraph out from line a (the start of that line when it belongs to the
// paragraph, else its first block).
int laypgh(lay& l, pgh* p, int32_t x0, int32_t x1, int32_t* y, uint16_t a, bool fromline) {
  dspinf* d = *l.dsp;
  txtpos pos{p->fstblk, 0};
  uint16_t fstlin = a;
  if (fromline && a < d->lincnt && d->lin[a].blk && d->lin[a].pgh == p) {
    pos = {d->lin[a].blk, d->lin[a].lnoff};
    while (fstlin > 0 && d->lin[fstlin - 1].pgh == p) --fstlin;
  }
  d->lincnt = a;
  // The column comes in page coordinates, while lines are stored relative to the section's left
  // edge.
  int32_t lft = l.sct->rct.lft;
  uint16_t n = a;
  if (!brklin(l, x0 - lft, x1 - lft, y, &pos, &n, p->aln)) return 0;
  p->lincnt = static_cast<uint16_t>(n - fstlin);
  return 1;
}

// Closes a row: top and bottom borders of its paragraphs; the result is the space by
// which what follows moves down.
int32_t endrowbrd(lay& l, pgh* fst, pgh* lst, uint16_t fstlin, uint16_t* state) {
  // The spacing comes from the row's first paragraph and is handed to each paragraph with a top
  // border; the width is the largest found among these.
  int32_t wid = fst->brdwid, spc = fst->brdspc;
  bool top = false, btm = false;
  for (pgh* p = fst; p; p = nxtpgh(p)) {
    if (p->brdflg & (BRD_TOP | BRD_BOX)) {
      top = true;
      if (p->brdwid > wid) wid = p->brdwid;
      p->brdspc = static_cast<uint16_t>(spc);
    }
    if (p->brdflg & (BRD_BTM | BRD_BOX)) btm = true;
    if (p == lst) break;
  }
  int32_t res = 0;
  dspinf* d = *l.dsp;
  if (top) {
    // After a row closed by a bottom border, state is 1 and the border's width is not added a
    // second time. With wid 20 and spc 40 the row moves down 60, or 40 after such a row.
    int32_t sh = *state ? spc : wid + spc;
    for (uint16_t i = fstlin; i < d->lincnt; ++i) d->lin[i].y += sh;
    res = sh;
  }
  // The bottom border moves no line of this row; it only adds to the distance of what follows.
  if (btm) res += wid + spc;
  *state = btm ? 1 : 0;
  return res;
}

}  // namespace

int laytxt(appctx* app, win::HDC hdc, docobj* sct, const lngrct& rct, pgh* fst, dspinf** dsp, txtpos* start,
           rptses* ses, int onepgh) {
  win::HDC ic = app->hic;
  lay l{app, hdc, ic ? ic : hdc, ses, sct, dsp};
  int32_t y = rct.top, maxbot = rct.top, rowtop = rct.top, celtop = rct.top;
  uint16_t brdst = 0;
  uint16_t a = 0;
  pgh* p = fst;
  // A start position counts only if earlier lines exist to resume from; otherwise everything is
  // laid out.
  bool partial = start && start->blk && (*dsp)->lincnt;
  if (partial) {
    dspinf* d = *dsp;
    uint16_t li = getlinoff(app, d, start);
    // A start at the first character of a line that begins inside a block includes the line
    // before, because the change may move that line's break.
    if (li > 0 && start->off != 0 && d->lin[li].blk == start->blk && d->lin[li].lnoff == start->off) --li;
    a = li;
    y = d->lin[li].y;
    const pgh* lp = d->lin[li].pgh;
    uint16_t k = li;
    while (k > 0 && cmppghcel(d->lin[k - 1].pgh, lp)) --k;
    celtop = d->lin[k].y;
    // Goes back over the earlier cells of the same row to learn how far down they reach, since the
    // next row starts below the tallest cell.
    while (k > 0 && d->lin[k - 1].pgh && d->lin[k - 1].pgh->coldefidx == lp->coldefidx &&
           d->lin[k - 1].pgh->colidx < lp->colidx) {
      --k;
      int32_t bot = d->lin[k].y + d->lin[k].hgt;
      if (bot > maxbot) maxbot = bot;
    }
    rowtop = celtop;
    p = start->blk->par;
  }
  const bool bck = objsub(sct) == SCT_BCK;
  pgh* rowfst = nullptr;
  uint16_t rowlin = 0;
  pgh* prv = nullptr;
  for (bool first = true; p; prv = p, p = nxtpgh(p), first = false) {
    // The paragraph's column, in page coordinates.
    int32_t x0 = sct->rct.lft, x1 = sct->rct.rgt;
    if (!(p->coldefidx == 0 && (first || bck))) {
      const coldef* cd = p->coldefidx < COLDEFSLOTS ? ses->coldefs[p->coldefidx] : nullptr;
      int32_t org = bck ? ses->lftmrg : sct->rct.lft;
      // An unknown column definition or index leaves the paragraph the section's full width.
      if (cd && p->colidx < cd->colcnt) {
        x0 = org + cd->col[p->colidx].x;
        x1 = x0 + cd->col[p->colidx].wid;
      }
    }
    if (p->colidx == 0) {
      // At column 0 the row before is closed, unless this is one more paragraph in the same first
      // cell.
      if (rowfst && prv && (prv->coldefidx == 0 || prv->coldefidx != p->coldefidx || prv->colidx != 0)) {
        int32_t sh = endrowbrd(l, rowfst, prv, rowlin, &brdst);
        y += sh, rowtop += sh;
        if (y > maxbot) maxbot = y;
        rowfst = nullptr;
      }
      bool cont = prv && p->coldefidx && prv->coldefidx == p->coldefidx && prv->colidx == 0;
      // When layout resumes inside a paragraph, the lines before it already carry the row's shift,
      // so no new row is opened.
      bool midpgh = partial && a > 0 && (*dsp)->lin[a - 1].pgh == p;
      if (!rowfst && !cont && !midpgh) {
        rowfst = p;
        rowlin = a;
      }
    }
    // What the paragraph looked like, to see whether a partial layout can stop.
    uint16_t oldcnt = p->lincnt;
    blk* oldnxt = nullptr;
    uint16_t oldnxtoff = 0;
    int32_t oldhgt = 0;
    if (partial) {
      const dspinf* d = *dsp;
      if (a + 1u < d->lincnt) oldnxt = d->lin[a + 1].blk, oldnxtoff = d->lin[a + 1].lnoff;
      for (uint16_t i = a; i < d->lincnt && d->lin[i].pgh == p; ++i) oldhgt += d->lin[i].hgt;
    }
    uint16_t a0 = a;
    if (!laypgh(l, p, x0, x1, &y, a, partial)) return 0;
    a = (*dsp)->lincnt;
    if (partial) {
      const dspinf* d = *dsp;
      int32_t nh = 0;
      for (uint16_t i = a0; i < a; ++i) nh += d->lin[i].hgt;
      bool nxtsame = a0 + 1u < a ? d->lin[a0 + 1].blk == oldnxt && d->lin[a0 + 1].lnoff == oldnxtoff : true;
      // With the same line count, the same total height and the second line starting where it did,
      // the lines after this paragraph still hold. laypgh had cut lincnt short, so the full count
      // is taken back from the editor's structure.
      if (p->lincnt == oldcnt && nh == oldhgt && nxtsame && app->edt.dsp) {
        (*dsp)->lincnt = app->edt.dsp->lincnt;
        return 1;
      }
      if (onepgh) return 1;
      // Only the first paragraph can be compared with its old state; from here on all that follows
      // is laid out in full.
      rowtop = celtop;
      partial = false;
    }
    int32_t lastbot = a ? (*dsp)->lin[a - 1].y + (*dsp)->lin[a - 1].hgt : y;
    if (lastbot > maxbot) maxbot = lastbot;
    pgh* n = nxtpgh(p);
    if (!n) break;
    // Paragraphs of one cell stack, a later column starts at the row's top, and anything else
    // starts below the tallest cell. With a row top of 200 and cells ending at 500 and 800, the
    // second cell starts at 200 and the next row at 800.
    if (n->coldefidx && n->coldefidx == p->coldefidx && n->colidx == p->colidx) {
      y = lastbot;
    } else if (n->coldefidx && n->coldefidx == p->coldefidx && n->colidx > p->colidx) {
      y = rowtop;
    } else {
      y = rowtop = maxbot;
    }
  }
  // The last row has no successor to close it in the loop.
  if (rowfst) {
    pgh* lst = rowfst;
    while (nxtpgh(lst)) lst = nxtpgh(lst);
    endrowbrd(l, rowfst, lst, rowlin, &brdst);
  }
  return 1;
}

// Adds the rest of the first block, the whole blocks between and the start of the last one. Each
// block is measured in its own font, so app->curfnt ends at the last block selected.
uint16_t gettxtwid(appctx* app, win::HDC hdc, const txtpos* from, const txtpos* to, int prt, uint16_t* cnt) {
  uint16_t n = 0;
  uint32_t w = 0;
  if (from->blk == to->blk) {
    // The positions must be in order; otherwise the result is 0 and cnt stays untouched.
    if (to->off < from->off) {
      dspasrt(app, "gettxtwid", 0, kmod);
      return 0;
    }
    if (istxtblk(from->blk)) {
      selelmfnt(app, hdc, from->blk, prt);
      n = static_cast<uint16_t>(to->off - from->off);
      w = ext(hdc, astxt(from->blk)->buf + from->off, n);
    }
    if (cnt) *cnt = n;
    return static_cast<uint16_t>(w);
  }
  uint16_t off = from->off;
  for (const blk* b = from->blk; b != to->blk; b = nxtblk(b)) {
    if (!b) {
      dspasrt(app, "gettxtwid2", 0, kmod);
      return 0;
    }
    selelmfnt(app, hdc, b, prt);
    if (istxtblk(b)) {
      auto* t = static_cast<const txtblk*>(b);
      if (t->len < off) {
        dspasrt(app, "gettxtwid", 0, kmod);
        return 0;
      }
      w += ext(hdc, t->buf + off, static_cast<uint16_t>(t->len - off));
      n = static_cast<uint16_t>(n + t->len - off);
    } else if (isvarblk(b)) {
      uint16_t fw = 0;
      drwvblfld(app, hdc, static_cast<const varblk*>(b), &fw, prt);
      const pgh* p = b->par;
      rptses* ses = actses(app);
      if (p->coldefidx && ses && p->coldefidx < COLDEFSLOTS && ses->coldefs[p->coldefidx] &&
          p->colidx < ses->coldefs[p->coldefidx]->colcnt) {
        int32_t cw = ses->coldefs[p->coldefidx]->col[p->colidx].wid;
        // A field takes no more room than its column, however long its text.
        if (fw > cw) fw = static_cast<uint16_t>(cw);
      }
      w += fw;
      ++n;
    } else if (issubblk(b)) {
      uint16_t bw = 0;
      drwsubbox(app, hdc, assub(const_cast<blk*>(b)), &bw, prt);
      w += bw;
      ++n;
    }
    // The offset applies to the first block only.
    off = 0;
    if (!b->nxt) {
      dspasrt(app, "gettxtwid2", 0, kmod);
      return 0;
    }
  }
  if (istxtblk(to->blk)) {
    selelmfnt(app, hdc, to->blk, prt);
    w += ext(hdc, astxt(to->blk)->buf, to->off);
    n = static_cast<uint16_t>(n + to->off);
  }
  if (cnt) *cnt = n;
  // Stops at the 16-bit limit: a sum of 70000 would otherwise wrap to 4464 and look like a short
  // line.
  return static_cast<uint16_t>(w > 0xFFFF ? 0xFFFF : w);
}

// Only raises the four values, so the caller sets them to zero at the start of a line and calls
// this after each font selection.
void maxfntmet(appctx* app, uint16_t* hgt, uint16_t* extled, uint16_t* asc, uint16_t* sasc) {
  if (app->curfnt >= FNTMAX) return;
  const fntent& f = app->fnttbl[app->curfnt];
  if (f.cellhgt > *hgt) *hgt = f.cellhgt;
  if (f.extlead > *extled) *extled = f.extlead;
  if (f.prtasc > *asc) *asc = f.prtasc;
  if (f.scrasc > *sasc) *sasc = f.scrasc;
}

int setwrkdsp(appctx* app, const dspinf* src) {
  rptses* ses = actses(app);
  if (!ses || !ses->wrkdsp) {
    dspasrt(app, "RPTSESNEW", 0, kmod);
    return 0;
  }
  // The old lines need not be carried over, since the copy below replaces them.
  if (ses->wrkdsp->maxlincnt < src->maxlincnt) {
    dspinf* nw = credspinf(app, nullptr, src->maxlincnt);
    if (!nw) return 0;
    fresiz(app, ses->wrkdsp);
    ses->wrkdsp = nw;
  }
  cpydspstr(app, ses->wrkdsp, src);
  return 1;
}

// Copies the line records and their count; the target keeps its own capacity, and if that is too
// small it is left as it was.
void cpydspstr(appctx* app, dspinf* trg, const dspinf* src) {
  if (trg->maxlincnt < src->lincnt) {
    dspasrt(app, "cpydspstr: trg < src ", 0, kmod);
    return;
  }
  trg->lincnt = src->lincnt;
  std::memcpy(trg->lin, src->lin, sizeof(dsplin) * src->lincnt);
}

int updobjtxt(appctx* app, docobj* sct) {
  rptses* ses = actses(app);
  if (!ses || !sct) return 0;
  if (ses->edtobj != sct && !settxtobjact(app, sct)) return 0;
  docobj* txt = gettxtobj(app, sct);
  auto* td = static_cast<txtdat*>(txt->dat);
  if (!td->dsp) {
    td->dsp = credspinf(app, nullptr, 10);
    if (!td->dsp) return 0;
    app->edt.dsp = td->dsp;
  }
  if (!setwrkdsp(app, td->dsp)) return 0;
  win::HDC hdc = getlaydc(app);
  // The address of wrkdsp is passed because the layout may replace the structure when it needs
  // more lines.
  int ok = laytxt(app, hdc, sct, txt->rct, td->fstpgh, &ses->wrkdsp, nullptr, ses, 0);
  // Released before the result is looked at, so a failed layout gives the context back too.
  rellaydc(app, hdc);
  if (!ok) return 0;
  // Compared again after the layout, which may have produced more lines than the text's structure
  // can hold.
  if (td->dsp->maxlincnt < ses->wrkdsp->lincnt) {
    dspinf* nw = credspinf(app, nullptr, ses->wrkdsp->maxlincnt);
    if (!nw) return 0;
    if (ses->newdsp == td->dsp) ses->newdsp = nullptr;
    fresiz(app, td->dsp);
    td->dsp = nw;
  }
  cpydspstr(app, td->dsp, ses->wrkdsp);
  app->edt.dsp = td->dsp;
  ses->newdsp = td->dsp;
  if (grwscttxt(app, sct, td->dsp)) ses->remeas = 1;
  return 1;
}

// ---- contexts ----

win::HDC getlaydc(appctx* app) {
  rptses* ses = actses(app);
  if (ses && ses->vwwnd) return getdczom(app, ses->vwwnd);
  if (app->hic) return app->hic;
  win::HDC dc = win::GetDC(nullptr);
  if (dc) setdctwp(app, dc);
  return dc;
}

void rellaydc(appctx* app, win::HDC hdc) {
  // The information context is shared by the program and stays open.
  if (!hdc || hdc == app->hic) return;
  rptses* ses = actses(app);
  // The window must be the one the context was taken from; null stands for the screen.
  win::ReleaseDC(ses ? ses->vwwnd : nullptr, hdc);
}

// ---- fonts, justification, fields ----

void selelmfnt(appctx* app, win::HDC hdc, const blk* b, int prt) {
  if (!b || !hdc) return;
  uint16_t idx;
  if (istxtblk(b) || isvarblk(b))
    idx = b->fntidx;
  else if (issubblk(b))
    idx = 1;
  else
    return;
  if (idx >= FNTMAX) idx = 0;
  // Set even if the selection below fails, as maxfntmet takes its metrics from this entry.
  app->curfnt = idx;
  fntent& f = app->fnttbl[idx];
  rptses* ses = actses(app);
  win::HFONT h;
  // The information context gets the printer font even without prt, so text laid out for it has
  // the same placement on both sides.
  if (prt || (hdc == app->hic && hdc))
    h = f.hprt;
  else if (win::HFONT sub = ses && ses->vwmod != 1 ? subfnt(app, idx) : nullptr)
    h = sub;
  else
    h = f.hscr;
  if (!h) h = win::GetStockFont(win::SYSTEM_FONT);
  if (!win::SelectObject(hdc, h)) {
    // The flag limits the message to one, although this runs for every block measured.
    if (!(app->wnd.appflg & APF_SELFNT)) {
      app->wnd.appflg |= APF_SELFNT;
      dspmsg(app, MSG_EXCL, nullptr, S_SELFNT);
    }
    // All fonts of the entry are dropped and their handles cleared, so that none is selected or
    // deleted a second time.
    for (win::HFONT* fp : {&f.hscr, &f.hprt, &f.hsub}) {
      if (*fp) win::DeleteObject(*fp);
      *fp = nullptr;
    }
    win::SelectObject(hdc, win::GetStockFont(win::SYSTEM_FONT));
  }
}

// Intentionally empty: the hook before another block's font is selected.
void rlselmfnt(appctx*, win::HDC, const blk*) {}

void setlinjst(appctx*, win::HDC hdc, const dspinf* dsp, uint16_t lin, int prt) {
  if (!hdc) return;
  // Extra space stays on a context until it is reset, so the previous line's is cleared even when
  // this line needs none.
  win::SetTextJustification(hdc, 0, 0);
  if (!dsp || lin >= dsp->lincnt) return;
  const dsplin& l = dsp->lin[lin];
  int16_t extra = prt ? l.lnpjst : l.lndjst;
  if (extra && l.lnbrk) win::SetTextJustification(hdc, extra, l.lnbrk);
}

// The result points into the variable or the value and is not the caller's to free. When names are
// shown and a variable exists it is never null, at worst empty.
const char* fldtxt(appctx* app, const varblk* fld) {
  rptses* ses = actses(app);
  if (ses && (ses->vwflg[0] & VWF_VARNAM) && fld->var)
    return fld->var->nam[0] ? fld->var->nam : (fld->var->fml ? fld->var->fml : "");
  if (fld->val && fld->val->txt[0]) return fld->val->txt;
  return nullptr;
}

uint16_t drwvblfld(appctx* app, win::HDC hdc, const varblk* fld, uint16_t* wid, int prt) {
  selelmfnt(app, hdc, fld, prt);
  rptses* ses = actses(app);
  uint16_t w = 0;
  if (const char* t = fldtxt(app, fld)) {
    w = ext(hdc, t, static_cast<uint16_t>(std::strlen(t)));
  } else {
    const pgh* p = fld->par;
    const coldef* cd = p && ses && p->coldefidx && p->coldefidx < COLDEFSLOTS ? ses->coldefs[p->coldefidx] : nullptr;
    // A field without text takes its column's full width, so the layout keeps room for the value.
    w = cd && p->colidx < cd->colcnt ? static_cast<uint16_t>(cd->col[p->colidx].wid) : 720;
  }
  if (wid) *wid = w;
  return w;
}

uint16_t drwsubbox(appctx* app, win::HDC hdc, subblk* sub, uint16_t* wid, int prt) {
  sub->fntidx = 1;
  selelmfnt(app, hdc, sub, prt);
  const char* n = sub->filnam ? sub->filnam : "";
  // Keeps what follows the last backslash; a name without one is used whole.
  if (const char* bs = std::strrchr(n, '\\')) n = bs + 1;
  uint16_t w = ext(hdc, n, static_cast<uint16_t>(std::strlen(n)));
  if (wid) *wid = w;
  return w;
}
