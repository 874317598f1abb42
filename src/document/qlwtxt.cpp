// The text model: paragraphs and blocks, positions, character editing, paragraph
// questions and the release of field blocks.
#include "document/qlwtxt.h"

#include <cstdint>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "engine/engbkt.h"
#include "engine/engcvt.h"
#include "output/txtedt.h"
#include "output/wintxt.h"

namespace {

// Sets the changed flag on the active session and does nothing when there is none.
void setchg(appctx* app) {
  if (rptses* ses = app->wnd.actses) ses->rptflg |= RSF_CHANGED;
}

// Reads each successor before frerec releases the block that holds the link, then clears the head
// so the paragraph keeps no dangling pointer. Callers that keep the paragraph must give it a new
// first block.
void freblks(appctx* app, pgh* p) {
  for (blk* b = p->fstblk; b;) {
    blk* nxt = nxtblk(b);
    frerec(app, b);
    b = nxt;
  }
  p->fstblk = nullptr;
}

// Gives a text block without free capacity a buffer 20 bytes longer.
bool growbuf(appctx* app, txtblk* t) {
  // len + frecap is the size of the buffer, so any free byte is enough for the single character
  // inschr adds. Otherwise a block of 65500 characters may still grow to 65520 (0xFFF0), while one
  // of 65501 is refused.
  if (t->frecap) return true;
  // A block's text fits a 16-bit block: beyond that it cannot grow.
  if (t->len + 20u > 0xFFF0) {
    dspnomem(app);
    return false;
  }
  auto* buf = static_cast<char*>(malsiz(app, static_cast<uint16_t>(t->len + 20)));
  if (!buf) return false;
  if (t->len) std::memcpy(buf, t->buf, t->len);
  fresiz(app, t->buf);
  t->buf = buf;
  t->frecap = 20;
  return true;
}

// Null both when the section has no text object and when that object has no record.
txtdat* txtof(appctx* app, docobj* sct) {
  docobj* t = gettxtobj(app, sct);
  return t ? static_cast<txtdat*>(t->dat) : nullptr;
}

}  // namespace

// ---- creation and linking ----

pgh* crepgh(appctx* app, pgh* aft) {
  // The new paragraph's block gets the full capacity (used plus free) of the text block at the
  // insertion position, or 20 when the position is not in a text block. With 30 characters and 5
  // free bytes there, it gets 35.
  uint16_t cap = 20;
  if (blk* ib = app->edt.inspos.blk; istxtblk(ib)) cap = static_cast<uint16_t>(astxt(ib)->len + astxt(ib)->frecap);
  auto* p = crestrsiz<pgh>(app, STR_PGH);
  if (!p) return nullptr;
  txtblk* b = cretxtblk(app, p, nullptr, cap);
  if (!b) {
    frerec(app, p);
    return nullptr;
  }
  // cretxtblk only sets the block's par; hooking the block in as the paragraph's head is up to its
  // caller.
  p->fstblk = b;
  // Without aft the paragraph is left unlinked and with no copied format, and the caller stores it
  // as the list head, as clrtxtobj does. With aft it joins the same cell and format and is linked
  // right behind it.
  if (aft) {
    p->coldefidx = aft->coldefidx;
    p->colidx = aft->colidx;
    if (!cpypghfmt(app, p, aft)) {
      freblks(app, p);
      frerec(app, p);
      return nullptr;
    }
    inslst(aft, p);
  }
  return p;
}

// Makes an empty block in the current font and colour, linked behind aft. With a null aft it is
// linked to nothing but par, so the caller must set fstblk and any next link itself.
txtblk* cretxtblk(appctx* app, pgh* par, blk* aft, uint16_t cap) {
  auto* b = crestrsiz<txtblk>(app, STR_TXTBLK);
  if (!b) return nullptr;
  b->buf = static_cast<char*>(malsiz(app, cap));
  if (!b->buf) {
    fresiz(app, b);
    return nullptr;
  }
  b->frecap = cap;
  b->par = par;
  b->fntidx = app->curfnt;
  b->clr = app->curclr;
  b->lin = -1;
  inslst(aft, b);
  return b;
}

