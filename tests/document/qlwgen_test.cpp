// The default report generator: each style's first layout from a query's columns, and
// every generated report saved and read back to the same document.
#include "document/qlwgen.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/rptfix.h"
#include "document/txtobj.h"
#include "shell/winfil.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

// One query column as cols() takes it. nam is a borrowed pointer, so the string must outlive the
// call.
struct colspec {
  const char* nam;
  // typ steers the layout the tests expect: 1 gives a left-aligned field with flg=2, while 8 and 0
  // give right-aligned ones. dig ends up in the variable's dbsdig.
  uint16_t typ, dig;
};

// Fixture for the generator tests. A test declares its columns with cols(), runs mkdftrpt, checks
// the textual dump, and usually ends with a save and reload through readsback().
class GenTest : public RptFile {
 protected:
  void TearDown() override {
    // The slots are released while app() still exists, so this has to come before the base class
    // tears down. Nulling each one leaves no dangling pointer behind.
    for (char*& r : app()->rcnfil) {
      fresiz(app(), r);
      r = nullptr;
    }
    RptFile::TearDown();
  }
  // Database-column variables as a bound query gives them.
  void cols(const std::vector<colspec>& cs) {
    // Column numbers start at 1 and restart with each call, so a second set of columns in one test
    // is preceded by emptydoc().
    uint16_t n = 0;
    for (const colspec& c : cs) {
      docobj* v = credatobj(app(), c.nam, 0, nullptr, nullptr, DKF_COL, ++n, c.typ, c.nam);
      // A failed ASSERT returns from this helper only; the calling test carries on.
      ASSERT_NE(v, nullptr);
      datrec(v)->dbsdig = c.dig;
    }
  }
  // The lines of the dump that hold the text.
  std::vector<std::string> lines(const std::string& what) {
    std::vector<std::string> out;
    std::string d = dump();
    size_t p = 0;
    while (p < d.size()) {
      size_t e = d.find('\n', p);
      // On a last line without a newline e is npos, and substr cuts the oversized count down to
      // the rest of the string. For "a\nb" the passes take "a" with p going to 2, then "b" with p
      // set to the size, which ends the loop.
      std::string l = d.substr(p, e - p);
      if (l.find(what) != std::string::npos) out.push_back(l);
      p = e == std::string::npos ? d.size() : e + 1;
    }
    return out;
  }
  // Matches anywhere in the dump, so a hit tells neither the section nor how often the text
  // occurs.
  bool has(const std::string& what) { return dump().find(what) != std::string::npos; }
  // Saves the report, empties the window and reads the file: the same document. (A field's
  // picture becomes its variable's when read: pic names a variable that gets one.)
  void readsback(const char* name, const char* pic = nullptr) {
    std::string file = (std::filesystem::current_path() / name).string();
    ASSERT_EQ(savrpt(file.c_str(), ses()), 1);
    // Taken before emptydoc(), since this dump is what the reloaded document is compared with.
    std::string saved = dump();
    if (pic) {
      // The picture goes in just before the first " use=" after the name, which must exist because
      // insert throws at npos. Callers end pic with a blank so that it cannot match the start of a
      // longer name.
      size_t at = saved.find(pic);
      ASSERT_NE(at, std::string::npos);
      saved.insert(saved.find(" use=", at), std::string(" pic=") + "Dddd, Mmmm dd, yyyy");
    }
    emptydoc();
    ASSERT_EQ(lodrptfil(file.c_str(), ses(), 0, 0), 1);
    EXPECT_EQ(dump(), saved);
    std::filesystem::remove(file);
  }
};

TEST_F(GenTest, TabularGivesALabelAndAValuePerField) {
  // One column of each alignment: two fields give two label and value rows, and the expected list
  // ends with an empty third row.
  cols({{"NAME", 1, 30}, {"AMOUNT", 8, 10}});
  ASSERT_EQ(mkdftrpt(app(), RPT_TABULAR, 1, nullptr), 1);
  EXPECT_TRUE(boxes().empty());
  // The labels right aligned in the column font; Text left with trim blanks, Number right.
  EXPECT_EQ(lines("sty=1"), (std::vector<std::string>{
                                "  pgh sty=1 col=0 aln=0x1: [Helv 10 b u]'Name'",
                                "  pgh sty=1 col=1 aln=0x0: [Helv 10]{NAME flg=2} [Helv 10]''",
                                "  pgh sty=1 col=0 aln=0x1: [Helv 10 b u]'Amount'",
                                "  pgh sty=1 col=1 aln=0x1: [Helv 10]{AMOUNT} [Helv 10]''",
                                "  pgh sty=1 col=0 aln=0x1: [Helv 10]''",
                                "  pgh sty=1 col=1 aln=0x1: [Helv 10]''",
                            }));
  ASSERT_NE(ses()->coldefs[1], nullptr);
  EXPECT_STREQ(ses()->coldefs[1]->nam, "TABLE1");
  EXPECT_TRUE(has("[Helv 18]'Title'"));
  EXPECT_TRUE(has("[Helv 14 i]'Subtitle'"));
  EXPECT_TRUE(has("{_pagenumber}"));
  EXPECT_NE(fnddatobj(app(), "_date"), nullptr);
  readsback("tabular.kdf");
}

