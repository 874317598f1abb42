// The database-type table: the silent and the reporting lookups, names of retired codes,
// the cursor limit and its message, filters, the DBSource setting, new query names, and
// the login, Connect and Disconnect dialogs.
#include "data/windb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/winini.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "engine/engutl.h"
#include "shell/wincmd.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "support/apptest.h"
#include "support/pgserver.h"
#include "support/files.h"
#include "support/runprog.h"
#include "data/datfix.h"
#include "data/winsql.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

class Windb : public kaldotest::AppTest {
 protected:
  void TearDown() override {
    while (ses->qryhed) frestr(app, ses->qryhed);
    fresiz(app, app->lstres);
    app->lstres = nullptr;
  }
  std::string name(uint16_t cod) {
    char* n = getdbsnam(app, cod);
    std::string s = n ? n : "(null)";
    fresiz(app, n);
    return s;
  }
  inp* addqry(const char* nam) {
    auto* q = crestrtyp<inp>(app, STR_INP);
    q->nam = dupstr(app, nam);
    q->nxt = ses->qryhed;
    ses->qryhed = q;
    return q;
  }
};

TEST_F(Windb, LookupsOfKnownAndUnknownCodes) {
  struct {
    uint16_t cod;
    int known, lgn, fil;
    const char* nam;
  } cases[] = {
      {8, 1, 1, 0, "Oracle"},
      {3, 1, 0, 1, "dBASE"},
      {39, 1, 0, 0, "(None)"},
      {50, 1, 0, 0, "Bucket Table"},
      {24, 0, 0, 1, "OV-Pellida/DB"},  // a retired code keeps its name
      {99, 0, 0, 1, "Unknown Database Type"},
      {1, 0, 0, 1, "Unknown Database Type"},  // sample rows have no row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cod);
    EXPECT_EQ(fnddbsidx(app, c.cod) >= 0, c.known != 0);
    EXPECT_EQ(chkdbslgn(app, c.cod), c.lgn);
    EXPECT_EQ(chkdbsfil(app, c.cod), c.fil);
    EXPECT_EQ(name(c.cod), c.nam);
  }
  // Every row is found by its code (the first row of a code, were one given twice).
  for (int i = 0; dbstbl[i].cod; ++i) {
    int k = fnddbsidx(app, dbstbl[i].cod);
    ASSERT_GE(k, 0) << dbstbl[i].cod;
    EXPECT_LE(k, i);
    EXPECT_EQ(dbstbl[k].cod, dbstbl[i].cod);
  }
  EXPECT_EQ(fnddbsidx(app, 0), -1);  // the end of the table is no row
  EXPECT_EQ(fnddbsidx(app, 0xFFFF), -1);
  EXPECT_TRUE(t_.boxes().empty()) << "the silent lookups show nothing";
  EXPECT_EQ(gti(app, 99), -1);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_NE(t_.boxes()[0].text.find("gti"), std::string::npos);
  EXPECT_STREQ(getdbsext(app, 99), "dta") << "a reading lookup falls back on the first row";
}

TEST_F(Windb, CursorLimitRefusesWithItsMessageUntilOneIsReleased) {
  ASSERT_EQ(rsvdbscur(app, 52), 1);
  EXPECT_EQ(chkdbscur(app, 52), 0);
  EXPECT_EQ(rsvdbscur(app, 52), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "OV-PELLIDA/DB databases may only have 1 cursor open at a time");
  reldbscur(app, 52);
  EXPECT_EQ(rsvdbscur(app, 52), 1);
  reldbscur(app, 52);
  reldbscur(app, 52);  // never below zero
  EXPECT_EQ(dbstbl[fnddbsidx(app, 52)].opncur, 0);
}

TEST_F(Windb, FilterOfAFileTypeAndNoneForAServer) {
  char* f = getdbsflt(app, 10);
  ASSERT_NE(f, nullptr);
  const char want[] = "Paradox files (*.db)\0*.db\0";
  EXPECT_EQ(std::string(f, sizeof want), std::string(want, sizeof want));
  fresiz(app, f);
  EXPECT_EQ(getdbsflt(app, 8), nullptr);
  EXPECT_EQ(getdbsflt(app, 99), nullptr);
}