// Splices a whole chain behind rec: with A-D in the list and B-C as the chain, the result is
// A-B-C-D. The chain's own first record must be passed, as its prv is overwritten. A null rec only
// clears that prv.
void inslst(typrec* rec, typrec* chain) {
  if (!rec) {
    chain->prv = nullptr;
    return;
  }
  typrec* last = chain;
  while (last->nxt) last = last->nxt;
  chain->prv = rec;
  last->nxt = rec->nxt;
  if (rec->nxt) rec->nxt->prv = last;
  rec->nxt = chain;
}

// A null text gives a node with nothing copied into it. Null is returned for a text over 0xFFF0
// characters or when memory runs out.
valtxt* cretxtnod(appctx* app, const char* txt) {
  size_t n = txt ? std::strlen(txt) : 0;
  if (n > 0xFFF0) return nullptr;
  auto* nod = static_cast<valtxt*>(malsiz(app, static_cast<uint16_t>(sizeof(valtxt) + n)));
  if (!nod) return nullptr;
  if (n) std::memcpy(nod->txt, txt, n);
  return nod;
}

// Joins the two neighbours and releases the record. It knows nothing of list heads, so when the
// record is first, fstblk or fstpgh must be moved by the caller, as rmvblk does.
void delblk(appctx* app, typrec* rec) {
  if (rec->prv) rec->prv->nxt = rec->nxt;
  if (rec->nxt) rec->nxt->prv = rec->prv;
  frerec(app, rec);
}

// The text object's fstpgh and the stored positions are not adjusted here; a caller deleting the
// first paragraph or the one with the cursor must move them.
void delpgh(appctx* app, pgh* p) {
  setchg(app);
  freblks(app, p);
  delblk(app, p);
}

// Leaves the paragraph with one empty block in the current font. Positions into the old blocks are
// dead afterwards, and on a null return the paragraph has no block at all.
txtblk* clrpgh(appctx* app, pgh* p) {
  freblks(app, p);
  txtblk* b = cretxtblk(app, p, nullptr, 20);
  p->fstblk = b;
  return b;
}

// Releases from fst to the end of the list without touching the link of a paragraph before fst or
// the owner's head pointer.
void frepghlst(appctx* app, pgh* fst) {
  for (pgh* p = fst; p;) {
    pgh* nxt = nxtpgh(p);
    freblks(app, p);
    frerec(app, p);
    p = nxt;
  }
}

int clrtxtobj(appctx* app, docobj* sct) {
  txtdat* td = txtof(app, sct);
  if (!td) return 0;
  frepghlst(app, td->fstpgh);
  td->fstpgh = nullptr;
  // crepgh looks at the insertion position's block for its capacity, and that block may just have
  // been released, so the position is cleared first.
  app->edt.inspos.blk = nullptr;
  pgh* p = crepgh(app, nullptr);
  if (!p) return 0;
  td->fstpgh = p;
  app->edt.inspos = {p->fstblk, 0};
  return 1;
}

// ---- positions ----

int movtxtpos(appctx* app, win::HDC hdc, txtpos* pos, int dir) {
  blk* b = pos->blk;
  blk* to = nullptr;
  uint16_t off = 0;
  if (istxtblk(b)) {
    txtblk* t = astxt(b);
    if (dir == 1) {
      if (pos->off + 1 < t->len) {
        ++pos->off;
        return 1;
      }
      if (!b->nxt) {
        pos->off = t->len;
        return 0;
      }
      to = nxtblk(b);
    } else {
      if (pos->off > 0) {
        --pos->off;
        return 1;
      }
      if (!b->prv) return 0;
      to = prvblk(b);
      off = istxtblk(to) ? static_cast<uint16_t>(astxt(to)->len - 1) : 0;
    }
  } else {
    to = dir == 1 ? nxtblk(b) : prvblk(b);
    if (!to) return 0;
    if (dir != 1 && istxtblk(to)) off = static_cast<uint16_t>(astxt(to)->len - 1);
  }
  // The device context holds the font of the block being left, so it is exchanged on a block
  // change. A null hdc moves the position only.
  if (hdc) {
    rlselmfnt(app, hdc, b);
    selelmfnt(app, hdc, to, 0);
  }
  pos->blk = to;
  pos->off = off;
  return 1;
}

