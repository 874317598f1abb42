// Saving a report: the file takes the written report's place only after a complete write,
// the backup copy, the stamps, the recent files and the event.
#include "shell/winfil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/winini.h"
#include "document/docfix.h"
#include "document/rptfix.h"
#include "document/winsav.h"
#include "shell/windde.h"
#include "support/files.h"
#include "support/procrun.h"
#include "support/runprog.h"
#include "engine/engbkt.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "support/filedlg.h"
#include "win16/window.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> gevents;
int32_t recevt(uint16_t type, intptr_t, const char* text, uint16_t) {
  if (type == NTF_EVT) gevents.emplace_back(text);
  return 1;
}

class SavTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    rptses* s = ses();
    s->app = app();
    app()->wnd.actses = s;
    std::strcpy(app()->fnttbl[1].reqfac, "Arial");
    app()->fnttbl[1].pts = 10;
    app()->fntcnt = 2;
    s->prmnam = dupstr(app(), "_parameter");
    docobj* b = mksct(SCT_BDY);
    addpgh(b, {"Hello"})->fstblk->fntidx = 1;
    dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    app()->ntfcbk = recevt;
    gevents.clear();
  }
  void TearDown() override {
    fresiz(app(), ses()->prmnam);
    fresiz(app(), ses()->lsteditor);
    ses()->prmnam = ses()->lsteditor = nullptr;
    for (char*& r : app()->rcnfil) {
      fresiz(app(), r);
      r = nullptr;
    }
    app()->ntfcbk = nullptr;
    DocTest::TearDown();
  }
  // What a complete write of the report gives, stamps as they are now.
  std::string written() {
    frememout(app());
    EXPECT_TRUE(wrtrpthdr(app(), WRTMEM, 1));
    wrtrptvbl(app(), WRTMEM);
    wrtqrylst(app(), WRTMEM);
    for (docobj* s = ses()->sctpar->chd; s; s = s->nxt) {
      wrtscthdr(app(), WRTMEM, s);
      wrtsctcnt(app(), WRTMEM, s, 0, 1, 1, 1, nullptr);
    }
    wrtrptend(app(), WRTMEM);
    frewrtfnt(app());
    auto* p = static_cast<const char*>(win::GlobalLock(app()->mem.hdl));
    std::string s(p, app()->mem.usd);
    win::GlobalUnlock(app()->mem.hdl);
    frememout(app());
    return s;
  }
  // The names in the folder.
  std::vector<std::string> names() {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  fs::path dir_;
};

TEST_F(SavTest, SaveWritesTheReportStampsItAndTellsTheClient) {
  std::string file = (dir_ / "sales.kdf").string();
  ses()->rptflg |= RSF_CHANGED;
  ASSERT_EQ(savrpt(file.c_str(), ses()), 1);
  EXPECT_EQ(slurp(file), written());
  EXPECT_EQ(names(), (std::vector<std::string>{"sales.kdf"}));  // no temporary file left
  EXPECT_FALSE(ses()->rptflg & RSF_CHANGED);
  EXPECT_NE(ses()->revstp.yea, 0);
  EXPECT_EQ(ses()->crtstp.yea, ses()->revstp.yea);  // a report never saved takes both
  ASSERT_NE(ses()->lsteditor, nullptr);
  EXPECT_EQ(gevents, (std::vector<std::string>{"File.Save;" + file}));
  ASSERT_NE(app()->rcnfil[0], nullptr);
  EXPECT_STREQ(app()->rcnfil[0], file.c_str());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(SavTest, BackupFilesKeepsTheOldFileUnderTheBakName) {
  app()->appopt |= APO_BACKUP;
  std::ofstream(dir_ / "sales.kdf") << "old report";
  std::ofstream(dir_ / "sales.bak") << "older backup";
  std::string file = (dir_ / "sales.kdf").string();
  ASSERT_EQ(savrpt(file.c_str(), ses()), 1);
  EXPECT_EQ(slurp(dir_ / "sales.bak"), "old report");
  EXPECT_EQ(slurp(file), written());
  // A name without an extension gets ".bak" appended; no old file, no backup.
  std::string bare = (dir_ / "plain").string();
  ASSERT_EQ(savrpt(bare.c_str(), ses()), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"plain", "sales.bak", "sales.kdf"}));
  ASSERT_EQ(savrpt(bare.c_str(), ses()), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"plain", "plain.bak", "sales.bak", "sales.kdf"}));
}

