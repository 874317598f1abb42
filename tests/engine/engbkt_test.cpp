// Bucket tables: columns from a BUCKETTABLE formula, rows merged by key, the insertion
// mark, the reads and the reference counts.
#include "engine/engbkt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/hep.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/txtobj.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"
#include "support/xprfix.h"

namespace {

using kaldotest::TestApp;
using kaldotest::XprFix;

class Bkt : public ::testing::Test {
 protected:
  TestApp t;
  XprFix f{t};
  unsigned before = 0;
  appctx* app() { return t.app(); }

  void SetUp() override {
    f.var("REGION", 1);
    f.var("AMOUNT", 8);
    f.var("CITY", 1);
    f.var("SOLD", 10);
    f.var("UNITS", 0);
    f.var("TBL", 11);
    own = f.var("B", 11);
    before = gethepsts().livblk;
  }

  // Live blocks, less the references the owner's formula keeps.
  unsigned live() {
    frevbldep(own);
    return gethepsts().livblk;
  }

  double build(const char* text) {
    double id = 0;
    bldbkttbl(app(), text, own, &id);
    return id;
  }

  // Adds a row from values given as texts, numbers or dates by column.
  struct cell {
    int typ;
    const char* txt;
    double dbl;
    int32_t lng;
  };
  static cell T(const char* s) { return {1, s, 0, 0}; }
  static cell N(double d) { return {8, nullptr, d, 0}; }
  static cell I(int32_t n) { return {0, nullptr, 0, n}; }
  int add(double id, std::vector<cell> cells) {
    bktvals v;
    v.cnt = static_cast<uint16_t>(cells.size());
    char* txt[BKTCOLMAX];
    for (size_t c = 0; c < cells.size(); ++c) {
      txt[c] = const_cast<char*>(cells[c].txt);
      v.val[c] = cells[c].typ == 1   ? static_cast<const void*>(&txt[c])
                 : cells[c].typ == 0 ? static_cast<const void*>(&cells[c].lng)
                                     : static_cast<const void*>(&cells[c].dbl);
    }
    return addbktval(app(), id, &v);
  }

  // The rows as text: cells joined by ",", rows by ";".
  std::string rows(double id) {
    std::string out;
    for (bktrow* r = getbktrow(app(), id, nullptr); r; r = getbktrow(app(), id, r)) {
      if (!out.empty()) out += ";";
      for (uint16_t c = 0; c < getbktnumcol(app(), id); ++c) {
        uint16_t typ, siz;
        void* p;
        EXPECT_EQ(getbktcel(app(), id, r, c, &typ, &p, &siz), 1);
        if (c) out += ",";
        if (typ == DT_TXT) {
          out += static_cast<char*>(p);
          EXPECT_EQ(siz, std::strlen(static_cast<char*>(p)));
          fresiz(app(), p);  // a copy for the caller
        } else if (typ == DT_INT) {
          int32_t n;
          std::memcpy(&n, p, sizeof n);
          out += std::to_string(n);
        } else {
          double d;
          std::memcpy(&d, p, sizeof d);
          char b[32];
          std::snprintf(b, sizeof b, "%g", d);
          out += b;
        }
      }
    }
    return out;
  }

