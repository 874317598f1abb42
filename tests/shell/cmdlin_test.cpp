// The command line and the options file.
#include "shell/cmdlin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/winlog.h"
#include "base/winutl3.h"
#include "support/testapp.h"
#include "win16/dc.h"
#include "win16/gmem.h"
#include "win16/printer.h"
#include "win16/program.h"

namespace {

struct parsed {
  uint16_t flg = 0;
  std::string file, cmdfil;
  std::vector<std::string> xargs;
  int32_t alcnum = 0;
  uint16_t alcrep = 0;
  uint16_t trc = 0;
  int16_t stay = 0;
  int16_t paper = 0;  // the paper size of the session's printer settings, 0 without them
};

parsed parse(kaldotest::TestApp& t, const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"kaldorun"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  win::SetProgramArgs(int(argv.size()), argv.data());
  appctx* app = t.app();
  prscmdlin(app);
  parsed p;
  p.flg = app->cmdflg;
  p.alcnum = app->alcnum;
  p.alcrep = app->alcrep;
  app->alcnum = 0, app->alcrep = 0;  // no allocation fails in the rest of the test
  p.trc = trcflg;
  p.stay = app->stycnt;
  if (t.ses()->rptfil) p.file = t.ses()->rptfil;
  if (app->cmdfil) p.cmdfil = app->cmdfil;
  for (uint16_t k = 0; k < app->xargcnt; ++k) p.xargs.push_back(app->xarglst[k]);
  fresiz(app, t.ses()->rptfil);
  t.ses()->rptfil = nullptr;
  frexarg(app);
  if (app->stydc) win::DeleteDC(app->stydc);
  if (win::HGLOBAL h = t.ses()->hdevmod) {
    p.paper = static_cast<const win::DEVMODE*>(win::GlobalLock(h))->dmPaperSize;
    win::GlobalUnlock(h);
    win::GlobalFree(h);  // made by the printer switches
  }
  if (app->hdevmod) win::GlobalFree(app->hdevmod);
  app->hdevmod = t.ses()->hdevmod = nullptr;
  return p;
}

}  // namespace

TEST(Cmdlin, SwitchesFilesAndParameterValues) {
  struct Case {
    std::vector<std::string> args;
    uint16_t flg;
    std::string file, cmdfil;
    std::vector<std::string> xargs;
    int16_t stay;
  };
  const Case cases[] = {
      {{"/X", "a", "b", "/V", "c"}, CMF_FILE | CMF_VIEW, "c", "", {"a", "b"}, 0},
      {{"/M", "m.mcr", "r.kdf", "/P"}, CMF_MACRO, "", "m.mcr", {}, 0},   // /M ends the parsing
      {{"r.kdf", "/M", "m.mcr"}, CMF_MACRO, "r.kdf", "m.mcr", {}, 0},    // and drops the report
      {{"/P", "2", "r.kdf"}, CMF_PRINT | CMF_FILE, "r.kdf", "", {}, 1},  // stays open after the print
      {{"/P", "1", "r.kdf"}, CMF_PRINT | CMF_FILE, "r.kdf", "", {}, 0},
      {{"/P", "0", "r.kdf"}, CMF_PRINT | CMF_FILE, "r.kdf", "", {}, -1},
      {{"/P", "r.kdf"}, CMF_PRINT | CMF_FILE, "r.kdf", "", {}, 0},  // not a digit: the report
      {{"-q"}, CMF_QUIET, "", "", {}, 0},
      {{"/QL"}, CMF_QL, "", "", {}, 0},  // not quiet
      {{"/R", "out.rtf", "/T", "o.txt", "r.kdf"}, CMF_RTF | CMF_TEXT | CMF_FILE, "r.kdf", "o.txt", {}, 0},
      {{"a.kdf", "b.kdf"}, CMF_FILE, "b.kdf", "", {}, 0},  // the last one wins
      {{"/Z"}, 0, "", "", {}, 0},                          // no value: ignored
      {{"/R"}, 0, "", "", {}, 0},
      {{"/I", "Printer", "/O", "1", "/S", "2", "r.kdf"}, CMF_FILE, "r.kdf", "", {}, 0},
      {{"/K", "/X", "v", "-9"}, 0, "", "", {"v"}, 0},  // unknown letters: nothing
      // A slash starts a switch only as a slash and one letter, or /QL: a longer argument
      // is a path; a dash always starts a switch.
      {{"/home/ann/sales.kdf"}, CMF_FILE, "/home/ann/sales.kdf", "", {}, 0},
      {{"/P", "/srv/r.kdf"}, CMF_PRINT | CMF_FILE, "/srv/r.kdf", "", {}, 0},
      {{"/T", "/tmp/o.txt", "/r.kdf"}, CMF_TEXT | CMF_FILE, "/r.kdf", "/tmp/o.txt", {}, 0},
      {{"/ql", "/Qx", "-QL"}, CMF_QL | CMF_FILE, "/Qx", "", {}, 0},
      {{"/X", "/v1", "/", "-Vx", "/9"}, CMF_VIEW | CMF_FILE, "/9", "", {"/v1", "/"}, 0},
      {{"-print", "r.kdf"}, CMF_PRINT | CMF_FILE, "r.kdf", "", {}, 0},  // the rest of a dash switch is not read
      // /P takes a count only when the whole next argument is one digit.
      {{"/P", "2024.kdf"}, CMF_PRINT | CMF_FILE, "2024.kdf", "", {}, 0},
      {{"/P", "3"}, CMF_PRINT, "", "", {}, 2},
  };
  for (const Case& c : cases) {
    kaldotest::TestApp t;
    SCOPED_TRACE(testing::Message() << "argument " << c.args[0] << " (" << c.args.size() << ")");
    parsed p = parse(t, c.args);
    EXPECT_EQ(p.flg, c.flg);
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.cmdfil, c.cmdfil);
    EXPECT_EQ(p.xargs, c.xargs);
    EXPECT_EQ(p.stay, c.stay);
  }
}

