// The built-in functions of macros: the library the resource holds, the arguments each
// built-in refuses, the built-ins that act without the automation server, and every
// built-in during a report run.
#include "shell/mcrbif.h"

#include <gtest/gtest.h>

#include "base/winlog.h"
#include "core/appctx.h"
#include "mcrfix.h"
#include "support/files.h"
#include "win16/message.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

using Builtins = McrTest;

TEST_F(Builtins, TheLibraryHoldsTheBuiltinsAndTheConstants) {
  const char* names[] = {"Activate",
                         "AppHide",
                         "AppMaximize",
                         "AppMinimize",
                         "AppMove",
                         "AppRestore",
                         "AppSize",
                         "DatabaseSetReportQuery",
                         "DatabaseSetSQL",
                         "DisableMinimize",
                         "DisableOpen",
                         "Export",
                         "FileCloseReport",
                         "FileExit",
                         "FileNew",
                         "FileOpenReport",
                         "FilePreview",
                         "FilePrint",
                         "FileSaveAs",
                         "SetExclusive",
                         "SetHelp",
                         "SetNotification",
                         "SetParameter",
                         "SetPrinterOrientation",
                         "SetPrinterPaperSize",
                         "SetPrinterPaperSource",
                         "SetPrinterDevice",
                         "DatabaseConnect",
                         "SetTitle",
                         "WindowCloseAll",
                         "WindowMaximize",
                         "WindowMinimize",
                         "SetUseQuickData",
                         "SetMaxRows",
                         "KALDOEvent",
                         "KALDOYield",
                         "SetDirectory",
                         "KALDOError"};
  std::string src = "function Lib()\n  local n = 0\n";
  for (const char* n : names) src += std::string("  if type(") + n + ") == 'function' then n = n + 1 end\n";
  src += "  return n .. ' ' .. _Hwnd .. ' ' .. _PI .. ' ' .. _SampleString\nend";
  EXPECT_EQ(fnc(addmcr("Lib", src.c_str(), DT_TXT)), "string 38 9 3.1415926535898 Testing");
}

TEST_F(Builtins, ABuiltinRefusesArgumentsOfTheWrongKindOrCount) {
  struct {
    const char* call;
    const char* err;
  } cases[] = {
      {"SetExclusive, 5", "Error in SetExclusize()"},  // the built-in's own name for itself
      {"AppMove, 1", "Error in AppMove()"},
      {"Activate, 5", "Error in Activate()"},  // a number is no window text
      {"SetTitle, {}", "Error in SetTitle()"},
      {"DisableMinimize, 1.0", "Error in DisableMinimize()"},  // a long only
      {"Export, 'out.txt', 'PDF'", "Error in Export()"},
      {"DatabaseConnect", "Error in DatabaseConnect()"},
      {"DatabaseConnect, 1, 2", "Error in DatabaseConnect()"},
      {"DatabaseConnect, 1, 'a', 'b', 'c', 'd', 'e'", "Error in DatabaseConnect()"},
      {"FilePrint, 1, 2", "Error in FilePrint()"},
      {"SetPrinterPaperSize, 'big'", "Error in SetPrinterPaperSize()"},
      {"SetPrinterDevice, 'PDF'", "Error in SetPrinterDevice()"},
  };
  for (const auto& c : cases) {
    std::string src =
        std::string("function T()\n  local ok, e = pcall(") + c.call + ")\n  return tostring(ok) .. ' ' .. e\nend";
    EXPECT_EQ(fnc(addmcr("T", src.c_str(), DT_TXT)), std::string("string false ") + c.err) << c.call;
  }
  // The engine asks only for built-ins it has; an index outside the table fails all the same.
  trl::HTRL ins = ses->mcrins;
  trl::mcrval top[1];
  char* err = trelmdsp(ins, top, 39, 0, 0, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_STREQ(err, "Error in Unknown function()");
  trl::relstr(ins, err);
}

TEST_F(Builtins, AFailedBuiltinEndsTheMacroAtItsLine) {
  mcrdef* m = addmcr("Move", "function Move()\n  KALDOYield()\n  AppMove(1)\nend");
  EXPECT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 2);
  std::vector<std::string> boxes = shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Move: Error in AppMove() on line 3");
}

TEST_F(Builtins, WindowCloseAllAndKALDOYieldActOnTheirOwn) {
  win::HWND w = plainwindow("");
  win::PostMessage(w, win::WM_USER + 5, 0, 0);
  mcrdef* m = addmcr("Act", "function Act()\n  KALDOYield()\n  WindowCloseAll()\nend");
  ASSERT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 0);
  win::MSG msg;
  EXPECT_FALSE(win::PeekMessage(&msg, w, win::WM_USER + 5, win::WM_USER + 5, win::PM_NOREMOVE))
      << "KALDOYield dispatched what waited";
  EXPECT_TRUE(app->wnd.clsrun & CLS_ALL) << "WindowCloseAll asks to close all once the run is over";
  app->wnd.clsrun = 0;
  win::DestroyWindow(w);
}

TEST_F(Builtins, DuringAReportRunEveryBuiltinSucceedsWithoutActing) {
  trcflg = TRC_Y;
  app->wnd.appflg |= APF_RUN;
  mcrdef* m = addmcr("Busy", "function Busy()\n  WindowCloseAll()\n  AppMove(1)\nend");
  EXPECT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 0) << "not even the count is checked";
  app->wnd.appflg &= ~APF_RUN;
  EXPECT_FALSE(app->wnd.clsrun & CLS_ALL);
  clslog(app);
  std::string log = slurp("KALDOR0.log");
  EXPECT_NE(log.find("Macro built-in WindowCloseAll during a report run: nothing done\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Macro built-in AppMove during a report run: nothing done\n"), std::string::npos);
}

}  // namespace
}  // namespace kaldotest
