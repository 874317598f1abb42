// The sample reports of examples/: each opens with its query run over the file-based sample
// data, every field bound to a result column, with the sections it is written for, and runs
// to a text export that shows what the report is for; printed, each page is laid out as the
// report is meant to look: labels at their stock's pitch, the crosstab landscape with its
// total on the page, the listing's group headers again at the top of a page where the group
// goes on.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "data/frt.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "document/qlwgen.h"
#include "document/rptfix.h"
#include "output/bckfix.h"
#include "output/winrun.h"
#include "rptrun.h"
#include "support/pdf.h"
#include "support/pdfref.h"
#include "support/smpdat.h"
#include "win16/profile.h"

namespace kaldotest {
namespace {

class Example : public RptFile {
 protected:
  void SetUp() override {
    RptFile::SetUp();
    mksmpdat();
  }
  void TearDown() override {
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    rstdbstbl(app());
    RptFile::TearDown();
  }
};

TEST_F(Example, EachSampleReportOpensWithItsFieldsBoundAndRunsToText) {
  struct {
    const char* file;
    const char* kinds;               // the sections, in order, with their group levels
    uint16_t cols;                   // result columns of the report query
    std::vector<std::string> parts;  // pieces of the text export, in order
  } cases[] = {
      {"listing.kdf",
       "BCK PHD GHD1 GHD2 BDY GFT2 GFT1 RFT PFT",
       5,
       {"Sales by office and agent\r\nDate\tPrice\tCommission\r\nOffice: Downtown\r\nAgent: Fischer\r\n"
        "2019-03-04\t491,740\t14,752.20\r\n",
        "Page 1\r\n\f", "Total office Downtown\t", "Total office North\t", "Grand total\t", " sales\r\n"}},
      {"labels.kdf", "BCK BDY", 5, {"Victor Baker\r\nBristol, CT\tBruno Baker\r\nBristol, CT\tLouis Baker\r\n"}},
      {"letter.kdf",
       "BCK BDY",
       9,
       {"Andr\xE9 Adams\r\nGeorgetown, TX\r\n\r\nDear Andr\xE9,\r\n\r\nThank you for being with us since May 11, 2013.",
        "Yours sincerely,\r\n\r\nDavid Parker\r\n\f"}},
      {"crosstab.kdf",
       "BCK RHD GFT1 RFT",
       3,
       {"Sales by office and property type\r\nOffice\tCondo\tHouse\tLand\tTownhouse\tTotal\r\n"
        "Downtown\t85,979,095\t138,314,133\t41,320,823\t41,724,715\t307,338,765\r\n"
        "Lakeside\t84,517,935\t130,688,985\t46,597,605\t45,751,958\t307,556,483\r\n"
        "North\t95,223,630\t125,488,423\t42,673,115\t46,292,335\t309,677,503\r\n"}},
  };
  for (const auto& c : cases) {
    std::string path = example(c.file);
    ASSERT_EQ(lodrptfil(path.c_str(), ses(), 1, 0), 1) << c.file;
    EXPECT_TRUE(boxes().empty()) << c.file << ": " << (boxes().empty() ? "" : boxes()[0].text);
    EXPECT_FALSE(ses()->rptflg2 & RSF2_QRYPND) << c.file << ": the query has run";
    EXPECT_EQ(ses()->qrycolcnt, c.cols) << c.file;
    for (uint16_t i = 0; i < ses()->qrycolcnt; ++i)
      EXPECT_TRUE(ses()->qrycol[i].bndfld) << c.file << ": column " << ses()->qrycol[i].nam << " bound";
    std::string kinds;
    for (docobj* s = ses()->sctpar->chd; s; s = s->nxt) {
      static const char* const nam[] = {"BCK", "PHD", "RHD", "GHD", "BDY", "GFT", "RFT", "PFT"};
      if (!kinds.empty()) kinds += " ";
      kinds += nam[objsub(s) & 7];
      if (objsub(s) == SCT_GHD || objsub(s) == SCT_GFT) kinds += std::to_string(sctrec(s)->lvl);
    }
    EXPECT_EQ(kinds, c.kinds) << c.file;
    std::string out = std::string(c.file) + ".txt";
    EXPECT_EQ(runopnrpt(app(), ses(), RUN_FIL, EXP_TXT, out.c_str(), nullptr), 1) << c.file;
    EXPECT_TRUE(boxes().empty()) << c.file << ": " << (boxes().empty() ? "" : boxes()[0].text);
    std::ifstream in(out, std::ios::binary);
    std::string txt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (const std::string& p : c.parts) {
      size_t f = txt.find(p, at);
      EXPECT_NE(f, std::string::npos) << c.file << ": " << p << "\n" << txt.substr(at, 400);
      if (f != std::string::npos) at = f + p.size();
    }
    frerunrec(app(), ses());
    boxes().clear();
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    emprptwnd(t());
  }
}

// One placed section of a printed page: its kind ("GH1"), its rectangle, the texts of its
// paragraphs and, for a label row, the label columns it fills.
struct plcsct {
  std::string knd;
  lngrct rct;
  std::vector<std::string> txt;
  size_t lbls = 0;
};
using page = std::vector<plcsct>;

class Printed : public Example {
 protected:
  void SetUp() override {
    Example::SetUp();
    win::WriteProfileString("windows", "device", "KALDO PDF,KALDOPDF,FILE:");
    app()->cmdflg |= CMF_QUIET;  // no print-abort dialog
    pages().clear();
    setpagwat(watch);
  }
  void TearDown() override {
    setpagwat(nullptr);
    frerunrec(app(), ses());
    ses()->rptfil = nullptr;
    Example::TearDown();
  }
  static std::vector<page>& pages() {
    static std::vector<page> p;
    return p;
  }
  static void watch(bckrpt* r, int) {
    page pg;
    for (docobj* o = r->run->paghed; o; o = o->nxt) {
      std::string k = objtxt(o, false, false);
      plcsct s{k.substr(0, k.find('@')), o->rct, {}, 0};
      std::set<uint16_t> cols;
      for (pgh* p = static_cast<txtdat*>(cpytxt(o)->dat)->fstpgh; p; p = nxtpgh(p)) {
        std::string t;
        for (const blk* b = p->fstblk; b; b = nxtblk(b))
          if (istxtblk(b)) t.append(static_cast<const txtblk*>(b)->buf, static_cast<const txtblk*>(b)->len);
        s.txt.push_back(t);
        if (!chkpghemp(p)) cols.insert(p->colidx);
      }
      if (sctrec(o)->flg & SCF_LBL) s.lbls = cols.size();
      pg.push_back(s);
    }
    pages().push_back(pg);
  }
  // Prints the sample report on the PDF printer into "<name>.pdf" of the working folder.
  void print(const char* file) {
    ASSERT_EQ(lodrptfil(example(file).c_str(), ses(), 1, 0), 1) << file;
    std::snprintf(rptfil_, sizeof rptfil_, "C:\\REPORTS\\%s", file);
    ses()->rptfil = rptfil_;
    ASSERT_EQ(runopnrpt(app(), ses(), RUN_PRT, EXP_RTF, nullptr, creprtdc(app())), 1) << file;
    EXPECT_TRUE(boxes().empty()) << file << ": " << (boxes().empty() ? "" : boxes()[0].text);
  }
  // The kinds of a page's sections, a run of one kind as "B*57".
  static std::string kinds(const page& pg) {
    std::string s;
    for (size_t i = 0; i < pg.size();) {
      size_t n = 1;
      while (i + n < pg.size() && pg[i + n].knd == pg[i].knd) ++n;
      s += (s.empty() ? "" : " ") + pg[i].knd + (n > 1 ? "*" + std::to_string(n) : "");
      i += n;
    }
    return s;
  }

