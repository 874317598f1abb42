/*
 * Writes a report session's document as lines of text by appending to one string, which the larger
 * helpers take by reference. dmprpt goes from the page settings through styles, variables, queries
 * and macros down to the sections; dmpqry handles one query, dmpsct one section and dmppgh one
 * paragraph. Many optional values are written only when they are set, so an expected text stays
 * short and a value that turns up unexpectedly shows as a difference. The order of the lines
 * follows the session's own lists, so a changed list order changes the text too.
 */
#include "support/rptdmp.h"

#include <cstdio>
#include <string>

#include "base/winfnt.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "engine/engllr.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "shell/mcrdef.h"

namespace kaldotest {

namespace {

// The parameters are long so that integers of other widths are converted on the call and match %ld
// and %lx. A format takes at most four values, which is why longer lines are joined from several
// calls. Names and texts are appended outside, since the result is cut at 199 characters.
std::string fmt(const char* f, long a = 0, long b = 0, long c = 0, long d = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

// Keeps a missing name apart from an empty one, and lets a null pointer be appended to a
// std::string.
std::string str(const char* s) { return s ? s : "(null)"; }

// A text with its line ends and tabs visible.
std::string vis(const char* s, size_t n = std::string::npos) {
  std::string out;
  if (!s) return "(null)";
  // The length is tested before the character, so a buffer of exactly n characters needs no
  // closing NUL; without n the text runs to its NUL. A tab between a and b comes out as four
  // characters, a, backslash, t, b, and the item stays on one line.
  for (size_t i = 0; i < n && s[i]; ++i) {
    char c = s[i];
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

std::string font(appctx* app, const blk* b) {
  std::string s = "[";
  // Only an index below FNTMAX may be looked up in the font table; a larger one is printed as a
  // number instead.
  if (b->fntidx < FNTMAX) {
    const fntent& f = app->fnttbl[b->fntidx];
    s += f.reqfac;
    s += fmt(" %ld", f.pts);
    // Only a weight of exactly 700 is marked as bold; other weights leave no mark in the text.
    if (f.weight == 700) s += " b";
    if (f.flg & FNF_ITALIC) s += " i";
    if (f.flg & FNF_UNDER) s += " u";
  } else {
    s += fmt("font %ld", b->fntidx);
  }
  // Colour 0 is left out, so a run without a cN mark has clr 0.
  if (b->clr) s += fmt(" c%ld", b->clr);
  return s + "]";
}

std::string field(const varblk* f) {
  // A field not tied to a variable shows as {?}.
  std::string s = "{" + std::string(f->var ? f->var->nam : "?");
  if (f->pic[0]) s += " pic=" + std::string(f->pic);
  if (f->fldflg) s += fmt(" flg=%ld", f->fldflg);
  return s + "}";
}

// One line for the paragraph: its settings up to the colon, then its blocks in chain order. Style,
// column and alignment are written even when zero, the other settings only when set.
void dmppgh(appctx* app, std::string& out, const pgh* p) {
  out += fmt("  pgh sty=%ld col=%ld aln=0x%lx", p->coldefidx, p->colidx, p->aln);
  if (p->flg) out += fmt(" flg=%ld", p->flg);
  if (p->brdflg || p->brdwid) out += fmt(" brd=0x%lx/%ld", p->brdflg, p->brdwid);
  if (p->linspc) out += fmt(" sl=%ld", p->linspc);
  if (p->elmvar) out += " elm=" + field(p->elmvar);
  out += ":";
  for (const blk* b = p->fstblk; b; b = nxtblk(b)) {
    out += " ";
    if (istxtblk(b)) {
      auto* t = static_cast<const txtblk*>(b);
      // The block's own length is passed, so the text ends at t->len or at a NUL, whichever comes
      // first.
      out += font(app, b) + "'" + vis(t->buf, t->len) + "'";
    } else if (isvarblk(b)) {
      out += font(app, b) + field(static_cast<const varblk*>(b));
    } else if (issubblk(b)) {
      auto* s = static_cast<const subblk*>(b);
      out += "[sub " + str(s->filnam) + fmt(" flg=%ld prm=(", s->subflg);
      int n = 0;
      for (const typrec* e = s->prmlst.hed; e; e = e->nxt) {
        // Counts the entries without a field too, so the number is the position in the parameter
        // list: if only the second of three is linked to NAME, the text reads prm=( 2:NAME).
        ++n;
        if (const varblk* f = static_cast<const sublnk*>(e)->fld) out += fmt(" %ld:", n) + f->var->nam;
      }
      out += ")]";
    }
  }
  out += "\n";
}

void dmpsct(appctx* app, std::string& out, docobj* s) {
  static const char* knd[] = {"BCK", "PHD", "RHD", "GHD", "BDY", "GFT", "RFT", "PFT"};
  // The mask keeps the subtype within the eight names.
  sctatr* sa = sctrec(s);
  out += std::string("section ") + knd[objsub(s) & 7] + " " + str(s->nam);
  // A rectangle is left, top, right, bottom; the fourth value needs a second fmt call.
  out += fmt(" lvl=%ld rct=%ld,%ld,%ld", sa->lvl, s->rct.lft, s->rct.top, s->rct.rgt) +
         fmt(",%ld flg=0x%lx", s->rct.btm, sa->flg);
  if (sa->blkcnt) out += fmt(" blkcnt=%ld", sa->blkcnt);
  if (sa->sctoff) out += fmt(" sctoff=%ld", sa->sctoff);
  if (sa->grpby) out += fmt(" grpby=%ld/%ld", sa->grpby, sa->grpbyarg);
  if (sa->prtmsg) out += " prtmsg=" + field(sa->prtmsg);
  if (sa->grpvbllst) {
    out += " grp=(";
    for (grpvbl* g = sa->grpvbllst; g; g = g->nxt) out += std::string(g->nam) + (g->nxt ? " " : "");
    out += ")";
  }
  out += "\n";
  for (docobj* c = s->chd; c; c = c->nxt) {
    switch (objknd(c)) {
      case OBJ_TXT:
        // A text object has no line of its own: only its paragraphs are written, so its rectangle
        // does not show and an empty one leaves nothing.
        for (const pgh* p = static_cast<txtdat*>(c->dat)->fstpgh; p; p = nxtpgh(p)) dmppgh(app, out, p);
        break;
      case OBJ_LIN: {
        auto* l = static_cast<lindat*>(c->dat);
        // The end points come from the line's data and the rectangle from the object around it, so
        // a disagreement between the two is visible.
        out += fmt("  line %ld,%ld %ld,%ld", l->bgn.x, l->bgn.y, l->end.x, l->end.y) +
               fmt(" wid=%ld clr=%ld", l->wid, l->clr) +
               fmt(" rct=%ld,%ld,%ld,%ld\n", c->rct.lft, c->rct.top, c->rct.rgt, c->rct.btm);
        break;
      }
      case OBJ_RCT: {
        auto* r = static_cast<rctdat*>(c->dat);
        out += fmt("  rect %ld,%ld,%ld,%ld", c->rct.lft, c->rct.top, c->rct.rgt, c->rct.btm) +
               fmt(" brd=%ld clr=%ld,%ld,%ld", r->brdwid, r->clr[0], r->clr[1], r->clr[2]) +
               fmt(" sty=%ld flg=%ld\n", r->sty, r->flg);
        break;
      }
      case OBJ_BMP: {
        auto* b = static_cast<bmpdat*>(c->dat);
        out += fmt("  picture %ld,%ld,%ld,%ld", c->rct.lft, c->rct.top, c->rct.rgt, c->rct.btm) +
               fmt(" ldr=%ld,%ld val=%ld flg=%ld", b->ldr1, b->ldr2, b->val3, b->flg);
        if (b->filnam) out += " file=" + std::string(b->filnam);
        if (b->fld) out += " var=" + field(b->fld);
        out += "\n";
        break;
      }
      default:
        // Other kinds still leave a line with their number, so such an object cannot drop out of a
        // comparison unnoticed.
        out += fmt("  object kind %ld", objknd(c)) +
               fmt(" rct=%ld,%ld,%ld,%ld\n", c->rct.lft, c->rct.top, c->rct.rgt, c->rct.btm);
        break;
    }
  }
}

void dmpqry(std::string& out, const rptses* ses, const inp* q) {
  out += "query " + str(q->nam) + fmt(" typ=%ld flg=0x%lx use=%ld", q->dbstyp, q->flg, q->usecnt);
  // Compared by pointer: the mark goes to the session's report query itself, not to another of the
  // same name.
  if (q == ses->rptqry) out += " report";
  if (q->desc) out += " desc=" + vis(q->desc);
  if (q->sql) out += " sql=" + vis(q->sql);
  // The header setting is written only together with a delimiter; without one it does not show.
  if (q->dlm) out += fmt(" dlm=%ld hdr=%ld", q->dlm, q->hdrlin);
  // The four login entries are numbered from 1, so lgn[0] appears as lgn1.
  for (int i = 0; i < 4; ++i)
    if (q->lgn[i]) out += fmt(" lgn%ld=", i + 1) + q->lgn[i];
  if (q->bktsrc) out += " bkt=" + field(q->bktsrc);
  // This is the stored count; the table lines below come from the list itself, so the two can be
  // checked against each other.
  out += fmt(" tables=%ld\n", q->tblcnt);
  // The lists are chained through typrec, and the cast to the record's real type relies on which
  // list it came from; nothing is checked at run time.
  for (const typrec* e = q->tbllst.hed; e; e = e->nxt) {
    auto* t = static_cast<const qrytbl*>(e);
    out += "  table " + str(t->nam) + fmt(" flg=%ld idx=%ld", t->flg, t->idxknd);
    if (t->idxspc) out += " idxspc=" + std::string(t->idxspc);
    if (t->tmpidx) out += " tmpidx=" + std::string(t->tmpidx);
    // The columns listed under the table itself; those of the query's own list follow as lines of
    // their own.
    for (const typrec* c = t->collst.hed; c; c = c->nxt) out += " used=" + str(static_cast<const qrycol*>(c)->nam);
    out += "\n";
  }
  for (const typrec* e = q->collst.hed; e; e = e->nxt) {
    auto* c = static_cast<const qrycol*>(e);
    // A column without a table reads "of (null)".
    out += "  column " + str(c->nam) + " of " + str(c->tbl ? c->tbl->nam : nullptr) + "\n";
  }
  for (const typrec* e = q->lnklst.hed; e; e = e->nxt) {
    auto* l = static_cast<const qrylnk*>(e);
    out += "  link " + str(l->dsptxt) + " " + str(l->tbl1) + "." + str(l->col1) + " " + str(l->tbl2) + "." +
           str(l->col2) + fmt(" flg=%ld\n", l->flg);
  }
  for (const typrec* e = q->cndlst.hed; e; e = e->nxt) {
    auto* c = static_cast<const qrycnd*>(e);
    // The value labelled knd is the condition's flg member.
    out += "  cond " + str(c->dsptxt) + " " + str(c->coltxt) + fmt(" %ld knd=%ld", c->opr, c->flg);
    if (c->val) out += " val=" + std::string(c->val);
    out += "\n";
  }
  for (const typrec* e = q->srtlst.hed; e; e = e->nxt) {
    auto* o = static_cast<const qryord*>(e);
    // A sort entry whose column pointer is null is marked nocol, though its names are still
    // printed.
    out += "  sort " + str(o->colnam) + " of " + str(o->tblnam) + fmt(" flg=%ld", o->flg) + (o->col ? "" : " nocol") +
           "\n";
  }
  for (const typrec* e = q->fldmap.hed; e; e = e->nxt) {
    auto* m = static_cast<const fldmap*>(e);
    out += "  map " + str(m->varnam) + " " + str(m->colnam) + " " + str(m->tblnam) + fmt(" %ld\n", m->colnum);
  }
}

}  // namespace

std::string dmpscts(rptses* ses) {
  std::string out;
  // A session without a page root gives an empty string.
  for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s; s = s->nxt) dmpsct(ses->app, out, s);
  return out;
}

std::string dmprpt(rptses* ses) {
  appctx* app = ses->app;
  std::string out;
  // Of rptflg only RSF_CTRCOL and RSF_CHANGED are shown, and RSF2_QRYPND is masked out of rptflg2,
  // so a difference in the hidden bits does not fail a comparison.
  out += fmt("page %ldx%ld", ses->pagwid, ses->paghgt) +
         fmt(" margins %ld,%ld,%ld,%ld", ses->lftmrg, ses->topmrg, ses->rgtmrg, ses->btmmrg) +
         fmt(" text %ld-%ld", ses->lftmrg, ses->rgtedg) + fmt(" cols=%ld/%ld", ses->pgcolcnt, ses->pgcolgap) +
         fmt(" flg=0x%lx/0x%lx", ses->rptflg & (RSF_CTRCOL | RSF_CHANGED), ses->rptflg2 & ~RSF2_QRYPND) +
         (ses->lndscp ? " landscape" : "") + "\n";
  if (ses->author || ses->title || ses->doccom)
    out += "info author=" + str(ses->author) + " title=" + str(ses->title) + " comment=" + vis(ses->doccom) + "\n";
  const dattim& c = ses->crtstp;
  const dattim& r = ses->revstp;
  // One year that is set is enough to print both stamps, the other with whatever it holds.
  if (c.yea || r.yea)
    out += fmt("stamps %ld-%ld-%ld", c.yea, c.mon, c.day) + fmt(" %ld:%ld", c.hou, c.min) +
           fmt(" %ld-%ld-%ld", r.yea, r.mon, r.day) + fmt(" %ld:%ld\n", r.hou, r.min);
  if (ses->prmnam) out += "prefix " + std::string(ses->prmnam) + "\n";
  // Starts at 1, so style 0 is never listed. Empty slots are skipped but the others keep their
  // slot number: with only slots 1 and 3 filled, the lines read style 1 and style 3.
  for (uint16_t i = 1; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    const coldef* cd = ses->coldefs[i];
    if (!cd) continue;
    out += fmt("style %ld ", i) + cd->nam + ":";
    // x, wid, gtr and flg of the column, so 0, 9360, 180 and 0 read 0/9360/180/0. CDF_SEL is
    // masked out, so selecting a column does not alter the text.
    for (uint16_t j = 0; j < cd->colcnt; ++j)
      out += fmt(" %ld/%ld/%ld/%ld", cd->col[j].x, cd->col[j].wid, cd->col[j].gtr, cd->col[j].flg & ~CDF_SEL);
    out += "\n";
  }
  for (docobj* o = ses->dathed; o; o = o->nxt) {
    const datobj* d = datrec(o);
    out += std::string("var ") + d->nam + fmt(" typ=%ld", d->typ);
    if (d->kndflg & DKF_COL) out += fmt(" col=%ld", d->colnum);
    if (d->colnam) out += " colnam=" + std::string(d->colnam);
    if (d->len) out += fmt(" len=%ld", d->len);
    if (d->stsflg & DSF_PRM) out += " prm";
    if (d->fml) out += " fml=" + vis(d->fml);
    if (d->dftprm) out += " dft=" + std::string(d->dftprm);
    if (d->pic[0]) out += " pic=" + std::string(d->pic);
    if (d->desc) out += " desc=" + vis(d->desc);
    // The references are counted, not listed, and the count is left out when it is zero; the
    // stored use count ends the line either way.
    int n = 0;
    for (const vblref* v = d->reflst; v; v = v->nxt) ++n;
    if (n) out += fmt(" refs=%ld", n);
    // The name comes from the linked query if there is one, otherwise from the reference itself.
    for (const qryref* q = d->qrylst; q; q = q->nxt) out += " qry=" + str(q->qry ? q->qry->nam : q->nam);
    out += fmt(" use=%ld\n", d->usecnt);
  }
  for (const inp* q = ses->qryhed; q; q = q->nxt) dmpqry(out, ses, q);
  for (const mcrdef* m = ses->mcrhed; m; m = static_cast<const mcrdef*>(m->nxt)) {
    out += "macro " + str(m->nam) + fmt(" res=%ld flg=%ld prm=(", m->restyp, m->flg);
    for (const typrec* p = m->prmlst.hed; p; p = p->nxt) {
      auto* mp = static_cast<const mcrprm*>(p);
      out += fmt(" %ld:%ld", mp->idx, mp->valtyp);
    }
    out += ") src=" + vis(m->src);
    if (m->desc) out += " desc=" + vis(m->desc);
    out += "\n";
  }
  if (const crsdef* cd = ses->crs) {
    out += "crosstab rows=(";
    for (const typrec* e = cd->rowlst.hed; e; e = e->nxt) out += " " + str(static_cast<const crsfld*>(e)->nam);
    out += ") col=" + str(cd->colfld) + fmt(" grp=%ld/%ld\n", cd->grpknd, cd->grpsiz);
  }
  for (uint16_t i = 0; i < ses->qrycolcnt; ++i) {
    const qrycolent& e = ses->qrycol[i];
    out += "qrycol " + str(e.nam) + " " + str(e.tblnam) + fmt(" typ=%ld len=%ld\n", e.dattyp, e.len);
  }
  // The same text dmpscts gives alone, so a test can compare just this last part.
  out += dmpscts(ses);
  return out;
}

}  // namespace kaldotest
