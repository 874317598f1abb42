// The built-in functions of macros: the library the resource holds, the arguments each
// built-in refuses, a table of built-ins inside the running program that shows each one
// reaching its automation action with its arguments, the texts KALDOEvent and KALDOError
// read back, a report closed by its own automatic macro, and every built-in during a
// report run.
#include "shell/mcrbif.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/winlog.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "actfix.h"
#include "mcrfix.h"
#include "shell/winddeact.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

using Builtins = McrTest;

// The macro does the counting. A name the library lacks is nil in Lua, so its type is not
// 'function' and the count falls below 38 without an error. The three constants are joined on
// behind the count, so one text compares them all.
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
  // Lua writes a float with 14 significant digits when it joins it to a text, which is why pi ends
  // in 898 here.
  EXPECT_EQ(fnc(addmcr("Lib", src.c_str(), DT_TXT)), "string 38 9 3.1415926535898 Testing");
}

TEST_F(Builtins, ABuiltinRefusesArgumentsOfTheWrongKindOrCount) {
  struct {
    // What goes between the parentheses of pcall: the built-in as a value, then its arguments.
    // "AppMove, 1" becomes pcall(AppMove, 1), so the failure comes back as a text and raises no
    // box.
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
  // Each pass adds one more macro named T, and fnc runs the one it is handed. Had a built-in
  // accepted its arguments, e would be nil, joining it would raise an error, and fnc would give
  // "result 2" in place of the expected text.
  for (const auto& c : cases) {
    std::string src =
        std::string("function T()\n  local ok, e = pcall(") + c.call + ")\n  return tostring(ok) .. ' ' .. e\nend";
    EXPECT_EQ(fnc(addmcr("T", src.c_str(), DT_TXT)), std::string("string false ") + c.err) << c.call;
  }
  // The engine asks only for built-ins it has; an index outside the table fails all the same.
  trl::HTRL ins = ses->mcrins;
  trl::mcrval top[1];
  // The dispatcher is called directly here, without a macro. It needs the session's engine
  // instance, which the runs in the loop above have opened; before a first run mcrins is 0.
  char* err = trelmdsp(ins, top, 39, 0, 0, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_STREQ(err, "Error in Unknown function()");
  // The error text is the caller's to release, and it goes back through the same instance that
  // handed it out.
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
  // Posted, not sent: the message stays in the queue until something dispatches it, and between
  // here and the check below that can be the macro's KALDOYield.
  win::PostMessage(w, win::WM_USER + 5, 0, 0);
  mcrdef* m = addmcr("Act", "function Act()\n  KALDOYield()\n  WindowCloseAll()\nend");
  ASSERT_EQ(runmcr(app, m, nullptr, 0, nullptr, nullptr, nullptr), 0);
  win::MSG msg;
  // The filter spans just this one message number, so other waiting messages cannot make the check
  // fail.
  EXPECT_FALSE(win::PeekMessage(&msg, w, win::WM_USER + 5, win::WM_USER + 5, win::PM_NOREMOVE))
      << "KALDOYield dispatched what waited";
  EXPECT_TRUE(app->wnd.clsrun & CLS_ALL) << "WindowCloseAll asks to close all once the run is over";
  // The macro left only a request in clsrun. It is taken back here so that nothing acts on it
  // later.
  app->wnd.clsrun = 0;
  win::DestroyWindow(w);
}

// AppMove(1) has too few arguments and fails outside a run, as the tests above show. With APF_RUN
// set the built-in returns before it looks at them, so the macro gives 0 and the trace log is what
// tells that the calls arrived.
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

// A call of built-ins inside a function macro of the active report: "true" and what the
// call gave back, or "false" and the failure text the engine raised.
std::string call(appctx* app, const std::string& lua) {
  // The session is that of the report active now, so after another report becomes active the same
  // helper works in that one's records and engine instance.
  rptses* ses = wndses(app->wnd.actses->rptwnd);
  mcrdef* m = fndsesmcr(ses, "T", 0);
  if (!m) m = addmcr(app, ses, "T", "", DT_TXT);
  // T is added once to a session and then reused: its old source is freed here and replaced below.
  fresiz(app, m->src);
  // A nil result adds nothing, while an empty text still adds the blank: SetTitle gives "true",
  // KALDOEvent without an event "true ". The inner function makes pcall cover the evaluation of
  // the arguments too.
  std::string src = "function T()\n  local ok, e = pcall(function() return " + lua +
                    " end)\n  return tostring(ok) .. (e == nil and '' or ' ' .. e)\nend";
  m->src = dupstr(app, src.c_str());
  // An embedded macro is compiled once per instance. Without clearing the flag the next run would
  // use the function compiled from the previous source.
  m->flg &= ~MCF_CMP;
  std::string r = fncres(app, m);
  // The prefix "string " is 7 characters long. Anything else, such as "result 2", is passed on
  // whole so that a mismatch shows what happened.
  return r.rfind("string ", 0) == 0 ? r.substr(7) : r;
}

struct bifcase {
  const char* lua;
  // Compared whole with the text from call, including the trailing blank of an empty result.
  const char* got;
  // May be null when the returned text says enough.
  std::function<void(appctx*)> check;  // what the action did
};

// The cases share one program and run in order, so a case may rely on what an earlier one left:
// KALDOError reads the failure just before it, and the refused SetMaxRows(-1) must leave 70000
// standing.
void runtable(appctx* app, const std::vector<bifcase>& cases) {
  for (const bifcase& c : cases) {
    EXPECT_EQ(call(app, c.lua), c.got) << c.lua;
    if (c.check) c.check(app);
  }
}

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
const std::string params = KALDO_SOURCE_DIR "/tests/fixtures/kdf/params.kdf";

TEST(BuiltinActions, EachBuiltinReachesTheActionOfItsDdeCommandWithItsArguments) {
  mksmpdat();
  std::filesystem::create_directory("sub");
  const std::string home = std::filesystem::current_path().string();
  // An ASSERT inside the lambda leaves the lambda, not the test, so the result's ran is checked
  // afterwards.
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    ASSERT_EQ(opnrptfil(app, params.c_str(), 0, 0), 1);
    // Looks the session up at each call: params.kdf in the first table, agents.kdf once the second
    // has opened it.
    auto own = [](appctx* a) { return wndses(a->wnd.actses->rptwnd); };
    auto grayed = [](appctx* a) {
      return (win::GetMenuState(a->wnd.inimnu, 111, win::MF_BYCOMMAND) & win::MF_GRAYED) != 0;
    };
    ASSERT_TRUE(app->wnd.inimnu);
    // Some numbers sit at the edge of a width. 65536 + 1 is 1 when cut to 16 bits, the enabled
    // state. 2147483648 is one past the largest signed 32-bit number, and 4294967296 would turn
    // into 0 if its low 32 bits were kept, so both must be refused, not wrapped.
    runtable(
        app,
        {
            {"KALDOEvent()", "true ", nullptr},  // no event yet: an empty text
            {"SetTitle('Sales, north')", "true", [&](appctx*) { EXPECT_EQ(wndtxt(frame), "Sales, north"); }},
            {"AppMove(10, 20)", "true",
             [&](appctx*) {
               // Two different values, so that swapped arguments would show.
               win::RECT rc;
               win::GetWindowRect(frame, &rc);
               EXPECT_EQ(rc.left, 10);
               EXPECT_EQ(rc.top, 20);
             }},
            {"AppHide()", "true", [&](appctx*) { EXPECT_FALSE(win::IsWindowVisible(frame)); }},
            {"AppRestore(7)", "true", [&](appctx*) { EXPECT_TRUE(win::IsWindowVisible(frame)); }},  // no count kept
            // DisableMinimize and DisableOpen take the enabled state.
            {"DisableMinimize(0)", "true",
             [&](appctx*) { EXPECT_FALSE(win::GetWindowLong(frame, win::GWL_STYLE) & win::WS_MINIMIZEBOX); }},
            {"DisableMinimize(65536 + 1)", "true",
             [&](appctx*) { EXPECT_TRUE(win::GetWindowLong(frame, win::GWL_STYLE) & win::WS_MINIMIZEBOX); }},
            {"DisableOpen(0)", "true", [&](appctx* a) { EXPECT_TRUE(grayed(a)); }},
            {"DisableOpen(1)", "true", [&](appctx* a) { EXPECT_FALSE(grayed(a)); }},
            {"SetExclusive('1')", "true", [](appctx* a) { EXPECT_TRUE(a->wnd.appflg & APF_NODDE); }},
            {"SetExclusive('0')", "true", [](appctx* a) { EXPECT_FALSE(a->wnd.appflg & APF_NODDE); }},
            {"SetParameter(3, '12.5')", "true", [](appctx* a) { EXPECT_EQ(prmval(a, "_parameter3"), "12.5"); }},
            // The action's own error text, read back.
            {"SetParameter(9, 'x')", "false Error in SetParameter()", nullptr},
            {"KALDOError()", "true Field '_parameter9' is undefined.", nullptr},
            // Row counts and page numbers are held whole: 70000 is no 4464.
            {"SetMaxRows(70000)", "true", [&](appctx* a) { EXPECT_EQ(own(a)->maxrow, 70000); }},
            {"SetMaxRows(-1)", "false Error in SetMaxRows()", [&](appctx* a) { EXPECT_EQ(own(a)->maxrow, 70000); }},
            {"SetMaxRows(2147483648)", "false Error in SetMaxRows()", nullptr},
            {"FilePrint(-1, 0, 1)", "false Error in FilePrint()", nullptr},
            {"FilePrint(1, 4294967296, 1)", "false Error in FilePrint()", nullptr},
            {"SetUseQuickData(1)", "true", [&](appctx* a) { EXPECT_EQ(own(a)->qukdat, 1); }},
            {"SetNotification('group.footer')", "true",
             [&](appctx* a) {
               // One text sets two fields. It names no group number, and ntfgrp comes out as 1.
               EXPECT_EQ(own(a)->ntfknd, 5);
               EXPECT_EQ(own(a)->ntfgrp, 1);
             }},
            {"SetHelp('Client help', 'client.hlp', '7')", "true",
             [](appctx* a) {
               // Stops just this check before the null pointer is read; the table goes on. The
               // context is passed as the text '7' and held as a number.
               ASSERT_TRUE(a->hlpent);
               EXPECT_EQ(a->hlpent->sts, 1);
               EXPECT_STREQ(a->hlpent->mnu, "Client help");
               EXPECT_EQ(a->hlpent->ctx, 7);
             }},
            {"Activate('Nowhere')", "false Error in Activate()", nullptr},
            {"KALDOError()", "true Window Nowhere not found", nullptr},
            {"DatabaseConnect(28)", "false Error in DatabaseConnect()", nullptr},
            {"KALDOError()", "true Invalid database type (28) for DDE command", nullptr},
            {"SetDirectory('sub', '')", "true",
             [&](appctx*) { EXPECT_EQ(std::filesystem::current_path().string(), home + "/sub"); }},
            {"SetDirectory('..', '')", "true",
             [&](appctx*) { EXPECT_EQ(std::filesystem::current_path().string(), home); }},
            // An unknown format fails without a message of its own.
            {"Export('out.pdf', 'PDF')", "false Error in Export()",
             [](appctx* a) { EXPECT_STRNE(a->lstres ? a->lstres : "", "PDF output format not supported"); }},
        });
    // A second report, opened as a client would, exported and saved under a new name.
    win::HWND first = app->wnd.actses->rptwnd;
    // The table holds bare pointers. The joined FileOpenReport text is a temporary that lives
    // until this whole statement ends, which covers the run of the table; a table kept in a
    // variable would be left with a dangling pointer.
    runtable(app, {
                      {("FileOpenReport('" + agents + "', 1)").c_str(), "true",
                       [&](appctx* a) {
                         // The new report is active from here on, so the next call looks for T in
                         // its session and the export and save act on it.
                         EXPECT_NE(a->wnd.actses->rptwnd, first);
                         EXPECT_TRUE(own(a)->rptflg & RSF_DDE);
                       }},
                      {"KALDOEvent()", "true Report.Opened", nullptr},
                      {"Export('out.txt', 'txt')", "true",
                       [](appctx*) { EXPECT_NE(slurp("out.txt").find("Downtown"), std::string::npos); }},
                      {"FileSaveAs('copy.kdf')", "true",
                       [](appctx*) { EXPECT_NE(slurp("copy.kdf").find("AGENTS"), std::string::npos); }},
                  });
    // Closing: the macro runs in the report's records, so the window goes once it is over.
    win::HWND second = app->wnd.actses->rptwnd;
    // The macro returns "true" while the window still exists; the close happens when pump handles
    // the waiting messages. The first report must survive it.
    EXPECT_EQ(call(app, "FileCloseReport()"), "true");
    EXPECT_TRUE(win::IsWindow(second));
    pump();
    EXPECT_FALSE(win::IsWindow(second));
    EXPECT_TRUE(win::IsWindow(first));
  });
  EXPECT_TRUE(r.ran);
}