TEST_F(Windb, DbSourceSettingSkipsTheBucketTableRow) {
  char buf[40];
  savdbssrc(app, fnddbsidx(app, 2));
  getinistr(app, "DBSource", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "Text");
  savdbssrc(app, fnddbsidx(app, 50));
  getinistr(app, "DBSource", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "Text");
}

TEST_F(Windb, NewQueryNamesSkipNamesInUseIgnoringCase) {
  addqry("QUERY1");
  addqry("query3");
  char* n = makqrynam(app);
  EXPECT_STREQ(n, "QUERY2");
  addqry(n);
  fresiz(app, n);
  n = makqrynam(app);
  EXPECT_STREQ(n, "QUERY4");
  fresiz(app, n);
}

}  // namespace

namespace {

class WindbQry : public datfix::Data {};

TEST_F(WindbQry, CopiesOfHandWrittenAndGeneratedQueries) {
  inp* h = addqry(4, "select * from T where x = [_parameter1]");
  h->lgn[0] = dupstr(app, "srv");
  h->lgn[1] = dupstr(app, "ann");
  auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
  t->nam = dupstr(app, "T");
  inslsttal(&h->tbllst, t);
  h->tblcnt = 1;
  inp* c = qrydup(h);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->sql, h->sql);
  EXPECT_STREQ(c->lgn[1], "ann");
  EXPECT_EQ(c->lgn[2], nullptr);
  EXPECT_NE(c->flg & QRF_HAND, 0);
  EXPECT_EQ(c->tbllst.hed, nullptr) << "a hand-written query copies none of its lists";
  frestr(app, c);

  // A generated query: its tables, columns (each on the copy's own table), links, sort.
  inp* g = addqry(4, nullptr, false);
  qrytbl* tbls[2];
  const char* names[2] = {"ORDERS", "CUST"};
  for (int i = 0; i < 2; ++i) {
    tbls[i] = crestrsiz<qrytbl>(app, STR_QRYTBL);
    tbls[i]->nam = dupstr(app, names[i]);
    inslsttal(&g->tbllst, tbls[i]);
    ++g->tblcnt;
    auto* col = crestrsiz<qrycol>(app, STR_QRYCOL);
    col->nam = dupstr(app, "ID");
    col->tbl = tbls[i];
    inslsttal(&g->collst, col);
  }
  auto* o = crestrsiz<qryord>(app, STR_QRYORD);
  o->col = static_cast<qrycol*>(g->collst.tal);
  inslsttal(&g->srtlst, o);
  inp* d = qrydup(g);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->sql, nullptr) << "the source's text is generated first";
  EXPECT_STREQ(d->sql, g->sql);
  EXPECT_EQ(d->tblcnt, 2);
  auto* dc = static_cast<qrycol*>(d->collst.tal);
  EXPECT_EQ(dc->tbl, static_cast<qrytbl*>(d->tbllst.tal));
  EXPECT_EQ(static_cast<qryord*>(d->srtlst.hed)->col, dc);
  char* again = maksql(d, 0);
  EXPECT_STREQ(again, g->sql);
  fresiz(app, again);
  frestr(app, d);
}

TEST_F(WindbQry, TextOptionsFromTheSettings) {
  struct {
    const char* dlm;
    const char* hdr;
    char want;
    uint16_t hdrbit;
  } cases[] = {{nullptr, nullptr, ',', 1}, {"TAB", "Off", '\t', 0}, {";", "On", ';', 1}};
  for (const auto& c : cases) {
    if (c.dlm) wrtinistr(app, "Delimiter", c.dlm);
    if (c.hdr) wrtinistr(app, "Headers", c.hdr);
    inp* q = addqry(DBS_TXT);
    getqrytxtopt(q);
    EXPECT_EQ(q->dlm, c.want);
    EXPECT_EQ(q->hdrlin & 1, c.hdrbit);
    q->dlm = '|';
    getqrytxtopt(q);
    EXPECT_EQ(q->dlm, '|') << "a delimiter already set stays";
  }
}

}  // namespace

