// The run engine: the row state machine, its steps, the output of pending instances through
// the page composer, the page sections, and the save and resume of a run.
#include "engine/eng.h"

#include "base/hep.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/crsdef.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/engexe.h"
#include "engine/enggen.h"
#include "engine/engutl.h"
#include "output/bckrun.h"

namespace {

// Module tag handed to dspasrt and dspasrtf with each internal error raised here.
constexpr const char* kmod = "eng";

// Null for a context without a window, so callers test the result before they use the session.
rptses* actses(const engctx* ctx) { return ctx->wnd ? ctx->wnd->actses : nullptr; }

// The page composer the run of the context hands its instances to.
const bckops& cmpof(const engctx* ctx) { return bckopsof(ctx->rpt ? ctx->rpt->run : nullptr); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The run

namespace {

// A context without a report or a run counts as not cancelled. The flag is only polled, at the
// start of each row and around the run, so a cancel takes effect at the next poll and not in the
// middle of a section.
bool cancelled(const engctx* ctx) { return ctx->rpt && ctx->rpt->run && (ctx->rpt->run->sts & RST_CAN); }

bool trcex() { return trcflg & (TRC_E | TRC_X); }

// Makes the context the current one for the application, its window and its report. A resumed run
// needs this as much as a new one, so engfilrun calls it on both paths before any engine step.
void mkcur(engctx* ctx) {
  appctx* app = ctx->app;
  app->runctx = ctx;
  if (ctx->wnd) ctx->wnd->runctx = ctx;
  if (ctx->rpt) ctx->rpt->ctx = ctx;
}

// Runs one section's code with cursct set to it. Group sections and the body have fig run first
// (withfig); the report header and footer go straight to their code. cursct keeps pointing at the
// section afterwards.
int runsct(engctx* ctx, engsct* sct, bool withfig) {
  ctx->cursct = sct;
  if (withfig && !fig(ctx, sct)) return 0;
  return runcodlst(ctx, sct->codlst.hed);
}

bool ispag(const engsct* s) { return s && (s->knd == SK_BCK || s->knd == SK_PAGHDR || s->knd == SK_PAGFTR); }

// Sets or clears a flag in the section's document record, not in the engine's own section. A null
// section, or one without a document record, is passed over, so callers need not test for a
// missing body or footer.
void setsctflg(engsct* s, uint16_t bit, bool on) {
  if (!s || !s->sct || !s->sct->dat) return;
  sctatr* r = sctrec(s->sct);
  r->flg = static_cast<uint16_t>(on ? (r->flg | bit) : (r->flg & ~bit));
}

// Values a variable may keep after the closing release pass: its last one or two done
// values, or the single value of a field shown in a page section.
bool kepsok(const VBL* vbl) {
  int n = 0;
  bool alldon = true;
  for (const val* v = vbl->vblvallst; v; v = v->vblvallst) {
    ++n;
    if (!(v->flg & VLF_DON)) alldon = false;
  }
  if (alldon && (vbl->flg & VBF_KEP1) && n <= 1) return true;
  if (alldon && (vbl->flg & VBF_KEP2) && n <= 2) return true;
  // This last case does not ask for a done value: a VK_USR variable shown in a page section may
  // still hold one that is waiting.
  return vbl->knd == VK_USR && n == 1 && ispag(vbl->outsct);
}

// A variable is used when its own data object is marked used, or when any variable that waits for
// it is used, directly or through others. The depth limit ends the recursion on a circular chain;
// past 64 steps a path counts as not used.
int chkvblusd2(engctx* ctx, VBL* vbl, int dep) {
  if (!vbl || dep > 64) return 0;
  if (vbl->dat && (vbl->dat->kndflg & DKF_USED)) return 1;
  for (deplnk* d = vbl->wailst; d; d = d->nxt) {
    // The waiting side is taken from the reference's variable when there is one, else from the
    // data object's. If neither gives a variable, the null goes down and counts as not used.
    VBL* w = d->wairef && d->wairef->vbl ? d->wairef->vbl : d->waidat ? d->waidat->vbl : nullptr;
    if (chkvblusd2(ctx, w, dep + 1)) return 1;
  }
  return 0;
}

// After a successful run no variable should hold values it may not keep. What remains is
// written to the trace log; it is no error the user or a client could act on.
void chklftovr(engctx* ctx) {
  appctx* app = ctx->app;
  for (VBL* vbl = ctx->vblhed; vbl; vbl = vbl->ctxvbllst) {
    if (!vbl->vblvallst || vbl->knd == VK_PRM || (vbl->flg & VBF_PAGOPD) || kepsok(vbl)) continue;
    wrtlog(app, "Implementation note: please ignore. (qbn)\n");
    if ((vbl->knd == VK_COL || vbl->knd == VK_USR) && !chkvblusd(ctx, vbl))
      wrtlogf(app, "Variable '%s' is not being used.\n", vbl->dat ? vbl->dat->nam : "");
    else
      dmpvbl(ctx, vbl);
  }
}

}  // namespace

// Creates the four literals and puts the row state machine at its start. A failure leaves the
// literals made so far in the context, which engfilrun then frees as a whole.
int crelitrun(engctx* ctx) {
  appctx* app = ctx->app;
  struct lit {
    uint8_t dattyp;
    VBL** vbl;
    val** v;
    double num;
    const char* nam;
  } lits[] = {{DT_BOL, &ctx->truvbl, &ctx->truval, 1, "TRUE"},
              {DT_BOL, &ctx->flsvbl, &ctx->flsval, 0, "FALSE"},
              {DT_NUM, &ctx->onevbl, &ctx->oneval, 1.0, "ONE"},
              {DT_NUM, &ctx->zervbl, &ctx->zerval, 0.0, "0.0"}};
  for (lit& l : lits) {
    if (!crelitnew(ctx, l.dattyp, l.vbl, l.v)) return 0;
    if (l.dattyp == DT_BOL)
      (*l.v)->itm.bol = static_cast<int16_t>(l.num);
    else
      (*l.v)->itm.dbl = l.num;
    if (trcflg & TRC_E)
      wrtlogf(app, "crelit %s: vbl=%x:%x, val=%x:%x\n", l.nam, ptrseg(*l.vbl), ptroff(*l.vbl), ptrseg(*l.v),
              ptroff(*l.v));
  }
  ctx->rowcnt = 0;
  ctx->inpeof = ctx->inpeofahd = 0;
  ctx->sts = RS_BGN;
  return 1;
}

// Appends to the pending list. The order of this list is the output order, because prcist takes
// instances only from its head.
void addistpnd(engctx* ctx, sctist* ist) {
  ist->nxt = nullptr;
  if (ctx->isttal)
    ctx->isttal->nxt = ist;
  else
    ctx->isthed = ist;
  ctx->isttal = ist;
}

// Turns the row read ahead into the current row: its instance joins the pending list and its
// column values go to the front of their variables' lists, newest first. This must come before the
// next redrow, which needs the look-ahead places free.
int setrowcur(engctx* ctx) {
  if (ctx->ahdist) addistpnd(ctx, ctx->ahdist);
  ctx->curist = ctx->ahdist;
  ctx->ahdist = nullptr;
  for (VBL* vbl = ctx->vblhed; vbl; vbl = vbl->ctxvbllst) {
    val* v = vbl->redahd;
    if (vbl->knd != VK_COL || !v) continue;
    vbl->redahd = nullptr;
    v->vblvallst = vbl->vblvallst;
    v->vblvalprvlst = nullptr;
    if (vbl->vblvallst) vbl->vblvallst->vblvalprvlst = v;
    vbl->vblvallst = v;
  }
  // The break flag that chose the footers of the row before now chooses the headers of this row.
  // It is copied here because the coming read looks for the next break, and rungrpftr tests ftrbrk
  // after that read.
  for (struct brk* b = ctx->brkhed; b; b = b->nxt) b->hdrbrk = b->ftrbrk;
  return 1;
}

// Runs the headers of the groups that begin with this row, from the head of the break list on.
// Before each header, every section of the groups after it in the list, and the body, is marked
// ESF_FSTDUE: with three levels and a break at level 1, levels 2 and 3 and the body are marked.
int ghfig(engctx* ctx) {
  appctx* app = ctx->app;
  for (struct brk* b = ctx->brkhed; b; b = b->nxt) {
    if (!b->hdrbrk) continue;
    for (struct brk* in = b->nxt; in; in = in->nxt) {
      if (in->grphdr) in->grphdr->flg |= ESF_FSTDUE;
      if (in->grpftr) in->grpftr->flg |= ESF_FSTDUE;
      if (trcflg & TRC_E)
        wrtlogf(app, "ghfig: sct h/f=%x:%x %x:%x\n", ptrseg(in->grphdr), ptroff(in->grphdr), ptrseg(in->grpftr),
                ptroff(in->grpftr));
    }
    if (ctx->bdy) {
      ctx->bdy->flg |= ESF_FSTDUE;
      if (trcflg & TRC_E) wrtlogf(app, "ghfig: sct b=%x:%x\n", ptrseg(ctx->bdy), ptroff(ctx->bdy));
    }
    if (b->grphdr) {
      if (trcex()) wrtlogf(app, "\nSTATE=GRPHDR[%d]. row=%ld\n", b->nstlev, ctx->rowcnt);
      if (!runsct(ctx, b->grphdr, true)) return 0;
    }
  }
  return 1;
}

int runbdy(engctx* ctx) {
  if (trcex()) wrtlogf(ctx->app, "\nSTATE=BDY. row=%ld\n", ctx->rowcnt);
  return ctx->bdy ? runsct(ctx, ctx->bdy, true) : 1;
}

// Walks the break list backwards, so footers come in the reverse order of the headers. When no row
// follows, every group closes, whether its break flag is set or not.
int rungrpftr(engctx* ctx) {
  for (struct brk* b = ctx->brktal; b; b = b->prv) {
    if (!b->grpftr || !(b->ftrbrk || ctx->inpeofahd)) continue;
    if (trcex()) wrtlogf(ctx->app, "\nSTATE=GRPFTR[%d]. row=%ld\n", b->nstlev, ctx->rowcnt);
    if (!runsct(ctx, b->grpftr, true)) return 0;
  }
  return 1;
}

int runrpthdr(engctx* ctx) {
  if (!ctx->rpthdr) return 1;
  if (trcex()) wrtlog(ctx->app, "\nSTATE=RPTHDR\n");
  return runsct(ctx, ctx->rpthdr, false);
}

int runrptftr(engctx* ctx) {
  if (!ctx->rptftr) return 1;
  if (trcex()) wrtlog(ctx->app, "\nSTATE=RPTFTR\n");
  return runsct(ctx, ctx->rptftr, false);
}

// Hands finished instances to the page composer in row order. It ends with 1 when the list is
// empty, when the head still waits for a value, or when the composer stops the output; CXF_STOP
// tells the last case apart. With A and C ready but B between them waiting, A goes out and C stays
// behind B.
int prcist(engctx* ctx) {
  appctx* app = ctx->app;
  bool pag = ctx->flg & CXF_PAG;
  while (sctist* ist = ctx->isthed) {
    if (ist->notdoncnt != 0) return 1;  // it shows a value not done yet: all behind it wait
    ctx->isthed = ist->nxt;
    if (!ctx->isthed) ctx->isttal = nullptr;
    ist->nxt = nullptr;
    // With CXF_PAG the instance stays on the page list after its output, since page sections may
    // still refer to it; frepagistlst releases it later. Without the flag it is released at the
    // end of this loop.
    if (pag) {
      if (trcflg & TRC_X) {
        wrtlog(app, "pi1");
        dmpistlst(ctx);
      }
      if (ctx->pagisttal)
        ctx->pagisttal->nxt = ist;
      else
        ctx->pagisthed = ist;
      ctx->pagisttal = ist;
      if (trcflg & TRC_X) {
        wrtlog(app, "pi2");
        dmpistlst(ctx);
      }
    }
    // ISF_STO makes this happen once per instance: one put back after a stop comes through here
    // again and must not be processed twice.
    if (!(ist->flg & ISF_STO)) {
      ist->flg |= ISF_STO;
      if (!prcist2(ctx, ist)) return 0;
    }
    bool brkaft = ist->flg & ISF_BRK;
    setsctflg(ctx->bdy, SCF_RUN2, brkaft);
    if (ist->flg & ISF_END)
      for (struct brk* b = ctx->brktal; b; b = b->prv) setsctflg(b->grpftr, SCF_RUN2, brkaft);
    ctx->outist = ist;
    bool fst = true;
    // Each section is taken off the instance before it is output. After a stop the instance
    // therefore holds just the sections still to come, and the resumed run goes on with the next
    // one.
    while (objnod* n = ist->objvec) {
      ist->objvec = n->nxt;
      engsct* sct = n->sct;
      keprec(app, &ctx->kep, RK_OBJ, n);
      if (trcex()) {
        wrtlog(app, "bckoutsct: id=");
        wrtlogengsct(ctx, sct);
        wrtlog(app, "\n");
      }
      clrcrs(ctx, sct);
      setsctflg(sct, SCF_RUN1, true);
      if (trcex()) wrtlogf(app, "bckoutsct begin ist=%x:%x\n", ptrseg(ist), ptroff(ist));
      int stop = 0;
      int ok = cmpof(ctx).outsct(sct->sct, ist, ctx->rpt, &stop);
      if (trcex()) wrtlogf(app, "bckoutsct end: poz=%d\n", stop);
      // Cleared before the result is tested, so the flag does not stay set when the output fails.
      setsctflg(sct, SCF_RUN1, false);
      if (!ok) {
        if (!pag) frestrkep(app, &ctx->kep, ist);
        return 0;
      }
      // Done once per pass over an instance, after its first section has gone out and before a
      // stop is acted on.
      if (fst && ctx->pagftr && !svrp(ctx, ctx->pagftr, ist)) return 0;
      fst = false;
      if (stop) {
        if (trcex()) {
          wrtlog(app, "pi:poz");
          dmpist(ctx, ist);
        }
        // A stopped instance goes back to the head of the pending list. It has to leave the page
        // list first, because both lists link through the same nxt field; it was appended last, so
        // it must be the tail.
        if (pag) {
          if (ctx->pagisttal != ist) {
            dspasrt(app, "pilt", 1053, kmod);
            return 0;
          }
          if (ctx->pagisthed == ist) {
            ctx->pagisthed = ctx->pagisttal = nullptr;
          } else {
            sctist* p = ctx->pagisthed;
            while (p && p->nxt != ist) p = p->nxt;
            if (!p) {
              dspasrt(app, "pilt2", 1058, kmod);
              return 0;
            }
            p->nxt = nullptr;
            ctx->pagisttal = p;
          }
        }
        ist->nxt = ctx->isthed;
        ctx->isthed = ist;
        if (!ctx->isttal) ctx->isttal = ist;
        ctx->flg |= CXF_STOP;
        return 1;
      }
    }
    if (trcex()) {
      wrtlog(app, "prcist:");
      dmpist(ctx, ist);
    }
    if (!pag) frestrkep(app, &ctx->kep, ist);
  }
  return 1;
}

// The row loop. It always reads one row ahead, so while a row is processed inpeofahd already tells
// whether it is the last and the break flags tell which groups end with it. The cases fall through
// in order, and sts records the step reached. After a stop it is RS_OUT or RS_FIN, so a resumed
// run enters at the output step without running any section code twice.
int runrptsta(engctx* ctx) {
  appctx* app = ctx->app;
  for (;;) {
    switch (ctx->sts) {
      case RS_BGN:
        if (!redrow(ctx)) return 0;
        if (ctx->inpeofahd) return 1;  // no row at all: nothing is output
        ctx->sts = RS_CUR;
        [[fallthrough]];
      case RS_CUR: {
        if (!setrowcur(ctx)) return 0;
        if (cancelled(ctx)) return 0;
        if (!redrow(ctx)) return 0;
        ctx->sts = RS_GRPHDR;
        uint32_t was = ctx->rowcnt++;
        // The report header runs with the first row current and the second already read, and not
        // at all for an input without rows.
        if (was == 0 && !runrpthdr(ctx)) return 0;
        if (ctx->ahdist) {
          // The number given is the count of rows before it: when the first row has just been
          // counted, rowcnt is 1 and the second row's instance gets 1.
          ctx->ahdist->rownum = static_cast<int32_t>(ctx->rowcnt);
          if (trcflg & TRC_E)
            wrtlogf(app, "ist(%x:%x).rownum=%ld\n", ptrseg(ctx->ahdist), ptroff(ctx->ahdist), ctx->ahdist->rownum);
        }
        // The program stays responsive: waiting messages (a cancel among them) are
        // handled after the first rows and every tenth.
        if (ctx->rowcnt < 3 || ctx->rowcnt % 10 == 0) pmpmsg(app);
        [[fallthrough]];
      }
      case RS_GRPHDR:
        ctx->sts = RS_GRPHDR;
        if (!ghfig(ctx)) return 0;
        [[fallthrough]];
      case RS_BDY:
        ctx->sts = RS_BDY;
        if (!runbdy(ctx)) return 0;
        [[fallthrough]];
      case RS_GRPFTR:
        ctx->sts = RS_GRPFTR;
        if (!rungrpftr(ctx)) return 0;
        [[fallthrough]];
      case RS_RPTFTR:
        ctx->sts = RS_RPTFTR;
        if (ctx->inpeofahd) {
          if (!runrptftr(ctx)) return 0;
          ctx->sts = RS_FIN;
        } else {
          ctx->sts = RS_OUT;
        }
        [[fallthrough]];
      case RS_OUT:
      case RS_FIN:
        // Without a crosstab the finished instances go out after every row, which keeps the
        // pending list short.
        if (!ctx->crscolvbl) {
          if (!prcist(ctx)) return 0;
          if (ctx->flg & CXF_STOP) return 1;
        }
        if (ctx->sts == RS_FIN) {
          if (ctx->crscolvbl) {
            // All instances of a crosstab wait for the category order. When the page composer
            // stops the output, the state stays here until the pending list is empty.
            if (rptses* ses = actses(ctx); ses && ses->crs) ses->crs->colcnt = ctx->crscnt;
            if (!updcrsidx(ctx) || !prcist(ctx)) return 0;
            if (ctx->flg & CXF_STOP) return 1;
          }
          ctx->sts = RS_DON;
        } else {
          ctx->sts = RS_CUR;
        }
        break;
      case RS_DON:
        return 1;
      default:
        dspasrtf(app, "sts=%d", 0, kmod, ctx->sts);
        return 0;
    }
    // The release pass is skipped after the last row, because engfilrun runs it itself once the
    // composer is closed.
    if (ctx->sts == RS_DON) return 1;
    if (!fvd(ctx)) return 0;
  }
}

// Runs a report, or resumes the one waiting in slot. A result of 1 with slot filled means the
// composer stopped the output and the context is kept for the next call; with slot null the run is
// complete. In all other cases the context is freed here, so the caller must not keep a pointer to
// it.
int engfilrun(wndsys* wnd, inp* qry, char** filspc, bckrpt* rpt, engctx** slot) {
  engctx* ctx = *slot;
  int ok = 1;
  bool opened = false;
  if (ctx) {
    appctx* app = ctx->app;
    if (trcex()) wrtlogf(app, "Resume state for context %x:%x\n", ptrseg(ctx), ptroff(ctx));
    *slot = nullptr;
    mkcur(ctx);
    opened = true;
  } else {
    appctx* app = qry->app;
    ctx = crestrtyp<engctx>(app, STR_CTX);
    if (!ctx) return 0;
    ctx->wnd = wnd;
    ctx->qry = qry;
    ctx->filspc = filspc;
    ctx->rpt = rpt;
    ctx->app = app;
    mkcur(ctx);
    rptses* ses = actses(ctx);
    if (trcex())
      wrtlogf(app, "Running report for file %s, ctx=%x:%x\n", ses && ses->rptfil ? ses->rptfil : "", ptrseg(ctx),
              ptroff(ctx));
    ok = crelitrun(ctx);
    if (ok && ses) ses->rptflg &= ~(RSF_PCTTOT | RSF_RANK | RSF_SUMHDR);
    if (ok) ok = ses ? frtopn(ses, qry) : 0;
    if (ok) {
      // Set as soon as the query is open and before the composer opens, so a failure in the
      // composer's open or in gensctcod still goes through the closing steps below.
      opened = true;
      if (trcflg & TRC_E) {
        wrtlogf(app, "bckopn: filspc=%s\n", filspc && *filspc ? *filspc : "NULL");
        wrtlog(app, "bckopn begin\n");
      }
      ok = cmpof(ctx).opn(filspc, app);
      if (trcflg & TRC_E) wrtlog(app, "bckopn end\n");
      if (ok) ok = gensctcod(ctx);
    }
  }
  appctx* app = ctx->app;
  if (opened) {
    if (ok && !cancelled(ctx)) {
      ok = runrptsta(ctx);
      if (ok && (ctx->flg & CXF_STOP)) {
        ctx->flg &= ~CXF_STOP;
        *slot = ctx;
        if (trcex()) wrtlogf(app, "Save state for context %x:%x\n", ptrseg(ctx), ptroff(ctx));
        return 1;
      }
    } else if (cancelled(ctx)) {
      ok = 0;
    }
    if (trcflg & TRC_E) wrtlog(app, "bckcls\nbckcls begin\n");
    // The composer is told whether the run failed. Each closing step runs even when an earlier one
    // failed; a failure only turns the result to 0.
    if (!cmpof(ctx).cls(ctx->filspc, ok == 0, ctx->rpt)) ok = 0;
    if (trcflg & TRC_E) wrtlog(app, "bckcls end\n");
    // Must be set before the release pass that follows, which is the closing one: no more output
    // comes after it.
    ctx->flg |= CXF_CLS;
    if (!fvd(ctx)) ok = 0;
    if (!frtcls(ctx->qry)) ok = 0;
    if (ok && !cancelled(ctx)) chklftovr(ctx);
  }
  // A report with BRF_SUB leaves the busy state alone.
  if (!ctx->rpt || !(ctx->rpt->flg & BRF_SUB))
    cmpof(ctx).setbsy(app, 1, ctx->rpt && ctx->rpt->run && (ctx->rpt->run->flg & RUN_PRV));
  if (trcflg & TRC_E) {
    hepsts h = gethepsts();
    wrtlogf(app, "engfilrun end, ctx=%lx\nmal=%ld/%ld, fre=%ld/%ld\n", reinterpret_cast<uintptr_t>(ctx), app->alccnt,
            h.livblk, h.livglb, h.segcnt);
  }
  frectx(ctx);
  return ok;
}

// ---------------------------------------------------------------------------------------
// Page sections

int frepagistlst(engctx* ctx, sctist* ist) {
  appctx* app = ctx->app;
  if (!(ctx->flg & CXF_PAG)) return 1;
  if (trcflg & TRC_X) {
    wrtlogf(app, "frepagistlst: %x:%x\n", ptrseg(ist), ptroff(ist));
    wrtlog(app, "fp1");
    dmpistlst(ctx);
  }
  // Looked up before anything is released, since the loop below would otherwise leave no way to
  // tell the two cases apart.
  bool inlst = false;
  for (sctist* p = ctx->pagisthed; p; p = p->nxt)
    if (p == ist) inlst = true;
  while (sctist* p = ctx->pagisthed) {
    if (p == ist) break;
    ctx->pagisthed = p->nxt;
    frestrkep(app, &ctx->kep, p);
  }
  // The loop has emptied the list here, but the tail would still point at a released instance and
  // the next append would write through it.
  if (!inlst) ctx->pagisttal = ctx->pagisthed = nullptr;
  if (trcflg & TRC_X) {
    wrtlog(app, "fp2");
    dmpistlst(ctx);
  }
  return 1;
}

namespace {

// What differs between the three page sections, so that one function can run them all; sct names
// the context field that holds the section.
struct pagsctdef {
  engsct* engctx::*sct;
  const char* nam;  // trace names
  const char* sts;
  const char* tag;  // the internal error without a proper instance
  int line;
};

// Runs a page section for the page that belongs to ist. The section gets an instance of its own,
// and the current instance and section are saved and put back, because a row's processing may be
// under way. A report without this section succeeds at once.
int runpagsct(engctx* ctx, sctist* ist, const pagsctdef& d) {
  appctx* app = ctx->app;
  engsct* sct = ctx->*d.sct;
  if (!sct) return 1;
  if (trcflg & TRC_E) wrtlogf(app, "%s begin, sctist=%x:%x\n", d.nam, ptrseg(ist), ptroff(ist));
  if (!ist || ist->typ != STR_IST) {
    dspasrt(app, d.tag, d.line, kmod);
    return 0;
  }
  sctist* fresh;
  if (!creist(ctx, &fresh)) return 0;
  sctist* savist = ctx->curist;
  engsct* savsct = ctx->cursct;
  ctx->curist = fresh;
  ctx->cursct = sct;
  ctx->pagist = ist;
  if (trcex()) wrtlogf(app, "\nSTATE=%s\n", d.sts);
  // svrp comes first, while the instances before ist still exist; frepagistlst then releases them.
  int ok = svrp(ctx, sct, ist) && frepagistlst(ctx, ist);
  bool ran = ok && runcodlst(ctx, sct->codlst.hed);
  ctx->cursct = savsct;
  if (ran)
    ok = prcist2(ctx, fresh);
  else
    ok = 0;
  ctx->curist = savist;
  // The release pass comes before the fresh instance goes, so that a value it keeps for a
  // later page holds the instance alive.
  if (ok) ok = fvdp(ctx, sct);
  frestrkep(app, &ctx->kep, fresh);
  ctx->pagist = nullptr;
  if (trcflg & TRC_E) wrtlogf(app, "%s end\n", d.nam);
  return ok;
}

}  // namespace

int engpaghdr(sctist* ist, engctx* ctx) {
  return runpagsct(ctx, ist, {&engctx::paghdr, "engpaghdr", "PAGHDR", "it3", 546});
}
int engpagftr(sctist* ist, engctx* ctx) {
  return runpagsct(ctx, ist, {&engctx::pagftr, "engpagftr", "PAGFTR", "it2", 486});
}
int engbck(sctist* ist, engctx* ctx) { return runpagsct(ctx, ist, {&engctx::bck, "engbck", "BCK", "it", 242}); }

// Starts the search at depth 0; the recursion counts up from there.
int chkvblusd(engctx* ctx, VBL* vbl) { return chkvblusd2(ctx, vbl, 0); }
