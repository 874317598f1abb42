// The report's macro functions from formulas and macros run with prompted parameters: a
// whole text export whose fields come from Text, Number and Date functions between its
// automatic macros, the conversions both ways, the argument count, the parameter prompt.
#include "shell/mcrfnc.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "base/windlg.h"
#include "base/winutl3.h"
#include "base/winstr.h"
#include "document/docobj.h"
#include "engine/engutl.h"
#include "shell/mcreng.h"
#include "mcrfix.h"
#include "support/apptest.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// "yyyy-mm-dd" plus days, at the given time of day.
std::string addays(const std::string& ymd, int days, const char* hhmm) {
  std::tm t{};
  t.tm_year = std::stoi(ymd.substr(0, 4)) - 1900;
  t.tm_mon = std::stoi(ymd.substr(5, 2)) - 1;
  t.tm_mday = std::stoi(ymd.substr(8, 2)) + days;
  t.tm_hour = 12;
  std::time_t at = timegm(&t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", gmtime(&at));
  return std::string(buf) + " " + hhmm;
}

TEST(MacroFields, ATextExportFillsItsFieldsFromMacroFunctionsBetweenItsAutomaticMacros) {
  mksmpdat();
  std::string rpt = std::string(KALDO_SOURCE_DIR) + "/tests/fixtures/kdf/macro_fields.kdf";
  auto r = runprog({"/T", "out.txt", rpt}, nullptr);
  EXPECT_EQ(r.code, 0);
  std::vector<std::string> lines = split(slurp("out.txt"), '\n');
  ASSERT_EQ(lines.size(), 12u) << slurp("out.txt");
  for (const std::string& l : lines) {
    // LAST, INI, QUOTA, BON, HIRED, DUE: the last three from the macros, checked against the
    // first three the report prints as they are.
    std::vector<std::string> c = split(l, '\t');
    ASSERT_EQ(c.size(), 6u) << l;
    EXPECT_EQ(c[1], c[0].substr(0, 1) + ".") << l;
    char bon[32];
    std::snprintf(bon, sizeof bon, "%.2f", std::stod(c[2]) / 100);
    EXPECT_EQ(c[3], bon) << l;
    EXPECT_EQ(c[5], addays(c[4], 30, "12:00")) << l;
  }
  // ReportStart ran once before the rows, ReportEnd after them, in the same instance; the
  // box of ReportEnd's error names its line.
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"ReportEnd: 12 calls after 1 start on line 2"}));
}

using UserFunctions = McrTest;

// A report value of a datatype.
struct tval {
  val v;
  explicit tval(uint8_t typ, double d = 0, const char* t = nullptr) {
    v.itm.dattyp = typ;
    if (typ == DT_TXT) {
      v.itm.txt.ptr = const_cast<char*>(t);
      v.itm.txt.len = int32_t(std::strlen(t));
    } else if (typ == DT_INT) {
      v.itm.lng = int32_t(d);
    } else {
      v.itm.dbl = d;
    }
  }
};

TEST_F(UserFunctions, ValuesCrossToTheMacroAndBackByTheDeclaredType) {
  const double mar15 = 2415019 + 34773;  // 1995-03-15, 34773 days after 1899-12-30
  struct {
    const char* src;
    uint16_t restyp;
    std::vector<uint8_t> prms;
    std::vector<tval> args;
    int ok;
    const char* want;  // the result as text, or the box of a failure
  } cases[] = {
      {"function F(d) return d.day * 100000 + d.sec end",
       DT_NUM,
       {DT_DAT},
       {tval(DT_DAT, mar15 + 0.75)},
       1,
       "number 3477300000"},  // the time of day does not cross
      {"function F() return 7 end", DT_NUM, {}, {}, 1, "number 7"},
      {"function F() return {day = 0, sec = 43200} end", DT_DAT, {}, {}, 1, "date 2415019.5"},
      {"function F(s, n) return s:upper() .. n end",
       DT_TXT,
       {DT_TXT, DT_NUM},
       {tval(DT_TXT, 0, "abc"), tval(DT_NUM, 2.5)},
       1,
       "text ABC2.5"},
      {"function F(a, b, c) return tostring(c) end",
       DT_TXT,
       {DT_NUM, DT_NUM},
       {tval(DT_NUM, 1), tval(DT_NUM, 2), tval(DT_NUM, 3)},
       1,
       "text nil"},  // the third is left out
      {"function F(n) return math.type(n) end", DT_TXT, {DT_NUM}, {tval(DT_INT, 12)}, 1, "text integer"},
      {"function F() return 1 end", DT_TXT, {}, {}, 0, "Incorrect datatype returned by macro F."},
      {"function F() return 'x' end", DT_DAT, {}, {}, 0, "Incorrect datatype returned by macro F."},
      {"function F(a, b) return 1 end",
       DT_NUM,
       {DT_NUM, DT_NUM},
       {tval(DT_NUM, 1)},
       0,
       "1 arguments passed to macro F, 2 are required"},
  };
  for (auto& c : cases) {
    mcrdef* m = addmcr("F", c.src, c.restyp, c.prms);
    std::vector<val*> args;
    for (tval& a : c.args) args.push_back(&a.v);
    val res;
    res.itm.dattyp = uint8_t(c.restyp);
    EXPECT_EQ(runudf(app, uint16_t(args.size()), args.data(), &res, m), c.ok) << c.src;
    std::string got;
    if (!c.ok) {
      std::vector<std::string> b = shown();
      got = b.empty() ? "" : b.back();
    } else if (res.itm.dattyp == DT_TXT) {
      got = "text " + std::string(res.itm.txt.ptr, size_t(res.itm.txt.len));
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %.10g", res.itm.dattyp == DT_DAT ? "date" : "number", res.itm.dbl);
      got = buf;
    }
    EXPECT_EQ(got, c.want) << c.src;
    frevaldat(app, &res);
    ses->mcrhed = static_cast<mcrdef*>(m->nxt);  // one macro F at a time
    if (ses->mcrhed) ses->mcrhed->prv = nullptr;
    frerec(app, m);
  }
}