  datobj* own = nullptr;
};

TEST_F(Bkt, RowsWithEqualKeysMerge) {
  double id = build("BUCKETTABLE(REPORT, BODY, REGION, KEY, AMOUNT, NONKEY)");
  ASSERT_NE(id, 0);
  EXPECT_EQ(getbktnumcol(app(), id), 2);
  uint16_t typ, siz;
  const char* name;
  ASSERT_EQ(getbktcol(app(), id, 0, &typ, &siz, &name), 1);
  EXPECT_EQ(typ, DT_TXT);
  EXPECT_STREQ(name, "REGION");
  ASSERT_EQ(getbktcol(app(), id, 1, &typ, &siz, &name), 1);
  EXPECT_EQ(typ, DT_NUM);
  EXPECT_EQ(siz, 8);
  EXPECT_EQ(getbktcol(app(), id, 2, &typ, &siz, &name), 0);
  EXPECT_EQ(add(id, {T("East"), N(10)}), 1);
  EXPECT_EQ(add(id, {T("West"), N(5)}), 1);
  EXPECT_EQ(add(id, {T("East"), N(7)}), 1);
  EXPECT_EQ(rows(id), "East,17;West,5");  // the matched East moved back to the head
  frebkttbl(app(), id);
  EXPECT_EQ(fndbkttbl(app(), id), nullptr);
  EXPECT_EQ(live(), before);
}

TEST_F(Bkt, ColumnKindsAndKeys) {
  // Kind 1 is a key, any other integer a plain column; an expression column has no name.
  double id = build("BUCKETTABLE(REPORT, BODY, REGION, 1, CITY, KEY, AMOUNT * 2, 2)");
  ASSERT_NE(id, 0);
  uint16_t typ, siz;
  const char* name = "x";
  ASSERT_EQ(getbktcol(app(), id, 2, &typ, &siz, &name), 1);
  EXPECT_EQ(name, nullptr);
  add(id, {T("East"), T("Oslo"), N(1)});
  add(id, {T("East"), T("Bergen"), N(2)});  // both keys must be equal
  add(id, {T("east"), T("Oslo"), N(4)});    // texts compare with case
  add(id, {T("East"), T("Oslo"), N(8)});
  EXPECT_EQ(rows(id), "East,Oslo,9;east,Oslo,4;East,Bergen,2");
  frebkttbl(app(), id);
}

TEST_F(Bkt, NonKeyTextAndDateKeepTheLastValue) {
  double id = build("BUCKETTABLE(REPORT, BODY, REGION, KEY, CITY, NONKEY, SOLD, NONKEY, UNITS, NONKEY)");
  ASSERT_NE(id, 0);
  add(id, {T("East"), T("Oslo"), N(2450000), I(3)});
  add(id, {T("East"), T("Bergen"), N(2450001), I(4)});
  EXPECT_EQ(rows(id), "East,Bergen,2.45e+06,7");
  frebkttbl(app(), id);
  EXPECT_EQ(live(), before);
}

TEST_F(Bkt, InsertionMark) {
  double id = build("BUCKETTABLE(REPORT, BODY, REGION, KEY, AMOUNT, NONKEY)");
  EXPECT_EQ(markbktpos(app(), id), nullptr);  // no rows yet
  add(id, {T("A"), N(1)});
  add(id, {T("B"), N(1)});
  EXPECT_EQ(rows(id), "B,1;A,1");             // no mark: newest first
  EXPECT_NE(markbktpos(app(), id), nullptr);  // the mark: A, the last row
  add(id, {T("C"), N(1)});
  add(id, {T("D"), N(1)});
  EXPECT_EQ(rows(id), "B,1;A,1;D,1;C,1");  // behind the mark, newest first
  add(id, {T("C"), N(1)});                 // behind the mark: moves up to it
  add(id, {T("B"), N(1)});                 // before the mark: stays
  EXPECT_EQ(rows(id), "B,2;A,1;C,2;D,1");
  // C was the last row when it moved up; D is the last row now, and the next mark.
  markbktpos(app(), id);
  add(id, {T("E"), N(1)});
  EXPECT_EQ(rows(id), "B,2;A,1;C,2;D,1;E,1");
  frebkttbl(app(), id);
  EXPECT_EQ(live(), before);
}

TEST_F(Bkt, ReferencesAndReads) {
  double id = build("BUCKETTABLE(REPORT, BODY, REGION, KEY)");
  ASSERT_NE(id, 0);
  double id2 = 0;
  EXPECT_EQ(refbkttbl(app(), &id2, id), 1);
  EXPECT_EQ(id2, id);
  frebkttbl(app(), id);
  EXPECT_NE(fndbkttbl(app(), id), nullptr);  // a second reference keeps it
  add(id, {T("X")});
  bktrow* first = getbktrow(app(), id, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(getbktrow(app(), id, first), nullptr);
  frebkttbl(app(), id);
  EXPECT_EQ(fndbkttbl(app(), id), nullptr);
  // Ids no table has.
  EXPECT_EQ(getbktnumcol(app(), id), 0);
  EXPECT_EQ(getbktrow(app(), id, nullptr), nullptr);
  EXPECT_EQ(markbktpos(app(), id), nullptr);
  EXPECT_EQ(add(id, {T("X")}), 0);
  frebkttbl(app(), id);
  EXPECT_EQ(live(), before);
}

TEST_F(Bkt, ColumnsThatCannotBeDefined) {
  double id;
  ASSERT_EQ(crebkttbl(app(), 2, &id), 1);
  EXPECT_EQ(defbktcol(app(), id, 0, DT_NUM, 1, "A"), 1);
  EXPECT_EQ(defbktcol(app(), id, 0, DT_TXT, 0, nullptr), 0);  // already defined
  EXPECT_EQ(defbktcol(app(), id, 2, DT_TXT, 0, nullptr), 0);  // no such column
  // Integer is datatype 0: a defined Integer column still counts as defined.
  uint16_t typ, siz;
  const char* nam;
  EXPECT_EQ(getbktcol(app(), id, 1, &typ, &siz, &nam), 0);
  EXPECT_EQ(defbktcol(app(), id, 1, DT_INT, 0, "N"), 1);
  EXPECT_EQ(defbktcol(app(), id, 1, DT_NUM, 0, nullptr), 0);
  ASSERT_EQ(getbktcol(app(), id, 1, &typ, &siz, &nam), 1);
  EXPECT_EQ(typ, DT_INT);
  frebkttbl(app(), id);
  ASSERT_EQ(crebkttbl(app(), 2, &id), 1);
  EXPECT_EQ(defbktcol(app(), id + 1, 0, DT_TXT, 0, nullptr), 0);
  t.boxes().clear();
  EXPECT_EQ(defbktcol(app(), id, 1, DT_BOL, 0, nullptr), 0);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_NE(t.boxes()[0].text.find("invdtp"), std::string::npos);
  frebkttbl(app(), id);
  // A formula whose column cannot be a bucket column makes no table, and one that is no
  // BUCKETTABLE call makes none either.
  double last = app()->bktidcnt;
  EXPECT_EQ(build("BUCKETTABLE(REPORT, BODY, REGION, KEY, TBL, NONKEY)"), 0);
  EXPECT_EQ(build("AMOUNT + 1"), 0);
  EXPECT_EQ(app()->bkthed, nullptr);
  EXPECT_EQ(app()->bktidcnt, last + 1);  // ids are never reused
  fresiz(app(), app()->lstres);
  app()->lstres = nullptr;
  EXPECT_EQ(live(), before);
}

TEST_F(Bkt, QueryFindsTheTableOfItsSourceField) {
  datobj* fld = own;
  fld->fml = dupstr(app(), "BUCKETTABLE(REPORT, BODY, REGION, KEY, AMOUNT, NONKEY)");
  inp* q = f.qry("BQ", 50);
  auto* src = malobj<varblk>(app());
  src->var = fld;
  q->bktsrc = src;
  // Without the build flag there is no table yet.
  t.boxes().clear();
  EXPECT_EQ(getbktsrc(q, 0), 0);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "No Bucket Table found for BQ (from B)");
  // A computed field builds it from its formula; the query holds it.
  EXPECT_EQ(getbktsrc(q, 1), 1);
  EXPECT_NE(q->bktid, 0);
  EXPECT_EQ(q->bktref, 1);
  EXPECT_EQ(getbktnumcol(app(), q->bktid), 2);
  double built = q->bktid;
  // The field's first value text names a table: that one is taken.
  double other;
  crebkttbl(app(), 1, &other);
  char txt[32];
  std::snprintf(txt, sizeof txt, "%g", other);
  auto* v = static_cast<valtxt*>(malsiz(app(), static_cast<uint16_t>(sizeof(valtxt) + std::strlen(txt))));
  std::strcpy(v->txt, txt);
  src->val = v;
  EXPECT_EQ(getbktsrc(q, 1), 1);
  EXPECT_EQ(q->bktid, other);
  // A parameter that was given a value names its table by that value.
  fld->stsflg = DSF_PRM | DSF_ASK;
  fresiz(app(), fld->fml);
  std::snprintf(txt, sizeof txt, "%g", built);
  fld->fml = dupstr(app(), txt);
  EXPECT_EQ(getbktsrc(q, 0), 1);
  EXPECT_EQ(q->bktid, built);
  fresiz(app(), v);
  fresiz(app(), src);
  q->bktsrc = nullptr;
  frebkttbl(app(), built);
  frebkttbl(app(), other);
  EXPECT_EQ(app()->bkthed, nullptr);
}

win::LRESULT plainproc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return win::DefWindowProc(w, m, wp, lp);
}
win::LRESULT quietdlg(win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return win::FALSE; }

