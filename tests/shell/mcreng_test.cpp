// The macro engine binding: compiled once per instance (a macro file on every run), the box
// of a failed run with its line, the step limit of the settings, the print export on the
// status bar, the automatic macros, and numbers cut to 16 bits for the built-ins.
#include "shell/mcreng.h"

#include <gtest/gtest.h>

#include "base/windlg.h"
#include "base/winini.h"
#include "core/appctx.h"
#include "mcrfix.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

using Binding = McrTest;

TEST_F(Binding, AnEmbeddedMacroCompilesOnceAMacroFileOnEveryRun) {
  mcrdef* inc = addmcr("Inc", "function Inc() n = (n or 0) + 1 end");
  mcrdef* get = addmcr("Get", "function Get() return n end", DT_NUM);
  mcrdef* fil = addmcr(nullptr, "files = (files or 0) + 1");
  ASSERT_EQ(runmcr(app, inc, nullptr, 0, nullptr, nullptr, nullptr), 0);
  uint16_t hdl = inc->cmphdl;
  EXPECT_TRUE(inc->flg & MCF_CMP);
  ASSERT_EQ(runmcr(app, inc, nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(inc->cmphdl, hdl) << "compiled once";
  EXPECT_EQ(fnc(get), "long 2") << "both runs in the session's one instance";
  ASSERT_EQ(runmcr(app, fil, nullptr, 0, nullptr, nullptr, nullptr), 0);
  uint16_t first = fil->cmphdl;
  ASSERT_EQ(runmcr(app, fil, nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(fil->cmphdl, first) << "a macro file compiles on every run";
  EXPECT_FALSE(fil->flg & MCF_CMP);
  EXPECT_EQ(app->mcrrun, 0) << "no macro runs now";
  EXPECT_TRUE(shown().empty());
}

TEST_F(Binding, AFailedRunShowsItsTextWithItsLine) {
  struct {
    const char* name;  // null: a macro file
    const char* src;
    int result;
    const char* box;
    int line;  // of the error record handed back
  } cases[] = {
      {"Err", "function Err()\n  error('broken')\nend", 2, "Err: broken on line 2", 2},
      {nullptr, "local x\nx.y = 1", 2, "attempt to index a nil value (local 'x') on line 2", 2},
      {"Syn", "function Syn(", -1, "Unable to execute macro Syn; error code is 2.", 0},
      // An error of the chunk's top level is the run's, though its function is there.
      {"Top", "function Top() end\nerror('at load')", 2, "Top: at load on line 2", 2},
      {"Gone", "function Other() end", 2, "Gone: no function named Gone on line 0", 0},
  };
  for (const auto& c : cases) {
    mcrdef* m = addmcr(c.name, c.src);
    trl::trlerr err{};
    EXPECT_EQ(runmcr(app, m, nullptr, 0, nullptr, &err, nullptr), c.result) << c.src;
    EXPECT_EQ(shown(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(err.lin, c.line) << c.src;
  }
}

TEST_F(Binding, TheStepLimitOfTheSettingsStopsARunawayMacro) {
  wrtinistr(app, "MacroSteps", "20000");
  mcrdef* m = addmcr("Loop", "function Loop()\n  while true do end\nend");
  EXPECT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Loop: Macro stopped on line 2"}));
}

TEST_F(Binding, PrintShowsItsLineOnTheStatusBar) {
  app->wnd.stsbar = plainwindow("");
  struct {
    const char* src;
    const char* bar;
  } cases[] = {
      {"print('abc')", "abc"},
      {"print('x', 1, nil)", "x\t1\tnil"},
      {"print('cr\\r')", "cr"},  // a carriage return and a line feed go together
      {"print()", ""},
  };
  for (const auto& c : cases) {
    mcrdef* m = addmcr(nullptr, c.src);
    ASSERT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 0) << c.src;
    auto* bar = reinterpret_cast<const char*>(win::GetWindowLongPtr(app->wnd.stsbar, GWLP_STSTXT));
    EXPECT_STREQ(bar, c.bar) << c.src;
  }
  // Texts shorter than a line end.
  for (const char* t : {"z", ""}) {
    trlprnt(0, t);
    EXPECT_STREQ(reinterpret_cast<const char*>(win::GetWindowLongPtr(app->wnd.stsbar, GWLP_STSTXT)), t);
  }
  setststxt(app, nullptr, 1);
  win::DestroyWindow(app->wnd.stsbar);
  app->wnd.stsbar = nullptr;
}

TEST_F(Binding, AutomaticMacrosRunByNameAndTellWhetherTheyWentThrough) {
  EXPECT_EQ(runautmcr(ses, "ReportEnd"), 1) << "none: nothing to do";
  EXPECT_EQ(ses->mcrins, 0) << "and no engine opened for it";
  addmcr("reportstart", "function ReportStart() error('no start') end");
  addmcr("ReportEnd", "function ReportEnd() ended = true end");
  EXPECT_EQ(runautmcr(ses, "ReportStart"), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"reportstart: no start on line 1"}));
  EXPECT_EQ(runautmcr(ses, "ReportEnd"), 1);
  EXPECT_FALSE(ses->rptflg2 & RSF2_AUTMCR) << "the flag is set only while the macro runs";
  EXPECT_EQ(fnc(addmcr("Ended", "function Ended() return tostring(ended) end", DT_TXT)), "string true");
}

TEST(CvtMcrInt, NumbersAreCutTo16Bits) {
  auto lng = [](int32_t v) {
    trl::mcrval s;
    trl::setmvlng(s, v);
    return s;
  };
  auto dbl = [](double v) {
    trl::mcrval s;
    trl::setmvdbl(s, v);
    return s;
  };
  trl::mcrval str;
  trl::setmvstr(str, trl::MVT_STRARG, "7", 1);
  struct {
    trl::mcrval v;
    int ok;
    int16_t out;
  } cases[] = {
      {lng(5), 1, 5},     {lng(70000), 1, 4464}, {lng(-1), 1, -1},       {dbl(3.9), 1, 3},
      {dbl(-1.5), 1, -1}, {dbl(1e12), 0, 0},     {dbl(0.0 / 0.0), 0, 0},  // no low bits to keep
      {str, 0, 0},
  };
  for (const auto& c : cases) {
    int16_t out = 0;
    EXPECT_EQ(cvtmcrint(c.v, &out), c.ok);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace kaldotest
