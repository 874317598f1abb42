// The dialog utilities on real controls: the variable lists by their filters in a list box
// and a combo box, the group-break kinds of each data type, the variables that use one,
// a query table's columns read from its database, numbers and texts in dialog items, a file
// name typed into a dialog, and a dialog folded at its marker.
#include "shell/windlgut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "base/lst.h"
#include "document/datobj.h"
#include "document/docfix.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "shell/winfil.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

namespace fs = std::filesystem;

// Control ids shared by SetUp and the tests. The folding test builds a dialog of its own and uses
// other ids there.
constexpr int LST = 10, CMB = 11, EDT = 12, EDT2 = 13;

// For a child window the menu argument carries the control id, which is how GetDlgItem finds the
// control later. The int is widened through intptr_t before it becomes a handle.
win::HWND child(win::HWND par, const char* cls, int id, int x, int y, int cx, int cy, win::DWORD style = 0) {
  return win::CreateWindow(cls, "", win::WS_CHILD | win::WS_VISIBLE | style, x, y, cx, cy, par,
                           reinterpret_cast<win::HMENU>(intptr_t(id)), nullptr, nullptr);
}

// The texts of a list or combo box, and the selected one.
std::vector<std::string> texts(win::HWND dlg, int id, std::string* sel = nullptr) {
  win::HWND c = win::GetDlgItem(dlg, id);
  // List and combo boxes answer different messages for the same questions, so the control's kind
  // picks the message each time.
  bool lb = islstbox(c);
  std::vector<std::string> v;
  int n = int(win::SendMessage(c, lb ? win::LB_GETCOUNT : win::CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT and CB_GETLBTEXT take no buffer size, so an entry used in these tests must stay
    // below 128 characters.
    char t[128] = "";
    win::SendMessage(c, lb ? win::LB_GETTEXT : win::CB_GETLBTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(t));
    v.emplace_back(t);
  }
  if (sel) {
    // With nothing selected the answer is negative (LB_ERR or CB_ERR), which becomes an empty
    // string instead of an index.
    win::LRESULT i = win::SendMessage(c, lb ? win::LB_GETCURSEL : win::CB_GETCURSEL, 0, 0);
    *sel = i >= 0 ? v[size_t(i)] : "";
  }
  return v;
}

// Gives the value attached to an entry: the object's pointer in the variable and column lists, the
// break kind's number in the group-break list.
win::LPARAM data(win::HWND dlg, int id, int i) {
  win::HWND c = win::GetDlgItem(dlg, id);
  return win::SendMessage(c, islstbox(c) ? win::LB_GETITEMDATA : win::CB_GETITEMDATA, win::WPARAM(i), 0);
}

class DlgUtl : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    // Neither list is created with a sort style, so the controls keep their entries in the order
    // the filling function adds them.
    dlg_ = plainwindow("Dialog", 300, 200);
    child(dlg_, "ListBox", LST, 5, 5, 120, 80);
    child(dlg_, "ComboBox", CMB, 130, 5, 120, 80, win::CBS_DROPDOWNLIST);
    child(dlg_, "Edit", EDT, 5, 90, 200, 20);
    child(dlg_, "Edit", EDT2, 5, 115, 200, 20);
  }
  void TearDown() override {
    win::DestroyWindow(dlg_);
    // The loop walks the session's data objects, so it has to run before DocTest::TearDown.
    for (docobj* o = ses()->dathed; o; o = o->nxt) frevbldep(datrec(o));
    DocTest::TearDown();
  }
  // The variables of every kind the filters tell apart.
  void vars() {
    // Two variables are bound to columns, two are parameters and Total is neither, so each filter
    // has something to keep and something to drop. The expected lists name them in this order.
    col(mkvar("Amount", DT_NUM));
    col(mkvar("City", DT_TXT));
    total_ = mkvar("Total", DT_NUM);
    prm(mkvar("prmRegion", DT_TXT));
    prm(mkvar("prmStart", DT_DAT));
  }
  // The column mark and the parameter mark live in different flag words, and each is added without
  // touching the other bits.
  static void col(docobj* v) { datrec(v)->kndflg |= DKF_COL; }
  static void prm(docobj* v) { datrec(v)->stsflg |= DSF_PRM; }
  void reset() {
    win::SendDlgItemMessage(dlg_, LST, win::LB_RESETCONTENT, 0, 0);
    win::SendDlgItemMessage(dlg_, CMB, win::CB_RESETCONTENT, 0, 0);
  }
  win::HWND dlg_ = nullptr;
  // Null until vars() has run; kept because one test hangs a reference on this variable.
  docobj* total_ = nullptr;
};

