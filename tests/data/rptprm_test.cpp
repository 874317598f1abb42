// Report parameters: the value each datatype takes in a run, whoever gives it (no one, the
// command line, the parameter prompt), read back by the run the way it was meant; the
// prompt's refusal of a bad value; and the design dialogs that create, list and delete
// parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/strids.h"
#include "data/frt.h"
#include "data/rptprm.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/rptfix.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/rptrun.h"
#include "shell/wincmd.h"
#include "support/files.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

using namespace win;

// One row (no database): the three parameters, a Date shown with a four-digit year.
const char* const prmrpt =
    "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
    "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n\\sectd \\linex0 \\pard\n"
    "{\\*\\qlwvar {\\v0 _parameter1\\colnam Region:{\\dftprm north}\\prm \\txt }\n"
    "{\\v1 _parameter2\\colnam Since:\\prm \\dat }\n{\\v2 _parameter3\\colnam Limit:\\prm \\flt }}\n"
    "{\\*\\qlwqry \\qrynam Q\\inptyp39 }\n"
    "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
    "\\pard\\plain\\ql {\\f0\\fs20 [}{\\f0\\fs20 {\\*\\varref _parameter1}}{\\f0\\fs20 ] }"
    "{\\f0\\fs20 {\\*\\varref _parameter2\\pic yyyy-mm-dd }}{\\f0\\fs20  }{\\f0\\fs20 {\\*\\varref "
    "_parameter3}}\n}\n}\n";

class Params : public RptFile {
 protected:
  void SetUp() override {
    lodtypnam(app());  // the datatypes' names, kept for the program's life as its start loads them
    RptFile::SetUp();
    WriteProfileString("intl", "sShortDate", "M/d/yy");
  }
  void TearDown() override {
    frerunrec(app(), ses());
    fresiz(app(), app()->lstres);
    app()->lstres = nullptr;
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    rstdbstbl(app());
    RptFile::TearDown();
  }
  // Reads the report and runs it to a text export: its one line, or why there is none.
  std::string runline() {
    if (read(prmrpt) != 1) return "<not read>";
    std::string out = (std::filesystem::current_path() / "out.txt").string();
    std::filesystem::remove(out);
    if (runopnrpt(app(), ses(), RUN_FIL, EXP_TXT, out.c_str(), nullptr) != 1) return "<run failed>";
    std::string s = slurp(out);
    return s.substr(0, s.find('\r'));
  }
};

// Answers the parameter prompts with the texts typed, in turn ("" or none left: Cancel),
// and records what each prompt showed: its prompt text, value and picture. A prompt still
// open at a later pass refused the text typed last: the next one is typed.
struct prompter {
  std::vector<std::string> typed;
  std::vector<std::string> shown;
  size_t at = 0;
  void operator()(HWND dlg, int) {
    char prm[64], val[128], pic[32];
    GetDlgItemText(dlg, 487, prm, sizeof prm);
    GetDlgItemText(dlg, 499, val, sizeof val);
    GetDlgItemText(dlg, 500, pic, sizeof pic);
    shown.push_back(std::string(prm) + "=" + val + (*pic ? " in " + std::string(pic) : ""));
    const std::string& t = at < typed.size() ? typed[at++] : std::string();
    if (t.empty()) {
      SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
      return;
    }
    SetDlgItemText(dlg, 499, t.c_str());
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  }
};

TEST_F(Params, EachWayOfGivingAValueReachesTheRun) {
  struct {
    const char* name;
    bool nodialog;
    std::vector<const char*> args;  // command-line values
    std::vector<std::string> typed;
    const char* line;
    std::vector<std::string> shown;
  } cases[] = {
      // No one to ask: the datatypes' defaults; the Date is 1 January of year 1, not 2001.
      {"defaults", true, {}, {}, "[] 0001-01-01 0", {}},
      {"command line", true, {"west", "3/15/95", "12.5"}, {}, "[west] 1995-03-15 12.5", {}},
      // A two-digit year on the command line is read in the short-date form; four digits
      // keep their century.
      {"command line, year 1", true, {"x", "1/1/0001", "0"}, {}, "[x] 0001-01-01 0", {}},
      // The prompt offers the default when there is no value yet, and a date's picture.
      {"prompt",
       false,
       {},
       {"south", "2/29/2000", "7"},
       "[south] 2000-02-29 7",
       {"Region:=north", "Since:= in M/d/yy", "Limit:="}},
      {"prompt after the command line gave some",
       false,
       {"east"},
       {"12/31/1999", "-1"},
       "[east] 1999-12-31 -1",
       {"Since:= in M/d/yy", "Limit:="}},
      {"prompt cancelled", false, {}, {"a"}, "<run failed>", {"Region:=north", "Since:= in M/d/yy"}},
  };
  for (const auto& c : cases) {
    std::vector<char*> args;
    std::vector<std::string> keep(c.args.begin(), c.args.end());
    for (auto& a : keep) args.push_back(a.data());
    app()->xargcnt = uint16_t(args.size());
    app()->xarglst = args.data();
    app()->nodsp = c.nodialog;
    prompter p{c.typed};
    t().dialogs(std::ref(p));
    EXPECT_EQ(runline(), c.line) << c.name;
    EXPECT_EQ(p.shown, c.shown) << c.name;
    app()->nodsp = false;
    app()->xargcnt = 0;
    app()->xarglst = nullptr;
    frerunrec(app(), ses());
    emptydoc();
  }
  EXPECT_EQ(ids(), std::vector<unsigned>{}) << boxes()[0].text;
}

