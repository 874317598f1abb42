// Output paragraphs and the crosstab expansion.
#include "document/qlwout.h"

#include <cstring>

#include "base/lst.h"
#include "base/winfnt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsel.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/winopn.h"
#include "engine/engbkt.h"
#include "engine/engcvt.h"

namespace {

// ---- the keeper of freed output records ----

void kepblk(appctx* app, pghkep* kep, txtblk* t) {
  // The keeper is bounded: a block beyond KEPBLK is released at once.
  if (kep->nblk >= KEPBLK) {
    frerec(app, t);
    return;
  }
  // What the buffer is known to hold: the text's length (a grown buffer holds more), and at
  // least the one byte every text block's buffer has.
  if (t->buf && !t->len) t->len = 1;
  t->nxt = nullptr;
  if (kep->blktal) {
    // The tail record is poisoned while it is held, so it is opened for the moment its link is
    // written and closed again.
    unpkep(kep->blktal, sizeof *kep->blktal);
    kep->blktal->nxt = t;
    psnkep(kep->blktal, sizeof *kep->blktal);
  } else {
    kep->blks = t;
  }
  kep->blktal = t;
  ++kep->nblk;
  // The buffer comes first, because its address and length are read from the record that is
  // poisoned next.
  if (t->buf) psnkep(t->buf, t->len);
  psnkep(t, sizeof *t);
}

void keppgh(appctx* app, pghkep* kep, pgh* p) {
  // Released now because takpgh zeroes the whole record on reuse, which would lose the pointer.
  frerec(app, p->elmvar);
  if (kep->npgh >= KEPPGH) {
    frerec(app, p);
    return;
  }
  // Paragraphs are put on and taken off at the head, so the last one held is reused first; blocks
  // go on at the tail and come off at the head.
  p->nxt = kep->pghs;
  kep->pghs = p;
  ++kep->npgh;
  psnkep(p, sizeof *p);
}

// A held text block back off the keeper's list, unpoisoned, its fields as they were held.
txtblk* popblk(pghkep* kep) {
  // Callers have made sure that the list is not empty. The record has to be opened before its link
  // can be read.
  txtblk* t = kep->blks;
  unpkep(t, sizeof *t);
  kep->blks = static_cast<txtblk*>(t->nxt);
  if (!kep->blks) kep->blktal = nullptr;
  --kep->nblk;
  // len still gives the size that was poisoned, so it may not be changed while the block is held.
  if (t->buf) unpkep(t->buf, t->len);
  return t;
}

pgh* poppgh(pghkep* kep) {
  pgh* p = kep->pghs;
  unpkep(p, sizeof *p);
  kep->pghs = nxtpgh(p);
  --kep->npgh;
  return p;
}

// A paragraph as crestrsiz makes it.
pgh* takpgh(appctx* app, pghkep* kep) {
  if (!kep || !kep->pghs) return crestrsiz<pgh>(app, STR_PGH);
  pgh* p = poppgh(kep);
  // Clears the stale links and format of the earlier use, so that the record looks newly made.
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->typ = STR_PGH;
  return p;
}

// A text block as crestrsiz makes it, with a buffer of n bytes (at least 1); the buffer is
// null when its allocation failed.
txtblk* takblk(appctx* app, pghkep* kep, uint16_t n) {
  uint16_t need = n ? n : 1;
  if (!kep || !kep->blks) {
    auto* t = crestrsiz<txtblk>(app, STR_TXTBLK);
    if (t) t->buf = static_cast<char*>(malsiz(app, need));
    return t;
  }
  txtblk* t = popblk(kep);
  // Buffer and size are saved before the record is zeroed, or the buffer would be lost.
  char* buf = t->buf;
  uint16_t cap = t->len;
  std::memset(static_cast<void*>(t), 0, sizeof *t);
  t->typ = STR_TXTBLK;
  // A held buffer of 20 bytes serves a need of 5, while one of 12 is exchanged when 20 are needed.
  // The length stays 0 for the caller to set, and the caller has to test buf for null.
  if (buf && cap >= need) {
    std::memset(buf, 0, cap);
    t->buf = buf;
  } else {
    fresiz(app, buf);
    t->buf = static_cast<char*>(malsiz(app, need));
  }
  return t;
}

// Appends a block to a paragraph's block list.
void addblk(pgh* p, blk** lst, blk* b) {
  // lst is the caller's tail pointer and is null for a paragraph that has no block yet.
  b->par = p;
  if (*lst) {
    (*lst)->nxt = b;
    b->prv = *lst;
  } else {
    p->fstblk = b;
  }
  *lst = b;
}

// Appends a chain of paragraphs to the list {head, tail}.
void addpgh(pgh** hed, pgh** tal, pgh* p) {
  // The chain may hold several paragraphs, as an expanded crosstab row does, so the tail is moved
  // to its real end.
  if (!*hed) {
    *hed = p;
  } else {
    (*tal)->nxt = p;
    p->prv = *tal;
  }
  *tal = p;
  while ((*tal)->nxt) *tal = nxtpgh(*tal);
}

// The text of value number idx of a field, or null.
const char* valtxtof(const varblk* f, uint16_t idx) {
  if (f->fldflg & FLD_NOCACHE) return nullptr;
  // Values form a chain: idx 0 is its head and idx 2 the third. A chain that is too short gives
  // null, which the copy treats as empty text.
  const valtxt* v = f->val;
  while (v && idx--) v = v->nxt;
  return v ? v->txt : nullptr;
}

// The same font with the underline attribute.
uint16_t undlfnt(appctx* app, uint16_t fnt) {
  const fntent* e = fnt < FNTMAX ? &app->fnttbl[fnt] : nullptr;
  // A font that is underlined already, an index outside the table and a font that cannot be found
  // all give back the index passed in.
  if (!e || (e->flg & FNF_UNDER)) return fnt;
  uint16_t n = fndfnt(app, e->reqfac, e->pts, static_cast<uint16_t>(e->flg | FNF_UNDER), e->weight);
  return n ? n : fnt;
}

// A field of the same variable for a copy: font, colour, picture, format and flags.
varblk* cpyfld(appctx* app, const varblk* src) {
  auto* f = crestrsiz<varblk>(app, STR_VARBLK);
  if (!f) return nullptr;
  f->var = src->var;
  f->fntidx = src->fntidx;
  f->clr = src->clr;
  // A line of -1 marks the copy as not yet placed on a line.
  f->lin = -1;
  f->fmtnum = src->fmtnum;
  f->fldflg = src->fldflg;
  std::memcpy(f->pic, src->pic, sizeof f->pic);
  if (f->var) {
    cpystrz(f->varnam, f->var->nam, sizeof f->varnam);
    // The copy is one more user of the variable and is counted as such.
    ++f->var->usecnt;
  }
  return f;
}

// A subreport block's copy with its parameter links.
subblk* cpysub(appctx* app, const subblk* src) {
  auto* s = crestrsiz<subblk>(app, STR_SUBBLK);
  if (!s) return nullptr;
  s->lin = -1;
  s->subflg = src->subflg & (SUB_PAGBRK | SUB_RSTPAG | SUB_MRG);
  s->filnam = dupstr(app, src->filnam ? src->filnam : "");
  if (!s->filnam) {
    frerec(app, s);
    return nullptr;
  }
  for (const typrec* t = src->prmlst.hed; t; t = t->nxt) {
    auto* l = crestrsiz<sublnk>(app, STR_SUBLNK);
    if (!l) {
      frerec(app, s);
      return nullptr;
    }
    // The link joins the list before its field is built, so releasing the subreport on a later
    // failure reaches it as well.
    inslsttal(&s->prmlst, l);
    const varblk* sf = static_cast<const sublnk*>(t)->fld;
    if (!sf) continue;
    auto* f = crestrsiz<varblk>(app, STR_VARBLK);
    if (!f) {
      frerec(app, s);
      return nullptr;
    }
    f->var = sf->var;
    f->lin = -1;
    std::memcpy(f->pic, sf->pic, sizeof f->pic);
    f->val = cretxtnod(app, sf->val ? sf->val->txt : "");
    l->fld = f;
    if (f->var) ++f->var->usecnt;
    if (!f->val) {
      frerec(app, s);
      return nullptr;
    }
    // The copy's release drops a reference to the bucket table its value names.
    double id;
    if (f->var && f->var->typ == 11 && sf->val &&
        wctd(app, sf->val->txt, sf->pic[0] ? getfmtcod(app, sf->pic) : sf->pic, &id)) {
      double got;
      // For a variable of type 11 the value text is the table's number, read back with wctd; the
      // copy takes a reference of its own to balance that release.
      refbkttbl(app, &got, id);
    }
  }
  return s;
}

}  // namespace