TEST(Cmdlin, DiagnosticSwitches) {
  kaldotest::TestApp t;
  parsed p = parse(t, {"/A", "12", "/N", "/D", "ey"});
  EXPECT_EQ(p.alcnum, 12);
  EXPECT_EQ(p.alcrep, 1);
  EXPECT_EQ(p.trc, TRC_E | TRC_Y);
  kaldotest::TestApp u;
  p = parse(u, {"/A", "many"});  // text that is not a number gives 0
  EXPECT_EQ(p.alcnum, 0);
  // The printer switches act on the first session at once: /Z sets a paper size the printer
  // lists and leaves one it does not.
  kaldotest::TestApp v;
  EXPECT_EQ(parse(v, {"/Z", "9"}).paper, 9);  // A4
  kaldotest::TestApp x;
  EXPECT_NE(parse(x, {"/Z", "4711"}).paper, 4711);
}

TEST(Cmdlin, TheOptionsFileSetsWhatItMayAndCannotNameTheReport) {
  {
    std::ofstream f("opts.txt");
    f << "/D p\r\n/X\r\nv1\nv 2\n/srv/v3 x\n/R /tmp/out.rtf\nr.kdf\n-v\n/Q\n/T\n/A 5\n/Vx\n";
  }
  kaldotest::TestApp t;
  appctx* app = t.app();
  parsed p = parse(t, {"/F", "opts.txt", "x.kdf"});
  EXPECT_EQ(p.trc, TRC_P);
  // A line's first word is a switch by the command line's forms: "/srv/v3 x" is a value.
  EXPECT_EQ(p.xargs, (std::vector<std::string>{"v1", "v 2", "/srv/v3 x"}));
  EXPECT_EQ(p.flg, CMF_RTF | CMF_VIEW | CMF_QUIET | CMF_FILE);
  EXPECT_EQ(p.cmdfil, "/tmp/out.rtf");
  EXPECT_EQ(p.file, "x.kdf");  // from the command line only
  EXPECT_EQ(p.alcnum, 0);      // /A is not read from the file
  fresiz(app, app->cmdfil);
  EXPECT_TRUE(t.boxes().empty());
  // The command line's own forms do nothing in a file: /QL is /Q, /P has no count, /M and
  // /N are ignored.
  {
    std::ofstream f("opts.txt");
    f << "/QL\n/P 3\n/M m.mcr\n/N\n";
  }
  kaldotest::TestApp w;
  p = parse(w, {"/F", "opts.txt"});
  EXPECT_EQ(p.flg, CMF_QUIET | CMF_PRINT);
  EXPECT_EQ(p.cmdfil, "");
  EXPECT_EQ(p.alcrep, 0);
  EXPECT_EQ(p.stay, 0);
  // A file that cannot be read is said, and the command line goes on.
  kaldotest::TestApp u;
  p = parse(u, {"/F", "missing.txt", "/V"});
  ASSERT_EQ(u.boxes().size(), 1u);
  EXPECT_EQ(u.boxes()[0].text, "Unable to open file missing.txt.");
  EXPECT_EQ(p.flg, CMF_VIEW);
}

