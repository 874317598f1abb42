// The sample reports of examples/: each opens with its query run over the file-based sample
// data, every field bound to a result column, with the sections it is written for.
#include <cstdlib>
#include <filesystem>

#include "data/windb.h"
#include "data/windlgva.h"
#include "document/rptfix.h"
#include "data/frt.h"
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
    disalldbs(app());
    for (int i = 0; dbstbl[i].cod; ++i) dbstbl[i].opncur = 0;
    RptFile::TearDown();
  }
};

TEST_F(Example, EachSampleReportOpensWithItsQueryRunAndItsFieldsBound) {
  struct {
    const char* file;
    const char* kinds;  // the sections, in order, with their group levels
    uint16_t cols;      // result columns of the report query
  } cases[] = {
      {"listing.kdf", "BCK PHD GHD1 GHD2 BDY GFT2 GFT1 RFT PFT", 5},
      {"labels.kdf", "BCK BDY", 5},
      {"letter.kdf", "BCK BDY", 9},
      {"crosstab.kdf", "BCK RHD GFT1 RFT", 3},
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
    boxes().clear();
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    emprptwnd(t());
  }
}

}  // namespace
}  // namespace kaldotest
