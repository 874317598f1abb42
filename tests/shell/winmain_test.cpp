// Start-up: the frame with its MDI client, tool bar and status bar; the run message reaching
// its handler; closing; a second copy handing over; the frame as a picture; start-up that
// runs out of memory on the way; the directory of a module path.
#include "shell/winmain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/winlog.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "support/allocsweep.h"
#include "support/files.h"
#include "support/pdf.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "output/bckrun.h"
#include "shell/winmdi.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/snapshot.h"
#include "win16/window.h"

using namespace win;
using kaldotest::nodisplay;
using kaldotest::pump;
using kaldotest::runprog;
using kaldotest::spawnprog;

namespace {

std::string classof(HWND w) {
  char buf[64] = "";
  GetClassName(w, buf, sizeof buf);
  return buf;
}

std::string readfile(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(Startup, WithNoArgumentsTheFrameRunsTheRunMessageAndCloses) {
  trcflg = TRC_Y;
  bool sawrun = false;
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    EXPECT_EQ(app->wnd.frmwnd, frame);
    EXPECT_TRUE(IsWindowVisible(frame));
    char title[32];
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "KALDO");
    // The fixed children: the MDI client, the tool bar and the status bar, in that order.
    std::vector<std::string> kids;
    for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c)) kids.push_back(classof(c));
    std::vector<std::string> want = {"MDIClient", "QLWTools", "QLWStatus"};
    EXPECT_EQ(kids, want);
    EXPECT_EQ(app->wnd.mdiclt, GetWindow(frame, GW_CHILD));
    // The status bar lies along the bottom, the tool bar on top, the client between them.
    RECT cl, tb, sb, mc;
    GetClientRect(frame, &cl);
    GetWindowRect(app->wnd.tolbar, &tb);
    GetWindowRect(app->wnd.stsbar, &sb);
    GetWindowRect(app->wnd.mdiclt, &mc);
    EXPECT_EQ(tb.bottom - tb.top, 28);
    EXPECT_EQ(sb.bottom - sb.top, app->wnd.stshgt);
    EXPECT_GT(app->wnd.stshgt, 10);
    EXPECT_EQ(mc.top, tb.bottom);
    EXPECT_EQ(mc.bottom, sb.top);
    EXPECT_EQ(sb.right - sb.left, cl.right);
    // The menu is "inimnu", the accelerators "iniacl", the tool bar shows the frame's list.
    HMENU m = GetMenu(frame);
    ASSERT_EQ(m, app->wnd.inimnu);
    char item[32];
    GetMenuString(m, 0, item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "&File");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(m, 0), 2), 107u);
    EXPECT_TRUE(app->acl);
    ASSERT_TRUE(app->wnd.curbtn);
    EXPECT_EQ(app->wnd.curbtn[0].id, 37);
    EXPECT_EQ(app->wnd.curbtn[1].id, 0);
    EXPECT_EQ(app->curtol, 7);
    EXPECT_EQ(app->frmtol, 7);
    // Before any report window the first session is the active one.
    ASSERT_TRUE(app->wnd.actses);
    EXPECT_EQ(app->wnd.actses->sig, 0xE0E1);
    EXPECT_EQ(app->wnd.actses->vwmod, 1);
    EXPECT_EQ(app->edt.shwcoldef, 0xFFFF);
    EXPECT_EQ(app->edt.shwaln, 0xFFFF);

    // The run message reaches the run driver.
    PostMessage(frame, WM_RUNRPT, 0, 0);
    pump();
    clslog(app);
    std::string log = readfile("KALDOR0.log");
    sawrun = log.find("fRUN, rs=") != std::string::npos && log.find("fEFRdon,cmdflg=0") != std::string::npos;
    // WM_CLOSE with no child windows destroys the frame and ends the loop.
    PostMessage(frame, WM_CLOSE, 0, 0);
  });
  rsttrcflg();
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(sawrun);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(FindWindow("QLWRunFrame", nullptr), nullptr);
  EXPECT_EQ(gappctx, nullptr);  // the context is gone
  EXPECT_TRUE(r.boxes.empty());
}