void kepoutpgh(appctx* app, pghkep* kep, pgh* fst) {
  for (pgh* p = fst; p;) {
    // The successor is read first, because the record is poisoned or freed by the time the loop
    // goes on.
    pgh* nxt = nxtpgh(p);
    for (blk* b = p->fstblk; b;) {
      blk* n = nxtblk(b);
      if (istxtblk(b))
        kepblk(app, kep, astxt(b));
      else
        frerec(app, b);
      b = n;
    }
    keppgh(app, kep, p);
    p = nxt;
  }
}

void frepghkep(appctx* app, pghkep* kep) {
  while (kep->blks) frerec(app, popblk(kep));
  while (kep->pghs) frerec(app, poppgh(kep));
}

// Copies one paragraph with its fields turned into the text of value validx, or kept as fields
// when kepfld is set. Returns null on failure, with the partial copy released. With a range, stop
// tells the caller that the block holding its end was reached. Blocks and paragraphs come from kep
// when it holds some; a null kep means fresh ones.
pgh* cpyoutpgh(rptses* ses, pgh* src, const txtsel* rng, uint16_t validx, int undl, int fst, int kepfld, int* stop,
               pghkep* kep) {
  appctx* app = ses->app;
  *stop = 0;
  pgh* p = takpgh(app, kep);
  if (!p) return nullptr;
  p->coldefidx = src->coldefidx;
  p->colidx = src->colidx;
  if (!cpypghfmt(app, p, src)) {
    frepghlst(app, p);
    return nullptr;
  }
  p->flg = static_cast<uint16_t>((p->flg & ~PGF_PAGBRK) | (src->flg & PGF_PAGBRK));
  blk* lst = nullptr;
  bool any = false;
  // The range's first block counts for the first paragraph alone; later paragraphs are copied from
  // their start.
  blk* b = rng && fst ? rng->bgn.blk : src->fstblk;
  for (; b; b = nxtblk(b)) {
    const char* chr = nullptr;
    uint16_t n = 0;
    bool num = false;
    bool txt = false;
    if (istxtblk(b)) {
      auto* t = astxt(b);
      uint16_t from = 0, to = t->len;
      if (rng && fst && b == rng->bgn.blk) from = rng->bgn.off;
      if (rng && b == rng->end.blk) to = rng->end.off;
      // Offsets beyond the block are pulled back, so the length cannot turn negative. A range of 2
      // to 5 in "abcdefgh" copies "cde", and a start behind the end copies nothing.
      if (to > t->len) to = t->len;
      if (from > to) from = to;
      chr = t->buf + from;
      n = static_cast<uint16_t>(to - from);
      txt = true;
    } else if (isvarblk(b) && kepfld) {
      varblk* f = cpyfld(app, asvar(b));
      if (!f) {
        frepghlst(app, p);
        return nullptr;
      }
      addblk(p, &lst, f);
      any = true;
    } else if (isvarblk(b)) {
      const varblk* f = asvar(b);
      chr = valtxtof(f, validx);
      n = chr ? static_cast<uint16_t>(std::strlen(chr)) : 0;
      // Types 0 and 8 mark the text as a number, which is kept in a flag because the copy no
      // longer points to its variable.
      num = f->var && (f->var->typ == 0 || f->var->typ == 8);
      txt = true;
    } else if (issubblk(b)) {
      subblk* s = cpysub(app, assub(b));
      if (!s) {
        frepghlst(app, p);
        return nullptr;
      }
      addblk(p, &lst, s);
      any = true;
    }
    // An empty text adds nothing, except behind a copied subreport or field: a paragraph
    // ends with a text block, or the line breaker finds no end to it.
    if (txt && (n > 0 || !any || !istxtblk(lst))) {
      txtblk* t = takblk(app, kep, n);
      if (!t || !t->buf) {
        frerec(app, t);
        frepghlst(app, p);
        return nullptr;
      }
      if (n) std::memcpy(t->buf, chr, n);
      t->len = n;
      t->lin = -1;
      t->clr = b->clr;
      t->fntidx = undl ? undlfnt(app, b->fntidx) : b->fntidx;
      if (num) t->flg |= TBF_NUM;
      addblk(p, &lst, t);
      any = true;
    }
    if (any) fst = 0;
    if (rng && b == rng->end.blk) {
      *stop = 1;
      break;
    }
  }
  return p;
}