TEST_F(GenTest, ALetterTypesTheNameOfAFieldTheQueryLacks) {
  // The query has no title column, so the letter shows the typed text <title> where that field
  // would stand.
  cols({{"FIRST_NAME", 1, 20}, {"LAST_NAME", 1, 20}});
  ASSERT_EQ(mkdftrpt(app(), RPT_LETTER, 1, nullptr), 1);
  docobj* bdy = fndsct(app(), SCT_BDY, 1);
  ASSERT_NE(bdy, nullptr);
  EXPECT_TRUE(sctrec(bdy)->flg & SCF_PAGBRK);
  EXPECT_TRUE(has("{_date pic=Dddd, Mmmm dd, yyyy}"));
  EXPECT_TRUE(has("[Helv 10]'<title> ' [Helv 10]{FIRST_NAME flg=2}"));
  EXPECT_TRUE(has("{FIRST_NAME flg=2}"));
  EXPECT_TRUE(has("'Dear <title> ' [Helv 10]{LAST_NAME flg=2} [Helv 10]':'"));
  EXPECT_TRUE(has("<Place letter text here; insert fields as desired>"));
  // The date field has its picture before saving, but the variable's own dump line shows it only
  // after reading, hence the second argument.
  readsback("letter.kdf", "var _date ");
}

TEST_F(GenTest, ColumnarTurnsThePageWhenTheFieldsDoNotFit) {
  cols({{"CITY", 1, 20}, {"PRICE", 8, 10}, {"ROOMS", 0, 3}});
  ASSERT_EQ(mkdftrpt(app(), RPT_COLUMNAR, 1, nullptr), 1);
  EXPECT_EQ(ses()->lndscp, 0);
  ASSERT_NE(ses()->coldefs[1], nullptr);
  EXPECT_EQ(ses()->coldefs[1]->colcnt, 3);
  // The labels in the page header's row, the fields in the body's.
  EXPECT_EQ(lines("sty=1").size(), 6u);
  EXPECT_TRUE(has("pgh sty=1 col=0 aln=0x0: [Helv 10 b u]'City'"));
  EXPECT_TRUE(has("pgh sty=1 col=2 aln=0x1: [Helv 10]{ROOMS}"));
  readsback("columnar.kdf");

  emptydoc();
  // Six text columns of 30 characters are too wide for the upright page, so the generator switches
  // to landscape, 11 inches or 15840 twips across.
  std::vector<colspec> wide;
  static const char* names[] = {"A1", "A2", "A3", "A4", "A5", "A6"};
  for (const char* n : names) wide.push_back({n, 1, 30});
  cols(wide);
  ASSERT_EQ(mkdftrpt(app(), RPT_COLUMNAR, 1, nullptr), 1);
  EXPECT_EQ(ses()->lndscp, 1);
  EXPECT_EQ(ses()->pagwid, 15840);
}