TEST_F(Params, ThePromptRefusesAValueItsDatatypeCannotTake) {
  prompter p{{"any", "2/30/2000", "3/1/2000", "12x", "12"}};
  t().dialogs(std::ref(p));
  EXPECT_EQ(runline(), "[any] 2000-03-01 12");
  EXPECT_EQ(ids(), (std::vector<unsigned>{S_BADDAT, S_BADNUM}));
  // The refused text stays in the prompt to be mended.
  EXPECT_EQ(p.shown, (std::vector<std::string>{"Region:=north", "Since:= in M/d/yy", "Since:=2/30/2000 in M/d/yy",
                                               "Limit:=", "Limit:=12x"}));
}

// The state of the parameter list: per item its name and number, then what the selected one
// shows and whether Edit and Delete can be chosen.
std::string lststate(HWND dlg) {
  std::string r;
  auto n = SendDlgItemMessage(dlg, 284, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    auto* o = reinterpret_cast<docobj*>(SendDlgItemMessage(dlg, 284, LB_GETITEMDATA, WPARAM(i), 0));
    r += std::string(datrec(o)->nam) + "#" + std::to_string(datrec(o)->colnum) + " ";
  }
  char prm[64], typ[32];
  GetDlgItemText(dlg, 283, prm, sizeof prm);
  GetDlgItemText(dlg, 322, typ, sizeof typ);
  return r + "| " + prm + " " + typ + (IsWindowEnabled(GetDlgItem(dlg, 282)) ? " edit" : "") +
         (IsWindowEnabled(GetDlgItem(dlg, 323)) ? " delete" : "");
}

TEST_F(Params, NewParametersAreNumberedAndOnlyOneNothingUsesCanBeDeleted) {
  // A hand-written query names the second parameter.
  std::string sql = "select A from t where B = '[_parameter2]'";
  ASSERT_EQ(read("{\\rtf1\\ansi{\\*\\qlwvern3}{\\*\\qlwqry \\qrynam Q\\inptyp2 {\\qry" + std::to_string(sql.size()) +
                 " " + sql + "}}{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 x}}}"),
            1);
  // The definitions: the first a Date with its own prompt, the others as offered.
  std::vector<std::string> offered;
  t().dialogs([&](HWND dlg, int) {
    char nam[40], prm[64];
    GetDlgItemText(dlg, 485, nam, sizeof nam);
    GetDlgItemText(dlg, 486, prm, sizeof prm);
    offered.push_back(std::string(nam) + ":" + prm + (IsDlgButtonChecked(dlg, 464) ? " text" : ""));
    if (offered.size() == 1) SetDlgItemText(dlg, 486, "When:");
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  for (uint16_t typ : {DT_DAT, DT_TXT, DT_TXT}) ASSERT_NE(crerptprm(app(), typ), nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"_parameter1:Enter value:", "_parameter2:Enter value: text",
                                               "_parameter3:Enter value: text"}));
  datobj* fst = getprmvar(ses(), 0);
  ASSERT_NE(fst, nullptr);
  EXPECT_EQ(fst->typ, DT_DAT);
  EXPECT_STREQ(fst->pic, "Short Date");
  EXPECT_STREQ(fst->colnam, "When:");
  EXPECT_EQ(getprmvar(ses(), 3), nullptr);
  // The list: the one the query uses cannot be deleted; deleting the first renumbers the rest.
  std::vector<std::string> seen;
  t().dialogs([&](HWND dlg, int) {
    seen.push_back(lststate(dlg));
    SendDlgItemMessage(dlg, 284, LB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(284, LBN_SELCHANGE), 0);
    seen.push_back(lststate(dlg));
    SendDlgItemMessage(dlg, 284, LB_SETCURSEL, 0, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(284, LBN_SELCHANGE), 0);
    SendDlgItemMessage(dlg, 323, BM_CLICK, 0, 0);
    seen.push_back(lststate(dlg));
    SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
  });
  ses()->rptflg &= ~RSF_CHANGED;
  do_mnucmd(app(), nullptr, WM_COMMAND, 219, 0);  // Report > Parameters
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "_parameter1#1 _parameter2#2 _parameter3#3 | When: Date edit delete",
                      "_parameter1#1 _parameter2#2 _parameter3#3 | Enter value: Text edit",
                      "_parameter2#1 _parameter3#2 | Enter value: Text edit",
                  }));
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  // The next new one takes the next free name.
  offered.clear();
  t().dialogs([&](HWND dlg, int) {
    char nam[40];
    GetDlgItemText(dlg, 485, nam, sizeof nam);
    offered.push_back(nam);
    SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(crerptprm(app(), DT_TXT), nullptr) << "a cancelled definition makes none";
  EXPECT_EQ(offered, std::vector<std::string>{"_parameter4"});
  EXPECT_EQ(getprmvar(ses(), 2), nullptr);
}

}  // namespace
}  // namespace kaldotest