// A window standing for the MDI client, and the report window class for its children.
win::HWND mdiclient() {
  win::WNDCLASS wc;
  wc.lpfnWndProc = plainproc;
  wc.cbWndExtra = 8;
  wc.lpszClassName = "QLWReport";
  win::RegisterClass(&wc);
  wc.lpszClassName = "BktTestPlain";
  win::RegisterClass(&wc);
  return win::CreateWindow("BktTestPlain", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
}

// The report windows among the MDI client's children give their sessions, in window order;
// copies in other windows (a preview's) and other windows do not count.
TEST_F(Bkt, OpenReportsAndTheirBucketTableFields) {
  win::HWND mdi = mdiclient();
  rptses other;
  other.wndknd = 1;
  rptses preview = other;
  preview.wndknd = 3;
  t.ses()->wndknd = 1;
  struct {
    const char* cls;
    rptses* ses;
  } kids[] = {{"QLWReport", t.ses()}, {"QLWReport", &preview}, {"BktTestPlain", &other}, {"QLWReport", &other}};
  for (auto& k : kids) {
    win::HWND w = win::CreateWindow(k.cls, "", win::WS_CHILD, 0, 0, 10, 10, mdi, nullptr, nullptr, nullptr);
    win::SetWindowLongPtr(w, 0, reinterpret_cast<intptr_t>(k.ses));
  }
  app()->wnd.mdiclt = mdi;
  app()->bktsescnt = 7;
  colrptses(app());
  ASSERT_EQ(app()->bktsescnt, 2);
  EXPECT_EQ(app()->bktses[0], t.ses());
  EXPECT_EQ(app()->bktses[1], &other);
  app()->wnd.mdiclt = nullptr;
  win::DestroyWindow(mdi);

  // The fields of datatype BucketTable, parameters left out.
  datobj* prm = f.var("PRMTBL", 11);
  prm->stsflg = DSF_PRM;
  win::HWND dlg = win::CreateDialog(app()->hinst, "BKTSRC", nullptr, quietdlg);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(lstbktvbl(t.ses(), dlg, 533), 1);
  std::vector<std::string> names;
  for (int i = 0; i < win::SendDlgItemMessage(dlg, 533, win::LB_GETCOUNT, 0, 0); ++i) {
    char buf[64] = {};
    win::SendDlgItemMessage(dlg, 533, win::LB_GETTEXT, i, reinterpret_cast<win::LPARAM>(buf));
    names.push_back(buf);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TBL", "B"}));
  EXPECT_EQ(lstbktvbl(&other, dlg, 532), 0);
  win::DestroyWindow(dlg);
}

// A bucket-table parameter with no value takes its table from a field of an open report
// chosen in the dialog; the field's formula is read in its own report. Cancel leaves the
// query without a table.
TEST_F(Bkt, ParameterTakesItsTableFromTheSourceDialog) {
  own->fml = dupstr(app(), "BUCKETTABLE(REPORT, BODY, REGION, KEY, AMOUNT, NONKEY)");
  datobj* prm = f.var("PRMTBL", 11);
  prm->stsflg = DSF_PRM;
  inp* q = f.qry("BQ", 50);
  auto* src = malobj<varblk>(app());
  src->var = prm;
  q->bktsrc = src;

  win::HWND mdi = mdiclient();
  rptses empty;
  empty.wndknd = 1;
  t.ses()->wndknd = 1;
  rptses* mine = t.ses();
  for (auto [ses, ttl] : {std::pair{&empty, "EMPTY.KDF"}, std::pair{mine, "SALES.KDF"}}) {
    ses->rptwnd = win::CreateWindow("QLWReport", ttl, win::WS_CHILD, 0, 0, 10, 10, mdi, nullptr, nullptr, nullptr);
    win::SetWindowLongPtr(ses->rptwnd, 0, reinterpret_cast<intptr_t>(ses));
  }
  app()->wnd.mdiclt = mdi;

  auto items = [](win::HWND dlg, int id) {
    std::vector<std::string> v;
    for (int i = 0; i < win::SendDlgItemMessage(dlg, id, win::LB_GETCOUNT, 0, 0); ++i) {
      char buf[64] = {};
      win::SendDlgItemMessage(dlg, id, win::LB_GETTEXT, i, reinterpret_cast<win::LPARAM>(buf));
      v.push_back(buf);
    }
    return v;
  };
  struct seen {
    std::vector<std::string> rpts, first, chosen, after531;
    bool okfirst = true, okchosen = false, focusok = false;
  } s;
  int hlp = 0;
  t.dialogs([&](win::HWND dlg, int pass) {
    if (pass > 0) return;
    hlp = app()->hlpid;
    s.rpts = items(dlg, 532);
    s.first = items(dlg, 533);
    s.okfirst = win::IsWindowEnabled(win::GetDlgItem(dlg, win::IDOK));
    // OK with nothing to take does nothing.
    win::SendMessage(dlg, win::WM_COMMAND, win::IDOK, 0);
    win::SendDlgItemMessage(dlg, 532, win::LB_SETCURSEL, 1, 0);
    win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(532, win::LBN_SELCHANGE), 0);
    s.chosen = items(dlg, 533);
    s.okchosen = win::IsWindowEnabled(win::GetDlgItem(dlg, win::IDOK));
    // Another report cannot be opened while one runs: the lists stay, the focus goes to OK.
    app()->wnd.appflg |= APF_RUN;
    win::SendMessage(dlg, win::WM_COMMAND, 531, 0);
    app()->wnd.appflg &= ~APF_RUN;
    s.after531 = items(dlg, 532);
    s.focusok = win::GetFocus() == win::GetDlgItem(dlg, win::IDOK);
    win::SendDlgItemMessage(dlg, 533, win::LB_SETCURSEL, 1, 0);  // B
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  // The formula's fields are found only in its own report, not in the active one.
  app()->wnd.actses = &empty;
  EXPECT_EQ(getbktsrc(q, 1), 1);
  EXPECT_EQ(hlp, 973);
  EXPECT_EQ(s.rpts, (std::vector<std::string>{"EMPTY.KDF", "SALES.KDF"}));
  EXPECT_TRUE(s.first.empty());
  EXPECT_FALSE(s.okfirst);
  EXPECT_EQ(s.chosen, (std::vector<std::string>{"TBL", "B"}));
  EXPECT_TRUE(s.okchosen);
  EXPECT_EQ(s.after531, s.rpts);
  EXPECT_TRUE(s.focusok);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].id, S_OPNRUN);
  EXPECT_EQ(app()->wnd.actses, &empty);
  EXPECT_NE(q->bktid, 0);
  EXPECT_EQ(q->bktref, 1);
  EXPECT_EQ(getbktnumcol(app(), q->bktid), 2);
  frebkttbl(app(), q->bktid);

  // Cancel: no table, and the fetch is told so.
  q->bktid = 0;
  q->bktref = 0;
  t.boxes().clear();
  t.dialogs([](win::HWND dlg, int) { win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0); });
  EXPECT_EQ(getbktsrc(q, 1), 0);
  EXPECT_EQ(q->bktid, 0);
  EXPECT_EQ(q->bktref, 0);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "No Bucket Table found for BQ (from PRMTBL)");

  app()->wnd.actses = mine;
  app()->wnd.mdiclt = nullptr;
  win::DestroyWindow(mdi);
  fresiz(app(), src);
  q->bktsrc = nullptr;
  EXPECT_EQ(app()->bkthed, nullptr);
}

}  // namespace
