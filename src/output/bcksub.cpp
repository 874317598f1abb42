// Subreport outputs within a page. A subreport is a report file of its own, opened with its
// master; a subreport block at the head of a paragraph of a section (or of a table cell)
// names it and the master's fields that give its parameters.
//
// The composer never runs a subreport itself. When it places a copy that holds subreport
// paragraphs, begsubrpt cuts the copy before the first of them, makes one output record per
// subreport of that paragraph (or table row) with its parameters bound to the master's
// current values, and keeps the rest of the section as a continuation. Once the cut copy is
// placed, strsubrpt starts the new outputs where it ended and reports page-full: the
// master's engine saves its state and the run driver runs each subreport on the master's
// page, then places the continuation, which may hold further subreports, and resumes the
// master. A subreport's output shares the run, the page, its number and the destinations;
// a subreport inside a subreport stops the run.
#include <cstring>

#include "base/hep.h"
#include "base/lst.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/rptprm.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "engine/engutl.h"
#include "output/bckcmp.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/mcreng.h"
#include "shell/winmdirun.h"

namespace {

appctx* appof(bckrpt* rpt) { return rpt->ses && rpt->ses->app ? rpt->ses->app : getappctx(); }

txtdat* txtof(docobj* cpy) {
  docobj* t = cpytxt(cpy);
  return t ? static_cast<txtdat*>(t->dat) : nullptr;
}

const coldef* styof(rptses* ses, const pgh* p) {
  return p->coldefidx && p->coldefidx < COLDEFSLOTS ? ses->coldefs[p->coldefidx] : nullptr;
}

bool lstcol(rptses* ses, const pgh* p) {
  const coldef* cd = styof(ses, p);
  return !cd || p->colidx + 1 >= cd->colcnt;
}

// Puts n in the place of p in the text's list and frees p.
void rplpgh(appctx* app, txtdat* td, pgh* p, pgh* n) {
  n->prv = p->prv;
  n->nxt = p->nxt;
  if (p->prv)
    p->prv->nxt = n;
  else
    td->fstpgh = n;
  if (p->nxt) p->nxt->prv = n;
  p->prv = p->nxt = nullptr;
  frepghlst(app, p);
}

// Cuts the text before p: p and every paragraph after it go.
void cutpgh(appctx* app, txtdat* td, pgh* p) {
  if (p->prv)
    p->prv->nxt = nullptr;
  else
    td->fstpgh = nullptr;
  p->prv = nullptr;
  frepghlst(app, p);
}

// An empty paragraph like p outside any table, marked to be dropped when blank: it stands
// for a text left with none.
pgh* empfst(appctx* app, const pgh* like) {
  pgh* n = newpgh(app, like);
  if (!n) return nullptr;
  n->flg |= PGF_NOBLK;
  n->coldefidx = 0;
  n->colidx = 0;
  return n;
}

// Binds the subreport's parameters to the values of the master's fields: the n-th link gives
// the n-th parameter, which is then not asked for. 1, or 0 (the run stops).
int bndsubprm(appctx* app, subblk* sb, rptses* sub) {
  uint16_t n = 0;
  for (auto* l = static_cast<sublnk*>(sb->prmlst.hed); l; l = static_cast<sublnk*>(l->nxt), ++n) {
    if (!l->fld) continue;
    datobj* prm = getprmvar(sub, n);
    if (!prm) continue;
    fresiz(app, prm->fml);
    prm->fml = nullptr;
    datobj* src = l->fld->var;
    if (prm->typ == DT_BKT && (!src || src->typ != DT_BKT)) {
      dspmsg(app, MSG_EXCL, nullptr, S_BKTSRC, prm->nam);
      return 0;
    }
    const char* val = l->fld->val ? l->fld->val->txt : "";
    // A date goes over in the form a parameter keeps, read with the master's picture.
    const char* pic = l->fld->pic[0] ? l->fld->pic : src && src->pic[0] ? src->pic : nullptr;
    if (prm->typ == DT_DAT && src && src->typ == DT_DAT && *val) {
      if (!putprmval(app, prm, val, pic)) return 0;
    } else if (!(prm->fml = dupstr(app, val))) {
      return 0;
    }
    prm->stsflg = uint16_t((prm->stsflg | DSF_ASK) & ~DSF_SET);
  }
  return 1;
}

// The output record of one subreport, pushed on the run stack. Null when its report is not
// open (its place stays empty) or memory ran out (*ok 0).
bckrpt* mksubout(bckrpt* rpt, subblk* sb, int32_t x, bool intbl, int* ok) {
  appctx* app = appof(rpt);
  rptses* sub = fndrptses(app, sb->filnam);
  if (!sub) return nullptr;
  auto* out = crestrsiz<bckrpt>(app, STR_BCKRPT);
  if (!out) {
    *ok = 0;
    return nullptr;
  }
  out->run = rpt->run;
  out->ses = sub;
  out->x = uint16_t(x < 0 ? 0 : x > 0xFFFF ? 0xFFFF : x);
  out->flg = BRF_SUB | (intbl ? BRF_NOPAG : 0);
  pshrunstk(app, rpt->run, out);
  return out;
}

}  // namespace

