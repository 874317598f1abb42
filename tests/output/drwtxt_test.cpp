// Text drawing on the printer: a section's texts, fields and table cells drawn through the
// object painter into a PDF page and read back at their places.
#include "output/drwtxt.h"

#include <filesystem>

#include "output/drwobj.h"
#include "output/twpcrd.h"
#include "prtfix.h"
#include "support/pdf.h"
#include "win16/printer.h"

namespace kaldotest {
namespace {

class Draw : public PrtTest {
 protected:
  void SetUp() override {
    PrtTest::SetUp();
    ASSERT_EQ(crecoldef(app(), 1, 2, 0, 180, 1, "T1"), 1);
  }
  // Prints the section as one page of the PDF named after the report.
  void print(docobj* s, const char* rpt) {
    rptnam_ = rpt;
    ses()->rptfil = rptnam_.data();
    win::HDC dc = begprtjob(app(), creprtdc(app()));
    win::RECT band;
    ASSERT_EQ(win::Escape(dc, win::NEXTBAND, 0, nullptr, &band), 1);
    win::POINT pts[2] = {{band.left, band.top}, {band.right, band.bottom}};
    win::DPtoLP(dc, pts, 2);
    win::RECT lb{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    drwobjlst(app(), dc, ses(), s->chd, s->rct, lb, 0, 1, 1);
    win::Escape(dc, win::NEXTBAND, 0, nullptr, &band);
    endprtjob(app());
  }
  std::string rptnam_;
};

TEST_F(Draw, TextsFieldsAndCellsPrintWhereTheLayoutPlacedThem) {
  docobj* v = mkvar("price");
  docobj* s = newsct(SCT_BDY, 1, 1440, 2000);
  add(s, {"Sales by region"});
  add(s, {"North"}, 1, 0);
  pgh* cell = add(s, {v, ""}, 1, 1);
  add(s, {v, ""});  // no value yet: the placeholder
  asvar(cell->fstblk)->val = cretxtnod(app(), "1200.50");
  lay(s);
  print(s, "C:\\REPORTS\\DRAWN.KDF");
  ASSERT_TRUE(std::filesystem::exists("DRAWN.pdf"));
  EXPECT_EQ(pdfinfo("DRAWN.pdf", "Pages"), "1");
  const dspinf* d = txt(s)->dsp;
  ASSERT_EQ(d->lincnt, 4);
  const coldef* cd = ses()->coldefs[1];
  struct want {
    const char* word;
    int32_t x, y;  // twips of the line's left edge and top on the page
  } wants[] = {
      {"Sales", s->rct.lft + d->lin[0].x, s->rct.top + d->lin[0].y},
      {"North", s->rct.lft + d->lin[1].x, s->rct.top + d->lin[1].y},
      {"1200.50", s->rct.lft + d->lin[2].x, s->rct.top + d->lin[2].y},
  };
  std::vector<pdfword> words = pdfwords("DRAWN.pdf");
  win::POINT off{};
  win::POINT size{};
  getpagsiz(app(), &size, &off, 0);
  for (const want& w : wants) {
    auto it = std::find_if(words.begin(), words.end(), [&](const pdfword& p) { return p.text == w.word; });
    ASSERT_NE(it, words.end()) << w.word;
    EXPECT_NEAR(it->xmin, (w.x + off.x) / 20.0, 1.0) << w.word;
    EXPECT_NEAR(it->ymin, (w.y + off.y) / 20.0, 4.0) << w.word;
  }
  EXPECT_EQ(d->lin[2].x, cd->col[1].x) << "the cell's line starts at its column";
  // The placeholder: "AAAA" as often as it fits whole into 720 twips, then single A's.
  std::string ph;
  for (const pdfword& w : words)
    if (w.text.find('A') == 0 && w.text.find_first_not_of('A') == std::string::npos) ph += w.text;
  ASSERT_FALSE(ph.empty());
  win::HFONT old = win::SelectObject(app()->hic, app()->fnttbl[fnt_].hprt);
  int aw = win::LOWORD(win::GetTextExtent(app()->hic, "A", 1));
  win::SelectObject(app()->hic, old);
  EXPECT_EQ(static_cast<int>(ph.size()), 720 / aw) << ph;
  freobjtre(app(), s, 0);
}

}  // namespace
}  // namespace kaldotest