// Only a text block that is last in its paragraph can hold the end position.
int chkpghend(const txtpos* pos) {
  const blk* b = pos->blk;
  return istxtblk(b) && pos->off >= static_cast<const txtblk*>(b)->len && !b->nxt;
}

// The target must be at or after the start in the same paragraph, since the walk never leaves it.
// From offset 2 of a 5-long block, over a 4-long one, to offset 3 gives 3 + 4 + 3 = 10.
uint16_t getchrcnt(const txtpos* from, const txtpos* to) {
  if (from->blk == to->blk) return static_cast<uint16_t>(to->off - from->off);
  unsigned n = blklen(from->blk) - from->off;
  for (const blk* b = nxtblk(from->blk); b && b != to->blk; b = nxtblk(b)) n += blklen(b);
  return static_cast<uint16_t>(n + to->off);
}

// Compares addresses only and never reads through b, so it can test a pointer whose block may
// already be gone.
int chkblkchn(const blk* start, const blk* b) {
  for (const blk* c = start; c; c = nxtblk(c))
    if (c == b) return 1;
  return 0;
}

// Unlike nxtblk this goes on into the next paragraph; null means the end of the text.
blk* getnxtblk(const blk* b) {
  if (b->nxt) return nxtblk(b);
  pgh* np = b->par ? nxtpgh(b->par) : nullptr;
  return np ? np->fstblk : nullptr;
}

// Saves a plain block pointer, so the block must still exist when rsttxtpos puts it back.
void savtxtpos(appctx* app) {
  app->edt.savpos = app->edt.inspos;
  app->edt.savobj = app->wnd.actses ? app->wnd.actses->edtobj : nullptr;
}

void rsttxtpos(appctx* app) {
  // The text object is activated first, so the saved position has the last word over any the
  // activation sets.
  if (app->edt.savobj) settxtobjact(app, app->edt.savobj);
  app->edt.inspos = app->edt.savpos;
  updtxtcur(app);
}

// ---- editing primitives ----

int inschr(appctx* app, txtpos* pos, char c, int* flg) {
  blk* b = pos->blk;
  if (issubblk(b)) {
    dspmsg(app, MSG_EXCL, nullptr, S_SUBPAR);
    return 0;
  }
  // A field cannot take characters, so a new text block goes in front of it. It already has the
  // current font and colour, which spares it the split below.
  if (isvarblk(b)) {
    blk* prv = prvblk(b);
    txtblk* nb = cretxtblk(app, b->par, prv, 20);
    if (!nb) return 0;
    // With no block before the field, cretxtblk had nothing to link behind, so the links and the
    // paragraph's head are set by hand. *flg goes to 0 when the first block changes, here as in
    // rmvblk.
    if (!prv) {
      nb->nxt = b;
      b->prv = nb;
      b->par->fstblk = nb;
      if (flg) *flg = 0;
    }
    *pos = {nb, 0};
    app->edt.anchor = *pos;
    b = nb;
  }
  txtblk* t = astxt(b);
  if (!growbuf(app, t)) return 0;
  // A block has one font and colour. splblkfnt works on the session's insertion position, so pos
  // is passed in and read back through it, and the block found there needs its own check for room.
  if (t->fntidx != app->curfnt || t->clr != app->curclr) {
    app->edt.inspos = *pos;
    if (!splblkfnt(app)) return 0;
    *pos = app->edt.inspos;
    t = astxt(pos->blk);
    if (!growbuf(app, t)) return 0;
  }
  // growbuf has ensured one free byte. The text has no terminator, so just the tail moves:
  // inserting at offset 2 of "abd" shifts one byte.
  std::memmove(t->buf + pos->off + 1, t->buf + pos->off, t->len - pos->off);
  t->buf[pos->off] = c;
  ++pos->off;
  ++t->len;
  --t->frecap;
  return 1;
}

