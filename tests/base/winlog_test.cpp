// The trace log: letters, opening on first use, buffering, reopening, the diagnostic commands.
#include "base/winlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/winmsg.h"
#include "document/docfix.h"
#include "support/files.h"
#include "support/testapp.h"

using kaldotest::TestApp;

namespace {

// The log as it stands on disk (what a crash would leave).
std::string ondisk() { return kaldotest::slurp("KALDOR0.log"); }

}  // namespace

TEST(TraceLog, LettersSetTheirBitsAndClearTheRest) {
  TestApp t;
  const struct {
    const char* letters;
    uint16_t before, after;
  } cases[] = {
      {"pe", 0, TRC_P | TRC_E}, {"Q", TRC_P, 0},  // no such letter, yet the earlier letters are gone
      {"PLEFSHXYO", 0, 0x01FF}, {"y-x 1", 0, TRC_Y | TRC_X},
      {"", 0x01FF, 0},          {nullptr, TRC_E, 0},
  };
  for (const auto& c : cases) {
    trcflg = c.before;
    settrcflg(t.app(), c.letters);
    EXPECT_EQ(trcflg, c.after) << (c.letters ? c.letters : "(null)");
  }
}

TEST(TraceLog, OpensOnFirstLineAndWritesEveryForm) {
  TestApp t;
  std::filesystem::remove("KALDOR0.log");
  EXPECT_FALSE(std::filesystem::exists("KALDOR0.log"));
  wrtlog(t.app(), "a");
  wrtlogln(t.app(), "b");
  EXPECT_EQ(wrtlogtxt(t.app(), nullptr), 1);
  wrtlognl(t.app());
  EXPECT_EQ(wrtlogf(t.app(), "%s=%d;", "row", 42), 1);
  EXPECT_EQ(wrtlogfs(t.app(), "%ld%%\n", 7L), 1);
  clslog(t.app());
  EXPECT_EQ(ondisk(), "ab\nNULL\nrow=42;7%\n");
}

TEST(TraceLog, UnbufferedOnlyWhenLettersAreSetAtOpening) {
  TestApp t;
  wrtlog(t.app(), "buffered");
  EXPECT_EQ(ondisk(), "");  // still in the stream's buffer
  clslog(t.app());
  EXPECT_EQ(ondisk(), "buffered");

  settrcflg(t.app(), "e");
  wrtlog(t.app(), "at once");
  EXPECT_EQ(ondisk(), "at once");  // reopened empty, and unbuffered
  clslog(t.app());
}