pgh* creoutpgh(rptses* ses, pgh* fst, int undl, int kepfld, const txtsel* rng, int fstcol, int crs, pghkep* kep) {
  appctx* app = ses->app;
  pgh* src = rng ? rng->bgn.blk->par : fst;
  bool crstab = crs && ses->crs;
  // The derived styles have to exist before the loop, which recognises a crosstab row by its
  // style's crsidx.
  if (crstab && !crecrstab(ses)) return nullptr;
  pgh *hed = nullptr, *tal = nullptr;
  bool first = true;
  while (src) {
    coldef* cd = src->coldefidx && src->coldefidx < COLDEFSLOTS ? ses->coldefs[src->coldefidx] : nullptr;
    if (crstab && cd && cd->crsidx) {
      pgh* cpy = nullptr;
      // Takes the whole table row at once and moves src behind it, so the step to the next
      // paragraph is left to it.
      if (!expcrsrow(ses, &src, &cpy)) {
        frepghlst(app, hed);
        return nullptr;
      }
      // There is no copy when the row has nothing but repeated columns and the crosstab has no
      // column values.
      if (cpy) addpgh(&hed, &tal, cpy);
      first = false;
    } else {
      int stop = 0;
      pgh* cpy = cpyoutpgh(ses, src, rng, 0, undl, first, kepfld, &stop, kep);
      if (!cpy) {
        frepghlst(app, hed);
        return nullptr;
      }
      addpgh(&hed, &tal, cpy);
      first = false;
      if (rng && stop) break;
      src = nxtpgh(src);
    }
    // Keeps the paragraphs of column 0 alone by passing over the other cells of the row.
    if (fstcol)
      while (src && src->colidx != 0) src = nxtpgh(src);
  }
  return hed;
}