namespace {

// Removes block b, which has a next block; the position moves to that block.
void rmvblk(appctx* app, blk* b, txtpos* pos, int* flg) {
  blk* nxt = nxtblk(b);
  // The head must move before delblk, which repairs only the neighbours' links.
  if (b->par && b->par->fstblk == b) {
    b->par->fstblk = nxt;
    if (flg) *flg = 0;
  }
  // The anchor must leave the block before it is released.
  if (app->edt.anchor.blk == b) app->edt.anchor = {nxt, static_cast<uint16_t>(blklen(nxt) ? 1 : 0)};
  *pos = {nxt, 0};
  delblk(app, b);
}

}  // namespace

void delchr(appctx* app, txtpos* pos, uint16_t cnt, int* flg, int mrg) {
  setchg(app);
  blk* b = pos->blk;
  if (istxtblk(b)) {
    txtblk* t = astxt(b);
    if (t->len == 0) {
      dspasrt(app, "delchr", 427, "qlwtxt");
      return;
    }
    // Deletion stops at the block's end: with 6 characters, offset 4 and a count of 5, only 2 go.
    // The freed bytes return to frecap, so the capacity stays the same.
    if (cnt > t->len - pos->off) cnt = static_cast<uint16_t>(t->len - pos->off);
    std::memmove(t->buf + pos->off, t->buf + pos->off + cnt, t->len - pos->off - cnt);
    t->len = static_cast<uint16_t>(t->len - cnt);
    t->frecap = static_cast<uint16_t>(t->frecap + cnt);
    // An emptied block is kept only as the paragraph's last one. movtxtpos relies on this when it
    // steps back to len - 1 of the block before.
    if (t->len == 0 && b->nxt) rmvblk(app, b, pos, flg);
    return;
  }
  // A field or subreport block. A paragraph never ends with one: when it is the last
  // block, an empty text block takes its place.
  if (!b->nxt && !cretxtblk(app, b->par, b, 20)) return;
  // A field or subreport goes as a whole, whatever cnt says.
  rmvblk(app, b, pos, flg);
  blk* n = pos->blk;
  // With mrg, an empty text block left behind a text block is dropped too and the position goes to
  // the end of the earlier text: deleting the field in "ab", field, "" leaves offset 2 of "ab".
  if (mrg && istxtblk(n) && astxt(n)->len == 0 && istxtblk(prvblk(n))) {
    txtblk* prv = astxt(prvblk(n));
    if (n->nxt) {
      rmvblk(app, n, pos, flg);
    } else {
      if (app->edt.anchor.blk == n) app->edt.anchor = {prv, prv->len};
      delblk(app, n);
    }
    *pos = {prv, prv->len};
  }
}

// Moves the text from pos->off to the end of one block onto the end of another. Only the offset of
// pos is used, and both blocks stay linked even if the first is now empty.
int movblktxt(appctx* app, txtblk* from, txtblk* to, const txtpos* pos) {
  uint16_t n = static_cast<uint16_t>(from->len - pos->off);
  // The second test catches an offset past the length, where n has wrapped: length 3 and offset 5
  // give 65534. Nothing to move counts as success.
  if (n == 0 || from->len < pos->off) return 1;
  if (to->frecap < n) {
    if (to->len + unsigned{n} > 0xFFF0) {
      dspnomem(app);
      return 0;
    }
    auto* buf = static_cast<char*>(malsiz(app, static_cast<uint16_t>(to->len + n)));
    if (!buf) return 0;
    if (to->len) std::memcpy(buf, to->buf, to->len);
    fresiz(app, to->buf);
    to->buf = buf;
    // The new buffer is exactly to->len + n long, so after the move no free byte remains.
    to->frecap = n;
  }
  std::memcpy(to->buf + to->len, from->buf + pos->off, n);
  to->len = static_cast<uint16_t>(to->len + n);
  to->frecap = static_cast<uint16_t>(to->frecap - n);
  from->len = static_cast<uint16_t>(from->len - n);
  from->frecap = static_cast<uint16_t>(from->frecap + n);
  return 1;
}

// ---- paragraph questions ----