TEST(Startup, ABatchRunEndsTheProgramWhenTheRunMessageIsDone) {
  // The run message of a batch print ends the program (the frame goes); a print that asks
  // to stay open (/P 2) keeps it until then.
  kaldotest::mksmpdat();
  auto r = runprog({"/P", "2", KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf"}, [](appctx* app, HWND frame) {
    for (int i = 0; i < 3000 && (app->wnd.appflg & APF_RUN); ++i) pump();
    EXPECT_TRUE(IsIconic(frame));  // batch runs show the frame minimised
    EXPECT_EQ(kaldotest::pdfinfo("agents.pdf", "Pages"), "4");
    app->stycnt = 0;
    SendMessage(frame, WM_RUNRPT, 0, 0);
    EXPECT_FALSE(IsWindow(frame));
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.code, 0);
}

// /M runs its macro file and ends the program: 0 when the macro's result was 0 or 1, else
// 1 with the reason on stderr. Here a macro drives an export, as a script would.
TEST(Startup, AMacroFileRunsAsABatchAndEnds) {
  kaldotest::mksmpdat();
  const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  struct cas {
    const char* what;
    std::string src;  // the macro file's text; empty: no file
    int code;
    std::string err;  // a piece of what stderr says
  };
  const std::vector<cas> cases = {
      {"an export", "FileOpenReport('" + agents + "', 1)\r\nExport('out.txt', 'txt')\r\n", EXIT_OK, ""},
      {"a run-time error", "x = 1\r\nerror('no rows today')\r\n", EXIT_FAIL, "no rows today on line 2\n"},
      {"a run-time error, said once", "error('once')\r\n", EXIT_FAIL,
       "once on line 1\nkaldorun: the macro file m.mcr failed (result 2)\n"},
      {"no macro", "function (\r\n", EXIT_FAIL, "did not compile"},
      {"the largest there is", "-- " + std::string(65532, 'x'), EXIT_OK, ""},
      {"too large", "-- " + std::string(65533, 'x'), EXIT_FAIL, "Macro file is too large."},
      {"no file", "", EXIT_FAIL, "Can't open the file 'm.mcr'"},
  };
  for (const cas& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("m.mcr");
    if (!c.src.empty()) std::ofstream("m.mcr", std::ios::binary) << c.src;
    auto r = spawnprog({"/M", "m.mcr"}, nodisplay);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.err.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_NE(kaldotest::slurp("out.txt").find("Downtown"), std::string::npos);
}

TEST(Startup, ABatchCommandLineEndsWithAFailureWhenItsReportDoesNotOpen) {
  struct Case {
    std::vector<std::string> args;
    bool stays;  // the program stays open
    int code;
    const char* box;  // the first box shown, or null
  };
  const Case cases[] = {
      {{"/T", "out.txt", "missing.kdf"}, false, EXIT_FAIL, "Unable to open file missing.kdf."},
      {{"/R", "out.rtf", "/P", "missing.kdf"}, false, EXIT_FAIL, "Unable to open file missing.kdf."},
      {{"/P"}, false, EXIT_FAIL, nullptr},                                   // no report to print: the start is refused
      {{"missing.kdf"}, true, EXIT_OK, "Unable to open file missing.kdf."},  // a preview is dropped
  };
  for (const Case& c : cases) {
    auto r = runprog(c.args, [](appctx* app, HWND) { EXPECT_EQ(app->cmdflg & (CMF_VIEW | CMF_FILE), 0); });
    EXPECT_EQ(r.ran, c.stays) << c.args.back();
    EXPECT_EQ(r.code, c.code) << c.args.back();
    if (c.box) {
      ASSERT_FALSE(r.boxes.empty()) << c.args.back();
      EXPECT_EQ(r.boxes[0], c.box);
    }
    EXPECT_EQ(FindWindow("QLWRunFrame", nullptr), nullptr);
  }
}

TEST(Startup, ASecondCopyHandsOverAndTheFirstComesToTheFront) {
  ASSERT_TRUE(std::filesystem::exists(KALDO_BINARY_DIR "/src/kaldorun"));
  int plain = -1, batch = -1;
  std::string err;
  auto r = runprog({}, [&](appctx*, HWND frame) {
    ShowWindow(frame, SW_MINIMIZE);
    pump();
    plain = spawnprog({"second.kdf"}).code;
    pump();
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    // The second copy's command line reaches nothing here; a batch one it drops is a
    // failure that says so.
    auto second = spawnprog({"/T", "/tmp/out.txt", "second.kdf"});
    batch = second.code;
    err = second.err;
    EXPECT_EQ(getappctx()->cmdflg & (CMF_FILE | CMF_TEXT), 0);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(plain, EXIT_OK);
  EXPECT_EQ(batch, EXIT_HANDED);
  EXPECT_EQ(err,
            "kaldorun: another copy of the program runs on this display; it came to the front and this batch command "
            "line was dropped\n");
}

TEST(Startup, WithoutADisplayABatchRunEndsByItselfAndNothingElseStays) {
  // No display and no platform chosen: the program runs offscreen by itself, every box
  // takes its default answer, and only a batch run has a meaning (a start with nothing to
  // do is the automation server: tests/shell/windde_test.cpp).
  EXPECT_EQ(spawnprog({"/T", "out.txt", "missing.kdf"}, nodisplay).code, EXIT_FAIL);
  EXPECT_EQ(spawnprog({"/V", KALDO_SOURCE_DIR "/tests/fixtures/kdf/sections.kdf"}, nodisplay).code, EXIT_NODSP);
  EXPECT_EQ(spawnprog({"/M", "macro.mcr"}, nodisplay).code, EXIT_FAIL);  // a batch run: no such macro file
}

TEST(Startup, TheFrameSavesAsAPicture) {
  std::string png = KALDO_BINARY_DIR "/tests/shell/frame.png";
  std::filesystem::remove(png);
  auto r = runprog({}, [&](appctx*, HWND frame) {
    pump();
    EXPECT_TRUE(SaveWindowImage(frame, png.c_str()));
  });
  EXPECT_TRUE(r.ran);
  std::string head = readfile(png).substr(0, 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  std::printf("the frame: %s\n", png.c_str());
}

// Start-up that runs out of memory at allocation n (/A n) ends cleanly with exit code 0, or,
// when the failing allocation comes after start-up, runs normally.
class StartupOutOfMemory : public ::testing::TestWithParam<int> {};

TEST_P(StartupOutOfMemory, EndsCleanly) {
  auto r = runprog({"/A", std::to_string(GetParam()), "/N"}, [](appctx*, HWND) {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(FindWindow("QLWRunFrame", nullptr), nullptr);
  if (!r.ran) {
    ASSERT_FALSE(r.boxes.empty());  // the out-of-memory box
    EXPECT_NE(r.boxes[0].find("Unable to allocate memory"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Allocations, StartupOutOfMemory, ::testing::Values(1, 2, 4, 8, 16, 30));

TEST(Startup, TheDirectoryOfAModulePath) {
  struct Case {
    const char* path;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\KALDO\\KALDORUN.EXE", "C:\\KALDO\\"}, {"C:\\KALDORUN.EXE", "C:\\"},  // a drive's root keeps its backslash
      {"\\usr\\bin\\kaldorun", "\\usr\\bin\\"},   {"KALDORUN.EXE", ""},         {"C:\\A\\B\\", "C:\\A\\B\\"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.path);
    EXPECT_STREQ(getpthdir(buf), c.dir) << c.path;
  }
  char buf[512];
  getmodpth(nullptr, buf, sizeof buf, "kdflogo.dll");
  std::string p = buf;
  EXPECT_EQ(p.substr(p.rfind('\\') + 1), "kdflogo.dll");
  EXPECT_NE(p.find("\\tests\\shell\\"), std::string::npos);  // beside the test program
}

TEST(Startup, AboutCallsTheLogoLibraryBesideTheProgram) {
  std::string out = std::filesystem::absolute("logo.txt").string();
  setenv("KALDO_LOGO_OUT", out.c_str(), 1);
  auto r = runprog({}, [](appctx*, HWND frame) { SendMessage(frame, WM_COMMAND, 801, 0); });
  unsetenv("KALDO_LOGO_OUT");
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(readfile(out), "frame 0 0 0 0 Version 2.0");
  EXPECT_TRUE(r.boxes.empty());
}

// The logo library the program ships beside itself shows a box over the frame with the
// program's icon, name and version, closed by a key or a click.
TEST(Startup, TheShippedLogoShowsItsBoxOverTheFrameUntilAKeyOrAClick) {
  kaldotest::TestApp t;
  DestroyWindow(kaldotest::plainwindow());  // its class
  HWND frame = CreateWindow("TestPlain", "KALDO", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            t.app()->hinst, nullptr);
  HMODULE lib = LoadLibrary(KALDO_BINARY_DIR "/src/kdflogo.dll");
  ASSERT_TRUE(lib) << "the program's own logo library, built beside it";
  using splash = void (*)(HWND, WORD, WORD, WORD, WORD, const char*);
  auto run = reinterpret_cast<splash>(GetProcAddress(lib, "RunSplashScreen"));
  ASSERT_TRUE(run);
  static UINT endby;
  static struct {
    HWND owner;
    std::vector<std::string> texts;
    POINT centre;
    int passes;
  } seen;
  for (UINT msg : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
    endby = msg;
    seen = {};
    t.dialogs([](HWND dlg, int pass) {
      seen.passes = pass + 1;
      if (pass) return;
      seen.owner = GetWindow(dlg, GW_OWNER);
      for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[64];
        GetWindowText(c, text, sizeof text);
        seen.texts.push_back(text);
      }
      RECT r;
      GetWindowRect(dlg, &r);
      seen.centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      PostMessage(dlg, endby, endby == WM_KEYDOWN ? WPARAM('X') : 0, 0);
    });
    run(frame, 0, 0, 0, 0, "Version 2.0");
    EXPECT_EQ(seen.owner, frame);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"qlwicon", "KALDORUN", "Version 2.0"}));
    EXPECT_NEAR(seen.centre.x, 320, 2) << "centred over the frame";
    EXPECT_NEAR(seen.centre.y, 240, 2);
    EXPECT_LE(seen.passes, 2) << (msg == WM_KEYDOWN ? "a key" : "a click") << " closes it";
  }
  FreeLibrary(lib);
  DestroyWindow(frame);
}

// ---- the command-line road: a report over a delimited text file ----

namespace {

// A listing of people over people.csv in the current folder: Ann and Bob, or `rows` people
// of Salem (Person0, Person1, ...). `sql` stands in for its query; `fml` is the formula of a
// variable FEE that each line shows after the city.
struct people {
  int rows = 0;
  std::string sql = "SELECT NAME, CITY FROM people.csv";
  std::string fml;
};

void wrtpeople(const char* kdf = "people.kdf", const people& p = {}) {
  {
    std::ofstream csv("people.csv", std::ios::binary);
    csv << "NAME,CITY\r\n";
    if (!p.rows) csv << "Ann,Salem\r\nBob,Boston\r\n";
    for (int i = 0; i < p.rows; ++i) csv << "Person" << i << ",Salem\r\n";
  }
  std::string fee, feeref;
  if (!p.fml.empty()) {
    fee = "{\\v2 FEE{\\expcr" + std::to_string(p.fml.size()) + " " + p.fml + "}\\flt }\n";
    feeref = "{\\f0\\fs20 {\\*\\varref FEE}}";
  }
  std::ofstream(kdf, std::ios::binary)
      << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
         "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n\\sectd \\linex0 \\pard\n"
         "{\\*\\qlwvar {\\v0 NAME\\colnum1\\colnam NAME\\len20\\txt }\n{\\v1 CITY\\colnum2\\colnam CITY\\len20\\txt }\n"
      << fee << "{\\*\\qlwqry \\qrynam PEOPLE\\inptyp2 {\\*\\hdrlin1}\n{\\*\\del ,}\n{\\qry" << p.sql.size() << " "
      << p.sql
      << "} }\n{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref NAME}}{\\f0\\fs20  lives in }{\\f0\\fs20 {\\*\\varref CITY}}"
      << feeref << "\n}\n}\n";
}

}  // namespace

TEST(CommandLine, AnExportRunsTheReportAndEndsTheProgram) {
  wrtpeople();
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"/T", "people.txt", "people.kdf"}, "people.txt"},
      // /R wins over /T; the command file is the last one named.
      {{"/T", "x.txt", "/R", "people.rtf", "people.kdf"}, "people.rtf"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(c.out);
    auto r = runprog(c.args, [](appctx*, HWND) {});
    EXPECT_FALSE(r.ran) << c.out;  // the program ended by itself
    EXPECT_EQ(r.code, EXIT_OK) << c.out;
    EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
    EXPECT_TRUE(std::filesystem::exists(c.out)) << c.out;
    EXPECT_FALSE(std::filesystem::exists("x.txt"));
  }
}

TEST(CommandLine, WithoutADisplayABatchExportRunsToItsEnd) {
  wrtpeople();
  std::filesystem::remove("people.txt");
  std::string dir = std::filesystem::current_path().string();
  int code = spawnprog({"/T", dir + "/people.txt", dir + "/people.kdf"}, nodisplay).code;
  EXPECT_EQ(code, EXIT_OK);
  EXPECT_TRUE(std::filesystem::exists("people.txt"));
}

// Out of memory anywhere in a batch run with no display (at start-up, reading the report, in
// the run; once or from then on) ends the program with a failure: the out-of-memory box
// gives way like every other, and what was made after it counts for nothing.
TEST(CommandLine, WithoutADisplayRunningOutOfMemoryEndsTheBatchRunWithAFailure) {
  wrtpeople("people.kdf", {.rows = 200});
  std::string dir = std::filesystem::current_path().string();
  const std::vector<std::vector<std::string>> limits = {
      {"/A", "1", "/N"}, {"/A", "40"}, {"/A", "120", "/N"}, {"/A", "1500"}, {"/A", "1600", "/N"}};
  for (const auto& limit : limits) {
    std::vector<std::string> args = limit;
    args.insert(args.end(), {"/T", dir + "/people.txt", dir + "/people.kdf"});
    auto r = spawnprog(args, nodisplay);
    EXPECT_EQ(r.code, EXIT_FAIL) << limit[1] << ": " << r.err;
    // The box's reason on stderr, its line feed a blank.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "Unable to allocate memory. Set CREATE BACKUP when SAVING option on  the OPTIONS menu. Save all work. "
              "Close unneeded windows.")
        << limit[1];
  }
}

// A batch run with no display that fails after its report opened leaves the text of every
// box it skipped on stderr, one line each, in the order they came.
TEST(CommandLine, WithoutADisplayABatchRunThatFailsSaysWhyOnStderr) {
  std::string dir = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    people rpt;
    std::string out;
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {"a query failing midway",
       {.rows = 200,
        .sql = "SELECT NAME, CASE WHEN NAME = 'Person50' THEN abs(-9223372036854775807 - 1) ELSE CITY END AS CITY "
               "FROM people.csv"},
       dir + "/people.txt",
       {"Error reading data row 51. integer overflow"}},
      {"an export file that cannot be made",
       {},
       dir + "/no-such-folder/people.txt",
       {"Unable to open file " + dir + "/no-such-folder/people.txt."}},
      {"a full disk", {.rows = 200}, "/dev/full", {"An error occurred writing output to a file."}},
      // Read with the report, then compiled again for the run.
      {"a formula that does not compile",
       {.fml = "CITY +"},
       dir + "/people.txt",
       {"Incorrect expression.", "Formula for 'FEE' is invalid.", "Incorrect expression."}},
  };
  for (const Case& c : cases) {
    wrtpeople("people.kdf", c.rpt);
    auto r = spawnprog({"/T", c.out, dir + "/people.kdf"}, nodisplay);
    EXPECT_EQ(r.code, EXIT_FAIL) << c.what;
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(r.err.substr(at, nl - at));
    EXPECT_EQ(lines, c.err) << c.what;
  }
}

namespace {

// The names in the current folder that begin with a dot: the files written in an output's
// place while it runs.
std::vector<std::string> hidden() {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string()[0] == '.') r.push_back(e.path().filename().string());
  return r;
}

}  // namespace

// An export or a PDF takes its file's place only when its run ends well: a run that fails
// midway leaves the file that was there as it was, and nothing of its own.
TEST(CommandLine, AFailedRunLeavesTheOldOutputAsItWas) {
  wrtpeople("people.kdf", {.rows = 200,
                           .sql = "SELECT NAME, CASE WHEN NAME = 'Person150' THEN abs(-9223372036854775807 - 1) "
                                  "ELSE CITY END AS CITY FROM people.csv"});
  for (const char* out : {"people.txt", "people.rtf", "people.pdf"}) {
    std::ofstream(out) << "old";
    std::vector<std::string> args = {"/P", "people.kdf"};
    if (out[7] != 'p') args = {out[7] == 't' ? "/T" : "/R", out, "people.kdf"};
    auto r = spawnprog(args, nodisplay);
    EXPECT_EQ(r.code, EXIT_FAIL) << out << ": " << r.err;
    EXPECT_EQ(kaldotest::slurp(out), "old") << out;
    EXPECT_EQ(hidden(), std::vector<std::string>{}) << out;
  }
  // A run that ends well replaces the file, keeping its mode; through a link, the file the
  // link names, and the link stays.
  wrtpeople();
  std::ofstream("real.txt") << "old";
  std::filesystem::permissions("real.txt", std::filesystem::perms(0640));
  std::filesystem::create_symlink("real.txt", "link.txt");
  auto r = spawnprog({"/T", "link.txt", "people.kdf"}, nodisplay);
  EXPECT_EQ(r.code, EXIT_OK) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(kaldotest::slurp("real.txt"), "Ann lives in Salem\r\nBob lives in Boston\r\n");
  EXPECT_EQ(std::filesystem::status("real.txt").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// A batch run with no display whose report does not open says why on stderr: the text of
// each box it skipped, in order, the reader's own reason for a file it cannot take, then the
// line that names the report (a report file that is not there as missing).
TEST(CommandLine, WithoutADisplayABatchRunWhoseReportDoesNotOpenSaysWhy) {
  std::string dir = std::filesystem::current_path().string();
  std::filesystem::create_directories("home");
  std::ofstream("home/kaldo.ini", std::ios::binary) << "[definer]\r\nServerName=" << dir << "/nosuch.db\r\n";
  std::ofstream("notrpt.kdf", std::ios::binary) << "hello\r\n";
  auto variant = [](const char* kdf, const std::string& from, const std::string& to) {
    wrtpeople("people.kdf");
    std::string t = readfile("people.kdf");
    t.replace(t.find(from), from.size(), to);
    std::ofstream(kdf, std::ios::binary) << t;
  };
  variant("table.kdf", "{\\qry33 SELECT NAME, CITY FROM people.csv}", "{\\qry33 SELECT NAME, CITY FROM nosuch.csv}");
  variant("column.kdf", "{\\qry33 SELECT NAME, CITY FROM people.csv}", "{\\qry33 SELECT NAME, TOWN FROM people.csv}");
  variant("length.kdf", "{\\qry33 ", "{\\qry20 ");
  variant("login.kdf", "\\inptyp2 ", "\\inptyp53 ");
  const struct {
    const char* kdf;
    std::vector<std::string> err;  // the lines, each as it begins
  } cases[] = {
      {"missing.kdf", {"Unable to open file missing.kdf.", "kaldorun: there is no report file missing.kdf"}},
      {"nodir/missing.kdf",
       {"Unable to open file nodir/missing.kdf.", "kaldorun: there is no report file nodir/missing.kdf"}},
      {"notrpt.kdf",
       {"notrpt.kdf is not a valid report definition file.", "kaldorun: the report notrpt.kdf did not open"}},
      {"length.kdf",
       {"Report file: \\qry: SQL text longer than its length (20)", "Unable to open file length.kdf.",
        "kaldorun: the report length.kdf did not open"}},
      {"table.kdf",
       {"Error executing database query. The data file nosuch.csv cannot be found.",
        "kaldorun: the report table.kdf did not open"}},
      {"column.kdf",
       {"Error executing database query. no such column: TOWN", "kaldorun: the report column.kdf did not open"}},
      {"login.kdf",
       {"Error connecting to database driver. The database file " + dir + "/nosuch.db cannot be opened.",
        "Unable to open file login.kdf.", "kaldorun: the report login.kdf did not open"}},
  };
  std::vector<std::string> env = nodisplay;
  env.push_back("KALDO_HOME=" + dir + "/home");
  for (const auto& c : cases) {
    auto r = spawnprog({"/T", "out.txt", c.kdf}, env);
    EXPECT_EQ(r.code, EXIT_FAIL) << c.kdf;
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(r.err.substr(at, nl - at));
    bool same = lines.size() == c.err.size();
    for (size_t i = 0; same && i < lines.size(); ++i) same = lines[i].rfind(c.err[i], 0) == 0;
    EXPECT_TRUE(same) << c.kdf << ":\n" << r.err;
  }
}

// With no display a batch run is a copy of its own: twenty at once in one folder, with one
// settings, runtime and cache folder, all run to their end, whether the export comes from
// the command line or from an options file, and each keeps a trace log of its own.
TEST(CommandLine, WithoutADisplayBatchRunsRunSideBySide) {
  wrtpeople("people.kdf", {.rows = 150});  // three pages
  std::filesystem::create_directories("cache");
  std::vector<std::string> env = nodisplay;
  env.push_back("XDG_CACHE_HOME=" + std::filesystem::absolute("cache").string());
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".log") std::filesystem::remove(e.path());
  constexpr int N = 20;
  std::vector<kaldotest::started> runs;
  for (int i = 0; i < N; ++i) {
    std::string out = "par" + std::to_string(i) + ".txt";
    std::filesystem::remove(out);
    std::vector<std::string> args = {"/D", "X"};
    if (i % 2) {
      std::string opt = "par" + std::to_string(i) + ".opt";
      std::ofstream(opt, std::ios::binary) << "/T " << out << "\r\n";
      args.insert(args.end(), {"/F", opt});
    } else {
      args.insert(args.end(), {"/T", out});
    }
    args.push_back("people.kdf");
    runs.push_back(kaldotest::startprog(args, env, {.seconds = 60}));
  }
  std::string first;
  for (int i = 0; i < N; ++i) {
    auto r = kaldotest::waitprog(runs[size_t(i)]);
    EXPECT_EQ(r.code, EXIT_OK) << "run " << i << ": " << r.err;
    std::string got = readfile("par" + std::to_string(i) + ".txt");
    if (i == 0) first = got;
    EXPECT_TRUE(got == first) << "run " << i << " wrote other bytes";
  }
  EXPECT_NE(first.find("Person149"), std::string::npos);
  // Every run wrote its trace lines into a log no other run opened: KALDOR0.log to
  // KALDOR19.log, each holding one whole run (its start and its last row) and private.
  for (int i = 0; i < N; ++i) {
    std::string log = "KALDOR" + std::to_string(i) + ".log";
    ASSERT_TRUE(std::filesystem::exists(log)) << log;
    std::string text = readfile(log);
    auto count = [&](const std::string& what) {
      size_t n = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("Running report for file people.kdf"), 1u) << log;
    EXPECT_EQ(count("row#=149,"), 1u) << log;
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << log;
  }
  EXPECT_FALSE(std::filesystem::exists("KALDOR20.log"));
}

// A paragraph that begins with a subreport (its parameters or none) is laid out like any
// other: the run ends, once.
TEST(CommandLine, AParagraphThatBeginsWithASubreportRunsToItsEnd) {
  wrtpeople("sub.kdf");
  std::string dir = std::filesystem::current_path().string();
  for (std::string sub : {"{\\*\\subrpt sub.kdf}{\\f0\\fs20 }", "{\\*\\subrpt sub.kdf\\subprm1 NAME}"}) {
    std::string kdf = readfile("sub.kdf");
    const std::string body = "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref NAME}}";
    kdf.replace(kdf.find(body), 0, "\\pard\\plain\\ql " + sub + "\\par\n");
    std::ofstream("main.kdf", std::ios::binary) << kdf;
    std::filesystem::remove("main.txt");
    auto r = spawnprog({"/T", dir + "/main.txt", dir + "/main.kdf"}, nodisplay);
    EXPECT_EQ(r.code, EXIT_OK) << sub << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.err, "") << sub;
    EXPECT_NE(readfile("main.txt").find("Bob lives in Boston"), std::string::npos) << sub;
  }
}

// Numbers are read and written with a decimal point whatever the user's locale: under a
// German locale too, a formula's 1.5 is one and a half, and so is a data file's.
TEST(CommandLine, NumbersKeepTheirDecimalPointInAnyLocale) {
  std::string dir = std::filesystem::current_path().string();
  std::filesystem::create_directory("locales");
  ASSERT_EQ(std::system(("localedef -i de_DE -f UTF-8 '" + dir + "/locales/de_DE.UTF-8' >/dev/null 2>&1").c_str()), 0)
      << "the locales package gives the locale's sources";
  wrtpeople("people.kdf", {.fml = "CITY * 1.5"});
  std::ofstream("people.csv", std::ios::binary) << "NAME,CITY\r\nAnn,1.5\r\nBob,2.5\r\n";
  auto r =
      spawnprog({"/T", dir + "/people.txt", dir + "/people.kdf"},
                {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LOCPATH=" + dir + "/locales", "LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(r.code, EXIT_OK) << r.err;
  EXPECT_EQ(readfile("people.txt"), "Ann lives in 1.52.25\r\nBob lives in 2.53.75\r\n");
}

TEST(CommandLine, AReportAloneIsPreviewedAndTheProgramStays) {
  wrtpeople();
  auto r = runprog({"people.kdf"}, [](appctx* app, HWND frame) {
    for (int i = 0; i < 50 && (app->wnd.appflg & APF_RUN); ++i) pump();
    HWND pv = reinterpret_cast<HWND>(SendMessage(app->wnd.mdiclt, WM_MDIGETACTIVE, 0, 0));
    ASSERT_TRUE(IsWindow(pv));
    EXPECT_EQ(classof(pv), "QLWViewer");
    char title[64];
    GetWindowText(pv, title, sizeof title);
    EXPECT_STREQ(title, "Preview for people.kdf");
    auto* cpy = reinterpret_cast<rptses*>(GetWindowLongPtr(pv, 0));
    ASSERT_TRUE(cpy && cpy->run);
    EXPECT_EQ(cpy->wndknd, SES_PRV);
    auto* own = reinterpret_cast<rptses*>(GetWindowLongPtr(cpy->rptwnd, 0));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->prvwnd, pv);
    EXPECT_EQ(own->run, cpy->run);  // the run record stays for the preview to repaint
    // It paints the last composed page, and saves as a picture.
    InvalidateRect(pv, nullptr, TRUE);
    UpdateWindow(pv);
    std::string png = KALDO_BINARY_DIR "/tests/shell/preview.png";
    EXPECT_TRUE(SaveWindowImage(frame, png.c_str()));
    EXPECT_TRUE(IsWindow(frame));  // a preview keeps the program
    EXPECT_EQ(app->cmdflg & CMF_FILE, 0);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.code, EXIT_OK);
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
}

TEST(CommandLine, AnExportWhoseFileCannotBeMadeEndsWithAFailure) {
  wrtpeople();
  auto r = runprog({"/T", "no-such-folder/people.txt", "people.kdf"}, [](appctx*, HWND) {});
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.code, EXIT_FAIL);  // never success with no file
  ASSERT_FALSE(r.boxes.empty());
  EXPECT_EQ(r.boxes[0], "Unable to open file no-such-folder/people.txt.");
}

// An export never goes over what its run reads: the report, or a data file its query
// loaded, named as they are or through a link; the run is refused before anything is written.
TEST(CommandLine, AnExportOverTheReportOrItsDataIsRefused) {
  wrtpeople();
  std::filesystem::create_symlink("people.kdf", "link.txt");
  const std::string kdf = kaldotest::slurp("people.kdf"), csv = kaldotest::slurp("people.csv");
  for (const char* out : {"people.kdf", "PEOPLE.KDF", "link.txt", "people.csv"}) {
    auto r = spawnprog({"/T", out, "people.kdf"}, nodisplay);
    EXPECT_EQ(r.code, EXIT_FAIL) << out;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              std::string("The export file ") + out + " is the report or a file it reads; nothing is written.");
    EXPECT_EQ(kaldotest::slurp("people.kdf"), kdf) << out;
    EXPECT_EQ(kaldotest::slurp("people.csv"), csv) << out;
  }
}

// The printer switches set the printer for the report the command line prints, whatever
// orientation its file keeps (the file here is portrait).
TEST(CommandLine, ThePrinterSwitchesSetTheReportsPrinter) {
  wrtpeople();
  const struct {
    std::vector<std::string> args;
    const char* page;
  } cases[] = {
      {{"/P", "people.kdf"}, "612 x 792 pts (letter)"},
      {{"/O", "1", "/P", "people.kdf"}, "792 x 612 pts (letter)"},
      {{"/Z", "5", "/P", "people.kdf"}, "612 x 1008 pts"},
      {{"/Z", "5", "/O", "1", "/S", "2", "/P", "people.kdf"}, "1008 x 612 pts"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("people.pdf");
    auto r = runprog(c.args, [](appctx*, HWND) {});
    EXPECT_EQ(r.code, EXIT_OK) << c.page;
    EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
    EXPECT_EQ(kaldotest::pdfinfo("people.pdf", "Page size"), c.page);
  }
}

// SIGTERM or SIGINT while a batch run writes its export cancels the run as its Cancel button
// would: the program ends by itself with a failure and the reason on stderr, and the file
// that was there stays as it was.
TEST(CommandLine, ASignalCancelsABatchRunAndLeavesTheOldExport) {
  wrtpeople("people.kdf", {.rows = 60000});
  for (int sig : {SIGTERM, SIGINT}) {
    std::ofstream("people.txt") << "old";
    auto run = kaldotest::startprog({"/T", "people.txt", "people.kdf"}, nodisplay, {.seconds = 60});
    // The run is under way once its export is being written beside its file.
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      writing = !hidden().empty();
      if (!writing) usleep(10000);
    }
    ASSERT_TRUE(writing) << strsignal(sig);
    kill(run.pid, sig);
    auto r = kaldotest::waitprog(run);
    EXPECT_EQ(r.code, EXIT_FAIL) << strsignal(sig) << ": " << r.err;
    EXPECT_NE(r.err.find(std::string("kaldorun: ") + strsignal(sig) + ": the run is cancelled and the program ends"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(kaldotest::slurp("people.txt"), "old") << strsignal(sig);
    EXPECT_EQ(hidden(), std::vector<std::string>{}) << strsignal(sig);
  }
}

// Out of memory at any allocation of a batch text export (/A n), one run for each n: the run
// either writes the exact text and exits 0, or exits 1 with its reason on stderr and the
// file that was there as it was. No run says it succeeded with a file short of rows, texts
// or pages, and no failed one leaves a file that looks complete.
TEST(CommandLine, WithEachAllocationFailingABatchExportIsExactOrFailsWithItsReason) {
  wrtpeople();
  std::string dir = std::filesystem::current_path().string();
  const std::string want = "Ann lives in Salem\r\nBob lives in Boston\r\n";
  std::vector<std::string> args = {"/T", dir + "/people.txt", dir + "/people.kdf"};
  // How many allocations a whole run makes: the engine's trace line at the run's end counts
  // them; a few more come after it.
  std::vector<std::string> traced = {"/D", "E"};
  traced.insert(traced.end(), args.begin(), args.end());
  ASSERT_EQ(spawnprog(traced, nodisplay).code, EXIT_OK);
  long used = 0;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".log") {
      std::string log = readfile(e.path().string());
      if (size_t at = log.rfind("mal="); at != std::string::npos) used = std::atol(log.c_str() + at + 4);
    }
  ASSERT_GT(used, 100);
  kaldotest::procrun last;
  kaldotest::allocsweep s;
  s.total = used + 50;
  s.run = [&](long n) {
    std::ofstream(dir + "/people.txt") << "old";
    std::vector<std::string> a = {"/A", std::to_string(n)};
    a.insert(a.end(), args.begin(), args.end());
    last = spawnprog(a, nodisplay);
    return last.code;
  };
  s.check = [&](long, int code) -> std::string {
    std::string got = readfile(dir + "/people.txt");
    if (code == EXIT_OK) return got == want ? "" : "exit 0 with " + std::to_string(got.size()) + " bytes written";
    if (code != EXIT_FAIL) return "exit code " + std::to_string(code);
    if (last.err.find_first_not_of(" \n") == std::string::npos) return "exit 1 with nothing on stderr";
    return got == "old" ? "" : "exit 1, and the file was written over";
  };
  kaldotest::sweepres r = kaldotest::runsweep(s);
  EXPECT_EQ(r.faults, std::vector<std::string>{});
}

// A command line that names a file the program cannot use as given (a name longer than a
// path may be, one with characters the program cannot keep exactly) or gives more parameter
// values than their count holds is refused before anything is opened or written: the
// reason on stderr, exit code 1, and no other file's name stands in for the one given.
TEST(CommandLine, ANameOrValuesTheProgramCannotTakeRefuseTheCommandLine) {
  wrtpeople();
  std::filesystem::copy_file("people.kdf", "??.kdf");
  std::filesystem::copy_file("people.kdf", "?.kdf");
  const std::string toolong = "A file name of the command line is longer than 4095 bytes; the command line is refused.";
  std::vector<std::string> many = {"/X"};
  for (int i = 0; i < 65536; ++i) many.push_back("v");
  many.insert(many.end(), {"/T", "out.txt", "people.kdf"});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"a long export name", {"/T", std::string(5000, 'a') + ".txt", "people.kdf"}, toolong},
      {"a long report name", {"/T", "out.txt", std::string(100000, 'b') + ".kdf"}, toolong},
      {"a long name in an options file", {"/F", "opts.txt", "people.kdf"}, toolong},
      {"an export name outside Windows-1252",
       {"/T", "\xE6\xBC\xA2\xE5\xAD\x97.txt", "people.kdf"},
       "The file name ??.txt holds characters that this program cannot keep exactly; the command line is refused."},
      {"a report name outside Windows-1252",
       {"/T", "out.txt", "\xE6\xBC\xA2\xE5\xAD\x97.kdf"},
       "The file name ??.kdf holds characters that this program cannot keep exactly; the command line is refused."},
      {"a report name that is no UTF-8",
       {"/T", "out.txt", "\xFF.kdf"},
       "The file name ?.kdf holds characters that this program cannot keep exactly; the command line is refused."},
      {"65536 parameter values", many,
       "More than 65535 parameter values were given (/X); the command line is refused."},
  };
  std::ofstream("opts.txt") << "/T " << std::string(4096, 'c') << "\n";
  for (const Case& c : cases) {
    auto r = spawnprog(c.args, nodisplay);
    EXPECT_EQ(r.code, EXIT_FAIL) << c.what;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.what;
    for (const char* made : {"out.txt", "??.txt"}) EXPECT_FALSE(std::filesystem::exists(made)) << c.what;
  }
  // With a display the box says it, and the batch run fails all the same.
  auto r = runprog({"/T", "out.txt", "\xE6\xBC\xA2\xE5\xAD\x97.kdf"}, [](appctx*, HWND) {});
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.code, EXIT_FAIL);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], cases[4].err);
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
}