// The log is private and never written through a link a folder holds under its name. A
// run that asks for a free number (a batch run with no display) takes the lowest one no
// file or link has, and keeps it when the log is opened again.
TEST(TraceLog, NeverWritesThroughALinkAndAFreeNumberStaysTheRunsOwn) {
  namespace fs = std::filesystem;
  TestApp t;
  std::ofstream("other.txt") << "keep";
  fs::remove("KALDOR0.log");
  fs::create_symlink("other.txt", "KALDOR0.log");
  wrtlog(t.app(), "line");
  clslog(t.app());
  EXPECT_EQ(kaldotest::slurp("other.txt"), "keep");
  fs::remove("KALDOR0.log");

  std::ofstream("KALDOR0.log") << "another run's";
  fs::create_symlink("nowhere.txt", "KALDOR1.log");  // even a dangling link counts as taken
  fs::remove("KALDOR2.log");
  t.app()->trcfre = 1;
  wrtlog(t.app(), "first");
  clslog(t.app());
  EXPECT_EQ(t.app()->trclognum, 2);
  wrtlog(t.app(), "second");  // reopened: its own file, emptied
  clslog(t.app());
  EXPECT_EQ(kaldotest::slurp("KALDOR2.log"), "second");
  EXPECT_EQ(kaldotest::slurp("KALDOR0.log"), "another run's");
  EXPECT_FALSE(fs::exists("nowhere.txt"));
  EXPECT_FALSE(fs::exists("KALDOR3.log"));
  EXPECT_EQ(fs::status("KALDOR2.log").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  for (const char* f : {"KALDOR0.log", "KALDOR1.log", "KALDOR2.log"}) fs::remove(f);
  t.app()->trclognum = 0;
}

// However long a run loops, its log stops at 16 MB with a last line that says so; a log
// opened again starts over.
TEST(TraceLog, StopsAt16MBWithALineSayingSo) {
  TestApp t;
  const std::string line(999, 'x');
  for (int i = 0; i < 17 * 1024; ++i) {
    wrtlog(t.app(), line.c_str());  // a line in two pieces: the cut may fall inside it
    wrtlognl(t.app());
  }
  clslog(t.app());
  std::string log = ondisk();
  EXPECT_LE(log.size(), TRCLOGMAX);
  EXPECT_GT(log.size(), TRCLOGMAX - 1000);
  const std::string last = "\n*** The trace log stops here: it reached 16 MB. ***\n";
  ASSERT_GT(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  EXPECT_EQ(log.find('*'), log.size() - last.size() + 1) << "nothing after the cut";
  wrtlog(t.app(), "again");
  clslog(t.app());
  EXPECT_EQ(ondisk(), "again");
}

TEST(TraceLog, LoggedMessageCreatesTheLogWhateverTheLetters) {
  TestApp t;
  t.app()->cmdflg |= CMF_QUIET;
  dspmsglog(t.app(), MSG_EXCL, nullptr, S_NOTIMP, "two\nlines");
  clslog(t.app());
  EXPECT_EQ(ondisk(), "The two\nlines feature has not been implemented yet.\n");
}

TEST(TraceLog, DiagnosticCommands) {
  TestApp t;
  rundbgcmd(t.app(), DBGCMD_TRCON);
  EXPECT_EQ(trcflg, TRC_P | TRC_E | TRC_F | TRC_X | TRC_Y | TRC_S);
  EXPECT_TRUE(std::filesystem::exists("DATABASE.TRC")) << "the database library's trace opens too";
  rundbgcmd(t.app(), DBGCMD_TRCOFF);
  EXPECT_EQ(trcflg, 0);
  std::filesystem::remove("DATABASE.TRC");
  rundbgcmd(t.app(), DBGCMD_DBTRC);  // the database trace alone
  EXPECT_TRUE(std::filesystem::exists("DATABASE.TRC"));
  EXPECT_EQ(trcflg, 0);
  rundbgcmd(t.app(), DBGCMD_TRCOFF);

  rundbgcmd(t.app(), DBGCMD_QUIET);
  EXPECT_TRUE(t.app()->cmdflg & CMF_QUIET);
  rundbgcmd(t.app(), DBGCMD_QUIET);
  EXPECT_FALSE(t.app()->cmdflg & CMF_QUIET);

  // Closing the log: the next line starts a new, empty one.
  wrtlog(t.app(), "old");
  rundbgcmd(t.app(), DBGCMD_CLSLOG);
  EXPECT_EQ(t.app()->trclog, nullptr);
  wrtlog(t.app(), "new");
  clslog(t.app());
  EXPECT_EQ(ondisk(), "new");

  uint16_t flags = t.app()->cmdflg;
  rundbgcmd(t.app(), 1006);
  rundbgcmd(t.app(), 2000);
  EXPECT_EQ(t.app()->cmdflg, flags);
  EXPECT_EQ(trcflg, 0);
}

class TraceDump : public kaldotest::DocTest {};

TEST_F(TraceDump, FirstCommandDumpsTheEditedTextObject) {
  usefonts();
  // Without an edited section the dump says so.
  rundbgcmd(app(), DBGCMD_DMPTXT);
  docobj* sct = newsection(SCT_GHD, 1);
  ASSERT_TRUE(sct);
  type("Total");
  rundbgcmd(app(), DBGCMD_DMPTXT);
  clslog(app());
  std::string log = ondisk();
  EXPECT_EQ(log.rfind("Null text object\n", 0), 0u) << log;
  char head[64];
  std::snprintf(head, sizeof head, "Dump txtobj @%p:", static_cast<void*>(gettxtobj(app(), sct)));
  EXPECT_NE(log.find(head), std::string::npos) << log;
  EXPECT_NE(log.find("buf Total"), std::string::npos) << log;
}