int splpghnl(rptses* ses, pgh* fst) {
  appctx* app = ses->app;
  for (pgh* p = fst; p; p = nxtpgh(p)) {
    for (blk* b = p->fstblk; b; b = nxtblk(b)) {
      if (!istxtblk(b)) continue;
      txtblk* t = astxt(b);
      bool split = false;
      // The index moves on when a character is kept; after a removal the next character has slid
      // into the same place and is tested in turn.
      for (uint16_t i = 0; i < t->len && !split;) {
        char& c = t->buf[i];
        if (c == '\t') c = ' ';
        if (c == '\r' || c == '\n') {
          // Remembered before the move, since c refers to the buffer and shows another character
          // afterwards. In "ab", return, line feed, "cd" both control characters go, "ab" stays
          // and "cd" moves to the new paragraph.
          bool lf = c == '\n';
          std::memmove(t->buf + i, t->buf + i + 1, t->len - i - 1u);
          --t->len;
          // The byte given up counts as spare room in the buffer.
          ++t->frecap;
          if (i >= t->len) break;  // it was the last character
          if (!lf) continue;       // the character that moved in meets every test
          // A line feed: the rest of the block and the blocks after it go to a new
          // paragraph after this one.
          auto* np = crestrsiz<pgh>(app, STR_PGH);
          if (!np) return 0;
          np->coldefidx = p->coldefidx;
          np->colidx = p->colidx;
          if (!cpypghfmt(app, np, p)) {
            frerec(app, np);
            return 0;
          }
          // At least one character is left to move here, as a line feed at the end of the block
          // has ended the loop above.
          uint16_t mov = static_cast<uint16_t>(t->len - i);
          auto* nb = crestrsiz<txtblk>(app, STR_TXTBLK);
          if (nb) nb->buf = static_cast<char*>(malsiz(app, mov > 20 ? mov : 20));
          if (!nb || !nb->buf) {
            frerec(app, nb);
            frerec(app, np);
            return 0;
          }
          nb->frecap = mov > 20 ? mov : 20;
          nb->fntidx = t->fntidx;
          nb->clr = t->clr;
          nb->lin = -1;
          txtpos at{t, i};
          if (!movblktxt(app, t, nb, &at)) {
            frerec(app, nb);
            frerec(app, np);
            return 0;
          }
          nb->par = np;
          np->fstblk = nb;
          if (blk* rest = nxtblk(b)) {
            nb->nxt = rest;
            rest->prv = nb;
            // Blocks point back to their paragraph, so the ones moved along have to be told of the
            // new one.
            for (blk* r = rest; r; r = nxtblk(r)) r->par = np;
          }
          b->nxt = nullptr;
          // The new paragraph comes right after this one, so the outer loop visits it next and
          // finds any further line feeds.
          inslst(p, np);
          split = true;
          continue;
        }
        ++i;
      }
      if (split) break;
    }
  }
  return 1;
}