TEST(BuiltinActions, AReportStartThatClosesItsReportEndsTheRunAndThenTheReport) {
  mksmpdat();
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    ASSERT_EQ(opnrptfil(app, agents.c_str(), 0, 0), 1);
    rptses* ses = wndses(app->wnd.actses->rptwnd);
    // Copied out beforehand, so that the check after the close does not read the session's record.
    win::HWND wnd = ses->rptwnd;
    // The report is still there for the rest of the macro.
    addmcr(app, ses, "ReportStart",
           "function ReportStart()\n  FileCloseReport()\n  KALDOYield()\n  SetMaxRows(5)\nend");
    exprptwt(app, "out.txt", 1);
    pump();
    EXPECT_FALSE(win::IsWindow(wnd));
  });
  EXPECT_TRUE(r.ran);
  // A SetMaxRows that no longer found its report would fail and show a box, so an empty list means
  // that the lines after FileCloseReport worked.
  EXPECT_EQ(r.boxes, std::vector<std::string>{}) << "ReportStart went through to its end";
}

TEST(BuiltinActions, ABuiltinOfAUserFunctionARunCallsIsTracedAndDoesNothing) {
  mksmpdat();
  const std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/macro_fields.kdf";
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    ASSERT_EQ(opnrptfil(app, rpt.c_str(), 0, 0), 1);
    rptses* ses = wndses(app->wnd.actses->rptwnd);
    // The function the INI field calls, now with a built-in in it.
    mcrdef* ini = fndsesmcr(ses, "Initials", MCF_FNC);
    ASSERT_TRUE(ini);
    fresiz(app, ini->src);
    ini->src = dupstr(app, "function Initials(s)\n  SetTitle('during')\n  return s:sub(1, 1) .. '.'\nend");
    // The new source takes effect only if the macro counts as not yet compiled.
    ini->flg &= ~MCF_CMP;
    // The report's own ReportEnd raises an error and shows a box, as the text export in
    // mcrfnc_test.cpp expects. An empty one lets this run end without it.
    mcrdef* end = fndsesmcr(ses, "ReportEnd", 0);
    fresiz(app, end->src);
    end->src = dupstr(app, "function ReportEnd() end");
    end->flg &= ~MCF_CMP;
    trcflg = TRC_Y;
    EXPECT_EQ(exprptwt(app, "out.txt", 1), 1);
    trcflg = 0;
    EXPECT_NE(wndtxt(frame), "during");
    // "Lopez", a tab, "L." and a tab make 9 characters. SetTitle stands before the return, so the
    // initial appears only if the built-in let the function go on.
    EXPECT_EQ(slurp("out.txt").substr(0, 9), "Lopez\tL.\t") << "the function still gave its value";
  });
  EXPECT_TRUE(r.ran);
  EXPECT_NE(slurp("KALDOR0.log").find("Macro built-in SetTitle during a report run: nothing done\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kaldotest