TEST_F(DlgUtl, VariableListsByTheirFilters) {
  vars();
  using V = std::vector<std::string>;
  // The size of want is also the number fill must return. An empty sel means that no entry is
  // selected in the list box.
  struct cas {
    const char* what;
    std::function<int(win::HWND, int)> fill;
    V want;
    const char* sel;
  };
  // Names are expected to match whatever their case: "PRMREGION" leaves out prmRegion, and "to"
  // selects Total. "prm" fits both parameters and selects prmRegion, the first of them.
  const std::vector<cas> cases = {
      {"all", [&](win::HWND d, int i) { return filvbllst(app(), d, i, "", VBK_ALL, 0, -1); },
       V{"Amount", "City", "Total", "prmRegion", "prmStart"}, ""},
      {"bound to columns", [&](win::HWND d, int i) { return filcolvbl(app(), d, i); }, V{"Amount", "City"}, ""},
      {"not bound", [&](win::HWND d, int i) { return filnocolvbl(app(), d, i); }, V{"Total", "prmRegion", "prmStart"},
       ""},
      {"parameters but the one named", [&](win::HWND d, int i) { return filprmlst(app(), d, i, "PRMREGION", 1); },
       V{"prmStart"}, ""},
      {"Numbers, no parameters", [&](win::HWND d, int i) { return filvbltyp(app(), d, i, "", 0, 0, DT_NUM); },
       V{"Amount", "Total"}, ""},
      {"Texts with parameters", [&](win::HWND d, int i) { return filvbltyp(app(), d, i, "", 0, 1, DT_TXT); },
       V{"City", "prmRegion"}, ""},
      {"all, the first beginning with the name selected",
       [&](win::HWND d, int i) { return filvblall(app(), d, i, "prm", 0, 1); },
       V{"Amount", "City", "Total", "prmRegion", "prmStart"}, "prmRegion"},
      {"all but the parameters, the name's own selected",
       [&](win::HWND d, int i) { return filvblall(app(), d, i, "to", 0, 0); }, V{"Amount", "City", "Total"}, "Total"},
  };
  for (const cas& c : cases) {
    for (int id : {LST, CMB}) {
      SCOPED_TRACE(std::string(c.what) + (id == LST ? " (list box)" : " (combo box)"));
      reset();
      EXPECT_EQ(c.fill(dlg_, id), int(c.want.size()));
      std::string sel;
      EXPECT_EQ(texts(dlg_, id, &sel), c.want);
      if (id == LST || *c.sel) EXPECT_EQ(sel, c.sel);  // a combo box shows its first entry
      // The entry must carry the object itself, so that code using the list gets from a selection
      // to its variable without a search by name.
      docobj* o = fnddatobj(app(), c.want[0].c_str());
      EXPECT_EQ(data(dlg_, id, 0), reinterpret_cast<win::LPARAM>(o)) << "the variable's object";
      EXPECT_EQ(c.fill(nullptr, id), int(c.want.size())) << "without a dialog it counts";
    }
  }
  // A list box scrolls as far as its widest name.
  reset();
  // Only the three variables not bound to columns are listed now. The text is measured with the
  // list box's own device context, and the scroll extent must equal the width of prmRegion
  // exactly, with no margin added.
  filnocolvbl(app(), dlg_, LST);
  win::HWND lst = win::GetDlgItem(dlg_, LST);
  win::HDC dc = win::GetDC(lst);
  int wid = getdlgtxtwid(app(), dc, "prmRegion");
  EXPECT_GT(wid, getdlgtxtwid(app(), dc, "Total"));
  win::ReleaseDC(lst, dc);
  EXPECT_EQ(win::SendMessage(lst, win::LB_GETHORIZONTALEXTENT, 0, 0), wid);
  EXPECT_EQ(chkcolvbl(app()), 1);
  // Amount and City are the only variables marked as columns, so clearing both leaves none and the
  // check turns from 1 to 0.
  datrec(fnddatobj(app(), "Amount"))->kndflg = datrec(fnddatobj(app(), "City"))->kndflg = 0;
  EXPECT_EQ(chkcolvbl(app()), 0);
}

