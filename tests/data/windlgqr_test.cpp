// The group check before a run: consistent group levels, and a report query sorted by the
// break columns level by level, with the sort list rebuilt on request.
#include "data/windlgqr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/datfix.h"
#include "data/winsql.h"
#include "engine/rptdoc.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// Builds the state that the group checks read. grp() adds group sections to the session, query()
// makes ses->rptqry with its table, column and sort records, and srt() reads the sort list back so
// that a test can see whether a check changed it.
class Grp : public datfix::Data {
 protected:
  // Root and section parent are one and the same page object, so the tree is freed once, through
  // docroot, and both pointers are cleared together.
  void SetUp() override { ses->docroot = ses->sctpar = alcobj(app, OBJ_PAG); }
  void TearDown() override {
    freobjtre(app, ses->docroot, 0);
    ses->docroot = ses->sctpar = nullptr;
    Data::TearDown();
  }
  void grp(uint8_t knd, uint16_t lvl, std::initializer_list<const char*> brk) {
    kaldotest::addsct(app, ses, knd, lvl, {}, brk);
  }
  // Variables Region and City read the result columns REGION (1) and CITY (2) of table T;
  // the report query selects both and sorts by the columns named.
  inp* query(std::initializer_list<const char*> srt, bool hand = false) {
    // Counts from 0 while result columns count from 1, hence the n + 1: Region is bound to column
    // 1 and City to column 2.
    int n = 0;
    for (const char* c : {"REGION", "CITY"}) {
      docobj* o = credatobj(app, n ? "City" : "Region", 0, nullptr, nullptr, DKF_COL, uint16_t(n + 1), DT_TXT, nullptr);
      datrec(o)->colnam = dupstr(app, c);
      ++n;
    }
    inp* q = addqry(4, hand ? "select * from T" : nullptr, hand);
    ses->rptqry = q;
    // One table record carries two separate sets of column records: t->collst for the columns of
    // the table and q->collst for the columns selected. Both sets point back to this table.
    auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
    t->nam = dupstr(app, "T");
    t->flg = QTF_COLRED;
    inslsttal(&q->tbllst, t);
    ++q->tblcnt;
    for (const char* c : {"REGION", "CITY"}) {
      auto* tc = crestrsiz<qrycol>(app, STR_QRYCOL);
      tc->nam = dupstr(app, c);
      tc->tbl = t;
      inslsttal(&t->collst, tc);
      auto* sc = crestrsiz<qrycol>(app, STR_QRYCOL);
      sc->nam = dupstr(app, c);
      sc->tbl = t;
      inslsttal(&q->collst, sc);
    }
    // The outer loop runs over the requested names, so the sort list keeps their order and not the
    // table's: {"CITY", "REGION"} gives CITY as item 1. A name that matches no column adds
    // nothing.
    for (const char* s : srt)
      for (auto* c = static_cast<qrycol*>(t->collst.hed); c; c = static_cast<qrycol*>(c->nxt))
        if (std::strcmp(c->nam, s) == 0) {
          auto* o = crestrsiz<qryord>(app, STR_QRYORD);
          // The sort entry refers to the table's own column record, not to the one in q->collst.
          o->col = c;
          inslsttal(&q->srtlst, o);
        }
    return q;
  }
  // Joins the column names in list order, so "CITY,REGION" means CITY sorts first; an empty list
  // gives an empty string.
  static std::string srt(inp* q) {
    std::string s;
    for (auto* o = static_cast<qryord*>(q->srtlst.hed); o; o = static_cast<qryord*>(o->nxt))
      s += (s.empty() ? "" : ",") + std::string(o->col->nam);
    return s;
  }
};