TEST_F(GenTest, TooManyFieldsPlaceNone) {
  std::vector<std::string> names;
  std::vector<colspec> cs;
  for (int i = 0; i < 121; ++i) names.push_back("F" + std::to_string(i));
  // The pointers are taken in a second loop because growing names moves its strings, which can
  // invalidate a c_str() taken earlier.
  for (const std::string& n : names) cs.push_back({n.c_str(), 1, 5});
  cols(cs);
  // Too many fields is not a failure: the call still returns 1 and makes the body section, but
  // reports the count in a box and leaves the fields out.
  ASSERT_EQ(mkdftrpt(app(), RPT_TABULAR, 1, nullptr), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Too many database fields (121) to create default report.");
  EXPECT_FALSE(has("{F0"));
  EXPECT_NE(fndsct(app(), SCT_BDY, 1), nullptr);
}

TEST_F(GenTest, LabelsFromTheLabelFile) {
  {
    std::ofstream f("qlwlabel.dat");
    f << "* name, kind, top, left, across, down, width, height, gap, continuous\n"
         "5160,Address,0.5,0.1875,3,10,2.625,1,0.125,0\r\n"
         "5160A,Address,0.5,0.1875,2,10,4,1,0.125,0\n"
         "CONT,Forms,0.5,0.25,1,10,3.5,1.0,0,1\n";
  }
  ses()->prtoffx = 0;  // sheets the printer reaches to their edge
  cols({{"NAME", 1, 30}});
  ASSERT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "5160a"), 1);
  ASSERT_NE(ses()->coldefs[1], nullptr);
  EXPECT_EQ(ses()->coldefs[1]->colcnt, 2);
  emptydoc();
  cols({{"NAME", 1, 30}});
  // 5160 matches two lines: the first is laid out, and the stock counts as not found.
  EXPECT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "5160"), 0);
  coldef* cd = ses()->coldefs[1];
  ASSERT_NE(cd, nullptr);
  ASSERT_EQ(cd->colcnt, 3);
  // At 1440 twips an inch, a width of 2.625 is 3780 and a gap of 0.125 is 180, so columns start
  // every 3960 twips: 0, 3960 and 7920.
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cd->col[i].x, i * 3960);
    EXPECT_EQ(cd->col[i].wid, 3780);
    EXPECT_EQ(cd->col[i].gtr, 180);
  }
  docobj* bdy = fndsct(app(), SCT_BDY, 1);
  ASSERT_NE(bdy, nullptr);
  EXPECT_EQ(bdy->rct.btm - bdy->rct.top, 1440);
  EXPECT_TRUE(sctrec(bdy)->flg & SCF_LBL);
  EXPECT_FALSE(sctrec(bdy)->flg & SCF_TXTHGT);
  EXPECT_TRUE(has("'Place label fields here.'"));
  readsback("labels.kdf");

  emptydoc();
  cols({{"NAME", 1, 30}});
  ASSERT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "cont"), 1);
  EXPECT_EQ(ses()->paghgt, 15840);  // 10 labels of an inch and two half-inch margins
  EXPECT_EQ(ses()->btmmrg, 720);
  EXPECT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "none such"), 0);
  std::filesystem::remove("qlwlabel.dat");
  // Emptied so that the single box expected below can come only from the next call.
  boxes().clear();
  EXPECT_EQ(mkdftrpt(app(), RPT_LABELS, 1, "5160"), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Label template file QLWLABEL.DAT not found.");
}

TEST_F(GenTest, BlankAndBodyOnlyReadBack) {
  cols({{"NAME", 1, 30}});
  ASSERT_EQ(mkdftrpt(app(), RPT_BLANK, 1, nullptr), 1);
  EXPECT_NE(fndsct(app(), SCT_RHD, 1), nullptr);
  // No body section is the expected result here, and the reload must not add one.
  EXPECT_EQ(fndsct(app(), SCT_BDY, 1), nullptr);
  readsback("blank.kdf");
  emptydoc();
  cols({{"NAME", 1, 30}});
  ASSERT_EQ(mkdftrpt(app(), RPT_BODY, 1, nullptr), 1);
  EXPECT_NE(fndsct(app(), SCT_BDY, 1), nullptr);
  EXPECT_TRUE(ses()->rptflg2 & RSF2_HRZPAG);
  readsback("body.kdf");
}