TEST_F(DlgUtl, TheVariablesThatUseOne) {
  vars();
  docobj* amt = fnddatobj(app(), "Amount");
  // Builds by hand the link that is searched: Total's reflst leads to this reference, and its vbl
  // leads to Amount's record. Asked who uses Amount, filvbluse must therefore list Total.
  auto* ref = malobj<vblref>(app());  // Total's formula names Amount
  ref->vbl = datrec(amt);
  datrec(total_)->reflst = ref;
  EXPECT_EQ(filvbluse(app(), dlg_, datrec(amt), LST, EDT), 1);
  EXPECT_EQ(texts(dlg_, LST), std::vector<std::string>{"Total"});
  EXPECT_TRUE(win::IsWindowEnabled(win::GetDlgItem(dlg_, LST)));
  EXPECT_TRUE(win::IsWindowEnabled(win::GetDlgItem(dlg_, EDT)));
  reset();
  // No reference leads to City, so the count is 0, and the list and its companion control, both
  // enabled a moment ago, must be disabled.
  EXPECT_EQ(filvbluse(app(), dlg_, datrec(fnddatobj(app(), "City")), LST, EDT), 0);
  EXPECT_TRUE(texts(dlg_, LST).empty());
  EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(dlg_, LST)));
  EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(dlg_, EDT)));
}

TEST_F(DlgUtl, GroupBreakKindsOfEachDataType) {
  struct cas {
    // sel is a break kind, not a position in the list. For a date, 5 selects "Month", which stands
    // at index 3, and the entry after it, "Week", carries 6.
    uint16_t typ, sel;
    std::vector<std::string> want;
    const char* shown;
  };
  const std::vector<cas> cases = {
      {DT_NUM, 1, {"(None)", "Groups of N"}, "Groups of N"},
      {DT_TXT, 0, {"(None)", "First N characters"}, "(None)"},
      {DT_DAT, 5, {"(None)", "Year", "Quarter", "Month", "Week"}, "Month"},
      {DT_BOL, 0, {"(None)"}, "(None)"},
  };
  for (const cas& c : cases) {
    SCOPED_TRACE(c.typ);
    // No reset() comes before this call, so entries left from the previous data type would show up
    // in the comparison.
    filbrklst(dlg_, CMB, c.typ, c.sel);
    std::string sel;
    EXPECT_EQ(texts(dlg_, CMB, &sel), c.want) << "refilled, not added to";
    EXPECT_EQ(sel, c.shown);
    EXPECT_EQ(data(dlg_, CMB, int(c.want.size()) - 1), c.typ == DT_BOL   ? 0
                                                       : c.typ == DT_DAT ? 6
                                                       : c.typ == DT_NUM ? 1
                                                                         : 2);
  }
}