namespace {

std::vector<std::string> gprvevents;
std::vector<uint16_t> gprvpages;  // the page shown when each notification came
int32_t prvntf(uint16_t type, intptr_t, const char* text, uint16_t) {
  gprvevents.push_back(std::string(type == 1 ? "error: " : "") + text);
  rptses* s = getappctx()->wnd.actses;
  gprvpages.push_back(s && s->run ? s->run->pagcnt : 0);
  return 1;
}

}  // namespace

// /V previews page by page: the preview holds on page 1 until Next Page (Ctrl+PgDn, command
// 850 through the frame), and closing it while it waits ends the run as failed.
TEST(CommandLine, ThePreviewHoldsOnEachPageAndClosingItWhileItWaitsFailsTheRun) {
  wrtpeople("people.kdf", {.rows = 200});  // four pages and more
  gprvevents.clear();
  gprvpages.clear();
  uint16_t held = 0, after = 0;
  auto r = runprog({"/V", "people.kdf"}, [&](appctx* app, HWND frame) {
    app->ntfcbk = prvntf;
    rptses* s = app->wnd.actses;
    ASSERT_TRUE(s && s->run);
    for (int i = 0; i < 20; ++i) pump();
    held = s->run->pagcnt;
    ASSERT_TRUE(s->run->sts & RST_OUT) << "waiting for the user";
    HWND pv = s->run->prvwnd;
    ASSERT_TRUE(IsWindow(pv));
    SendMessage(frame, WM_COMMAND, 850, 0);
    EXPECT_FALSE(s->run->sts & RST_OUT) << "the page wait ended";
    after = s->run->pagcnt;
    PostMessage(pv, WM_CLOSE, 0, 0);
    // The frame's own close during the run only cancels it and closes the windows after it;
    // the program ends when the frame is closed again once the run is over.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT id, DWORD) {
      appctx* a = getappctx();
      if (a->wnd.appflg & APF_RUN) return;
      KillTimer(nullptr, id);
      PostMessage(a->wnd.frmwnd, WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(held, 1) << "page 1 shown and held";
  EXPECT_EQ(after, 1) << "page 2 comes once the wait has ended";
  auto err = std::find(gprvevents.begin(), gprvevents.end(), "Report.Complete.Error");
  ASSERT_NE(err, gprvevents.end());
  EXPECT_EQ(gprvpages[size_t(err - gprvevents.begin())], 2) << "closed while page 2 waited";
  EXPECT_EQ(std::count(gprvevents.begin(), gprvevents.end(), "Report.Complete"), 0);
}