int crecrstab(rptses* ses) {
  crsdef* crs = ses->crs;
  if (!crs) return 1;
  uint16_t nval = crs->colcnt;
  // The count is taken before styles are added, so the loop does not walk into those it appends
  // itself.
  int n = ses->coldefcnt;
  for (int i = 1; i < n && i < COLDEFSLOTS; ++i) {
    coldef* cd = ses->coldefs[i];
    if (!cd) continue;
    if (cd->crsidx) {
      --n;  // its derived style is one of the last slots
      continue;
    }
    // j walks the source style and p the derived one, which gets ahead by every inserted column.
    // With columns R, V, T, V repeated and three values, two copies go in at 1 and 2, p then
    // stands at 4, and the result is R, V, V, V, T.
    uint16_t p = 0, j = 0;
    while (j < ses->coldefs[i]->colcnt) {
      cd = ses->coldefs[i];
      if (!(cd->col[j].flg & CDF_CRSREP)) {
        ++p, ++j;
        continue;
      }
      if (!cd->crsidx) {
        uint16_t slot = ses->coldefcnt;
        // Adding a style for output is no edit of the report, so the changed flag is put back as
        // it was.
        uint16_t chg = ses->rptflg & RSF_CHANGED;
        int ok = cpycoldef(ses, slot, static_cast<uint16_t>(i), "_crstab");
        ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_CHANGED) | chg);
        if (!ok) return 0;
        ses->coldefs[i]->crsidx = slot;
        cd = ses->coldefs[i];
      }
      // A CDF_CRSGRP column repeats by itself; otherwise the adjoining repeated columns form one
      // group.
      uint16_t end = (cd->col[j].flg & CDF_CRSGRP) ? static_cast<uint16_t>(j + 1) : cd->colcnt;
      uint16_t g = j;
      while (g < end && (cd->col[g].flg & CDF_CRSREP)) ++g;
      uint16_t glen = static_cast<uint16_t>(g - j);
      for (uint16_t r = 1; r < nval; ++r) {
        for (uint16_t c = j; c < g; ++c) {
          // The style is fetched again from the table for every column, so no pointer is held
          // across inscolent.
          const coldefcol& col = ses->coldefs[i]->col[c];
          if (!inscolent(ses, ses->coldefs[i]->crsidx, p, col.wid, col.gtr)) return 0;
          ++p;
        }
      }
      p = static_cast<uint16_t>(p + glen);
      j = g;
    }
  }
  return n;
}