docobj* begsubrpt(bckrpt* rpt, docobj* cpy, int* ok, int* rowsty, int* newpag) {
  *ok = 1;
  *rowsty = 0;
  *newpag = 0;
  appctx* app = appof(rpt);
  rptses* ses = rpt->ses;
  bckrun* run = rpt->run;
  txtdat* td = txtof(cpy);
  if (!td) return nullptr;
  sctatr* sa = sctrec(cpy);
  docobj* cnt = nullptr;
  pgh* fst = nullptr;     // the first subreport paragraph
  pgh* rowlst = nullptr;  // the last paragraph of its table row (itself outside tables)
  bckrpt* lstold = run->stktal;
  int32_t x = 0;
  for (pgh* p = td->fstpgh; p && *ok; p = p == rowlst ? nullptr : nxtpgh(p)) {
    if (!issubblk(p->fstblk)) continue;
    subblk* sb = assub(p->fstblk);
    sa->flg &= ~SCF_RPTBRK;
    if (!fst) {
      if (rpt->flg & BRF_SUB) {
        dspmsg(app, MSG_EXCL, nullptr, S_SUBNST);
        *ok = 0;
        return nullptr;
      }
      fst = p;
      cnt = cresctout(run, ses, cpy, 0, sa->plcist, p, 0);
      if (!cnt) {
        *ok = 0;
        return nullptr;
      }
      sctatr* ca = sctrec(cnt);
      ca->flg = uint16_t((ca->flg & ~(SCF_PAGBRK | SCF_RPLFSTPHD | SCF_BFRFSTPHD)) |
                         (sa->flg & (SCF_PAGBRK | SCF_RPLFSTPHD | SCF_BFRFSTPHD)));
      sa->flg &= ~SCF_PAGBRK;
      if (sb->subflg & SUB_PAGBRK) *newpag = 1;
      rowlst = p->coldefidx ? getrowlst(ses, p) : p;
    }
    bool intbl = p->coldefidx != 0;
    if (intbl) {
      const coldef* cd = styof(ses, p);
      x = ses->lftmrg + (cd && p->colidx < cd->colcnt ? cd->col[p->colidx].x : 0);
      if (!chkcelemp(p)) dspmsg(app, MSG_EXCL, nullptr, S_SUBCEL, sb->filnam ? sb->filnam : "");
    } else {
      x = ses->lftmrg;
      if (sb->subflg & SUB_MRG)
        if (rptses* sub = fndrptses(app, sb->filnam)) x = sub->lftmrg;
    }
    bckrpt* out = mksubout(rpt, sb, x, intbl, ok);
    if (out) {
      if (sb->subflg & SUB_RSTPAG) {
        if (*newpag)
          rpt->flg |= BRF_RSTPAG;
        else
          run->pagnum = 1;
      }
      if (!bndsubprm(app, sb, out->ses)) *ok = 0;
    }
  }
  // The new outputs follow the last record that was on the stack before.
  bckrpt* fstnew = lstold ? static_cast<bckrpt*>(lstold->nxt) : run->stkhed;
  for (bckrpt* a = fstnew; *ok && a; a = static_cast<bckrpt*>(a->nxt))
    for (bckrpt* b = static_cast<bckrpt*>(a->nxt); b; b = static_cast<bckrpt*>(b->nxt))
      if (a->ses == b->ses) {
        // The file's name after its last folder separator, of either kind.
        const char* bas = a->ses->rptfil ? a->ses->rptfil : "";
        for (const char* c = bas; *c; ++c)
          if (*c == '\\' || *c == '/') bas = c + 1;
        dspmsg(app, MSG_EXCL, nullptr, S_SUBTWC, bas);
        *ok = 0;
        break;
      }
  for (bckrpt* a = fstnew; a; a = static_cast<bckrpt*>(a->nxt))
    a->flg = uint16_t(a->nxt ? a->flg & ~BRF_LSTSUB : a->flg | BRF_LSTSUB);
  if (!*ok) {
    if (cnt) freobjtre(app, cnt, 0);
    return nullptr;
  }
  if (!fst) return nullptr;
  // The copy keeps what comes before the first subreport paragraph.
  if (fst->coldefidx) {
    pgh* prv = prvpgh(fst);
    bool rowbgn = !prv || !prv->coldefidx || prv->coldefidx != fst->coldefidx || lstcol(ses, prv);
    const coldef* cd = styof(ses, fst);
    pgh* lst = getrowlst(ses, fst);
    pgh* after = nxtpgh(lst);
    if (after) cutpgh(app, td, after);
    for (pgh* p = fst; p;) {
      pgh* n = nxtpgh(p);
      if (issubblk(p->fstblk)) {
        pgh* e = newpgh(app, p);
        if (!e) {
          freobjtre(app, cnt, 0);
          *ok = 0;
          return nullptr;
        }
        if (!e->prv && p == td->fstpgh) e->flg |= PGF_NOBLK;
        rplpgh(app, td, p, e);
      }
      p = n;
    }
    if (!rowbgn) {
      *rowsty = 1;
      if (cd && !filcelrow(app, cpy, cd->colcnt)) {
        freobjtre(app, cnt, 0);
        *ok = 0;
        return nullptr;
      }
    }
  } else {
    pgh* e = fst == td->fstpgh ? empfst(app, fst) : nullptr;
    if (fst == td->fstpgh && !e) {
      freobjtre(app, cnt, 0);
      *ok = 0;
      return nullptr;
    }
    cutpgh(app, td, fst);
    if (e) td->fstpgh = e;
  }
  sa->flg &= ~(SCF_PAGBRK | SCF_RPLFSTPHD | SCF_BFRFSTPHD);
  return cnt;
}