TEST_F(Grp, GroupLevelsMustBeConsistent) {
  struct sec {
    uint8_t knd;
    uint16_t lvl;
    std::vector<const char*> brk;
  };
  struct {
    std::vector<sec> scts;
    const char* box;  // null: the check passes
  } cases[] = {
      {{{SCT_GHD, 1, {"Region"}}, {SCT_GFT, 1, {"Region"}}, {SCT_GHD, 2, {"City"}}}, nullptr},
      {{{SCT_GHD, 1, {"Region"}}, {SCT_GHD, 3, {"City"}}},
       "Group Header level 3 is incorrect; no level 2 is defined; report cannot be printed."},
      {{{SCT_GHD, 1, {"Region"}}, {SCT_GFT, 1, {"City"}}},
       "The level 1 group header and footer do not break on the same fields."},
      {{{SCT_GFT, 1, {"Region"}}, {SCT_GFT, 1, {"Region"}}},
       "Two group level 1 Group Footers defined; report cannot be printed."},
      {{{SCT_GHD, 1, {"Region"}}, {SCT_GHD, 2, {"Region"}}},
       "Group Header level 2 has same group break field as Group Header level 1."},
      // A level-2 footer may stand on a level-1 header.
      {{{SCT_GHD, 1, {"Region"}}, {SCT_GFT, 2, {"City"}}}, nullptr},
  };
  for (const auto& c : cases) {
    while (docobj* s = ses->docroot->chd) freobjtre(app, s, 0);
    // Boxes from the previous case would otherwise be counted in the size check below.
    t_.boxes().clear();
    for (const sec& s : c.scts) {
      docobj* o = kaldotest::addsct(app, ses, s.knd, s.lvl, {}, {});
      // Points at the link to fill next: first the section's list head, then the nxt of the field
      // just added. This keeps the break fields in the order of the case without a test for an
      // empty list.
      grpvbl** tail = &sctrec(o)->grpvbllst;
      for (const char* b : s.brk) {
        auto* g = malobj<grpvbl>(app);
        g->nam = dupstr(app, b);
        *tail = g;
        tail = &g->nxt;
      }
    }
    EXPECT_EQ(chkgrpdef(app), c.box ? 0 : 1) << (c.box ? c.box : "passes");
    if (c.box) {
      // An assertion that ends the test here, because the next line indexes the first box.
      ASSERT_EQ(t_.boxes().size(), 1u);
      EXPECT_EQ(t_.boxes()[0].text, c.box);
    } else {
      EXPECT_TRUE(t_.boxes().empty());
    }
  }
}

TEST_F(Grp, BreakColumnsSortedLevelByLevelPass) {
  grp(SCT_GHD, 1, {"Region"});
  grp(SCT_GHD, 2, {"City"});
  // REGION, the level 1 column, already stands before CITY of level 2, so the check asks nothing
  // and leaves the list as it is.
  inp* q = query({"REGION", "CITY"});
  EXPECT_EQ(chkgrpsrt(app), 1);
  EXPECT_TRUE(t_.boxes().empty());
  EXPECT_EQ(srt(q), "REGION,CITY");
}

TEST_F(Grp, ABreakColumnBeforeALowerLevelsColumnIsOfferedAndNoLeavesItAlone) {
  grp(SCT_GHD, 1, {"Region"});
  grp(SCT_GHD, 2, {"City"});
  // CITY is item 1 although its level 2 comes after level 1, whose REGION is item 2. The question
  // therefore names item 1 and offers a place after item 2.
  inp* q = query({"CITY", "REGION"});
  // The answer has to be set before the check, which shows its box during the call.
  t_.answer(win::IDNO);
  EXPECT_EQ(chkgrpsrt(app), 1) << "No runs the report with its sort list";
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text,
            "The group break field 'City' (column 'CITY') is item 1 in the sort list in the query. "
            "Insert after item 2 in query list?");
  EXPECT_EQ(srt(q), "CITY,REGION");
}

TEST_F(Grp, AMissingBreakColumnIsInsertedSilentlyWhenBoxesAreSuppressed) {
  grp(SCT_GHD, 1, {"Region"});
  grp(SCT_GFT, 1, {"Region"});
  grp(SCT_GHD, 2, {"City"});
  inp* q = query({});
  app->cmdflg |= CMF_QUIET;
  // Calls the level check and not chkgrpsrt, which shows that a passing level check goes on to the
  // sort list. Region breaks in both header and footer but is inserted once.
  EXPECT_EQ(chkgrpdef(app), 1);
  EXPECT_TRUE(t_.boxes().empty());
  EXPECT_EQ(srt(q), "REGION,CITY");
  ASSERT_NE(q->sql, nullptr);
  // The insertion must reach the statement text too, not just the sort records.
  EXPECT_NE(std::string(q->sql).find("order by"), std::string::npos) << q->sql;
  EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
}

TEST_F(Grp, AHandWrittenQueryIsNeverExamined) {
  grp(SCT_GHD, 1, {"Region"});
  inp* q = query({}, true);
  EXPECT_EQ(chkgrpsrt(app), 1);
  EXPECT_TRUE(t_.boxes().empty());
  EXPECT_EQ(srt(q), "");
  // The rebuild on request also turns a hand-written query down, here with a result of 0.
  EXPECT_EQ(setgrpsrt(q, nullptr), 0);
}

