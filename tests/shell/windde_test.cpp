// The DDE server: the memory output block (appends with a zero behind them, growth in
// 4096-byte steps, dropping and handing the block over); the topics, items and page runs,
// the connect rules and the waits of watched sections, with clients talking to the running
// program over its socket.
#include "shell/windde.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/winlog.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "output/bckrun.h"
#include "shell/winmdi.h"
#include "win16/message.h"
#include "win16/window.h"
#include "ddecli.h"
#include "support/ddesrv.h"
#include "support/files.h"
#include "support/home.h"
#include "support/pdf.h"
#include "support/procrun.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

TEST(MemOut, AppendsGrowInStepsAndAZeroFollowsTheBytes) {
  TestApp t;
  appctx* app = t.app();
  EXPECT_EQ(wrtmemout(app, "abc", 3), 3u);
  EXPECT_EQ(app->mem.siz, 4096u);
  EXPECT_EQ(app->mem.stp, 1);
  std::string chunk(3000, 'x');
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);  // 6003 bytes and the zero: two steps
  EXPECT_EQ(app->mem.stp, 2);
  EXPECT_EQ(app->mem.siz, 8192u);
  EXPECT_EQ(app->mem.usd, 6003u);
  EXPECT_EQ(app->mem.fre, 8192u - 6003u);
  auto* p = static_cast<const char*>(win::GlobalLock(app->mem.hdl));
  EXPECT_EQ(std::string(p, 3), "abc");
  EXPECT_EQ(p[6003], 0);
  win::GlobalUnlock(app->mem.hdl);
  win::HGLOBAL h = tkememout(app);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(app->mem.hdl, nullptr);
  EXPECT_EQ(app->mem.usd, 0u);
  win::GlobalFree(h);

  // A block that cannot grow is dropped and the write fails.
  EXPECT_EQ(wrtmemout(app, "abc", 3), 3u);
  win::setglobalfail(0);
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);  // fits the first step
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 0u);
  win::setglobalfail(-1);
  EXPECT_EQ(app->mem.hdl, nullptr);
  EXPECT_EQ(app->mem.siz, 0u);
  frememout(app);
}

}  // namespace
}  // namespace kaldotest

// ---- the server inside the running program, its clients in threads of their own ----