TEST_F(DlgUtl, NumbersAndTextsInDialogItems) {
  win::SetDlgItemText(dlg_, EDT, "12.5");
  double d = 0;
  EXPECT_EQ(getdlgdbl(dlg_, EDT, &d), 1);
  EXPECT_DOUBLE_EQ(d, 12.5);
  win::SetDlgItemText(dlg_, EDT, "-42");
  EXPECT_EQ(getdlgnum(dlg_, EDT), -42);
  // Appending keeps the first 99 characters of the text there was.
  win::SetDlgItemText(dlg_, EDT, std::string(120, 'a').c_str());
  // Of the 120 characters 99 stay, and with "+b" the item holds 101. The buffer of 200 would also
  // take the uncut 122, so a missing cut would be seen.
  apddlgtxt(dlg_, EDT, "+b");
  char buf[200] = "";
  win::GetDlgItemText(dlg_, EDT, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), std::string(99, 'a') + "+b");
  // The list's selection typed at the edit's insertion point.
  win::SetDlgItemText(dlg_, EDT2, "IF(, 1, 2)");
  // Equal start and end make an empty selection, so the insertion replaces nothing. Position 3 is
  // just behind "IF(", where the name must land.
  win::SendDlgItemMessage(dlg_, EDT2, win::EM_SETSEL, 3, 3);
  win::SendDlgItemMessage(dlg_, LST, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>("Amount"));
  EXPECT_EQ(inslstsel(dlg_, LST, EDT2), int(win::LB_ERR)) << "nothing selected";
  setlstsel(dlg_, LST, 0);
  win::MSG m;
  // PeekMessage returns only posted messages, so setlstsel has to post its WM_COMMAND to the
  // dialog. The low word holds the control id and the high word the notification code, here 1.
  ASSERT_TRUE(win::PeekMessage(&m, dlg_, win::WM_COMMAND, win::WM_COMMAND, win::PM_REMOVE));
  EXPECT_EQ(m.wParam, win::MAKEWPARAM(LST, 1)) << "the selection is told as a click";
  EXPECT_EQ(inslstsel(dlg_, LST, EDT2), 0);
  win::GetDlgItemText(dlg_, EDT2, buf, sizeof buf);
  EXPECT_STREQ(buf, "IF(Amount, 1, 2)");
  // A window's text as a heap copy; none for an empty one.
  char* t = reinterpret_cast<char*>(1);
  EXPECT_EQ(getwndtxt(app(), win::GetDlgItem(dlg_, EDT2), &t), 1);
  EXPECT_STREQ(t, "IF(Amount, 1, 2)");
  // The copy belongs to the caller and is freed with fresiz. The pointer then dangles until the
  // next call overwrites it.
  fresiz(app(), t);
  win::SetDlgItemText(dlg_, EDT2, "");
  // An empty window still returns 1, so a caller must test the pointer and not the result before
  // using the text.
  EXPECT_EQ(getwndtxt(app(), win::GetDlgItem(dlg_, EDT2), &t), 1);
  EXPECT_EQ(t, nullptr);
}

