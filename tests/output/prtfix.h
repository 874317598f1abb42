// A report document printed to the PDF printer with the printer's real fonts: the sections
// of the tests built paragraph by paragraph in the typing font and laid out as the page
// composer lays out its copies.
#pragma once

#include "document/docfix.h"
#include "win16/profile.h"

namespace kaldotest {

class PrtTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    win::WriteProfileString("windows", "device", "KALDO PDF,KALDOPDF,FILE:");
    app()->wnd.actses = ses();
    fnt_ = userealfonts();
  }
  void TearDown() override {
    ses()->rptfil = nullptr;
    DocTest::TearDown();
  }
  // A paragraph of the pieces in the typing font, appended to the section's text.
  pgh* add(docobj* s, std::initializer_list<piece> pcs, uint16_t sty = 0, uint16_t col = 0) {
    pgh* p = addpgh(s, pcs, sty, col);
    for (blk* b = p->fstblk; b; b = nxtblk(b)) b->fntidx = fnt_;
    return p;
  }
  // Lays the section's text out into display lines of its own.
  void lay(docobj* s) {
    txt(s)->dsp = credspinf(app(), nullptr, 10);
    lngrct r = s->chd->rct;
    EXPECT_EQ(laytxt(app(), app()->hic, s, r, txt(s)->fstpgh, &txt(s)->dsp, nullptr, ses(), 0), 1);
  }
  uint16_t fnt_ = 0;
};

}  // namespace kaldotest
