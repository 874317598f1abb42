// The page composer driven by hand with fixed metrics: a page of 10000 twips with margins of
// 1000 (body limit 9000 without a page footer), sections of fixed heights whose paragraphs
// have exact line heights, instances handed to bckoutsct as the engine hands them, and a
// watcher that records every finished page as the copies on it ("B@1000-4000"), with the
// page number printed on it.
#pragma once

#include <string>
#include <vector>

#include "document/docfix.h"
#include "output/bckcmp.h"
#include "output/bckrun.h"
#include "output/winrun.h"

namespace kaldotest {

struct pagrec {
  uint16_t num = 0;
  std::string objs;  // "PH@1000-1500 B@1500-4500"
};

inline std::vector<pagrec>& gpags() {
  static std::vector<pagrec> p;
  return p;
}

// The kind name, its group level, the position and, with lines, the display-line count.
inline std::string objtxt(docobj* o, bool x, bool lines) {
  static const char* const nam[8] = {"BCK", "PH", "RH", "GH", "B", "GF", "RF", "PF"};
  uint8_t k = objsub(o);
  std::string s = k < 8 ? nam[k] : "?";
  if (k == SCT_GHD || k == SCT_GFT) s += std::to_string(sctrec(o)->lvl);
  s += "@";
  if (x) s += std::to_string(o->rct.lft) + ",";
  s += std::to_string(o->rct.top) + "-" + std::to_string(o->rct.btm);
  if (lines) {
    dspinf* d = cpydsp(o);
    s += "/" + std::to_string(d ? d->lincnt : 0);
  }
  return s;
}

class BckTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    rptses* s = ses();
    s->paghgt = 10000, s->paghgtl = 10000;
    s->lftmrg = 1000, s->rgtedg = 11000, s->topmrg = 1000, s->btmmrg = 1000;
    gpags().clear();
    setpagwat(watch);
    gx = false;
    glines = false;
  }
  void TearDown() override {
    setpagwat(nullptr);
    if (rpt_) {
      frepaglst(app(), &run_);
      fresiz(app(), rpt_);
      rpt_ = nullptr;
    }
    ses()->run = nullptr;
    DocTest::TearDown();
  }

  static void watch(bckrpt* r, int) {
    pagrec p;
    p.num = r->run->pagnum;
    for (docobj* o = r->run->paghed; o; o = o->nxt) p.objs += (p.objs.empty() ? "" : " ") + objtxt(o, gx, glines);
    gpags().push_back(p);
  }

  // A section of the kind, height and flags, with one line of text per entry of lines,
  // each line `linhgt` high.
  docobj* sct(uint8_t knd, int32_t hgt, uint16_t flg = 0, std::initializer_list<const char*> lines = {"x"},
              uint16_t lvl = 1, int32_t linhgt = 200) {
    docobj* s = mksct(knd, lvl, 0, hgt);
    sctrec(s)->flg = flg;
    for (const char* l : lines) addpgh(s, {l})->linspc = static_cast<uint16_t>(linhgt);
    if (knd == SCT_PHD) s->rct = {ses()->lftmrg, ses()->topmrg, ses()->rgtedg, ses()->topmrg + hgt};
    return s;
  }

  // Starts the output of the main report.
  void start(uint16_t flg = 0) {
    run_ = bckrun();
    run_.flg = static_cast<uint16_t>(flg | RUN_SYNC);
    run_.pagtal = &run_.paghed;
    rpt_ = crestrsiz<bckrpt>(app(), STR_BCKRPT);
    rpt_->run = &run_;
    rpt_->ses = ses();
    run_.rpthed = run_.rpttal = rpt_;
    ASSERT_EQ(inisnkcol(rpt_, 0, 1), 1);
    ses()->run = &run_;
    ASSERT_EQ(pstrunmsg(rpt_, ses()->topmrg, 0), 1);
  }
  // Outputs n instances of the section; the result of the last placement.
  int out(docobj* s, int n = 1) {
    int r = 1;
    for (int i = 0; i < n && r; ++i) {
      int stop = 0;
      r = bckoutsct(s, ist(), rpt_, &stop);
    }
    return r;
  }
  // Ends the output: the last page is finished.
  void finish() { EXPECT_EQ(bckcls(nullptr, 0, rpt_), 1); }

  // The pages as text, one line each: "1: PH@1000-1500 B@1500-4500".
  static std::string pages() {
    std::string s;
    for (const pagrec& p : gpags()) s += std::to_string(p.num) + ": " + p.objs + "\n";
    return s;
  }

  // A stand-in instance: the composer only keeps it and hands it to the engine, which is
  // absent here.
  sctist* ist() { return reinterpret_cast<sctist*>(&istbuf_); }

  bckrun run_;
  bckrpt* rpt_ = nullptr;
  static inline bool gx = false, glines = false;

 private:
  long istbuf_ = 0;
};

}  // namespace kaldotest
