// The automation actions inside the running program, over the agents report and the
// sample data: opening, the copies of a print, the report query's SQL text and a query that
// fails, a quick report from a client's SQL or from a data file chosen, the unmapped-field
// question, the client's help entry, closing; the client types' map; the query window's rows.
#include "shell/winddeact.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/winutl3.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "shell/wincdl.h"
#include "shell/windde.h"
#include "shell/winddexe.h"
#include "shell/winmdi.h"
#include "shell/winqry.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "win16/gmem.h"
#include "win16/menu.h"
#include "win16/printer.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";

std::string lstevt(appctx* app) { return app->dde && app->dde->lstevt ? app->dde->lstevt : ""; }

int copies(rptses* ses) {
  auto* dm = static_cast<DEVMODE*>(GlobalLock(ses->hdevmod));
  int n = dm ? dm->dmCopies : -1;
  GlobalUnlock(ses->hdevmod);
  return n;
}

std::vector<int> asked;
int recbadmap(appctx*) {
  asked.push_back(1);
  return 101;
}

// The events posted to the client, in order, recorded on their way to the server.
std::vector<std::string> events;
ntfprc servercbk = nullptr;
int32_t recevents(uint16_t type, intptr_t data, const char* text, uint16_t wait) {
  if (type == NTF_EVT) events.push_back(text);
  return servercbk ? servercbk(type, data, text, wait) : 1;
}

}  // namespace

TEST(Actions, TheClientDatabaseTypesMapByTheirTable) {
  kaldotest::TestApp t;
  struct m {
    int16_t clt;
    int typ;
  };
  for (m c : {m{1, 2}, m{2, 3}, m{9, 10}, m{10, 3}, m{19, 16}, m{24, 51}, m{27, 27}})
    EXPECT_EQ(mapddetyp(t.app(), c.clt), c.typ) << c.clt;
  EXPECT_EQ(mapddetyp(t.app(), 28), -1);
  EXPECT_STREQ(t.app()->lstres, "Unknown Database Type not supported by this version of KALDO");
  EXPECT_EQ(mapddetyp(t.app(), 11), -1);  // type 19 has no row here
  EXPECT_NE(std::string(t.app()->lstres).find("not supported by this version of KALDO"), std::string::npos);
}

TEST(Actions, OpenPrintCopiesAndTheReportQuerysSqlText) {
  kaldotest::mksmpdat();
  asked.clear();
  auto r = runprog({}, [&](appctx* app, HWND) {
    badmaphook = recbadmap;
    // A file that does not open posts no event and leaves no client open in progress.
    EXPECT_EQ(exeddestr(app, "System", "[FILE.OPEN(missing.kdf)]"), 1);
    EXPECT_EQ(lstevt(app), "");
    EXPECT_FALSE(app->cmdflg & CMF_DDEOPN);
    ASSERT_EQ(exeddestr(app, "System", ("[FILE.OPEN(" + agents + ")]").c_str()), 0);
    EXPECT_EQ(lstevt(app), "Report.Opened");
    rptses* ses = wndses(app->wnd.actses->rptwnd);
    ASSERT_TRUE(ses);
    EXPECT_TRUE(ses->rptflg & RSF_DDE);
    // Copies: 0 prints one.
    EXPECT_EQ(setprtcop(app, 0), 1);
    EXPECT_EQ(copies(ses), 1);
    EXPECT_EQ(setprtcop(app, 3), 1);
    EXPECT_EQ(copies(ses), 3);
    // An SQL text the database refuses leaves the query exactly as it was.
    inp* q = ses->rptqry;
    ASSERT_TRUE(q);
    std::string sql = q->sql;
    uint16_t typ = q->dbstyp, flg = q->flg;
    EXPECT_EQ(exeddestr(app, "System", "[DATABASE.SET.SQL(2,select NOPE from data\\NOWHERE.DBF)]"), 1);
    EXPECT_EQ(q->sql, sql);
    EXPECT_EQ(q->dbstyp, typ);
    EXPECT_EQ(q->flg, flg);
    EXPECT_TRUE(asked.empty());
    // One that works: the fields it no longer feeds are asked about.
    const std::string two = "select OFFICE, LAST_NAME from data\\AGENTS.DBF order by OFFICE, LAST_NAME";
    EXPECT_EQ(exeddestr(app, "System", ("[DATABASE.SET.SQL(2," + two + ")]").c_str()), 0);
    EXPECT_EQ(std::string(q->sql), two);
    EXPECT_TRUE(q->flg & QRF_HAND);
    EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(exeddestr(app, "System", "[DATABASE.SET.REPORT.QUERY(nosuch)]"), 1);
    EXPECT_STREQ(app->lstres, "Query NOSUCH not found");
    // The query window's rows, as the query shows them.
    q->flg |= QRF_SHOW;
    EXPECT_EQ(lodqryrow(app, q), 1);
    ASSERT_TRUE(q->rowcac.hed);
    auto* hdr = static_cast<qryrow*>(q->rowcac.hed);
    ASSERT_TRUE(hdr->cellst.hed && hdr->cellst.hed->nxt);
    EXPECT_STREQ(static_cast<qrycel*>(hdr->cellst.hed)->txt, "OFFICE");
    EXPECT_STREQ(static_cast<qrycel*>(hdr->cellst.hed->nxt)->txt, "LAST_NAME");
    qryrow* row = getqryrow(app, q, 0);
    ASSERT_TRUE(row);
    EXPECT_STREQ(static_cast<qrycel*>(row->cellst.hed)->txt, "Downtown");
    EXPECT_TRUE(getqryrow(app, q, 11));
    EXPECT_FALSE(getqryrow(app, q, 12));  // twelve agents
    EXPECT_EQ(q->roweod, 1);
    badmaphook = nullptr;
  });
  EXPECT_TRUE(r.ran);
}

