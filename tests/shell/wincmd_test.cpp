// The clipboard commands: a range of table rows copied out of one report and pasted into
// another arrives with its table style merged into the report's styles; plain text of
// other programs is typed with its tabs as blanks.
#include "shell/wincmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/coldef.h"
#include "document/qlwsel.h"
#include "document/rptfix.h"
#include "document/txtobj.h"
#include "document/winsav.h"
#include "output/txtedt.h"
#include "win16/clipboard.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

// The target report: its one table style and a body to paste into.
std::string target(const char* style) {
  return std::string("{\\rtf1\\ansi\r\n{\\fonttbl{\\f0\\fswiss Arial;}}\r\n{\\*\\qlwvern3\\qlwsubn0}\r\n") + style +
         "\r\n\\sectd \\linex0 \\pard\r\n"
         "{\\*\\qlwsct {\\BDY480 {\\sctrct1440 1440 10800 1920}\\txthgt \\nstlev1 }\r\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Pasted here}\r\n}\r\n}";
}

class ClpCmd : public RptFile {
 protected:
  void SetUp() override {
    RptFile::SetUp();
    app()->cfrtf = uint16_t(win::RegisterClipboardFormat("Rich Text Format"));
    app()->cfint = uint16_t(win::RegisterClipboardFormat("QLW internal format"));
  }
  void TearDown() override {
    // The clipboard gives back the blocks it holds.
    if (win::OpenClipboard(nullptr)) {
      win::EmptyClipboard();
      win::CloseClipboard();
    }
    frewrtfnt(app());  // the copy's faces, kept for the next header
    RptFile::TearDown();
  }
  // The paragraph of the body whose first text is the text.
  pgh* para(const char* txt) {
    docobj* t = gettxtobj(app(), fndsct(app(), SCT_BDY, 1));
    for (pgh* p = static_cast<txtdat*>(t->dat)->fstpgh; p; p = nxtpgh(p))
      for (blk* b = p->fstblk; b; b = nxtblk(b))
        if (istxtblk(b) && astxt(b)->len && std::strncmp(astxt(b)->buf, txt, astxt(b)->len) == 0) return p;
    return nullptr;
  }
  // Selects the second table's row of tables.kdf (a style that is not the report's first)
  // and copies it.
  void copyrow() {
    ASSERT_EQ(readfix("tables.kdf"), 1);
    pgh* l = para("left");
    pgh* r = para("right");
    ASSERT_TRUE(l && r);
    ASSERT_EQ(l->coldefidx, 2);
    docobj* t = gettxtobj(app(), fndsct(app(), SCT_BDY, 1));
    auto* sel = static_cast<txtsel*>(malsiz(app(), sizeof(txtsel)));
    sel->bgn = {l->fstblk, 0};
    sel->end = {r->fstblk, 5};
    sel->flg = TSF_ROWS;
    static_cast<txtdat*>(t->dat)->sel = sel;
    addselobj(app(), nullptr, t);
    ASSERT_EQ(cpysel(app()), 1);
    clrsel(app());  // with the text's selection ranges
    emptydoc();
  }
};

TEST_F(ClpCmd, APastedRowKeepsItsStyleUnderTheIndexThatStandsForIt) {
  struct cas {
    const char* what;
    const char* style;  // the target's table style 1
    uint16_t idx;       // the style the pasted row gets
    const char* nam;    // and its name
  };
  const std::vector<cas> cases = {
      {"equal columns under another name: reused", "{\\*\\qlwcol Other{\\col0 0 4500 180 0 0}{\\col1 4680 4680 0 0 0}}",
       1, "Other"},
      {"other columns under the same name: added and renamed",
       "{\\*\\qlwcol table1{\\col0 0 3000 180 0 0}{\\col1 3180 3000 180 0 0}}", 2, "TABLE2"},
  };
  for (const cas& c : cases) {
    SCOPED_TRACE(c.what);
    copyrow();
    ASSERT_EQ(read(target(c.style)), 1);
    settxtobjact(app(), fndsct(app(), SCT_BDY, 1));
    pstclp(app());
    pgh* l = para("left");
    pgh* r = para("right");
    ASSERT_TRUE(l && r) << dump();
    EXPECT_EQ(l->coldefidx, c.idx);
    EXPECT_EQ(r->coldefidx, c.idx);
    EXPECT_EQ(l->colidx, 0);
    EXPECT_EQ(r->colidx, 1);
    ASSERT_NE(ses()->coldefs[c.idx], nullptr);
    EXPECT_STREQ(ses()->coldefs[c.idx]->nam, c.nam);
    EXPECT_EQ(ses()->coldefcnt, c.idx + 1);
    EXPECT_NE(para("Pasted here"), nullptr);
    EXPECT_FALSE(app()->wnd.appflg & APF_PASTE);
    emptydoc();
  }
}

TEST_F(ClpCmd, PlainTextArrivesWithBlanksForTabs) {
  ASSERT_EQ(read(target("")), 1);
  settxtobjact(app(), fndsct(app(), SCT_BDY, 1));
  ASSERT_TRUE(win::OpenClipboard(nullptr));
  win::EmptyClipboard();
  const char txt[] = "a\tb ";
  win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE, sizeof txt);
  std::memcpy(win::GlobalLock(g), txt, sizeof txt);
  win::GlobalUnlock(g);
  win::SetClipboardData(win::CF_TEXT, g);
  win::CloseClipboard();
  pstclp(app());
  EXPECT_NE(dump().find("'a b Pasted here'"), std::string::npos) << dump();
}

}  // namespace
}  // namespace kaldotest