// Copies one row for the derived style and moves src behind it. Two adjoining repeated columns a
// and b with three values come out as a1 b1 a2 b2 a3 b3, the order in which crecrstab lays out the
// widths. On failure 0 is returned and the copies made so far are released.
int expcrsrow(rptses* ses, pgh** src, pgh** fstcpy) {
  appctx* app = ses->app;
  pgh* fst = *src;
  pgh* lst = getrowlst(ses, fst);
  *src = nxtpgh(lst);
  *fstcpy = nullptr;
  coldef* cd = ses->coldefs[fst->coldefidx];
  uint16_t drv = cd->crsidx;
  uint16_t nval = ses->crs ? ses->crs->colcnt : 0;
  pgh *hed = nullptr, *tal = nullptr;
  int c = -1;
  pgh* p = fst;
  while (p && p != *src) {
    uint16_t k = p->colidx;
    uint16_t gend = static_cast<uint16_t>(k + 1), reps = 1;
    if (k < cd->colcnt && (cd->col[k].flg & CDF_CRSREP)) {
      reps = nval;
      if (!(cd->col[k].flg & CDF_CRSGRP))
        while (gend < cd->colcnt && (cd->col[gend].flg & CDF_CRSREP)) ++gend;
    }
    pgh* after = p;
    for (uint16_t r = 0; r < reps; ++r) {
      int prvcol = -1;
      pgh* q = p;
      for (; q && q != *src && q->colidx >= k && q->colidx < gend; q = nxtpgh(q)) {
        // Several paragraphs of one cell share a column. The previous column is reset for each
        // repetition, so a group of one column moves on too.
        if (q->colidx != prvcol) {
          ++c;
          prvcol = q->colidx;
        }
        int stop;
        // The repetition number picks the value, so copy r shows the text for column value r.
        pgh* cpy = cpyoutpgh(ses, q, nullptr, r, 0, 0, 0, &stop);
        if (!cpy) {
          frepghlst(app, hed);
          return 0;
        }
        cpy->coldefidx = drv;
        cpy->colidx = static_cast<uint16_t>(c);
        addpgh(&hed, &tal, cpy);
      }
      after = q;
    }
    if (reps == 0) {
      // No column values: the group's paragraphs are skipped.
      while (after && after != *src && after->colidx >= k && after->colidx < gend) after = nxtpgh(after);
    }
    p = after;
  }
  *fstcpy = hed;
  return 1;
}

void frecrstab(rptses* ses, int sub) {
  appctx* app = ses->app;
  for (uint16_t i = 0; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    coldef* cd = ses->coldefs[i];
    if (!cd || !cd->crsidx) continue;
    uint16_t d = cd->crsidx;
    if (d < COLDEFSLOTS && ses->coldefs[d]) {
      fresiz(app, ses->coldefs[d]);
      ses->coldefs[d] = nullptr;
    }
    // The derived styles hold the last slots, so lowering the count by one for each keeps the loop
    // on the source styles.
    if (ses->coldefcnt) --ses->coldefcnt;
    cd->crsidx = 0;
  }
  // Subreports are cleared one level deep, as the call below passes 0.
  if (!sub || !ses->docroot) return;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt) {
    if (!(sctrec(s)->flg2 & SCF2_SUBRPT)) continue;
    docobj* t = gettxtobj(app, s);
    for (pgh* p = t ? static_cast<txtdat*>(t->dat)->fstpgh : nullptr; p; p = nxtpgh(p)) {
      if (!issubblk(p->fstblk)) continue;
      if (rptses* o = fndrptses(app, assub(p->fstblk)->filnam); o && o != ses) frecrstab(o, 0);
    }
  }
}
