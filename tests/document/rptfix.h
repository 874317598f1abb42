// A report window's empty document to read report files into (support/rptwnd.h). Reads go
// through lodrptfil; the fixture frees the whole document at its end and checks that no
// guarded-heap block is left behind.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/hep.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "core/strids.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/winopn.h"
#include "shell/winfil.h"
#include "support/home.h"
#include "support/rptdmp.h"
#include "support/rptwnd.h"
#include "support/testapp.h"

namespace kaldotest {

inline std::string fixture(const char* name) { return std::string(KALDO_SOURCE_DIR) + "/tests/fixtures/kdf/" + name; }

class RptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    live0_ = gethepsts().livblk + gethepsts().livglb;
    opnrptwnd(t_);
  }
  void TearDown() override {
    clsrptwnd(t_);
    EXPECT_EQ(gethepsts().livblk + gethepsts().livglb, live0_) << "blocks left allocated";
  }

  appctx* app() { return t_.app(); }
  rptses* ses() { return t_.ses(); }
  std::vector<shownbox>& boxes() { return t_.boxes(); }
  void answer(int id) { t_.answer(id); }
  TestApp& t() { return t_; }
  // The ids of the boxes shown, in order.
  std::vector<unsigned> ids() {
    std::vector<unsigned> v;
    for (const auto& b : boxes()) v.push_back(b.id);
    return v;
  }
  // Reads a text as a report file of the working folder.
  int read(const std::string& text, const char* name = "test.kdf") {
    { std::ofstream(name, std::ios::binary) << text; }
    return lodrptfil(name, ses(), 0, 0);
  }
  int readfix(const char* name) { return lodrptfil(fixture(name).c_str(), ses(), 0, 0); }
  std::string dump() { return dmprpt(ses()); }
  // Back to the window's empty document.
  void emptydoc() { emprptwnd(t_); }

 private:
  FreshHome home_;
  TestApp t_;
  unsigned live0_ = 0;
};

}  // namespace kaldotest