namespace kaldotest {
namespace {

using kaldodde::ddecli;
using win::DdeFrame;

const std::string TXT = "CF_TEXT", RTF = "Rich Text Format";

std::string sock() { return kaldodde::sockpath("KALDORUN"); }

// A conversation on the topic, opened by a client thread while the program serves.
void talk(const std::string& topic, const std::function<void(ddecli&)>& body) {
  EXPECT_TRUE(withclient([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KALDORUN", topic));
    body(c);
  }));
}

// The data of a request, or "(none)".
std::string ask(ddecli& c, const std::string& item, const std::string& fmt) {
  DdeFrame a;
  if (!c.ask(win::DDEOP_REQUEST, {item, fmt}, &a, 30000)) return "(gone)";
  return a.op == win::DDEOP_DATA ? a.str[1] : "(none)";
}

int exec(ddecli& c, const std::string& text, std::vector<std::string>* pushes = nullptr) {
  DdeFrame a;
  if (!c.ask(win::DDEOP_EXECUTE, {text}, &a, 30000, [&](const DdeFrame& p) {
        if (pushes) pushes->push_back(p.str[2].substr(0, p.str[2].find('\0')));
      }))
    return -1;
  return a.op;
}

std::string z(const std::string& s) { return s + std::string(1, '\0'); }

}  // namespace

TEST(DdeServer, TheSystemTopicsItemsAndThePagesOfTheActiveReport) {
  mksmpdat();
  std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  auto r = runprog({}, [&](appctx*, win::HWND) {
    talk("System", [&](ddecli& c) {
      EXPECT_EQ(ask(c, "Topics", TXT), z("System\t"));
      EXPECT_EQ(ask(c, "formats", TXT), z("CF_TEXT\tRich Text Format"));
      EXPECT_EQ(ask(c, "SysItems", TXT), z("Topics\tSysItems\tFormats\tHelp\tKALDOERRORS\tALL/RTF\tALL/TEXT\tALL"));
      std::string help = ask(c, "Help", TXT);
      EXPECT_EQ(help.rfind("QLW Help Text\r\n\nTopics supported", 0), 0u);
      EXPECT_NE(help.find("  [File.Print(fstpag,lstpag[,numcopies])]\r\n"), std::string::npos);
      EXPECT_EQ(ask(c, "Topics", RTF), "(none)");    // the System items answer in text only
      EXPECT_EQ(ask(c, "ALL/TEXT", TXT), "(none)");  // no report
      ASSERT_EQ(exec(c, "[FILE.OPEN(" + rpt + ")]"), win::DDEOP_ACK);
      EXPECT_EQ(ask(c, "Topics", TXT), z("System\t" + rpt));
      std::string all = ask(c, "ALL/TEXT", TXT);
      size_t f1 = all.find('\f'), f2 = all.find('\f', f1 + 1), f3 = all.find('\f', f2 + 1);
      ASSERT_NE(f3, std::string::npos) << all;
      std::string p2 = all.substr(f1 + 1, f2 - f1), p23 = all.substr(f1 + 1, f3 - f1);
      struct page {
        const char* item;
        const std::string& fmt;
        std::string want;  // "(none)", or the text that must start the data
      };
      const page pages[] = {
          {"PAGE 2", TXT, p2},
          {" page 2 : 3 /text ", TXT, p23},
          {"PAGE 2:3/TEXT", RTF, "(none)"},
          {"PAGE 2:3/RTF", RTF, "{\\rtf1"},
          {"PAGE 2:3/RTF", TXT, "(none)"},
          {"PAGE 3", RTF, "{\\rtf1"},
          {"PAGE", TXT, "(none)"},
          {"PAGE :2", TXT, "(none)"},
          {"PAGE 2 X", TXT, "(none)"},
          {"PAGE 2/PDF", TXT, "(none)"},
          {"PAGE 99999999999", TXT, "(none)"},
          {"ALL", TXT, "{\\rtf1"},  // RTF under CF_TEXT
          {"ALL/RTF", TXT, "(none)"},
      };
      for (const page& p : pages) {
        std::string got = ask(c, p.item, p.fmt);
        if (p.want == "(none)")
          EXPECT_EQ(got, "(none)") << p.item;
        else
          EXPECT_EQ(got.rfind(p.want, 0), 0u) << p.item << "\n" << got.substr(0, 200);
      }
      EXPECT_EQ(ask(c, "PAGE 2", TXT), z(p2.substr(0, p2.size() - 1) + "\f"));
    });
  });
  EXPECT_TRUE(r.ran);
}

TEST(DdeServer, ATopicNamingAReportOpensItUnlessTheProgramStartedWithOne) {
  mksmpdat();
  std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  auto reports = [](appctx* app) {
    int n = 0;
    for (win::HWND c = win::GetWindow(app->wnd.mdiclt, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
      char cls[32] = "";
      win::GetClassName(c, cls, sizeof cls);
      if (std::string(cls) == "QLWReport") ++n;
    }
    return n;
  };
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    talk(rpt, [&](ddecli& c) { EXPECT_EQ(ask(c, "Topics", TXT), "(none)"); });  // items of System only
    EXPECT_EQ(reports(app), 1);
    EXPECT_TRUE(app->wnd.actses->rptflg & RSF_DDE);
    // The active report's topic again: nothing is opened anew.
    talk(rpt, [&](ddecli& c) { EXPECT_EQ(ask(c, "ALL/TEXT", TXT).rfind("Agents by office", 0), 0u); });
    EXPECT_EQ(reports(app), 1);
  });
  EXPECT_TRUE(r.ran);
  // Started with a report file (the command line's flag is gone by then): a topic naming
  // another report is refused.
  r = runprog({}, [&](appctx* app, win::HWND) {
    app->cmdrpt = 1;
    EXPECT_TRUE(withclient([&] {
      ddecli c;
      ASSERT_TRUE(c.open(sock(), 2000));
      EXPECT_FALSE(c.connect("KALDORUN", KALDO_SOURCE_DIR "/tests/fixtures/kdf/sections.kdf"));
      EXPECT_TRUE(c.connect("KALDORUN", "System"));
    }));
    EXPECT_EQ(reports(app), 0);
  });
  EXPECT_TRUE(r.ran);
}