 private:
  char rptfil_[64] = "";
};

// The contacts' labels fill every sheet of the stock the report is laid out for: ten rows of
// three labels at the stock's pitch of an inch, from the top of each sheet.
TEST_F(Printed, LabelsFillEverySheetAtTheStocksPitch) {
  print("labels.kdf");
  const int32_t top = ses()->topmrg, lft = ses()->lftmrg;
  ASSERT_EQ(pages().size(), 50u) << "1500 contacts, 30 a sheet";
  size_t labels = 0;
  for (size_t n = 0; n < pages().size(); ++n) {
    std::string rows;
    for (const plcsct& s : pages()[n]) {
      if (s.knd == "BCK") continue;
      rows += s.knd + "@" + std::to_string(s.rct.lft) + "," + std::to_string(s.rct.top) + "-" +
              std::to_string(s.rct.btm) + "*" + std::to_string(s.lbls) + " ";
      labels += s.lbls;
    }
    std::string want;
    for (int32_t r = 0; r < 10; ++r)
      want += "B@" + std::to_string(lft) + "," + std::to_string(top + r * 1440) + "-" +
              std::to_string(top + (r + 1) * 1440) + "*3 ";
    EXPECT_EQ(rows, want) << "page " << n + 1;
  }
  EXPECT_EQ(labels, 1500u);
  EXPECT_EQ(pdfinfo("labels.pdf", "Pages"), "50");

  // The stock is the label file's: laid out from it, a new labels report has the sample's
  // margins, columns and label height.
  std::filesystem::copy_file(KALDO_SOURCE_DIR "/src/resources/qlwlabel.dat", "qlwlabel.dat");
  const rptses want = *ses();
  std::vector<std::pair<int32_t, int32_t>> sty;  // each column's x and width
  for (uint16_t i = 0; i < ses()->coldefs[1]->colcnt; ++i)
    sty.push_back({ses()->coldefs[1]->col[i].x, ses()->coldefs[1]->col[i].wid});
  const int32_t hgt = fndsct(app(), SCT_BDY, 1)->rct.btm - fndsct(app(), SCT_BDY, 1)->rct.top;
  frerunrec(app(), ses());
  emprptwnd(t());
  ses()->prtoffx = ses()->prtoffy = 0;  // the PDF printer reaches the sheet's edges
  credatobj(app(), "NAME", 0, nullptr, nullptr, DKF_COL, 1, 1, "NAME");
  ASSERT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "Address 1 x 2-5/8 in (30 a sheet)"), 1);
  EXPECT_EQ(ses()->lftmrg, want.lftmrg);
  EXPECT_EQ(ses()->rgtedg, want.rgtedg);
  EXPECT_EQ(ses()->topmrg, want.topmrg);
  EXPECT_EQ(ses()->btmmrg, want.btmmrg);
  ASSERT_NE(ses()->coldefs[1], nullptr);
  ASSERT_EQ(ses()->coldefs[1]->colcnt, sty.size());
  for (uint16_t i = 0; i < sty.size(); ++i)
    EXPECT_EQ(std::make_pair(int32_t(ses()->coldefs[1]->col[i].x), int32_t(ses()->coldefs[1]->col[i].wid)), sty[i])
        << i;
  docobj* bdy = fndsct(app(), SCT_BDY, 1);
  EXPECT_EQ(bdy->rct.btm - bdy->rct.top, hgt);
  EXPECT_FALSE(sctrec(bdy)->flg & SCF_TXTHGT) << "every label of the same height";
}

