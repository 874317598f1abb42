// Fuzz target: arbitrary bytes as a formula, parsed the way the report reader and the
// compiler parse formulas, over a small report with fields of every datatype, queries, a
// bucket-table query and macro functions. The first byte chooses the mode (bit 0 reading
// a report file, bit 1 with an owner variable, bit 2 while a field is compiled, bit 3 the
// parse trace); the rest, up to the first zero byte, is the text. Every input must leave
// the guarded heap as it found it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/hep.h"
#include "base/winlog.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/engllr.h"
#include "engine/engxpr.h"
#include "support/testapp.h"
#include "support/xprfix.h"

namespace {

struct Report {
  kaldotest::TestApp t;
  kaldotest::XprFix f{t};
  datobj* own;
  datobj* cmp;
  Report() {
    f.var("N", 8, 4);
    f.var("T", 1, 4);
    f.var("D", 10);
    f.var("I", 0, 4);
    datobj* bt = f.var("BT", 11);
    f.var("Sum", 8);
    own = f.var("X", 2);
    cmp = f.var("C", 8);
    f.qry("Q");
    inp* b = f.qry("B", 50);
    auto* src = malobj<varblk>(t.app());
    src->var = bt;
    b->bktsrc = src;  // lives as long as the process
    f.udf("F", 8);
    f.udf("G", 1);
    f.udf("P", 8, false);
    f.crscol("I");
    f.sct(SCT_RHD);
    f.sct(SCT_GHD, 1, {"T"});
    f.sct(SCT_GHD, 2, {"D", "N"});
    f.sct(SCT_BDY);
    f.sct(SCT_GFT, 2);
  }
};

Report& report() {
  static Report* r = new Report;
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Report& r = report();
  appctx* app = r.t.app();
  uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text.resize(std::char_traits<char>::length(text.c_str()));

  unsigned before = gethepsts().livblk;
  // The report reader sets the session's busy flag together with the reading flag.
  app->rdgrpt = mode & 1;
  if (mode & 1) r.t.ses()->rptflg |= RSF_BUSY;
  app->prs.curfld = (mode & 4) ? r.cmp : nullptr;
  trcflg = (mode & 8) ? TRC_P : 0;
  int32_t off;
  int code;
  prsxpr(app, text.c_str(), (mode & 2) ? r.own : nullptr, &off, &code);
  if (app->rdgrpt) {
    app->rdgrpt = 0;
    r.t.ses()->rptflg &= ~RSF_BUSY;
    pxe(app);
  }
  frevbldep(r.own);
  freundvar();
  app->prs.curfld = nullptr;
  if (trcflg) clslog(app);
  rsttrcflg();
  r.t.boxes().clear();
  // The text of the last stop message (internal errors) stays with the program; it is no
  // block the parse left behind.
  fresiz(app, app->lstres);
  app->lstres = nullptr;

  if (code == 0 && off != -1) std::abort();  // an accepted formula has no error offset
  if (gethepsts().livblk != before) {
    std::fprintf(stderr, "prsfml_fuzz: %u guarded-heap blocks left behind\n", gethepsts().livblk - before);
    std::abort();
  }
  return 0;
}
