// Printer output: composed pages printed into a PDF in the printer's bands, the print range,
// the section events of the pages printed.
#include <filesystem>

#include "output/bckout.h"
#include "output/bckrun.h"
#include "prtfix.h"
#include "support/pdf.h"
#include "win16/printer.h"

namespace kaldotest {
namespace {

// Global because the plain callback below has no fixture to reach; SetUp empties it, and a test
// that starts a second job must clear it itself.
std::vector<std::string> gevents;
int32_t recevt(uint16_t type, intptr_t, const char* text, uint16_t wait) {
  // Other notification types are dropped. The suffix lets one string comparison check the event's
  // name and its wait flag together.
  if (type == 2) gevents.push_back(std::string(text) + (wait ? " (wait)" : ""));
  return 1;
}

class Print : public PrtTest {
 protected:
  void SetUp() override {
    PrtTest::SetUp();
    gevents.clear();
    app()->ntfcbk = recevt;
    rpt_.run = &run_;
    rpt_.ses = ses();
  }
  void TearDown() override {
    app()->ntfcbk = nullptr;
    // The page objects are freed through app(), so this must come before the base class tears
    // down.
    frepag();
    PrtTest::TearDown();
  }
  // A page object: a section copy of the kind at the page position, its text laid out.
  docobj* pagobj(uint8_t knd, int32_t top, std::initializer_list<const char*> pghs) {
    // 240 of height for each paragraph, so two texts give a section 480 high.
    docobj* s = newsct(knd, 1, top, 240 * int32_t(pghs.size()));
    for (const char* t : pghs) add(s, {t});
    lay(s);
    return s;
  }
  void setpag(std::initializer_list<docobj*> objs) {
    frepag();
    // tail is the link to fill next, first the list head, then each object's nxt, which keeps the
    // objects in the order given.
    docobj** tail = &run_.paghed;
    for (docobj* o : objs) {
      *tail = o;
      tail = &o->nxt;
    }
  }
  void frepag() {
    while (docobj* o = run_.paghed) {
      // The head moves on before the object is freed, and the object is unlinked so that it is
      // passed on alone.
      run_.paghed = o->nxt;
      o->nxt = nullptr;
      freobjtre(app(), o, 0);
    }
  }
  void begin(const char* rpt) {
    rptnam_ = rpt;
    // rptfil points into rptnam_, a member so that the name outlives this call.
    ses()->rptfil = rptnam_.data();
    run_.flg = RUN_PRT;
    run_.prtdc = begprtjob(app(), creprtdc(app()));
    ses()->run = &run_;
  }
  void end() {
    endprtjob(app());
    ses()->run = nullptr;
  }
  std::string rptnam_;
  bckrun run_;
  bckrpt rpt_;
};

TEST_F(Print, PagesInsideThePrintRangeArePrintedWithTheirTexts) {
  begin("C:\\REPORTS\\RANGE.KDF");
  run_.fstpag = 2, run_.lstpag = 3;
  for (uint16_t n = 1; n <= 4; ++n) {
    setpag({pagobj(SCT_PHD, 720, {"Listings"}), pagobj(SCT_BDY, 1440, {("Page " + std::to_string(n)).c_str()})});
    run_.pagcnt = n;
    // Pages 1 and 4, outside the range, must also return 1: skipping is no failure.
    EXPECT_EQ(bckprtpag(&rpt_), 1) << "page " << n;
  }
  end();
  ASSERT_TRUE(std::filesystem::exists("RANGE.pdf"));
  EXPECT_EQ(pdfinfo("RANGE.pdf", "Pages"), "2");
  EXPECT_EQ(pdfinfo("RANGE.pdf", "Page size"), "612 x 792 pts (letter)");
  std::vector<std::string> pages;
  for (const pdfword& w : pdfwords("RANGE.pdf")) {
    // PDF pages count from 1, so report page 2 is read back as page 1, at index 0.
    if (pages.size() < size_t(w.page)) pages.resize(w.page);
    pages[w.page - 1] += (pages[w.page - 1].empty() ? "" : " ") + w.text;
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"Listings Page 2", "Listings Page 3"}));
}

TEST_F(Print, AWatchedSectionIsToldOncePerPrintedPage) {
  ses()->ntfknd = SCT_BDY, ses()->ntfgrp = 1;
  begin("C:\\REPORTS\\EVENTS.KDF");
  for (uint16_t n = 1; n <= 2; ++n) {
    setpag({pagobj(SCT_PHD, 720, {"Head"}), pagobj(SCT_BDY, 1440, {"one"}), pagobj(SCT_BDY, 1680, {"two"})});
    run_.pagcnt = n;
    bckprtpag(&rpt_);
  }
  end();
  // Two body sections on each of two pages make four events; the page header is not watched.
  EXPECT_EQ(gevents, std::vector<std::string>(4, "Section.Complete.Body (wait)"));
  // A group footer names its level; an unwatched kind posts nothing.
  gevents.clear();
  ses()->ntfknd = SCT_GFT, ses()->ntfgrp = 2;
  begin("C:\\REPORTS\\EVENTS2.KDF");
  docobj* gft = pagobj(SCT_GFT, 1440, {"total"});
  // The level matches ntfgrp and is the 2 that ends the event's name.
  sctrec(gft)->lvl = 2;
  setpag({pagobj(SCT_BDY, 720, {"row"}), gft});
  run_.pagcnt = 1;
  bckprtpag(&rpt_);
  end();
  EXPECT_EQ(gevents, (std::vector<std::string>{"Section.Complete.Group.Footer.2 (wait)"}));
}

}  // namespace
}  // namespace kaldotest