TEST_F(SavTest, AFailedWriteLeavesTheOldFileAsItWas) {
  app()->appopt |= APO_BACKUP;
  std::string file = (dir_ / "sales.kdf").string();
  std::ofstream(file) << "the only copy";
  // Files may grow to 64 bytes only: the write of the report fails part way.
  rlimit lim;
  ::getrlimit(RLIMIT_FSIZE, &lim);
  rlimit small = lim;
  small.rlim_cur = 64;
  auto oldsig = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  int r = savrpt(file.c_str(), ses());
  ::setrlimit(RLIMIT_FSIZE, &lim);
  ::signal(SIGXFSZ, oldsig);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(slurp(file), "the only copy");
  EXPECT_EQ(names(), (std::vector<std::string>{"sales.kdf"}));  // neither backup nor leftover
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, "An error occurred writing output to a file.");
  EXPECT_TRUE(gevents.empty());

  boxes().clear();
  std::string nowhere = (dir_ / "missing" / "x.kdf").string();
  EXPECT_EQ(savrpt(nowhere.c_str(), ses()), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Unable to open file " + nowhere + ".");
}

// A disk that fills while the report is written: a tmpfs of 16 KB over the test's folder, in
// a mount namespace of the test's own (the test program runs this test again under
// `unshare --mount`, so the mount is gone with it). The old report stays whole, the save
// fails and the report is still marked changed; a Save As fails the same way and leaves
// the report its name.
TEST_F(SavTest, AFullDiskLeavesTheOldFileWhole) {
  const std::string name = "SavTest.AFullDiskLeavesTheOldFileWhole";
  if (!std::getenv("KALDO_FULLDISK")) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    proc p = startproc("/usr/bin/unshare", {"--mount", "--propagation", "private", self, "--gtest_filter=" + name},
                       {"KALDO_FULLDISK=1"}, "fulldisk");
    int code = waitproc(p, 60);
    std::string out = slurp(p.out), err = slurp(p.err);
    if (size_t at = err.find("full disk: "); at != std::string::npos)
      GTEST_SKIP() << err.substr(at, err.find('\n', at) - at);
    if (out.find("[ RUN      ] " + name) == std::string::npos)
      GTEST_SKIP() << "no mount namespace of the test's own: " << err;
    EXPECT_EQ(code, 0) << out << err;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out << err;
    return;
  }
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0) {
    std::fprintf(stderr, "full disk: cannot mount a tmpfs: %s\n", std::strerror(errno));
    GTEST_SKIP();
  }
  std::string file = (dir_ / "sales.kdf").string();
  std::ofstream(file) << "the only copy";
  // A report larger than the disk.
  docobj* b = ses()->docroot->chd;  // the body
  std::string line(200, 'x');
  for (int i = 0; i < 200; ++i) addpgh(b, {line.c_str()})->fstblk->fntidx = 1;
  ses()->rptflg |= RSF_CHANGED;
  EXPECT_EQ(savrpt(file.c_str(), ses()), 0);
  EXPECT_EQ(slurp(file), "the only copy");
  EXPECT_EQ(names(), (std::vector<std::string>{"sales.kdf"}));
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, "An error occurred writing output to a file.");
  EXPECT_TRUE(gevents.empty());
  EXPECT_EQ(app()->rcnfil[0], nullptr);
  // Save As to a new name on the full disk: the report keeps its name, the window its title.
  ses()->rptfil = dupstr(app(), file.c_str());
  {
    FileDialogs files([&](win::HWND) { return (dir_ / "new.kdf").string(); });
    EXPECT_EQ(savasdlg(ses(), 103), nullptr);
  }
  EXPECT_STREQ(ses()->rptfil, file.c_str());
  EXPECT_EQ(names(), (std::vector<std::string>{"sales.kdf"}));
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  fresiz(app(), ses()->rptfil);
  ses()->rptfil = nullptr;
  ::umount2(dir_.c_str(), MNT_DETACH);
}

// A file opened again moves to the top; names that differ in case are two files.
TEST_F(SavTest, RecentFilesMoveToTheTopAndDropTheOldest) {
  for (const char* f : {"a.kdf", "b.kdf", "c.kdf", "d.kdf", "b.kdf", "B.KDF", "e.kdf"}) addrcnfil(app(), f);
  std::vector<std::string> got;
  for (char* r : app()->rcnfil) got.emplace_back(r ? r : "");
  EXPECT_EQ(got, (std::vector<std::string>{"e.kdf", "B.KDF", "b.kdf", "d.kdf"}));
  char buf[64];
  getinistr(app(), "File2", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "B.KDF");
}