TEST_F(Grp, RowsThatComeFromNoSqlTextHaveNoSortListToCheck) {
  grp(SCT_GHD, 1, {"Region"});
  inp* q = query({});
  // Both types can share one query because neither check may change its sort list.
  for (uint16_t typ : {DBS_NONE, DBS_BKT}) {
    q->dbstyp = typ;
    EXPECT_EQ(chkgrpdef(app), 1) << typ;
    // The streamed text is evaluated only when the expectation fails, so indexing the first box is
    // fine while the list is empty.
    EXPECT_TRUE(t_.boxes().empty()) << t_.boxes()[0].text;
    EXPECT_EQ(srt(q), "");
  }
}

TEST_F(Grp, ABreakFieldBoundToNoColumnIsSkippedWithAMessage) {
  inp* q = query({});
  // Column number 0 stands for no binding, so there is no column to sort by.
  datrec(fnddatobj(app, "City"))->colnum = 0;
  EXPECT_EQ(addgrpsrt(q, "City"), 1);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text,
            "Group break on database field that is mapped to 0 or blank. Query not sorted by 'City'.");
  // The skipped field still returned 1 and does not stop later ones: Region is added and is the
  // sole entry.
  EXPECT_EQ(addgrpsrt(q, "Region"), 1);
  EXPECT_EQ(srt(q), "REGION");
}

}  // namespace

// The break kinds a group section's combo box offers for the field selected in its list of
// break fields: one field selected gives the kinds of its datatype, none or two give none.
TEST_F(Grp, TheBreakKindsFollowTheOneSelectedFieldsDatatype) {
  credatobj(app, "Amount", 0, nullptr, nullptr, DKF_COL, 1, DT_NUM, nullptr);
  credatobj(app, "Name", 0, nullptr, nullptr, DKF_COL, 2, DT_TXT, nullptr);
  credatobj(app, "Sold", 0, nullptr, nullptr, DKF_COL, 3, DT_DAT, nullptr);
  win::HWND dlg = kaldotest::plainwindow();
  // Multiple selection lets the cases select no field or two. For a child window the menu argument
  // carries the control id, here 1 for the list and 2 for the combo box, the ids given to
  // filbrkcmb.
  win::HWND lst = win::CreateWindow("ListBox", nullptr, win::WS_CHILD | win::LBS_MULTIPLESEL, 0, 0, 100, 100, dlg,
                                    reinterpret_cast<win::HMENU>(intptr_t(1)), nullptr, nullptr);
  win::CreateWindow("ComboBox", nullptr, win::WS_CHILD | win::CBS_DROPDOWNLIST, 0, 0, 100, 100, dlg,
                    reinterpret_cast<win::HMENU>(intptr_t(2)), nullptr, nullptr);
  for (const char* n : {"Amount", "Name", "Sold"})
    win::SendMessage(lst, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(n));
  // Returns the combo's entries in order, followed by "=" and the current entry. A lone "=" means
  // an empty combo with nothing selected.
  auto kinds = [&] {
    std::vector<std::string> v;
    auto n = win::SendDlgItemMessage(dlg, 2, win::CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char t[64] = "";
      win::SendDlgItemMessage(dlg, 2, win::CB_GETLBTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(t));
      v.push_back(t);
    }
    char cur[64] = "";
    auto c = win::SendDlgItemMessage(dlg, 2, win::CB_GETCURSEL, 0, 0);
    // The index is negative when nothing is selected, and cur then stays empty.
    if (c >= 0) win::SendDlgItemMessage(dlg, 2, win::CB_GETLBTEXT, win::WPARAM(c), reinterpret_cast<win::LPARAM>(cur));
    v.push_back(std::string("=") + cur);
    return v;
  };
  struct cas {
    std::vector<int> sel;
    // The break kind to show as current. It is not a position in the combo: kind 5 on the date
    // field selects Month, which is at index 3.
    uint16_t knd;
    std::vector<std::string> want;
  };
  const cas cases[] = {
      {{0}, 1, {"(None)", "Groups of N", "=Groups of N"}},
      {{1}, 0, {"(None)", "First N characters", "=(None)"}},
      {{2}, 5, {"(None)", "Year", "Quarter", "Month", "Week", "=Month"}},
      {{}, 0, {"="}},
      {{0, 2}, 0, {"="}},
  };
  for (const cas& c : cases) {
    // Index -1 applies to the whole list and clears the previous case's selection. The combo is
    // not cleared here, so the last two cases also show that filbrkcmb empties it.
    win::SendMessage(lst, win::LB_SETSEL, win::FALSE, -1);
    for (int i : c.sel) win::SendMessage(lst, win::LB_SETSEL, win::TRUE, i);
    filbrkcmb(dlg, 1, 2, c.knd);
    EXPECT_EQ(kinds(), c.want) << c.sel.size();
  }
  // Destroying the parent destroys the list and the combo box with it.
  win::DestroyWindow(dlg);
}