TEST_F(UserFunctions, APromptAsksForEachParameterAndTheMacroGetsTheTypedValues) {
  app->wnd.stsbar = plainwindow("");
  mcrdef* m =
      addmcr("Greet", "function Greet(s, d)\n  print(s .. ' ' .. d.day .. '/' .. d.sec)\nend", 0, {DT_TXT, DT_DAT});
  std::vector<std::string> asked;
  std::vector<const char*> typed = {"hello", "xx", "3/15/95"};  // "xx" is no date: asked again
  size_t next = 0;
  t_.dialogs([&](win::HWND dlg, int pass) {
    if (pass != 0) return;
    char nam[32], pic[32];
    win::GetDlgItemText(dlg, 487, nam, sizeof nam);
    win::GetDlgItemText(dlg, 500, pic, sizeof pic);
    asked.push_back(std::string(nam) + pic);
    win::SetDlgItemText(dlg, 499, typed[next++]);
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
    if (next == 2) {  // the refused date: the prompt stays, the next text goes in
      win::SetDlgItemText(dlg, 499, typed[next++]);
      win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
    }
  });
  EXPECT_EQ(runmcrprm(app, m, nullptr), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"mp1:", "mp2:M/d/yy"}));  // a fresh WIN.INI's short date
  EXPECT_EQ(shown(), (std::vector<std::string>{"Invalid date value (xx). Please retype date."}));
  EXPECT_STREQ(reinterpret_cast<const char*>(win::GetWindowLongPtr(app->wnd.stsbar, 0)), "hello 34773/0");
  EXPECT_STREQ(static_cast<mcrprm*>(m->prmlst.tal)->val, "3/15/95") << "the prompt keeps the last value";
  // Cancelling the second prompt runs nothing.
  setststxt(app, nullptr, 1);
  int prompts = 0;
  t_.dialogs([&](win::HWND dlg, int pass) {
    if (pass != 0) return;
    ++prompts;
    win::SendDlgItemMessage(dlg, prompts == 1 ? win::IDOK : win::IDCANCEL, win::BM_CLICK, 0, 0);
  });
  EXPECT_EQ(runmcrprm(app, m, nullptr), -1);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(win::GetWindowLongPtr(app->wnd.stsbar, 0), 0) << "the macro did not run";
  win::DestroyWindow(app->wnd.stsbar);
  app->wnd.stsbar = nullptr;
}

TEST_F(UserFunctions, TheListOfUserFunctionsNamesTheParameterTypes) {
  addmcr("Rate", "", DT_NUM, {DT_NUM, DT_DAT})->id = 3;
  addmcr("Proc", "", 0, {DT_TXT});
  addmcr("Name", "", DT_TXT, {DT_TXT})->id = 4;
  win::HWND dlg = plainwindow("");
  win::HWND lb = win::CreateWindow("LISTBOX", "", win::WS_CHILD, 0, 0, 100, 100, dlg,
                                   reinterpret_cast<win::HMENU>(intptr_t(284)), nullptr, nullptr);
  filudflst(app, dlg, 284);
  std::vector<std::string> items;
  for (int i = 0; i < int(win::SendMessage(lb, win::LB_GETCOUNT, 0, 0)); ++i) {
    char t[64];
    win::SendMessage(lb, win::LB_GETTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(t));
    char d[16];
    std::snprintf(d, sizeof d, " %08x", unsigned(win::SendMessage(lb, win::LB_GETITEMDATA, win::WPARAM(i), 0)));
    items.push_back(std::string(t) + d);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Rate(double,date) 0003ffff", "Name(string) 0004ffff"}));
  win::DestroyWindow(dlg);
}

}  // namespace
}  // namespace kaldotest