int chkpghemp(const pgh* p) {
  // A first element value starting with F makes the paragraph count as empty whatever its blocks
  // hold.
  if (p->elmvar && p->elmvar->val && p->elmvar->val->txt[0] == 'F') return 1;
  if (!istxtblk(p->fstblk)) return 0;
  for (const blk* b = p->fstblk; b; b = nxtblk(b))
    if (!istxtblk(b) || static_cast<const txtblk*>(b)->len != 0) return 0;
  return 1;
}

// Tests the other paragraphs of the cell, not p itself. It walks both ways until the cell changes,
// so a cell's paragraphs must be adjacent in the list. Column definition 0 gives 1 at once.
int chkcelemp(const pgh* p) {
  if (p->coldefidx == 0) return 1;
  for (const pgh* q = prvpgh(p); q && cmppghcel(q, p); q = prvpgh(q))
    if (!chkpghemp(q)) return 0;
  for (const pgh* q = nxtpgh(p); q && cmppghcel(q, p); q = nxtpgh(q))
    if (!chkpghemp(q)) return 0;
  return 1;
}

// Looks at the first block of each paragraph only, so a subreport is expected to stand there.
int chksubrpt(appctx* app, docobj* sct) {
  txtdat* td = txtof(app, sct);
  for (pgh* p = td ? td->fstpgh : nullptr; p; p = nxtpgh(p))
    if (issubblk(p->fstblk)) return 1;
  return 0;
}

pgh* getendpgh(appctx* app, docobj* sct) {
  txtdat* td = txtof(app, sct);
  pgh* p = td ? td->fstpgh : nullptr;
  while (p && p->nxt) p = nxtpgh(p);
  return p;
}

int cmppghcel(const pgh* a, const pgh* b) { return a && b && a->coldefidx == b->coldefidx && a->colidx == b->colidx; }

// ---- fields ----

void frevartxt(appctx* app, varblk* fld) {
  // A bucket-table field holds the table its first value names.
  if (fld->val && fld->var && fld->var->typ == 11) {
    const char* pic = fld->pic[0] ? getfmtcod(app, fld->pic) : fld->pic;
    double id = 0;
    if (wctd(app, fld->val->txt, pic, &id)) frebkttbl(app, id);
  }
  for (valtxt* v = fld->val; v;) {
    valtxt* nxt = v->nxt;
    fresiz(app, v);
    v = nxt;
  }
  // Makes a second call harmless: without a value both steps above are skipped.
  fld->val = nullptr;
}

// Gives up the field's values and its use of the variable, but not the block. The var link stays,
// so a second call would lower the count again; the count stops at 0.
void frevarref(appctx* app, varblk* fld) {
  frevartxt(app, fld);
  if (fld->var && fld->var->usecnt > 0) --fld->var->usecnt;
}

// ---- trace dumps ----

