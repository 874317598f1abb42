// The report engine over generated rows: a grouped report with several formulas and
// aggregates runs over 100,000 and then 1,000,000 sample rows into the recording page
// composer, counting only. It prints rows per second and the peak memory of each run (the
// process's resident size and the guarded heap's live blocks) and fails when the larger run
// needs more than 10% more memory than the smaller one: the engine frees every value and
// instance it no longer needs, so its memory does not grow with the rows.
//
// The sample rows give number k to k rows in a row (1, 2, 2, 3, 3, 3, ...), with a date and a
// text column derived from k; the report groups on k.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "base/hep.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "bckrec.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "rptdoc.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/eng.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "support/testapp.h"

namespace {

long maxrsskb() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct report {
  kaldotest::TestApp t;
  appctx* a = t.app();
  rptses* s = t.ses();

  datobj* var(const char* nam, uint16_t typ, uint16_t colnum, const char* fml) {
    docobj* o = credatobj(a, nam, 0, nullptr, fml, colnum ? DKF_COL : 0, colnum, typ, nullptr);
    return datrec(o);
  }
  void sct(uint8_t knd, std::initializer_list<const char*> flds, const char* brk = nullptr) {
    if (brk)
      kaldotest::addsct(a, s, knd, 1, flds, {brk});
    else
      kaldotest::addsct(a, s, knd, 1, flds);
  }

  report() {
    lodtypnam(a);
    s->docroot = s->sctpar = alcobj(a, OBJ_PAG);
    var("K", DT_NUM, 1, nullptr);
    var("D", DT_DAT, 2, nullptr);
    var("T", DT_TXT, 3, nullptr);
    var("Cnt", DT_UNK, 0, "COUNT(1)");
    var("Tot", DT_UNK, 0, "SUM(K, 1)");
    var("Avg", DT_UNK, 0, "AVG(K, 1)");
    var("Sd", DT_UNK, 0, "STDEV(K, 1)");
    var("Mx", DT_UNK, 0, "MAX(D, 1)");
    var("Run", DT_UNK, 0, "RUNNINGSUM(K, 1)");
    var("Pos", DT_UNK, 0, "RUNNINGCOUNT(REPORT)");
    var("Up", DT_UNK, 0, "UPCASE(T) + \"-\" + DATETOTEXT(ADDMONTHS(D, 1), \"yyyy-mm-dd\")");
    var("Grand", DT_UNK, 0, "SUM(K * 2, REPORT)");
    sct(SCT_GHD, {"K"}, "K");
    sct(SCT_BDY, {"K", "D", "T", "Up", "Run", "Pos"});
    sct(SCT_GFT, {"Cnt", "Tot", "Avg", "Sd", "Mx"});
    sct(SCT_RFT, {"Grand"});
    for (docobj* o = s->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      int32_t off;
      int rc;
      if (d->fml) prsxpr(a, d->fml, d, &off, &rc);
    }
    auto* q = crestrtyp<inp>(a, STR_INP);
    q->nam = dupstr(a, "Rows");
    q->dbstyp = DBS_SMP;
    q->app = a;
    s->qryhed = s->qrytal = s->rptqry = q;
  }

  // One run over n rows: 1 when it succeeded.
  int run(long n) {
    s->rptqry->rowlim = n;
    bckrun r;
    r.ops = &kaldotest::recops;
    bckrpt o;
    o.run = &r;
    o.ses = s;
    char* fil = nullptr;
    engctx* slot = nullptr;
    return engfilrun(&a->wnd, s->rptqry, &fil, &o, &slot);
  }
};

struct result {
  double secs;
  long rsskb;
  unsigned peakblk;
  long placed;
};

result measure(report& r, long n) {
  kaldotest::bckrec& rec = kaldotest::gbckrec();
  rec.clear();
  rec.cntonly = true;
  auto t0 = std::chrono::steady_clock::now();
  int ok = r.run(n);
  auto t1 = std::chrono::steady_clock::now();
  if (!ok) {
    std::printf("the run over %ld rows failed\n", n);
    for (auto& b : r.t.boxes()) std::printf("  %s\n", b.text.c_str());
  }
  return {std::chrono::duration<double>(t1 - t0).count(), maxrsskb(), rec.peakblk, rec.cnt};
}

}  // namespace

int main() {
  report r;
  const long small = 100000, large = 1000000;
  result a = measure(r, small);
  result b = measure(r, large);
  for (auto [n, m] : {std::pair<long, result>{small, a}, {large, b}})
    std::printf("%8ld rows: %9.0f rows/s, %ld sections placed, peak resident %ld KB, peak heap blocks %u\n", n,
                n / m.secs, m.placed, m.rsskb, m.peakblk);
  bool flat = b.rsskb <= a.rsskb * 11 / 10 && b.peakblk <= a.peakblk * 11 / 10;
  std::printf("memory %s as the rows grow tenfold\n", flat ? "stays flat" : "GROWS");
  return flat ? 0 : 1;
}