TEST_F(DlgUtl, AFileNameTypedIntoADialog) {
  const fs::path dir = fs::absolute("files");
  fs::create_directories(dir);
  std::ofstream(dir / "old.kdf") << "x";
  const std::string d = dir.string();
  // file is typed into EDT and folder into EDT2. A reply of 0 stands where no question is
  // expected, and a refused name leaves out empty.
  struct cas {
    const char* what;
    std::string file, folder;
    int reply;  // to the question about an existing file
    int ok;
    std::string out;
    const char* box;  // the message, or null
  };
  const std::string bad = "File name is invalid.";
  // Folder and name are joined with one backslash, and a folder already ending in one gets no
  // second. "OLD.KDF" must find old.kdf on disk, so the search for an existing file ignores case.
  // A typed path makes the folder item irrelevant, as "ignored" shows.
  const std::vector<cas> cases = {
      {"a new name in the folder, the extension added", "sales", d, 0, 1, d + "\\sales.kdf", nullptr},
      {"its own extension kept", "sales.rpt", d + "\\", 0, 1, d + "\\sales.rpt", nullptr},
      {"a path as typed", d + "/x.kdf", "ignored", 0, 1, d + "/x.kdf", nullptr},
      {"an existing file replaced", "old", d, win::IDYES, 1, d + "\\old.kdf", "Replace existing file "},
      {"an existing file kept", "OLD.KDF", d, win::IDNO, 0, "", "Replace existing file "},
      {"a wildcard", "s*.kdf", d, 0, 0, "", "File name is invalid."},
      {"a folder that does not exist", "none\\x.kdf", d, 0, 0, "", "File name is invalid."},
      {"no file part", d + "\\", "", 0, 0, "", "File name is invalid."},
  };
  for (const cas& c : cases) {
    SCOPED_TRACE(c.what);
    // The messages are cleared so that the count below belongs to this case alone, and the reply
    // is set beforehand because the question is answered inside the call.
    boxes().clear();
    answer(c.reply);
    win::SetDlgItemText(dlg_, EDT, c.file.c_str());
    win::SetDlgItemText(dlg_, EDT2, c.folder.c_str());
    // The focus starts on another control, so finding it on the name afterwards proves that the
    // check moved it.
    win::SetFocus(win::GetDlgItem(dlg_, LST));
    char out[256] = "";
    EXPECT_EQ(chkdlgfil(app(), dlg_, EDT, EDT2, "kdf", out), c.ok);
    EXPECT_EQ(std::string(out), c.out);
    if (c.box) {
      ASSERT_EQ(boxes().size(), 1u);
      // A search limited to position 0 tests for a prefix, because the question continues after
      // the expected words.
      EXPECT_EQ(boxes()[0].text.rfind(c.box, 0), 0u) << boxes()[0].text;
    } else {
      EXPECT_TRUE(boxes().empty());
    }
    if (!c.ok) {
      EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg_, EDT)) << "back to the name";
    }
    // A message box disables its owner while it is up, so the dialog must be usable again
    // whichever way the case ended.
    EXPECT_TRUE(win::IsWindowEnabled(dlg_));
  }
  // The check made no file.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // Nothing was removed either: answering yes to the question only permits the replacement, and
  // old.kdf is still there.
  EXPECT_EQ(left, std::vector<std::string>{"old.kdf"});
}

TEST_F(DlgUtl, ADialogFoldsAtItsMarker) {
  win::HWND dlg = plainwindow("Fold", 300, 200);
  win::HWND in = child(dlg, "Edit", 1, 10, 10, 80, 20);
  win::HWND right = child(dlg, "Edit", 2, 150, 10, 80, 20);
  win::HWND below = child(dlg, "Edit", 3, 10, 120, 80, 20);
  // The marker at (120,100) is the corner of the folded dialog. The first edit ends at (90,30) and
  // stays inside, the second starts at x 150 and the third at y 120, so both fall outside.
  child(dlg, "Static", 9, 120, 100, 1, 1);
  win::RECT full, mk;
  win::GetWindowRect(dlg, &full);
  // Both rectangles are taken before folding, as the first call resizes the dialog and hides the
  // marker.
  win::GetWindowRect(win::GetDlgItem(dlg, 9), &mk);
  fldwnd(app(), dlg, 9, 1);
  win::RECT r;
  win::GetWindowRect(dlg, &r);
  EXPECT_EQ(r.right, mk.right);
  EXPECT_EQ(r.bottom, mk.bottom);
  EXPECT_EQ(r.left, full.left) << "it keeps its place";
  char kept[16] = "";
  win::GetWindowText(win::GetDlgItem(dlg, 9), kept, sizeof kept);
  char want[16];
  // The full size is kept as the marker's text, two five-digit numbers: a window 300 by 200
  // overall gives "00300 00200". The unfolding call below is handed no size by its caller.
  std::snprintf(want, sizeof want, "%05d %05d", int(full.right - full.left), int(full.bottom - full.top));
  EXPECT_STREQ(kept, want);
  EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(dlg, 9)));
  EXPECT_TRUE(win::IsWindowEnabled(in));
  // Controls beyond the fold are disabled as well as cut off, so that the keyboard cannot move
  // into something the user does not see.
  EXPECT_FALSE(win::IsWindowEnabled(right));
  EXPECT_FALSE(win::IsWindowEnabled(below));
  fldwnd(app(), dlg, 9, 0);
  win::GetWindowRect(dlg, &r);
  EXPECT_EQ(r.right - r.left, full.right - full.left);
  EXPECT_EQ(r.bottom - r.top, full.bottom - full.top);
  EXPECT_TRUE(win::IsWindowEnabled(right));
  EXPECT_TRUE(win::IsWindowEnabled(below));
  win::DestroyWindow(dlg);
}