namespace {

// Narrows the address to what %x takes; where pointers are wider than unsigned, only the low part
// is shown.
unsigned hx(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// A text block's characters as a terminated text (cut at 255).
const char* blktxt(const txtblk* t, char (&buf)[256]) {
  uint16_t n = t->len < 255 ? t->len : 255;
  if (n) std::memcpy(buf, t->buf, n);
  buf[n] = 0;
  return buf;
}

}  // namespace

void dmpacttxt(appctx* app) {
  if (app->edt.fstpgh) dmptxt(app, app->edt.fstpgh);
}

void dmptxt(appctx* app, pgh* fst) {
  wrtlogf(app, "*** Debugging section text *****\n");
  char buf[256];
  for (pgh* p = fst; p; p = nxtpgh(p)) {
    wrtlogf(app, "Pgh @ %x\n", hx(p));
    wrtlogf(app, "  Prv @ %x\n", hx(p->prv));
    wrtlogf(app, "  Nxt @ %x\n", hx(p->nxt));
    wrtlogf(app, "  Columndef,idx %d %d\n", p->coldefidx, p->colidx);
    wrtlogf(app, "  Chd @ %x\n", hx(p->fstblk));
    for (blk* b = p->fstblk; b; b = nxtblk(b)) {
      wrtlogf(app, "    Block @ %x\n", hx(b));
      wrtlogf(app, "     Prv @ %x\n", hx(b->prv));
      wrtlogf(app, "     Nxt @ %x\n", hx(b->nxt));
      if (istxtblk(b)) {
        txtblk* t = astxt(b);
        // An index outside the font table shows entry 0 instead of reading past the table.
        const fntent& f = app->fnttbl[t->fntidx < FNTMAX ? t->fntidx : 0];
        wrtlogf(app, "     Pgh = %x\n", hx(b->par));
        wrtlogf(app, "     Type = Text \n");
        wrtlogf(app, "       Length = %d\n", t->len);
        wrtlogf(app, "       Text = <%s>\n", blktxt(t, buf));
        wrtlogf(app, "       Color = %d\n", t->clr);
        wrtlogf(app, "       Font = %d %s %d %d\n", t->fntidx, f.reqfac, f.pts, f.flg);
      } else if (issubblk(b)) {
        wrtlogf(app, "     Type = Subreport\n");
        wrtlogf(app, "       %s\n", assub(b)->filnam ? assub(b)->filnam : "");
      } else if (isvarblk(b)) {
        wrtlogf(app, "     Pgh = %x\n", hx(b->par));
        wrtlogf(app, "     Type = Varref\n");
        wrtlogf(app, "       Ref = %s\n", asvar(b)->var ? asvar(b)->var->nam : asvar(b)->varnam);
      }
    }
  }
  wrtlogf(app, "Display structure:\n");
  // These lines belong to the active edit state, not to fst, so they match the paragraphs above
  // only when fst is the active text. dmptxtobj uses the object's own display record.
  if (const dspinf* d = app->edt.dsp) {
    for (uint16_t i = 0; i < d->lincnt; ++i) {
      const dsplin& l = d->lin[i];
      wrtlogf(app, "  %d %d %x ", i, l.lnchr, hx(l.pgh));
      wrtlogf(app, " %d %x", l.lnoff, hx(l.blk));
      wrtlogf(app, " %ld %ld\n", l.y, l.x);
    }
  }
  wrtlogf(app, "*** End section text *****\n");
}

void dmptxtobj(appctx* app, docobj* txt) {
  if (!txt) {
    wrtlogf(app, "Null text object\n");
    return;
  }
  auto* td = static_cast<txtdat*>(txt->dat);
  wrtlogf(app, "Dump txtobj @%p: pridat %p, rct=%ld,%ld,%ld,%ld\n", txt, td, txt->rct.lft, txt->rct.top, txt->rct.rgt,
          txt->rct.btm);
  wrtlogf(app, "   paragraphs:\n");
  char buf[256];
  for (pgh* p = td ? td->fstpgh : nullptr; p; p = nxtpgh(p)) {
    wrtlogf(app, "\tpgh @ %p: aln %d, coldefidx %d, colidx %d, lincnt %d\n", p, p->aln, p->coldefidx, p->colidx,
            p->lincnt);
    for (blk* b = p->fstblk; b; b = nxtblk(b)) {
      if (istxtblk(b))
        wrtlogf(app, "\t\ttext block @%p: buf %s\n", b, blktxt(astxt(b), buf));
      else if (isvarblk(b))
        wrtlogf(app, "\t\tvarref block @%p: nam %s\n", b, asvar(b)->var ? asvar(b)->var->nam : asvar(b)->varnam);
      else if (issubblk(b))
        wrtlogf(app, "\t\tsubreport block @%p: file %s\n", b, assub(b)->filnam ? assub(b)->filnam : "");
    }
  }
  wrtlogf(app, "   dspinf:\n");
  if (const dspinf* d = td ? td->dsp : nullptr) {
    wrtlogf(app, "\tdspinf @%p: lincnt %d, maxlincnt %d\n", d, d->lincnt, d->maxlincnt);
    for (uint16_t i = 0; i < d->lincnt; ++i) {
      const dsplin& l = d->lin[i];
      wrtlogf(app, "\t\t[%d]: pgh %p, blk %p, x=%ld,y=%ld, hgt %d\n", i, l.pgh, l.blk, l.x, l.y, l.hgt);
    }
  }
}