TEST(DdeServer, TheNoMessageBitNests) {
  TestApp t;
  appctx* app = t.app();
  uint16_t outer = setnomsg(app);
  uint16_t inner = setnomsg(app);
  rstnomsg(app, inner);
  EXPECT_TRUE(app->wnd.appflg & APF_NOMSG);  // the inner end keeps the outer request's state
  rstnomsg(app, outer);
  EXPECT_FALSE(app->wnd.appflg & APF_NOMSG);
}

TEST(DdeServer, ConnectsAreRefusedByExclusiveUseAndByAnotherCodePage) {
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    EXPECT_TRUE(withclient([&] {
      ddecli a, b, c;
      ASSERT_TRUE(a.open(sock(), 2000));
      ASSERT_TRUE(a.connect("KALDORUN", "System"));
      EXPECT_EQ(exec(a, "[SET.EXCLUSIVE(1)]"), win::DDEOP_ACK);
      ASSERT_TRUE(b.open(sock(), 2000));
      EXPECT_FALSE(b.connect("KALDORUN", "System"));
      // Any conversation that ends lifts it.
      a.close();
      for (int i = 0; i < 200 && !b.connect("KALDORUN", "System"); ++i) usleep(10000);
      EXPECT_TRUE(b.isopen());
      // A context of another code page than 1004 is refused; 1004 is accepted.
      ASSERT_TRUE(c.open(sock(), 2000));
      DdeFrame q, ans;
      q.op = win::DDEOP_CONNECT;
      q.seq = 1;
      q.str = {"KALDORUN", "System"};
      q.num = {1, 0, 0, 1252, 0, 0};
      ASSERT_TRUE(c.put(q));
      ASSERT_TRUE(c.get(&ans, 5000));
      EXPECT_EQ(ans.op, win::DDEOP_NOTPROCESSED);
      q.seq = 2;
      q.num = {1, 0, 0, 1004, 0, 0};
      ASSERT_TRUE(c.put(q));
      ASSERT_TRUE(c.get(&ans, 5000));
      EXPECT_EQ(ans.op, win::DDEOP_ACK);
    }));
    EXPECT_FALSE(app->wnd.appflg & APF_NODDE);
  });
  EXPECT_TRUE(r.ran);
}