// Every report file of the reader's fixtures survives a save: read back, the document is
// the one that was saved, and a second write gives the same bytes (locked files too).
class RoundTrip : public RptFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTrip, ASavedReportReadsBackAndWritesTheSameBytes) {
  const char* name = GetParam();
  ASSERT_EQ(readfix(name), 1);
  bool locked = (app()->wnd.appflg & APF_LOCKED) != 0;
  std::string first = (fs::current_path() / ("first-" + std::string(name))).string();
  std::string second = (fs::current_path() / ("second-" + std::string(name))).string();
  ASSERT_EQ(savrpt(first.c_str(), ses()), 1);
  std::string saved = dump();  // with the stamps and editor the save gave it
  // The connection texts of a version-0 query are read from old files only; the format
  // has no word to write them.
  if (std::string(name) == "version0.kdf") {
    size_t at = saved.find(" lgn1=C:\\DATA lgn2=guest");
    ASSERT_NE(at, std::string::npos);
    saved.erase(at, std::strlen(" lgn1=C:\\DATA lgn2=guest"));
  }
  emptydoc();
  ASSERT_EQ(lodrptfil(first.c_str(), ses(), 0, 0), 1);
  EXPECT_EQ(dump(), saved);
  EXPECT_EQ((app()->wnd.appflg & APF_LOCKED) != 0, locked);
  // The second write goes through the same writers without stamping the report again.
  int fd = ::open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  rptses* act = app()->wnd.actses;
  app()->wnd.actses = ses();
  EXPECT_EQ(wrtrpt(app(), fd, ses()), 1);
  app()->wnd.actses = act;
  frewrtfnt(app());
  ::close(fd);
  std::string a = slurp(first), b = slurp(second);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b) << "the second write differs";
  if (locked) {
    EXPECT_NE(a.substr(0, 5), "{\\rtf") << "a locked report is saved locked";
  }
  if (!HasFailure()) {  // kept for a look otherwise
    ::unlink(first.c_str());
    ::unlink(second.c_str());
  }
  for (char*& r : app()->rcnfil) {
    fresiz(app(), r);
    r = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip,
                         ::testing::Values("crosstab.kdf", "graphics.kdf", "locked.kdf", "macros.kdf", "queries.kdf",
                                           "sections.kdf", "subreport.kdf", "tables.kdf", "text_fields.kdf",
                                           "variables.kdf", "version0.kdf"),
                         [](const auto& i) {
                           std::string n = i.param;
                           return n.substr(0, n.find('.'));
                         });

// Without a name the Open dialog asks for the report, in the folder of the last one opened;
// cancelled, nothing opens.
TEST(OpenReport, WithoutANameTheOpenDialogAsksForTheFile) {
  const std::string dir = KALDO_SOURCE_DIR "/tests/fixtures/kdf";
  const std::string path = dir + "/sections.kdf";
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    struct {
      std::string title, dir;
      unsigned hlp = 0;
    } seen;
    std::string answer;
    FileDialogs files([&](win::HWND dlg) {
      seen.title = FileDialogs::caption(dlg);
      seen.dir = win::filedlgfolder(dlg);
      seen.hlp = app->hlpid;
      return answer;
    });
    EXPECT_EQ(opnrptfil(app, nullptr, 1, 0), 0);
    EXPECT_EQ(win::GetWindow(app->wnd.mdiclt, win::GW_CHILD), nullptr);
    EXPECT_EQ(seen.title, "Open report definition");
    EXPECT_EQ(seen.hlp, 101u);
    answer = path;
    ASSERT_EQ(opnrptfil(app, nullptr, 1, 0), 1);
    rptses* ses = app->wnd.actses;
    EXPECT_STREQ(ses->rptfil, path.c_str());
    char title[64] = {};
    win::GetWindowText(ses->rptwnd, title, sizeof title);
    EXPECT_STREQ(title, "sections.kdf");
    answer.clear();
    EXPECT_EQ(opnrptfil(app, nullptr, 1, 0), 0);
    EXPECT_EQ(seen.dir, dir) << "the next Open starts where the last report was";
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

// A report opened from the bucket-table source dialog joins the dialog's list of reports,
// selected, with its bucket-table fields (none here, so OK stays disabled).
TEST(OpenReport, FromTheBucketTableSourceDialogTheNewReportJoinsItsLists) {
  const std::string dir = KALDO_SOURCE_DIR "/tests/fixtures/kdf/";
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    ASSERT_EQ(opnrptfil(app, (dir + "sections.kdf").c_str(), 1, 0), 1);
    colrptses(app);
    win::HWND dlg = win::CreateDialogParam(app->hinst, "BKTSRC", frame, bktsrcprc, 0);
    ASSERT_TRUE(dlg);
    auto items = [&] {
      std::vector<std::string> v;
      for (int i = 0; i < win::SendDlgItemMessage(dlg, 532, win::LB_GETCOUNT, 0, 0); ++i) {
        char buf[64] = {};
        win::SendDlgItemMessage(dlg, 532, win::LB_GETTEXT, i, reinterpret_cast<win::LPARAM>(buf));
        v.push_back(buf);
      }
      return v;
    };
    EXPECT_EQ(items(), std::vector<std::string>{"sections.kdf"});
    {
      FileDialogs files([&](win::HWND) { return dir + "graphics.kdf"; });
      win::SendMessage(dlg, win::WM_COMMAND, 531, 0);
    }
    EXPECT_EQ(items(), (std::vector<std::string>{"sections.kdf", "graphics.kdf"}));
    EXPECT_EQ(win::SendDlgItemMessage(dlg, 532, win::LB_GETCURSEL, 0, 0), 1) << "the new report is selected";
    EXPECT_EQ(win::SendDlgItemMessage(dlg, 533, win::LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(dlg, win::IDOK)));
    EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, win::IDOK));
    win::DestroyWindow(dlg);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

}  // namespace
}  // namespace kaldotest