namespace {

// The login dialog and the Connect and Disconnect dialogs, answered through the dialog hook.
class WindbLogin : public datfix::Data {
 protected:
  static std::string text(win::HWND dlg, int id) {
    char b[128];
    win::GetDlgItemText(dlg, id, b, sizeof b);
    return b;
  }
  static std::string caption(win::HWND dlg) {
    char b[128];
    win::GetWindowText(dlg, b, sizeof b);
    return b;
  }
  static bool enabled(win::HWND dlg, int id) { return win::IsWindowEnabled(win::GetDlgItem(dlg, id)); }
  std::string ini() { return slurp((home_.path() / "kaldo.ini").c_str()); }
};

TEST_F(WindbLogin, TheDialogShowsTheTypesFieldsWithTheirLabelsAndRememberedValues) {
  wrtinistr(app, "ServerName", "orasrv");
  wrtinistr(app, "UserID", "ann");
  wrtinistr(app, "Dict", "dct");
  struct {
    uint16_t typ;
    bool pwd;            // LOGPWD: the third field hides its characters
    const char* lbl[4];  // "" = the field is disabled
    const char* val[4];
    int focus;  // the edit with the focus, IDOK for the default button
  } cases[] = {
      {8, true, {"&Server:", "&User ID:", "&Password:", ""}, {"orasrv", "ann", "", ""}, 170},
      {20, false, {"&Database:", "", "", ""}, {"orasrv", "", "", ""}, win::IDOK},
      {18, false, {"&Server:", "&User ID:", "", "&Database:"}, {"orasrv", "ann", "", "dct"}, win::IDOK},
      {7, true, {"&Files:", "&User ID:", "&Password:", "&Dictionary:"}, {"orasrv", "ann", "", "dct"}, 170},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typ);
    int seen = 0;
    t_.dialogs([&](win::HWND dlg, int) {
      ++seen;
      std::string nam = loddbsnam(app, c.typ);
      EXPECT_EQ(caption(dlg), "Connect to " + nam);
      auto style = win::GetWindowLong(win::GetDlgItem(dlg, 170), win::GWL_STYLE);
      EXPECT_EQ((style & win::ES_PASSWORD) != 0, c.pwd);
      const int edt[4] = {169, 171, 170, 409}, lbl[4] = {405, 406, 407, 408};
      for (int k = 0; k < 4; ++k) {
        bool used = *c.lbl[k] != 0;
        EXPECT_EQ(enabled(dlg, edt[k]), used) << k;
        EXPECT_EQ(enabled(dlg, lbl[k]), used) << k;
        if (used) {
          EXPECT_EQ(text(dlg, lbl[k]), c.lbl[k]);
        }
        EXPECT_EQ(text(dlg, edt[k]), c.val[k]) << k;
      }
      EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, c.focus));
      win::SetDlgItemText(dlg, 169, "typed");
      win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
    });
    EXPECT_EQ(dsplogdlg(app, c.typ), 0) << "cancelled: no connection";
    EXPECT_EQ(seen, 1);
  }
  char buf[40];
  getinistr(app, "ServerName", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "orasrv") << "Cancel writes nothing";
  EXPECT_TRUE(t_.boxes().empty());
}