TEST(DdeServer, AWatchedSectionWaitsForEveryLinkedClientWithinTheBound) {
  mksmpdat();
  std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    app->dde->waitms = 1000;  // [definer] DDEWait=1
    trcflg |= TRC_Y;
    std::vector<std::string> seen, slow;
    std::atomic<bool> linked{false}, done{false};
    std::thread laggard([&] {
      // A second client linked to the events that never acknowledges them.
      ddecli l;
      ASSERT_TRUE(l.open(sock(), 2000));
      ASSERT_TRUE(l.connect("KALDORUN", "System"));
      DdeFrame a;
      ASSERT_TRUE(l.ask(win::DDEOP_ADVSTART, {"KALDOEVENTS"}, &a, 5000));
      linked = true;
      DdeFrame f;
      while (!done)
        if (l.get(&f, 100)) slow.push_back(f.str[2].substr(0, f.str[2].find('\0')));
    });
    serveuntil([&] { return linked.load(); });
    talk("System", [&](ddecli& c) {
      DdeFrame a;
      ASSERT_TRUE(c.ask(win::DDEOP_ADVSTART, {"KALDOEVENTS"}, &a, 5000));
      ASSERT_EQ(exec(c, "[FILE.OPEN(" + rpt + ")]", &seen), win::DDEOP_ACK);
      ASSERT_EQ(exec(c, "[SET.NOTIFICATION(GROUP.FOOTER.1,OFFICE)]"), win::DDEOP_ACK);
      ASSERT_EQ(exec(c, "[FILE.PRINT(0,0)]", &seen), win::DDEOP_ACK);
      done = true;
    });
    laggard.join();
    // Every group footer of the printed pages, with the office as the page shows it; each
    // waited for the laggard until the bound.
    std::vector<std::string> want = {"Report.Opened"};
    for (const char* o : {"Downtown", "Lakeside", "North"})
      want.push_back(std::string("Section.Complete.Group.Footer.1;") + o);
    want.push_back("Report.Complete");
    EXPECT_EQ(seen, want);
    EXPECT_EQ(slow.size(), want.size());
  });
  EXPECT_TRUE(r.ran);
  std::string log = slurp("KALDOR0.log");
  size_t n = 0;
  for (size_t at = log.find("event wait ended after 1000 ms"); at != std::string::npos;
       at = log.find("event wait ended", at + 1))
    ++n;
  EXPECT_EQ(n, 3u);
}

namespace {

// When the user closes the preview of the client's report: the preview the open made, with
// no run of the client's; while the first page of the client's preview waits (the run is
// cancelled first and the window closes once it has ended); after Escape ended that run.
enum closewhen { OPENED, WAITING, ESCAPED };
closewhen gwhen = OPENED;
bool gescaped = false;
int gclosed = 0;

void closeprv(win::HWND, win::UINT, win::UINT, win::DWORD) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  rptses* own = ses ? wndses(ses->rptwnd) : nullptr;
  bckrun* run = own ? own->run : nullptr;
  win::HWND prv = own ? own->prvwnd : nullptr;
  if (gclosed || !win::IsWindow(prv)) return;
  if (app->wnd.appflg & APF_RUN) {
    if (!run || !(run->sts & RST_OUT) || app->bsycnt) return;  // no page waits yet
    if (gwhen == ESCAPED) {
      win::SendMessage(prv, win::WM_CHAR, win::VK_ESCAPE, 0);
      gescaped = true;
      return;
    }
    if (gwhen != WAITING) return;
  } else if (gwhen == WAITING || (gwhen == ESCAPED && !gescaped)) {
    return;  // the client's preview has not run yet
  }
  ++gclosed;
  win::PostMessage(prv, win::WM_CLOSE, 0, 0);
}

}  // namespace