TEST(Actions, QuickReportsFromAClientsSqlAndFromADataFileChosen) {
  kaldotest::mksmpdat();
  std::string data = (std::filesystem::current_path() / "data" / "AGENTS.DBF").string();
  auto r = runprog({}, [&](appctx* app, HWND) {
    EXPECT_EQ(exeddestr(app, "System", "[FILE.NEW(2,9)]"), 1);
    EXPECT_STREQ(app->lstres, "Invalid report style");
    ASSERT_EQ(exeddestr(app, "System", "[FILE.NEW(2,2,0,quick.kdf,select OFFICE, QUOTA from data\\AGENTS.DBF)]"), 0)
        << app->lstres;
    std::string kdf = kaldotest::slurp("quick.kdf");
    EXPECT_NE(kdf.find("select OFFICE, QUOTA from data\\\\AGENTS.DBF"), std::string::npos) << kdf;
    EXPECT_NE(kdf.find("QUOTA"), std::string::npos);
    EXPECT_TRUE(app->wnd.actses->rptflg & RSF_DDE);
    // Without an SQL text the data file is asked for; its columns make the report.
    qrysrchook.dbsfil = [](appctx*, const char*, const char*) -> const char* {
      static std::string p;
      p = (std::filesystem::current_path() / "data" / "AGENTS.DBF").string();
      return p.c_str();
    };
    ASSERT_EQ(exeddestr(app, "System", "[FILE.NEW(2,0,0,chosen.kdf)]"), 0) << app->lstres;
    std::string chosen = kaldotest::slurp("chosen.kdf");
    EXPECT_NE(chosen.find("LAST_NAME"), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("AGENTS"), std::string::npos);
    // A dialog that is cancelled closes the new report again.
    qrysrchook.dbsfil = [](appctx*, const char*, const char*) -> const char* { return nullptr; };
    EXPECT_EQ(exeddestr(app, "System", "[FILE.NEW(2,0,0,none.kdf)]"), 1);
    EXPECT_FALSE(std::filesystem::exists("none.kdf"));
    qrysrchook.dbsfil = getdbsfil;
    (void)data;
  });
  EXPECT_TRUE(r.ran);
}

TEST(Actions, TheClientsHelpEntryAndClosingTheReport) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND) {
    HMENU sub = GetSubMenu(app->wnd.inimnu, 1);
    int before = GetMenuItemCount(sub);
    EXPECT_EQ(exeddestr(app, "System", "[SET.HELP(&Client help,client.hlp,42)]"), 0);
    EXPECT_EQ(GetMenuItemCount(sub), before + 1);
    char txt[64] = "";
    GetMenuString(sub, 3, txt, sizeof txt, MF_BYPOSITION);
    EXPECT_STREQ(txt, "&Client help");
    EXPECT_EQ(app->hlpent->ctx, 42);
    EXPECT_EQ(exeddestr(app, "System", "[SET.HELP]"), 0);
    EXPECT_EQ(GetMenuItemCount(sub), before);
    ASSERT_EQ(exeddestr(app, "System", ("[FILE.OPEN(" + agents + ")]").c_str()), 0);
    HWND rpt = app->wnd.actses->rptwnd;
    servercbk = app->ntfcbk;
    app->ntfcbk = recevents;
    events.clear();
    EXPECT_EQ(exeddestr(app, "System", "[FILE.CLOSE]"), 0);
    pump();
    app->ntfcbk = servercbk;
    EXPECT_FALSE(IsWindow(rpt));
    EXPECT_STREQ(app->dde->rpttpc, "");
    // The report closes, and with it the preview that the open made.
    EXPECT_EQ(events, (std::vector<std::string>{"Report.Close", "View.Close"}));
    EXPECT_EQ(lstevt(app), "View.Close");
  });
  EXPECT_TRUE(r.ran);
}