int32_t getsubgap(docobj* cpy, rptses* ses) {
  txtdat* td = txtof(cpy);
  if (!td || !td->dsp || !td->fstpgh) return 0;
  pgh* lst = td->fstpgh;
  while (nxtpgh(lst)) lst = nxtpgh(lst);
  pgh* row = getrowfst(lst);
  uint16_t f = 0, l = 0;
  int32_t btm = getrowlin(ses, row, td->dsp, &f, &l);
  return f < td->dsp->lincnt ? btm - td->dsp->lin[f].y : 0;
}

int strsubrpt(bckrpt* rpt, docobj* cnt, int newpag, int32_t gap, int* pagful) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = appof(rpt);
  rpt->pndobj = cnt;
  // At the top margin the new page is there already. A page that holds nothing but its page
  // sections is new enough too: the subreports go on below its header as on any page.
  if (newpag && rpt->y != ses->topmrg && (rpt->flg & BRF_FRESH)) newpag = 0;
  if (newpag && rpt->y != ses->topmrg && !endpag(rpt, 0, !(rpt->flg & BRF_RPLPF))) return 0;
  if (run->sts & RST_CAN) return 0;
  int32_t y = rpt->y - gap;
  rptses* was = app->wnd.actses;
  for (bckrpt* o = run->stktal; o && o != rpt; o = static_cast<bckrpt*>(o->prv)) {
    rptses* sub = o->ses;
    pstrunmsg(o, y, 1);
    if (newpag)
      run->btmlim = int32_t(sub->paghgt) - sub->btmmrg - o->pfthgt;
    else
      o->flg &= ~BRF_PHDPND;
    app->wnd.actses = sub;
    int ok = (sub->rptflg2 & RSF2_AUTMCR) || runautmcr(sub, "ReportStart");
    sub->qukdat = ses->qukdat;
    if (ok) ok = prprptqry(sub, 0);
    app->wnd.actses = was;
    if (!ok) return 0;
    if (newpag && o->prv == rpt) {
      app->wnd.actses = sub;
      docobj* phd = fndsct(app, SCT_PHD, 0);
      app->wnd.actses = was;
      if (phd)
        o->flg |= BRF_PHDPND;
      else if (!begnewpag(o, nullptr))
        return 0;
    }
  }
  *pagful = 1;
  return 1;
}

void rmvsubpgh(appctx* app, docobj* held, rptses* ses) {
  txtdat* td = txtof(held);
  pgh* p = td ? td->fstpgh : nullptr;
  if (!p || !issubblk(p->fstblk)) return;
  uint16_t chg = ses->rptflg & RSF_CHANGED;
  pgh* lst = p->coldefidx ? getrowlst(ses, p) : p;
  pgh* after = nxtpgh(lst);
  // Nothing after it: the text keeps one empty paragraph, dropped when blank.
  pgh* e = after ? nullptr : empfst(app, p);
  if (!after && !e) return;
  lst->nxt = nullptr;
  if (after) after->prv = nullptr;
  td->fstpgh = after ? after : e;
  frepghlst(app, p);
  ses->rptflg = uint16_t((ses->rptflg & ~RSF_CHANGED) | chg);
}