// Turned to landscape, the crosstab's columns of the four property types and its total fit
// between the page's margins.
TEST_F(Printed, TheCrosstabPrintsLandscapeWithItsTotalOnThePage) {
  print("crosstab.kdf");
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(kinds(pages()[0]), "BCK RH GF1*3 RF");
  EXPECT_EQ(pages()[0][1].txt.back(), "Total");
  EXPECT_EQ(pdfinfo("crosstab.pdf", "Page size"), "792 x 612 pts (letter)");
  std::vector<pdfword> words = pdfwords("crosstab.pdf");
  // Each total right-aligned under the heading, inside the right margin of one inch.
  std::vector<const pdfword*> head = rowwords(words, 1, {"Office", "Condo", "House", "Land", "Townhouse", "Total"});
  ASSERT_EQ(head.size(), 6u);
  EXPECT_LE(head[5]->xmax, 792 - 72 + 1);
  for (const char* t : {"307,338,765", "307,556,483", "309,677,503", "924,572,750"}) {
    auto w = std::find_if(words.begin(), words.end(), [&](const pdfword& x) { return x.text == t; });
    ASSERT_NE(w, words.end()) << t;
    EXPECT_NEAR(w->xmax, head[5]->xmax, 1) << t;
  }
}

// A page where an office or an agent goes on begins with that group's headers again, showing
// the group of the page before.
TEST_F(Printed, TheListingRepeatsItsGroupHeadersWhereAGroupGoesOn) {
  print("listing.kdf");
  ASSERT_EQ(pages().size(), 33u);
  const char* want[][2] = {
      {"1", "BCK PH GH1 GH2 B*57 PF"},
      {"2", "BCK PH GH1 GH2 B*57 PF"},
      {"3", "BCK PH GH1 GH2 B*36 GF2 GH2 B*19 PF"},
      {"11", "BCK PH GH1 GH2 B*35 GF2 GF1 GH1 GH2 B*18 PF"},
      {"17", "BCK PH GH1 GF2 GH2 B*56 PF"},  // only the office goes on above an agent's total
      {"33", "BCK PH GH1 GH2 B GF2 GF1 RF PF"},
  };
  for (const auto& w : want) EXPECT_EQ(kinds(pages()[std::stoi(w[0]) - 1]), w[1]) << "page " << w[0];
  // The headers at the top of a page are the last ones of the page before.
  std::string gh1, gh2;
  for (size_t n = 0; n < pages().size(); ++n) {
    const page& pg = pages()[n];
    ASSERT_GE(pg.size(), 3u);
    if (n > 0) {
      EXPECT_EQ(pg[2].knd + " " + pg[2].txt[0], "GH1 " + gh1) << "page " << n + 1;
      if (pg[3].knd == "GH2") {
        EXPECT_EQ(pg[3].txt[0], gh2) << "page " << n + 1;
      }
    }
    for (const plcsct& s : pg) {
      if (s.knd == "GH1") gh1 = s.txt[0];
      if (s.knd == "GH2") gh2 = s.txt[0];
    }
  }
}

// A page of the listing with an agent's total and the next agent's header prints as it did
// when each character was drawn by itself.
TEST_F(Printed, AListingPageRendersAsItsReference) {
  print("listing.kdf");
  EXPECT_PAGE_AS_REFERENCE("listing.pdf", 3, "listing-p3.png", 20000);
}

}  // namespace
}  // namespace kaldotest