// Both templates as drawn: the dialog's size, each label, edit and button at its place in
// dialog units with its style, the password hidden in LOGPWD alone; help 951. Cancel leaves
// the query unopened.
TEST_F(WindbLogin, TheTwoTemplatesPlaceTheFieldsAndButtons) {
  const struct {
    int id;
    win::RECT r;  // left, top, right, bottom in dialog units
    const char* cls;
    win::DWORD style;  // bits it must have
  } items[] = {
      {405, {12, 10, 50, 18}, "Static", 0},
      {406, {12, 30, 46, 38}, "Static", 0},
      {407, {12, 50, 50, 58}, "Static", 0},
      {408, {12, 70, 50, 78}, "Static", 0},
      {169, {54, 8, 130, 20}, "Edit", win::ES_AUTOHSCROLL},
      {171, {54, 28, 130, 40}, "Edit", win::ES_AUTOHSCROLL},
      {170, {54, 48, 130, 60}, "Edit", win::ES_AUTOHSCROLL},
      {409, {54, 68, 130, 80}, "Edit", win::ES_AUTOHSCROLL},
      {win::IDOK, {142, 6, 182, 20}, "Button", win::BS_DEFPUSHBUTTON},
      {win::IDCANCEL, {142, 23, 182, 37}, "Button", win::BS_PUSHBUTTON},
  };
  for (uint16_t typ : {uint16_t(8), uint16_t(20)}) {  // Oracle: LOGPWD; Informix: LOG
    SCOPED_TRACE(typ);
    int seen = 0;
    t_.dialogs([&](win::HWND dlg, int) {
      ++seen;
      EXPECT_EQ(app->hlpid, 951);
      auto place = [&](win::RECT du) {
        win::MapDialogRect(dlg, &du);
        return du;
      };
      win::RECT want = place({0, 0, 187, 91}), got;
      win::GetClientRect(dlg, &got);
      EXPECT_EQ(got.right, want.right);
      EXPECT_EQ(got.bottom, want.bottom);
      for (const auto& it : items) {
        win::HWND c = win::GetDlgItem(dlg, it.id);
        ASSERT_TRUE(c) << it.id;
        win::RECT wr;
        win::GetWindowRect(c, &wr);
        win::POINT tl{wr.left, wr.top};
        win::ScreenToClient(dlg, &tl);
        win::RECT at = place(it.r);
        EXPECT_EQ(tl.x, at.left) << it.id;
        EXPECT_EQ(tl.y, at.top) << it.id;
        EXPECT_EQ(wr.right - wr.left, at.right - at.left) << it.id;
        EXPECT_EQ(wr.bottom - wr.top, at.bottom - at.top) << it.id;
        char cls[16];
        win::GetClassName(c, cls, sizeof cls);
        EXPECT_STREQ(cls, it.cls) << it.id;
        auto style = win::DWORD(win::GetWindowLong(c, win::GWL_STYLE));
        if (std::string(it.cls) == "Button")
          EXPECT_EQ(style & 0xF, it.style) << it.id;
        else
          EXPECT_EQ(style & it.style, it.style) << it.id;
      }
      auto pwd = win::GetWindowLong(win::GetDlgItem(dlg, 170), win::GWL_STYLE) & win::ES_PASSWORD;
      EXPECT_EQ(pwd != 0, typ == 8);
      win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
    });
    inp* q = addqry(typ, "select 1");
    EXPECT_EQ(chkqrylgn(q), 0) << "cancelled: the query is not opened";
    EXPECT_EQ(seen, 1);
  }
}