// The parameter values are counted in 16 bits, as they were: as many as that count holds
// come through in order, from the command line and from an options file alike (a file of
// under 32000 bytes: its values are one digit each), and one more refuses the command line.
TEST(Cmdlin, AsManyParameterValuesAsTheCountHolds) {
  const struct {
    size_t args, lines;
    bool refused;
  } cases[] = {{8192, 0, false},     {0, 8192, false}, {16380, 0, false},
               {60000, 5535, false}, {65536, 0, true}, {60000, 5536, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.args << " + " << c.lines);
    std::vector<std::string> args = {"/X"}, want;
    for (size_t i = 0; i < c.args; ++i) args.push_back("v" + std::to_string(i));
    want.assign(args.begin() + 1, args.end());
    {
      std::ofstream f("opts.txt");
      f << "/X\n";
      for (size_t i = 0; i < c.lines; ++i) {
        f << i % 10 << "\n";
        want.push_back(std::to_string(i % 10));
      }
    }
    args.insert(args.end(), {"/F", "opts.txt", "r.kdf"});
    kaldotest::TestApp t;
    parsed p = parse(t, args);
    EXPECT_EQ((p.flg & CMF_REFUSED) != 0, c.refused);
    if (c.refused) {
      ASSERT_EQ(t.boxes().size(), 1u);
      EXPECT_EQ(t.boxes()[0].text, "More than 65535 parameter values were given (/X); the command line is refused.");
    } else {
      EXPECT_TRUE(p.xargs == want);
      EXPECT_TRUE(t.boxes().empty());
    }
  }
}

// The check a copy makes before set-up says "batch run" exactly when the parser leaves a
// batch flag: /P, /R or /T with its file, on the command line or in the options file, or /M
// with its macro file.
TEST(Cmdlin, TheBatchCheckBeforeSetUpAgreesWithTheParser) {
  std::ofstream("text.opt", std::ios::binary) << "/X\r\nv1\r\n/T out.txt\r\n";
  std::ofstream("print.opt", std::ios::binary) << "/Q\n/p\n";
  std::ofstream("none.opt", std::ios::binary) << "/T\r\n/V\r\n/D x\r\n";
  const struct {
    std::vector<std::string> args;
    int bat;
  } cases[] = {
      {{"/T", "o.txt", "r.kdf"}, 1},
      {{"-p", "r.kdf"}, 1},
      {{"/F", "text.opt", "r.kdf"}, 1},
      {{"/F", "print.opt", "r.kdf"}, 1},
      {{"/F", "none.opt", "r.kdf"}, 0},  // /T without its file, and /V
      {{"/F", "missing.opt", "r.kdf"}, 0},
      {{"/T"}, 0},                 // no file: ignored
      {{"/P", "/M", "m.mcr"}, 1},  // /M drops the batch switches before it, and is one itself
      {{"/F", "text.opt", "/M", "m.mcr"}, 1},
      {{"/M"}, 0},  // no file: ignored
      {{"r.kdf"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : ""));
    kaldotest::TestApp t;
    parsed p = parse(t, c.args);
    if (c.args[0] == "/F") fresiz(t.app(), t.app()->cmdfil);  // a copy of the file's text
    EXPECT_EQ(cmdlinbat(), c.bat);
    EXPECT_EQ((p.flg & (CMF_PRINT | CMF_RTF | CMF_TEXT | CMF_MACRO)) != 0, c.bat != 0);
  }
}