// The user closes the preview of a report a client opened: the preview goes and its report
// with it, and the client hears "View.Close" and then "Report.Close".
TEST(DdeServer, ClosingThePreviewOfAClientsReportClosesItWithViewCloseThenReportClose) {
  mksmpdat();
  std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  for (closewhen when : {OPENED, WAITING, ESCAPED}) {
    SCOPED_TRACE(when);
    gwhen = when;
    gescaped = false;
    gclosed = 0;
    auto r = runprog({}, [&](appctx* app, win::HWND) {
      std::vector<std::string> seen;
      win::UINT t = win::SetTimer(nullptr, 0, 10, closeprv);
      talk("System", [&](ddecli& c) {
        DdeFrame a;
        ASSERT_TRUE(c.ask(win::DDEOP_ADVSTART, {"KALDOEVENTS"}, &a, 5000));
        ASSERT_EQ(exec(c, "[FILE.OPEN(" + rpt + ")]", &seen), win::DDEOP_ACK);
        if (when != OPENED) {
          ASSERT_EQ(exec(c, "[FILE.PREVIEW]", &seen), win::DDEOP_ACK);
        }
        DdeFrame f;
        while (c.get(&f, 15000)) {
          if (f.op != win::DDEOP_ADVISE) continue;
          seen.push_back(f.str[2].substr(0, f.str[2].find('\0')));
          c.ack(f);
          if (seen.back() == "Report.Close") break;
        }
      });
      win::KillTimer(nullptr, t);
      EXPECT_EQ(gclosed, 1);
      ASSERT_GE(seen.size(), 3u);
      EXPECT_EQ(seen.front(), "Report.Opened");
      EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()),
                (std::vector<std::string>{"View.Close", "Report.Close"}));
      EXPECT_EQ(win::GetWindow(app->wnd.mdiclt, win::GW_CHILD), nullptr) << "no window is left";
    });
    EXPECT_TRUE(r.ran);
  }
}

}  // namespace kaldotest

// ---- the headless server, driven by kaldodde ----

