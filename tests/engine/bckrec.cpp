// The recording page composer.
#include "bckrec.h"

#include "base/hep.h"

#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/eng.h"
#include "engine/engutl.h"
#include "output/bckrun.h"

namespace kaldotest {

namespace {

// Records what the engine hands to its page composer: one shared recorder that the four steps in
// recops write and a test reads through gbckrec(). Its counters run on from one run to the next
// until clear() sets them back.
bckrec grec;

std::string sctnam(docobj* sct) {
  static const char* const nam[8] = {"BCK", "PH", "RH", "GH", "B", "GF", "RF", "PF"};
  uint8_t k = objsub(sct);
  std::string s = k < 8 ? nam[k] : "?";
  // The level is added for group sections alone, so a header of level 1 reads "GH1".
  if ((k == SCT_GHD || k == SCT_GFT) && sct->dat) s += std::to_string(sctrec(sct)->lvl);
  return s;
}

void recfldsof(docobj* sct, recsct& r) {
  for (docobj* c = sct->chd; c; c = c->nxt) {
    if (objknd(c) != OBJ_TXT || !c->dat) continue;
    for (pgh* p = static_cast<txtdat*>(c->dat)->fstpgh; p; p = nxtpgh(p))
      for (blk* b = p->fstblk; b; b = nxtblk(b)) {
        if (!isvarblk(b)) continue;
        varblk* v = asvar(b);
        recfld f;
        f.nam = v->var ? v->var->nam : "?";
        f.rep = (v->fldflg & FLD_NOCACHE) != 0;
        // A field without value texts leaves txt empty and prints as "P=".
        for (valtxt* t = v->val; t; t = t->nxt) f.txt.emplace_back(t->txt);
        r.flds.push_back(std::move(f));
      }
  }
}

// The page sections of the current page, as the composer computes them.
void pagsct(bckrpt* rpt, sctist* ist, bool hdr) {
  engctx* ctx = rpt ? rpt->ctx : nullptr;
  if (!ctx) return;
  engsct* s = hdr ? ctx->paghdr : ctx->pagftr;
  int ok = hdr ? engpaghdr(ist, ctx) : engpagftr(ist, ctx);
  if (!ok) grec.failed = 2;
  if (hdr && ctx->bck && !engbck(ist, ctx)) grec.failed = 2;
  // Counting only still computes the page section above; just its text is not kept.
  if (s && s->sct && !grec.cntonly) grec.out.push_back(recsection(s->sct));
}

// The instance placed last on a page whose footer is still due; null when no page is open.
sctist* lstist = nullptr;

}  // namespace

bckrec& gbckrec() { return grec; }

recsct recsection(docobj* sct) {
  recsct r;
  r.sct = sctnam(sct);
  recfldsof(sct, r);
  return r;
}

std::string recsct::str() const {
  std::string s = sct;
  for (const recfld& f : flds) {
    s += " " + f.nam + "=";
    std::string t;
    for (size_t i = 0; i < f.txt.size(); ++i) t += (i ? "|" : "") + f.txt[i];
    s += f.rep ? "[" + t + "]" : t;
  }
  return s;
}

std::string bckrec::str() const {
  std::string s;
  for (const recsct& r : out) s += r.str() + "\n";
  return s;
}

}  // namespace kaldotest

namespace kaldotest {

namespace {

int recopn(char** filspc, appctx* app) {
  ++grec.opn;
  lstist = nullptr;
  return 1;
}

int recoutsct(docobj* sct, sctist* ist, bckrpt* rpt, int* stop) {
  ++grec.cnt;
  hepsts h = gethepsts();
  if (h.livblk + h.livglb > grec.peakblk) grec.peakblk = h.livblk + h.livglb;
  // The failing placement is already counted but not stored: failat 2 leaves cnt at 2 and one body
  // section in out.
  if (grec.failat == grec.cnt) return 0;
  if (grec.cancelat == grec.cnt) {
    if (rpt && rpt->run) rpt->run->sts |= RST_CAN;
    return 0;
  }
  bool pag = grec.pagsiz > 0;
  // With pagsiz 2, placements 1, 3 and 5 open a page; for placement 3 the number is (3 - 1) / 2 +
  // 1 = 2.
  if (pag && (grec.cnt - 1) % grec.pagsiz == 0) {
    if (rpt && rpt->run) rpt->run->pagnum = static_cast<uint16_t>((grec.cnt - 1) / grec.pagsiz + 1);
    pagsct(rpt, ist, true);
  }
  if (!grec.cntonly) {
    recsct r = recsection(sct);
    r.row = ist ? ist->rownum : -1;
    grec.out.push_back(std::move(r));
  }
  lstist = ist;
  if (pag && grec.cnt % grec.pagsiz == 0) {
    pagsct(rpt, ist, false);
    // Clearing this keeps reccls from adding a second footer to a full page.
    lstist = nullptr;
  }
  // The section is stored before the stop is raised, so a resumed run must go on with the next
  // one.
  if (grec.stopat == grec.cnt) *stop = 1;
  return 1;
}

int reccls(char** filspc, int failed, bckrpt* rpt) {
  ++grec.cls;
  // Closes a last page that is partly filled, such as 3 placements with pagsiz 2.
  if (grec.pagsiz > 0 && lstist) pagsct(rpt, lstist, false);
  lstist = nullptr;
  grec.failed = failed;
  return 1;
}

void recbsy(appctx* app, int leave, int preview) { grec.busy += leave ? -1 : 1; }

}  // namespace

const bckops recops = {recopn, recoutsct, reccls, recbsy};

}  // namespace kaldotest