// A query table whose columns are not known yet: they are read from its database, named
// plain or with the table's short name.
TEST(DlgUtlQuery, ATablesColumnsAreReadFromItsDatabase) {
  // Comes first because the report written next has a query on data\AGENTS.DBF. Four backslashes
  // in the source become two in the file, which is how RTF writes a single one.
  mksmpdat();
  std::ofstream("agents.kdf") << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
                                 "\\sectd \\linex0 \\pard\n"
                                 "{\\*\\qlwqry \\qrynam AGENTS\\inptyp3 \n{\\*\\qrytbl data\\\\AGENTS.DBF}\n}\n"
                                 "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1740 10800 1980}\\txthgt \\nstlev1 }\n"
                                 "\\pard\\plain\\ql {\\f0\\fs20 x}\n}\n}\n";
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    ASSERT_EQ(opnrptfil(app, "agents.kdf", 1, 0), 1);
    inp* q = app->wnd.actses->qryhed;
    ASSERT_TRUE(q);
    auto* t = static_cast<qrytbl*>(q->tbllst.hed);
    ASSERT_TRUE(t);
    // The list and its flag go together: an empty list still marked as read would describe a table
    // without columns.
    frelst(app, &t->collst);  // the columns the run read are forgotten
    t->flg &= ~QTF_COLRED;
    win::HWND dlg = plainwindow("Columns", 300, 200);
    child(dlg, "ListBox", LST, 5, 5, 200, 150);
    int n = filqrycol(app, dlg, LST, q, t, 1, 0);
    std::vector<std::string> plain = texts(dlg, LST);
    // Stops here on a short list, since the first entry is indexed further down.
    ASSERT_GT(n, 2);
    EXPECT_EQ(int(plain.size()), n);
    EXPECT_NE(std::find(plain.begin(), plain.end(), "LAST_NAME"), plain.end());
    // The list head is fetched after the fill, because the earlier column records were freed and
    // the fill has built new ones.
    EXPECT_EQ(data(dlg, LST, 0), reinterpret_cast<win::LPARAM>(t->collst.hed));
    EXPECT_GT(win::SendDlgItemMessage(dlg, LST, win::LB_GETHORIZONTALEXTENT, 0, 0), 0);
    int wid = 0;
    // Fills the same box again without a reset. The first entry must now be the qualified name, so
    // the plain ones have to be gone, and the widest text's width comes back through wid.
    EXPECT_EQ(filcollst(app, dlg, LST, q, t, 1, 1, &wid, 0), n);
    std::vector<std::string> qual = texts(dlg, LST);
    EXPECT_EQ(qual[0], "AGENTS." + plain[0]);
    EXPECT_GT(wid, 0);
    win::DestroyWindow(dlg);
  });
  // A failed ASSERT leaves only the lambda, and checks in a lambda that never ran would pass
  // unnoticed, so the run itself is checked too.
  EXPECT_TRUE(r.ran);
  // The streamed text is evaluated only when the check fails, and then there is at least one box
  // to index.
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

}  // namespace
}  // namespace kaldotest