namespace kaldotest {
namespace {

const std::vector<std::string> headless = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
constexpr const char* KALDORUN = KALDO_BINARY_DIR "/src/kaldorun";

struct kdd {
  int code;
  std::string out, err;
};

// kaldodde, to its end.
kdd kaldodde(const std::vector<std::string>& args) {
  static int n = 0;
  proc p = startproc(KALDO_BINARY_DIR "/src/kaldodde", args, {}, "kdd" + std::to_string(++n));
  int code = waitproc(p, 60);
  return {code, slurp(p.out), slurp(p.err)};
}

proc server(const std::string& tag) { return startproc(KALDORUN, {}, headless, tag); }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

TEST(HeadlessServer, TheRoadOfAReportThroughKaldodde) {
  mksmpdat();
  FreshHome home;
  // The wait of a watched section: long enough for the busy answer below.
  { std::ofstream(home.path() / "kaldo.ini") << "[definer]\nDDEWait=30\n"; }
  std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";
  // The same export from a batch run, to compare with.
  EXPECT_EQ(spawnprog({"/T", "batch.txt", rpt}, nodisplay).code, 0);
  proc srv = server("server");
  proc events = startproc(KALDO_BINARY_DIR "/src/kaldodde", {"listen"}, {}, "events");
  // Once the listener is linked, every event reaches it.
  auto seen = [&](const std::string& line, int tenths = 200) {
    for (int i = 0; i < tenths * 10; ++i) {
      if (slurp(events.out).find(line) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  };
  kdd r = kaldodde({"exec", "[SET.TITLE(listening)]"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The listener links in its own time: until it has, the report is opened again.
  bool heard = false;
  for (int k = 0; k < 20 && !heard; ++k) {
    if (k) {
      ASSERT_EQ(kaldodde({"exec", "[FILE.CLOSE]"}).code, 0);
    }
    r = kaldodde({"exec", "[FILE.OPEN(" + rpt + ")]"});
    ASSERT_EQ(r.code, 0) << r.err;
    heard = seen("KALDOEVENTS\tReport.Opened\n", 10);
  }
  EXPECT_TRUE(heard);
  r = kaldodde({"exec", "[FILE.PRINT(0,0)]"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(seen("KALDOEVENTS\tReport.Complete\n"));
  EXPECT_EQ(pdfinfo("agents.pdf", "Pages"), "4");
  r = kaldodde({"exec", "[EXPORT.WAIT(dde.txt,TEXT)]"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp("dde.txt"), slurp("batch.txt"));
  r = kaldodde({"request", "ALL/TEXT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, slurp("batch.txt"));
  r = kaldodde({"request", "PAGE 2:3/RTF"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(r.out.find("Lakeside"), std::string::npos);
  EXPECT_NE(r.out.find("North"), std::string::npos);
  EXPECT_EQ(r.out.find("Downtown"), std::string::npos);
  r = kaldodde({"exec", "[EXPORT(x.txt,PDF)]"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "kaldodde: not processed: PDF output format not supported\n");

  // A run that waits: a client linked to the events takes its time over the first body
  // section; meanwhile the server is busy.
  std::atomic<bool> go{false}, ended{false};
  std::thread slow([&] {
    kaldodde::ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KALDORUN", "System"));
    DdeFrame a;
    ASSERT_TRUE(c.ask(win::DDEOP_ADVSTART, {"KALDOEVENTS"}, &a, 5000));
    go = true;
    DdeFrame f;
    bool held = false;
    while (c.get(&f, 30000)) {
      if (f.op != win::DDEOP_ADVISE) continue;
      std::string t = f.str[2].substr(0, f.str[2].find('\0'));
      if (!held && t.rfind("Section.Complete.Body", 0) == 0) {
        held = true;
        EXPECT_EQ(kaldodde({"exec", "[APP.HIDE]"}).code, 2);   // busy while the print waits
        EXPECT_EQ(kaldodde({"request", "ALL/TEXT"}).code, 1);  // and no output run starts
      }
      c.ack(f);
      if (t.rfind("Report.Complete", 0) == 0) {
        // A print of a page range has done what was asked when it stops after the range.
        EXPECT_EQ(t, "Report.Complete");
        break;
      }
    }
    EXPECT_TRUE(held);
    ended = true;
  });
  while (!go) usleep(10000);
  EXPECT_EQ(kaldodde({"exec", "[SET.NOTIFICATION(BODY)]"}).code, 0);
  EXPECT_EQ(kaldodde({"exec", "[FILE.PRINT(1,1)]"}).code, 0);
  slow.join();
  EXPECT_TRUE(ended);

  // A second server while this one answers ends at once.
  proc second = server("second");
  EXPECT_EQ(waitproc(second, 20), EXIT_HANDED);
  r = kaldodde({"exec", "[FILE.EXIT]"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(waitproc(srv, 30), 0) << slurp(srv.err);
  EXPECT_EQ(waitproc(events, 10), 0);  // the listener ends with the server
  EXPECT_FALSE(exists(sock()));
  EXPECT_EQ(kaldodde({"--wait", "0", "exec", "[APP.HIDE]"}).code, 3);
}

TEST(HeadlessServer, SigtermEndsItCleanlyAndASocketNoOneAnswersIsReplaced) {
  proc srv = server("server1");
  ASSERT_EQ(kaldodde({"exec", "[APP.HIDE]"}).code, 0);
  kill(srv.pid, SIGKILL);  // it leaves its socket behind
  EXPECT_EQ(waitproc(srv, 20), -3);
  EXPECT_TRUE(exists(sock()));
  srv = server("server2");
  ASSERT_EQ(kaldodde({"exec", "[APP.HIDE]"}).code, 0);
  kill(srv.pid, SIGTERM);
  EXPECT_EQ(waitproc(srv, 20), 0) << slurp(srv.err);
  EXPECT_FALSE(exists(sock()));
}

TEST(HeadlessServer, ABatchRunWithNoDisplayServesNoOne) {
  mksmpdat();
  // A runtime folder of its own: nothing of the name may appear in it.
  std::string run = (std::filesystem::current_path() / "run").string();
  std::filesystem::create_directory(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  std::vector<std::string> env = headless;
  env.push_back("XDG_RUNTIME_DIR=" + run);
  proc batch = startproc(KALDORUN, {"/T", "out.txt", KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf"}, env, "batch");
  EXPECT_EQ(waitproc(batch, 30), 0) << slurp(batch.err);
  EXPECT_FALSE(slurp("out.txt").empty());
  EXPECT_FALSE(exists(run + "/kaldorun/KALDORUN.lock"));
}

}  // namespace kaldotest