TEST_F(GenTest, ACrosstabSumsEachRowAndColumn) {
  cols({{"OFFICE", 1, 10}, {"CITY", 1, 20}, {"PRICE", 8, 10}});
  crsdef* cd = ses()->crs = malobj<crsdef>(app());
  // Appends a field to the row or value list. The crosstab definition must be filled in before
  // mkdftrpt runs, as the layout is built from it.
  auto fld = [&](lst& l, const char* nam, uint16_t cod, uint16_t typ) {
    auto* f = crestrsiz<crsfld>(app(), STR_NAMNOD);
    f->nam = dupstr(app(), nam);
    f->sumcod = cod, f->dattyp = typ;
    inslsttal(&l, f);
  };
  fld(cd->rowlst, "OFFICE", 0, 0);
  fld(cd->vallst, "PRICE", 1, 8);  // Count
  cd->colfld = dupstr(app(), "CITY");
  ASSERT_EQ(mkdftrpt(app(), RPT_CROSSTAB, 1, nullptr), 1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fndsct(app(), SCT_BDY, 1), nullptr);
  // Columns: the row field, the value, its total; the value column repeats per city.
  coldef* st = ses()->coldefs[1];
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->colcnt, 3);
  // Comparing against the whole mask demands all of its bits, while the check for column 0 demands
  // that none is set.
  EXPECT_EQ(st->col[1].flg & CDF_CRSREP, CDF_CRSREP);
  EXPECT_EQ(st->col[2].wid, 720);
  EXPECT_EQ(st->col[0].flg & CDF_CRSREP, 0);
  struct want {
    const char* nam;
    const char* fml;
  };
  // The four totals differ in what they count over: one cell, one row, one city's column down the
  // report, and the whole report.
  for (const want& w : std::vector<want>{{"sumval1", "Count(CITY)"},
                                         {"rowtot1", "Count(OFFICE)"},
                                         {"gtcoltot1", "Count(REPORT, BODY, CITY)"},
                                         {"gtcoltot2", "Count(REPORT)"}}) {
    docobj* v = fnddatobj(app(), w.nam);
    ASSERT_NE(v, nullptr) << w.nam;
    EXPECT_STREQ(datrec(v)->fml, w.fml) << w.nam;
  }
  EXPECT_EQ(fnddatobj(app(), "coltot1"), nullptr);  // one row field: no outer level
  docobj* rhd = fndsct(app(), SCT_RHD, 1);
  ASSERT_NE(rhd, nullptr);
  EXPECT_TRUE(sctrec(rhd)->flg & SCF_RPTBRK);
  // With no body section, the rows come from the group footer, which is grouped on the row field.
  docobj* gft = fndsct(app(), SCT_GFT, 1);
  ASSERT_NE(gft, nullptr);
  ASSERT_NE(sctrec(gft)->grpvbllst, nullptr);
  EXPECT_STREQ(sctrec(gft)->grpvbllst->nam, "OFFICE");
  // Other text fields show flg=2 for trimmed blanks; the added 1 makes it once per group.
  EXPECT_TRUE(has("{OFFICE flg=3}"));                   // once per group, trim blanks
  // The border is a bit mask: 0xa is 8 + 2 and 0xd is 8 + 4 + 1, sharing 8 for the bottom edge.
  EXPECT_TRUE(has("brd=0xa/20: [Helv 10 b]'Office'"));  // bottom and right
  EXPECT_TRUE(has("brd=0xd/20: [Helv 10 b]'Total'"));   // left, top and bottom
  readsback("crosstab.kdf");
}

TEST_F(GenTest, TheLabelStyleDialogListsTheStocksAndLaysOutTheOneChosen) {
  {
    std::ofstream f("qlwlabel.dat");
    f << "* comment\n5160,Address,0.5,0.1875,3,10,2.625,1,0.125,0\n5161,Address,0.5,0.1875,2,10,4,1,0.125,0\n";
  }
  ses()->prtoffx = 0;
  cols({{"NAME", 1, 30}});
  std::vector<std::string> shown;
  bool okoff = false;
  // Installed before mkdftrpt, because a null stock name opens the dialog inside that call and
  // this callback has to answer it.
  t().dialogs([&](win::HWND dlg, int) {
    auto n = win::SendDlgItemMessage(dlg, 162, win::LB_GETCOUNT, 0, 0);
    for (win::LRESULT i = 0; i < n; ++i) {
      // LB_GETTEXT is given no buffer size, so a name and its terminator must fit in these 80
      // bytes.
      char nam[80] = {};
      win::SendDlgItemMessage(dlg, 162, win::LB_GETTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(nam));
      shown.emplace_back(nam);
    }
    // Read before anything is selected, since the state of interest is the one the dialog opens
    // with.
    okoff = !win::IsWindowEnabled(win::GetDlgItem(dlg, win::IDOK));
    // Index 1 is 5161, whose two labels across tell it from the three of 5160 in the column count
    // below. Selecting by message sends no selection notice to the dialog, so OK is sent as a
    // command rather than clicked.
    win::SendDlgItemMessage(dlg, 162, win::LB_SETCURSEL, 1, 0);
    win::SendMessage(dlg, win::WM_COMMAND, win::IDOK, 0);
  });
  ASSERT_EQ(mkdftrpt(app(), RPT_LABELS, 1, nullptr), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"5160", "5161"}));
  EXPECT_TRUE(okoff) << "OK waits for a choice";
  ASSERT_NE(ses()->coldefs[1], nullptr);
  EXPECT_EQ(ses()->coldefs[1]->colcnt, 2);

  // Without the file the dialog says so and ends; the report is made all the same.
  emptydoc();
  std::filesystem::remove("qlwlabel.dat");
  cols({{"NAME", 1, 30}});
  // Replaces the earlier callback, so a dialog that stayed open to be answered would be recorded
  // as a failure.
  t().dialogs([](win::HWND, int) { ADD_FAILURE() << "the dialog ends by itself"; });
  // Unlike a named stock, which returns 0 when the file is missing, the dialog route still returns
  // 1, with no label columns defined.
  EXPECT_EQ(mkdftrpt(app(), RPT_LABELS, 1, nullptr), 1);
  EXPECT_EQ(ids(), (std::vector<unsigned>{S_NOLBLFIL}));
  EXPECT_EQ(ses()->coldefs[1], nullptr);
}

}  // namespace
}  // namespace kaldotest