TEST_F(WindbLogin, TheSqliteFileOfTheMakersOwnTypeIsReachedThroughTheLogin) {
  std::string db =
      mkdb("p.db", "CREATE TABLE people(id INTEGER, name TEXT); INSERT INTO people VALUES(1,'Ann'),(2,'Bob');");
  int seen = 0;
  t_.dialogs([&](win::HWND dlg, int) {
    ++seen;
    EXPECT_EQ(text(dlg, 405), "&Database:");
    win::SetDlgItemText(dlg, 169, db.c_str());
    win::SetDlgItemText(dlg, 171, "ann");
    win::SetDlgItemText(dlg, 170, "s3cret");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  inp* q = addqry(53, "select name from people order by id");
  ASSERT_EQ(chkqrylgn(q), 1);
  EXPECT_EQ(seen, 1);
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(seen, 1) << "the type's connection serves the query";
  EXPECT_EQ(rows(q), (std::vector<std::string>{"Ann", "Bob"}));
  frtcls(q);
  std::string set = ini();
  EXPECT_NE(set.find("ServerName=" + db), std::string::npos) << set;
  EXPECT_NE(set.find("UserID=ann"), std::string::npos) << set;
  EXPECT_EQ(set.find("s3cret"), std::string::npos) << "the password is never stored";

  // A file that does not exist: the dialog ends, the connect fails with its message, and
  // the type stays without connection.
  ASSERT_EQ(drpdbscon(app, 53), 1);
  t_.dialogs([&](win::HWND dlg, int) {
    win::SetDlgItemText(dlg, 169, "no/such/file.db");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dsplogdlg(app, 53), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text.rfind("Error connecting to database driver. ", 0), 0u);
  EXPECT_EQ(dbstbl[fnddbsidx(app, 53)].shrhdl, 0);
}

// A batch run with no display answers the login by its default button with the values the
// dialog shows (the remembered database and user, no password), and no one sees a dialog;
// a request served with no boxes and dialogs (an automation client's) still gets none, and
// no connection.
TEST_F(WindbLogin, ABatchRunWithNoDisplayTakesTheDialogsDefaultAnswer) {
  std::string db = mkdb("p.db", "CREATE TABLE people(id INTEGER, name TEXT); INSERT INTO people VALUES(1,'Ann');");
  wrtinistr(app, "ServerName", db.c_str());
  wrtinistr(app, "UserID", "ann");
  std::string before = ini();
  const struct {
    uint16_t nodspbat, nomsg;
    bool connected;
  } cases[] = {{1, APF_NOMSG, true}, {0, APF_NOMSG, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodspbat);
    int seen = 0;
    t_.dialogs([&](win::HWND dlg, int) {
      ++seen;
      win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
    });
    app->nodspbat = c.nodspbat;
    app->wnd.appflg |= c.nomsg;
    inp* q = addqry(53, "select name from people");
    EXPECT_EQ(chkqrylgn(q), c.connected ? 1 : 0);
    EXPECT_EQ(seen, 0);
    if (c.connected) {
      ASSERT_EQ(frtopn(ses, q), 1);
      EXPECT_EQ(rows(q), (std::vector<std::string>{"Ann"}));
      frtcls(q);
    }
    app->nodspbat = 0;
    app->wnd.appflg &= ~c.nomsg;
    ASSERT_EQ(drpdbscon(app, 53), 1);
  }
  EXPECT_EQ(ini(), before) << "the remembered values stay as they were";
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(WindbLogin, ConnectAndDisconnectListTheLoginTypes) {
  std::string db = mkdb("p.db", "CREATE TABLE t(x INTEGER);");
  wrtinistr(app, "DBSource", "Oracle");
  std::vector<std::string> listed;
  auto list = [&](win::HWND dlg) {
    listed.clear();
    auto n = win::SendDlgItemMessage(dlg, 644, win::LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char b[64];
      win::SendDlgItemMessage(dlg, 644, win::LB_GETTEXT, i, reinterpret_cast<win::LPARAM>(b));
      listed.push_back(b);
    }
    auto sel = win::SendDlgItemMessage(dlg, 644, win::LB_GETCURSEL, 0, 0);
    return sel >= 0 ? listed[size_t(sel)] : std::string();
  };
  // Disconnect with nothing connected lists nothing; OK without a choice just ends.
  t_.dialogs([&](win::HWND dlg, int) {
    EXPECT_EQ(caption(dlg), "Disconnect from Database Server");
    EXPECT_EQ(list(dlg), "");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  consrvcmd(app, 1);
  EXPECT_TRUE(listed.empty());

  // Connect lists every login type in table order, the DBSource one chosen; choosing the
  // SQLite file's type runs its login.
  t_.dialogs([&](win::HWND dlg, int) {
    if (caption(dlg) == "Connect to Database Server") {
      EXPECT_EQ(list(dlg), "Oracle");
      auto i = win::SendDlgItemMessage(dlg, 644, win::LB_FINDSTRINGEXACT, win::WPARAM(-1),
                                       reinterpret_cast<win::LPARAM>("OV-PELLIDA/PC"));
      win::SendDlgItemMessage(dlg, 644, win::LB_SETCURSEL, win::WPARAM(i), 0);
      win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
    } else {
      win::SetDlgItemText(dlg, 169, db.c_str());
      win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
    }
  });
  consrvcmd(app, 0);
  std::vector<std::string> want;
  for (int i = 0; dbstbl[i].cod; ++i)
    if (dbstbl[i].lgn) want.push_back(loddbsnam(app, dbstbl[i].cod));
  EXPECT_EQ(listed, want);
  EXPECT_NE(dbstbl[fnddbsidx(app, 53)].shrhdl, 0);
  char buf[40];
  getinistr(app, "DBSource", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "OV-PELLIDA/PC");

  // Disconnect (the menu command) lists the connected type and closes it.
  t_.dialogs([&](win::HWND dlg, int) {
    EXPECT_EQ(list(dlg), "OV-PELLIDA/PC");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  do_mnucmd(app, nullptr, win::WM_COMMAND, 304, 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"OV-PELLIDA/PC"}));
  EXPECT_EQ(dbstbl[fnddbsidx(app, 53)].shrhdl, 0);
}

}  // namespace

// ---- batch runs as cron starts them, over the user's own databases ----

namespace {

namespace fs = std::filesystem;

// A report of one text field NAME over a hand-written query of database type `typ`.
void wrtnamrpt(const std::string& path, int typ, const std::string& sql) {
  std::ofstream(path, std::ios::binary)
      << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
         "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n\\sectd \\linex0 \\pard\n"
         "{\\*\\qlwvar {\\v0 NAME\\colnum1\\colnam name\\len20\\txt }}\n"
         "{\\*\\qlwqry \\qrynam NAMES\\inptyp"
      << typ << " {\\qry" << sql.size() << " " << sql
      << "}}\n{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref NAME}}\n}\n}\n";
}

// The program run as cron runs a job: no display, no terminal, no runtime folder, standard
// error into a file, its settings in cron/home (the login's database and user remembered
// there, as the login dialog leaves them).
class CronRun : public datfix::Data {
 protected:
  void SetUp() override {
    Data::SetUp();
    fs::create_directories("cron/home");
    dir_ = fs::absolute("cron").string();
  }
  void TearDown() override {
    if (!pgrole_.empty()) {
      ov::HDBC adm = ov::dbcon("DRV=OVORA;SRVR={postgres};UID={postgres};PWD={x}");
      if (adm) {
        for (std::string sql : {"DROP DATABASE IF EXISTS " + pgrole_, "DROP ROLE IF EXISTS " + pgrole_})
          if (ov::HCUR c = ov::dbexe(adm, sql.c_str())) ov::dbcls(c);
        ov::dbdis(adm);
      }
    }
    Data::TearDown();
  }
  void settings(const std::string& text) { std::ofstream(dir_ + "/home/kaldo.ini", std::ios::binary) << text; }
  // Exports the report as text; the exit code, with the output and stderr in out_ and err_.
  int export_(const std::string& rpt, const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = kaldotest::nodisplay;
    env.insert(env.end(), {"XDG_RUNTIME_DIR", "KALDO_HOME=" + dir_ + "/home"});
    env.insert(env.end(), more.begin(), more.end());
    fs::remove(dir_ + "/out.txt");
    auto r = kaldotest::spawnprog({"/T", dir_ + "/out.txt", rpt}, env, {.cron = true, .seconds = 30});
    out_ = kaldotest::slurp(dir_ + "/out.txt");
    err_ = r.err;
    std::ofstream(dir_ + "/err.txt", std::ios::binary) << r.err;  // searched for passwords below
    return r.code;
  }
  // Every file the runs left, here and in the settings, that holds `text`.
  std::vector<std::string> holding(const std::string& text, const std::string& skip) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(fs::current_path()))
      if (e.is_regular_file() && e.path().filename() != skip &&
          kaldotest::slurp(e.path()).find(text) != std::string::npos)
        found.push_back(e.path().string());
    return found;
  }
  std::string dir_, out_, err_, pgrole_;
};

}  // namespace

TEST_F(CronRun, ABatchRunOverASqliteFileNeedsNoPassword) {
  std::string db =
      fs::absolute(mkdb("cron/names.db", "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Ann'),('Bob');"));
  settings("[definer]\r\nServerName=" + db + "\r\nUserID=ann\r\n");
  wrtnamrpt(dir_ + "/names.kdf", 53, "SELECT name FROM people ORDER BY name");
  EXPECT_EQ(export_(dir_ + "/names.kdf"), EXIT_OK) << err_;
  EXPECT_EQ(out_, "Ann\r\nBob\r\n");
}

// Over PostgreSQL through ODBC the password comes from PostgreSQL's password file or from
// the ODBC data source's own entry, never from the settings or the command line; a wrong
// one fails the run with the driver's own text on stderr; no password is written anywhere.
TEST_F(CronRun, ABatchRunOverPostgreSQLTakesThePasswordWhereTheDriversKeepIt) {
  std::string why, sock = kaldotest::pgserver(&why);
  if (sock.empty()) GTEST_SKIP() << why;
  kaldotest::mappgserver("ORA", sock);
  pgrole_ = "kaldo_cron_" + std::to_string(getpid());
  const std::string pwd = "Pw-" + std::to_string(getpid()) + "-right", bad = "Pw-wrong-one";
  ov::HDBC adm = ov::dbcon("DRV=OVORA;SRVR={postgres};UID={postgres};PWD={x}");
  ASSERT_NE(adm, 0) << ov::geterr();
  for (std::string sql : {"CREATE ROLE " + pgrole_ + " LOGIN PASSWORD '" + pwd + "'",
                          "CREATE DATABASE " + pgrole_ + " OWNER " + pgrole_}) {
    ov::HCUR c = ov::dbexe(adm, sql.c_str());
    ASSERT_NE(c, 0) << sql << ": " << ov::geterr();
    ov::dbcls(c);
  }
  ov::dbdis(adm);
  std::string con = "DRV=OVORA;SRVR={" + pgrole_ + "};UID={" + pgrole_ + "};PWD={" + pwd + "}";
  ov::HDBC own = ov::dbcon(con.c_str());
  ASSERT_NE(own, 0) << ov::geterr();
  for (const char* sql : {"CREATE TABLE people(name VARCHAR(20))", "INSERT INTO people VALUES ('Ann'), ('Bob')"}) {
    ov::HCUR c = ov::dbexe(own, sql);
    ASSERT_NE(c, 0) << sql << ": " << ov::geterr();
    ov::dbcls(c);
  }
  ov::dbdis(own);

  wrtnamrpt(dir_ + "/names.kdf", 4, "SELECT name FROM people ORDER BY name");
  // The password file, or a data source's own entry in the user's ODBC sources.
  std::string pgpass = dir_ + "/pgpass", odbcini = dir_ + "/odbc.ini";
  std::ofstream(odbcini, std::ios::binary)
      << "[names]\nDriver=PostgreSQL Unicode\nServername=" << sock << "\nPort=5432\nPassword=" << pwd << "\n";
  const std::string driver = kaldotest::pgodbc(sock);
  const struct {
    std::string map, pwd;  // the [ODBC] mapping, the password file's password ("" none)
    int code;
    const char* out;
    const char* err;  // on stderr
  } cases[] = {
      {driver, pwd, EXIT_OK, "Ann\r\nBob\r\n", ""},
      {driver, bad, EXIT_FAIL, "", "password authentication failed for user"},
      {"DSN=names", "", EXIT_OK, "Ann\r\nBob\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map + " " + c.pwd);
    settings("[definer]\r\nServerName=" + pgrole_ + "\r\nUserID=" + pgrole_ + "\r\n[ODBC]\r\nSS=" + c.map +
             "\r\nSS.SRVR=Database\r\n");
    fs::remove(pgpass);
    if (!c.pwd.empty()) {
      std::ofstream(pgpass, std::ios::binary) << "*:*:" << pgrole_ << ":" << pgrole_ << ":" << c.pwd << "\n";
      fs::permissions(pgpass, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(export_(dir_ + "/names.kdf", {"PGPASSFILE=" + pgpass, "ODBCINI=" + odbcini}), c.code) << err_;
    EXPECT_EQ(out_, c.out);
    EXPECT_NE(err_.find(c.err), std::string::npos) << err_;
  }
  fs::remove(odbcini);
  EXPECT_EQ(holding(pwd, "pgpass"), std::vector<std::string>{});
  EXPECT_EQ(holding(bad, "pgpass"), std::vector<std::string>{});
}
