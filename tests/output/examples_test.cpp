// The sample reports of examples/: each opens with its query run over the file-based sample
// data, every field bound to a result column, with the sections it is written for, and runs
// to a text export that shows what the report is for.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/frt.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "document/rptfix.h"
#include "output/winrun.h"
#include "rptrun.h"
#include "support/smpdat.h"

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
    const char* kinds;  // the sections, in order, with their group levels
    uint16_t cols;      // result columns of the report query
    std::vector<std::string> parts;  // pieces of the text export, in order
  } cases[] = {
      {"listing.kdf", "BCK PHD GHD1 GHD2 BDY GFT2 GFT1 RFT PFT", 5,
       {"Sales by office and agent\r\nDate\tPrice\tCommission\r\nOffice: Downtown\r\nAgent: Fischer\r\n"
        "2019-03-04\t491,740\t14,752.20\r\n",
        "Page 1\r\n\f", "Total office Downtown\t", "Total office North\t", "Grand total\t", " sales\r\n"}},
      {"labels.kdf", "BCK BDY", 5, {"Victor Baker\r\nBristol, CT\tBruno Baker\r\nBristol, CT\tLouis Baker\r\n"}},
      {"letter.kdf", "BCK BDY", 9,
       {"Andr\xE9 Adams\r\nGeorgetown, TX\r\n\r\nDear Andr\xE9,\r\n\r\nThank you for being with us since May 11, 2013.",
        "Yours sincerely,\r\n\r\nDavid Parker\r\n\f"}},
      {"crosstab.kdf", "BCK RHD GFT1 RFT", 3,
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

}  // namespace
}  // namespace kaldotest
