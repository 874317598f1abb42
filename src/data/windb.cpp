// The windb module: the database-type table and its lookups, and the names of new queries.
// The table is program data shared by every report session; only the open-cursor count,
// the shared handle and its lent mark change while the program runs.
#include "data/windb.h"

#include <array>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/winsql.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "engine/engutl.h"
#include "ovlib/ovdb.h"
#include "shell/windlgut.h"
#include "shell/winfil.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

constexpr const char* kmod = "windb";

// Names of every code ever written into report files: code, name text. Ends with code 0.
struct dbsnam {
  uint16_t cod, namid;
};
// This table knows more codes than dbstbl does: 32, 30, 24, 29, 25, 31 and 21 have a name here but
// no row there. A report holding one of them can therefore still be told by name, although
// fnddbsidx gives -1 for it. Codes 6 and 31 share one name text.
constexpr dbsnam dbsnamtbl[] = {
    {15, 1810}, {32, 1811}, {30, 1812}, {24, 1813}, {29, 1814}, {25, 1815}, {31, 1816},
    {52, 1921}, {53, 1924}, {51, 1922}, {6, 1816},  {3, 1817},  {5, 1820},  {20, 1818},
    {18, 1819}, {7, 1821},  {8, 1822},  {27, 1674}, {9, 1670},  {10, 1823}, {21, 1824},
    {16, 1826}, {4, 1825},  {2, 1827},  {17, 1828}, {50, 1829}, {39, 1830}, {0, 0},
};

// The row of a code for the lookups that read a row anyway: the first row after the
// internal error.
const dbstyp& rowof(appctx* app, uint16_t cod) {
  // gti has already reported an unknown code when its -1 arrives here; falling back to row 0 (code
  // 15) keeps the reference valid, so callers need no check of their own.
  int i = gti(app, cod);
  return dbstbl[i < 0 ? 0 : i];
}

}  // namespace

// Row numbers, not codes, are what the list boxes keep as item data and what setdbshdl, savdbssrc
// and pckqrysrc take. The loops stop at the row with code 0, so it must stay last. The four label
// cells belong to the login fields 0 to 3 in that order, and a 0 marks a field the type does not
// use: code 18 has no password field, for example.
dbstyp dbstbl[] = {
    // cod namid lgn fil ext fltid labels qte maxcur opncur shrhdl own lnt drv
    {15, 1810, 0, 1, "dta", 1759, {0, 0, 0, 0}, 1, 255, 0, 0, 0, 0, "BTR"},
    {52, 1921, 1, 0, nullptr, 0, {S_LBLDBS, S_LBLUID, S_LBLPWD, 0}, 0, 1, 0, 0, 1, 0, "VLM"},
    {53, 1924, 1, 0, nullptr, 0, {S_LBLDBS, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 1, 0, "VLP"},
    {51, 1922, 1, 0, nullptr, 0, {S_LBLDBS, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 1, 0, "TRX"},
    {6, 1816, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, S_LBLPWD, S_LBLAPP}, 0, 255, 0, 0, 0, 0, "DB2"},
    {3, 1817, 0, 1, "dbf", 1760, {0, 0, 0, 0}, 1, 255, 0, 0, 0, 0, "DBF"},
    {5, 1820, 0, 1, "xls", 1761, {0, 0, 0, 0}, 1, 255, 0, 0, 0, 0, "XLS"},
    {20, 1818, 1, 0, nullptr, 0, {S_LBLDBS, 0, 0, 0}, 0, 255, 0, 0, 0, 0, "INF"},
    {18, 1819, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, 0, S_LBLDBS}, 0, 255, 0, 0, 0, 0, "ING"},
    {7, 1821, 1, 0, nullptr, 0, {S_LBLFIL, S_LBLUID, S_LBLPWD, S_LBLDCT}, 0, 255, 0, 0, 0, 0, "XQL"},
    {8, 1822, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "ORA"},
    {27, 1674, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "OR"},
    {9, 1670, 1, 0, nullptr, 0, {S_LBLDBS, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "EE"},
    {10, 1823, 0, 1, "db", 1762, {0, 0, 0, 0}, 1, 255, 0, 0, 0, 0, "PDX"},
    {16, 1826, 1, 0, nullptr, 0, {S_LBLFIL, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "GUP"},
    {4, 1825, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "SS"},
    {2, 1827, 0, 1, "csv", 1763, {0, 0, 0, 0}, 1, 255, 0, 0, 0, 0, "TXT"},
    {17, 1828, 1, 0, nullptr, 0, {S_LBLSRV, S_LBLUID, S_LBLPWD, 0}, 0, 255, 0, 0, 0, 0, "XDB"},
    {50, 1829, 0, 0, nullptr, 0, {0, 0, 0, 0}, 0, 255, 0, 0, 0, 0, nullptr},
    {39, 1830, 0, 0, nullptr, 0, {0, 0, 0, 0}, 0, 255, 0, 0, 0, 0, nullptr},
    {0, 0, 0, 0, nullptr, 0, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, nullptr},
};

// Turns a type code into its row in dbstbl, or -1. It reports nothing itself, so callers that
// accept an unknown code use it directly and the others go through gti.
int fnddbsidx(appctx*, uint16_t cod) {
  // The first row of each small code, found once: the codes never change, and every cell a
  // run reads asks for its type's row.
  static const auto bycod = [] {
    // Indexed by code, holding the row: code 15 gives 0, code 52 gives 1, code 39 gives 19. Code 0
    // stays -1 because the loop ends at that row. The rows have to fit an int8_t, so the table may
    // not grow beyond 128 rows.
    std::array<int8_t, 64> a;
    a.fill(-1);
    for (int i = 0; dbstbl[i].cod; ++i)
      if (dbstbl[i].cod < a.size() && a[dbstbl[i].cod] < 0) a[dbstbl[i].cod] = static_cast<int8_t>(i);
    return a;
  }();
  if (cod < bycod.size()) return bycod[cod];
  // Codes from 64 up are outside the array and are searched row by row. The highest code in the
  // table is 53, so this search matters once a larger code is added.
  for (int i = 0; dbstbl[i].cod; ++i)
    if (dbstbl[i].cod == cod) return i;
  return -1;
}

// Same lookup as fnddbsidx, but an unknown code is reported as an internal error. The -1 is still
// returned afterwards, so a caller must not index the table with it unchecked.
int gti(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  if (i < 0) dspasrt(app, "gti", 169, kmod);
  return i;
}

int chkdbslgn(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  return i >= 0 && dbstbl[i].lgn;
}

// An unknown code counts as a file type here, whereas chkdbslgn answers 0 for it. Known types
// answer by their row; codes 50 and 39 are neither file nor login types.
int chkdbsfil(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  return i < 0 || dbstbl[i].fil;
}

const char* getdbsext(appctx* app, uint16_t cod) { return rowof(app, cod).ext; }

// The filter text belongs to the caller, who releases it with fresiz as pckqrysrc does. Null for
// an unknown code and for rows without a filter text, such as code 8.
char* getdbsflt(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  if (i < 0 || !dbstbl[i].fltid) return nullptr;
  uint16_t len = 0;
  return makfilflt(app, nullptr, dbstbl[i].fltid, &len);
}

int chkdbsqte(appctx* app, uint16_t cod) { return rowof(app, cod).qte; }

const char* loddbsnam(appctx* app, uint16_t cod) { return lodresstr(app, rowof(app, cod).namid); }

// Searches dbsnamtbl instead of dbstbl, so codes without a row get their name too. The result is a
// heap copy the caller releases, and it can be null when the copy fails.
char* getdbsnam(appctx* app, uint16_t cod) {
  const char* nam = "Unknown Database Type";
  for (const dbsnam* e = dbsnamtbl; e->cod; ++e) {
    if (e->cod != cod) continue;
    const char* t = lodresstr2(app, e->namid);
    if (!*t) break;  // a name that cannot be loaded ends the scan
    nam = t;
    break;
  }
  return dupstr(app, nam);
}

// Takes one of the type's cursor places; a successful call is to be matched by one reldbscur. Code
// 52 has a limit of 1, so a second reservation before the release is refused with a message, while
// a type with limit 255 goes on.
int rsvdbscur(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  if (i < 0) return 0;
  dbstyp& r = dbstbl[i];
  if (r.opncur < r.maxcur) {
    ++r.opncur;
    return 1;
  }
  // Without memory for the name the message is left out, but the reservation is refused all the
  // same.
  if (char* nam = getdbsnam(app, cod)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_CURMAX, nam, static_cast<int>(r.maxcur));
    fresiz(app, nam);
  }
  return 0;
}

// Asks whether a place is free without taking it; rsvdbscur has to be called to hold one.
int chkdbscur(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  return i >= 0 && dbstbl[i].opncur < dbstbl[i].maxcur;
}

void reldbscur(appctx* app, uint16_t cod) {
  int i = fnddbsidx(app, cod);
  // The test for more than 0 keeps a surplus release from taking the count below zero.
  if (i >= 0 && dbstbl[i].opncur > 0) --dbstbl[i].opncur;
}

int chksqlbas(appctx*, uint16_t cod) { return cod == DBS_SQLB; }

int chkdbsown(appctx* app, uint16_t cod) { return rowof(app, cod).own; }

// Remembers the type by its displayed name, which filtyplst later compares with the names it lists
// to preselect the row. The closing row and DBS_BKT are not remembered.
void savdbssrc(appctx* app, int idx) {
  if (idx < 0 || !dbstbl[idx].cod || dbstbl[idx].cod == DBS_BKT) return;
  char nam[64];
  cpystrz(nam, lodresstr(app, dbstbl[idx].namid), sizeof nam);
  wrtinistr(app, "DBSource", nam);
}

// Intentionally empty: the database layer's shutdown hook.
void trmwindb(appctx*) {}

// Tries base1, base2 and so on until no query of the active session has the name, ignoring case.
// With numbers 1 and 3 taken the result ends in 2. Without an active session the first name is
// free at once. The caller owns the returned copy.
char* makqrynam(appctx* app) {
  rptses* ses = app->wnd.actses;
  char base[40], nam[48];
  cpystrz(base, lodresstr(app, S_QRYNAM), sizeof base);
  for (unsigned n = 1;; ++n) {
    fmtstr(nam, sizeof nam, "%s%u", base, n);
    bool used = false;
    for (inp* q = ses ? ses->qryhed : nullptr; q && !used; q = q->nxt) used = q->nam && cmpstri(q->nam, nam) == 0;
    if (!used) return dupstr(app, nam);
  }
}

// ---------------------------------------------------------------------------------------
// The login dialog and the Connect and Disconnect dialogs

namespace {

// The login fields: edit, label and settings key (none for the password).
constexpr int lgnedt[4] = {169, 171, 170, 409};
constexpr int lgnlbl[4] = {405, 406, 407, 408};
// The null key at index 2 is what keeps the password out of the settings: lgnshw does not read a
// field without a key, and the dialog's OK does not write it.
constexpr const char* lgnkey[4] = {"ServerName", "UserID", nullptr, "Dict"};

}  // namespace

// Replaces the text in *slot by the control's text, of which at most 119 characters are taken. The
// old text is released first, so *slot must be null or a heap text.
void getdlgstr(appctx* app, win::HWND dlg, int ctl, char** slot) {
  char buf[120];
  win::GetDlgItemText(dlg, ctl, buf, sizeof buf);
  fresiz(app, *slot);
  *slot = dupstr(app, buf);
}

namespace {

// What login field k of type row r shows when the dialog opens: the value of its settings
// key (up to 100 characters), empty for the password and for a field the type does not use.
void lgnshw(appctx* app, const dbstyp& r, int k, char* val, int size) {
  val[0] = 0;
  if (r.lblid[k] && lgnkey[k]) getinistr(app, lgnkey[k], val, size, "");
}

// OK's connection: under the busy cursor, `condbs` with the four texts (absent for fields
// the type does not use), the handle made the type's shared one.
void lgncon(appctx* app, int i, char* const lgn[4]) {
  shobsy(app, 1);
  uint16_t h = 0;
  // The row changes only when the connection succeeds. Nothing is returned, so dsplogdlg learns
  // the outcome by looking at the row's shared handle.
  if (condbs(app, dbstbl[i].cod, lgn, &h)) setdbshdl(app, i, h);
  shobsy(app, 0);
}

// A batch run with no display answers the dialog by its default button, OK, with the values
// it shows: the remembered fields, and no password, so that the connection takes the one
// the platform's drivers keep for it, if any. Remembered values are written back unchanged,
// so nothing is written.
void dftlgn(appctx* app, int i) {
  // Entries start as null and stay null for the password and unused fields, which is how condbs is
  // told they are absent. For code 8, entries 0 and 1 are filled and 2 and 3 stay null.
  char* lgn[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (!dbstbl[i].lblid[k] || !lgnkey[k]) continue;
    char val[101];
    lgnshw(app, dbstbl[i], k, val, sizeof val);
    lgn[k] = dupstr(app, val);
  }
  lgncon(app, i, lgn);
  for (char* t : lgn) fresiz(app, t);
}

}  // namespace

// Works on the type that dsplogdlg put into lgntyp before opening the dialog. The dialog ends with
// 1 after OK and 2 after Cancel, and 1 does not mean that a connection was made.
win::LRESULT logdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      ctrdlgwnd(dlg);
      int i = fnddbsidx(app, frtof(app).lgntyp);
      if (i < 0) {
        win::EndDialog(dlg, 2);
        return win::TRUE;
      }
      const dbstyp& r = dbstbl[i];
      char cap[120];
      fmtstr(cap, sizeof cap, lodresstr2(app, S_LGNCAP), loddbsnam(app, frtof(app).lgntyp));
      win::SetWindowText(dlg, cap);
      win::HWND focus = nullptr;
      for (int k = 0; k < 4; ++k) {
        char val[101];
        lgnshw(app, r, k, val, sizeof val);
        win::SetDlgItemText(dlg, lgnedt[k], val);
        // A field the type does not use stays visible but is disabled together with its label.
        if (!r.lblid[k]) {
          win::EnableWindow(win::GetDlgItem(dlg, lgnedt[k]), win::FALSE);
          win::EnableWindow(win::GetDlgItem(dlg, lgnlbl[k]), win::FALSE);
          continue;
        }
        win::SetDlgItemText(dlg, lgnlbl[k], lodresstr(app, r.lblid[k]));
        // The first used field that is still empty gets the focus. The password is shown empty, so
        // with a remembered server and user the cursor lands there; if every used field has a
        // value, the OK button takes the focus.
        if (!focus && !val[0]) focus = win::GetDlgItem(dlg, lgnedt[k]);
      }
      win::SetFocus(focus ? focus : win::GetDlgItem(dlg, win::IDOK));
      // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move
      // it to the first control.
      return win::FALSE;
    }
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK: {
          int i = fnddbsidx(app, frtof(app).lgntyp);
          char* lgn[4] = {};
          for (int k = 0; k < 4; ++k) {
            if (i < 0 || !dbstbl[i].lblid[k]) continue;
            getdlgstr(app, dlg, lgnedt[k], &lgn[k]);
            // The fields are remembered before the connection is tried, so what was typed is
            // offered again after a failed one.
            if (lgnkey[k] && lgn[k]) wrtinistr(app, lgnkey[k], lgn[k]);
          }
          if (i >= 0) lgncon(app, i, lgn);
          for (char* t : lgn) fresiz(app, t);
          win::EndDialog(dlg, 1);
          return win::TRUE;
        }
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
      }
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

// Makes sure the type has a shared connection, asking for the login if needed: 1 when the row
// holds a handle at the end, else 0. Types whose third label is the password use the dialog
// "LOGPWD"; the others, codes 18 and 20 among them, use "LOG".
int dsplogdlg(appctx* app, uint16_t typ) {
  int i = fnddbsidx(app, typ);
  if (i < 0) return 0;
  if (dbstbl[i].shrhdl) return 1;
  // A batch run with no display answers it as OK with the values it shows; a failed
  // connect's box (with the driver's reason) goes to stderr as every skipped box does.
  if (app->nodspbat) {
    dftlgn(app, i);
    return dbstbl[i].shrhdl != 0;
  }
  // The dialog connects the type it was opened for.
  uint16_t& lgntyp = frtof(app).lgntyp;
  // The previous type is put back after the dialog, so a caller that had set lgntyp finds it
  // unchanged.
  uint16_t was = lgntyp;
  lgntyp = typ;
  // With no one else to answer it (noboxes: an automation request) the dialog ends as
  // Cancel and no connection is made.
  rundlg(app, dbstbl[i].lblid[2] == S_LBLPWD ? "LOGPWD" : "LOG", logdlgprc, 0, 951);
  lgntyp = was;
  // The dialog's own result is not used, since it ends with 1 even when the connection failed; the
  // handle decides.
  return dbstbl[i].shrhdl != 0;
}

// Fills a list box with the database types, optionally restricted to login types (lgnonly) and to
// connected ones (cononly). The remembered type is preselected, or the first entry when it is not
// in the list.
int filtyplst(appctx* app, win::HWND dlg, int ctl, int lgnonly, int cononly) {
  char src[41];
  getinistr(app, "DBSource", src, sizeof src, "");
  int sel = 0;
  for (int i = 0; dbstbl[i].cod; ++i) {
    const dbstyp& r = dbstbl[i];
    if (lgnonly && !r.lgn) continue;
    if (cononly && !r.shrhdl) continue;
    if (r.cod == DBS_BKT && !(app->ftrflg & APX_BKTTBL)) continue;
    const char* nam = lodresstr(app, r.namid);
    auto n = win::SendDlgItemMessage(dlg, ctl, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(nam));
    // The table row travels with the entry because skipped rows make the list position differ from
    // it: with lgnonly the first row, a file type, is missing.
    win::SendDlgItemMessage(dlg, ctl, win::LB_SETITEMDATA, static_cast<win::WPARAM>(n), i);
    if (cmpstr(nam, src) == 0) sel = static_cast<int>(n);
  }
  win::SendDlgItemMessage(dlg, ctl, win::LB_SETCURSEL, static_cast<win::WPARAM>(sel), 0);
  return 1;
}

namespace {

// Connect (dis 0) and Disconnect (dis 1): the procedure both dialogs share.
win::LRESULT srvdlg(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp, int dis) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      win::SetWindowText(dlg, lodresstr(app, dis ? S_DBSDIS : S_DBSCON));
      // Both dialogs list login types; Disconnect lists just those with a shared connection.
      filtyplst(app, dlg, 644, 1, dis);
      return win::TRUE;
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      // A double click on an entry is handled as OK.
      bool dbl = id == 644 && win::HIWORD(static_cast<win::DWORD>(wp)) == win::LBN_DBLCLK;
      if (id == win::IDCANCEL) {
        win::EndDialog(dlg, 2);
        return win::TRUE;
      }
      if (id != win::IDOK && !dbl) break;
      auto n = win::SendDlgItemMessage(dlg, 644, win::LB_GETCURSEL, 0, 0);
      // Without a selection there is nothing to connect or drop, so the dialog closes.
      if (n < 0) {
        win::EndDialog(dlg, static_cast<int>(id));
        return win::TRUE;
      }
      int i = static_cast<int>(win::SendDlgItemMessage(dlg, 644, win::LB_GETITEMDATA, static_cast<win::WPARAM>(n), 0));
      uint16_t typ = dbstbl[i].cod;
      bool ok = true;
      // Connect drops an existing connection first. dsplogdlg returns 1 at once while a shared
      // handle is set, so without this step the user would not be asked for a new login.
      if (dis || dbstbl[i].shrhdl) ok = drpdbscon(app, typ) != 0;
      if (ok && !dis) ok = dsplogdlg(app, typ) != 0;
      // After a failure or a cancelled login the dialog stays open with the focus on the list, so
      // another type can be chosen.
      if (!ok) {
        win::SetFocus(win::GetDlgItem(dlg, 644));
        return win::TRUE;
      }
      if (!dis) savdbssrc(app, i);
      win::EndDialog(dlg, 1);
      return win::TRUE;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

}  // namespace

win::LRESULT consrvdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  return srvdlg(dlg, msg, wp, lp, 0);
}

win::LRESULT dissrvdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  return srvdlg(dlg, msg, wp, lp, 1);
}

void consrvcmd(appctx* app, int dis) {
  int r = rundlg(app, "CONSRVTYP", dis ? dissrvdlgprc : consrvdlgprc, 0, static_cast<uint16_t>(dis ? 304 : 303));
  if (dis || r == 2) return;
  pmpmsg(app);
  setststxt(app, lodresstr(app, S_CONEND), 1);
}

// Says whether the query may run as far as the login is concerned: 1 at once for types without
// login, otherwise the result of dsplogdlg, which asks only when no shared connection exists.
int chkqrylgn(inp* qry) {
  appctx* app = qry->app ? qry->app : getappctx();
  if (!chkdbslgn(app, qry->dbstyp)) return 1;
  return dsplogdlg(app, qry->dbstyp);
}

// ---------------------------------------------------------------------------------------
// The types' shared connections

void setdbshdl(appctx*, int idx, uint16_t hdl) {
  if (idx < 0 || !dbstbl[idx].cod) return;
  dbstyp& r = dbstbl[idx];
  r.shrhdl = hdl;
  if (!hdl) r.lnt = 0;
  ++r.shrgen;
}

// Connects on first use: without a shared handle the login is run, and 0 comes back when that
// brings none or the code is unknown.
uint16_t getdbscon(appctx* app, uint16_t typ) {
  int i = fnddbsidx(app, typ);
  if (i < 0) return 0;
  if (!dbstbl[i].shrhdl) dsplogdlg(app, typ);
  return dbstbl[i].shrhdl;
}

int disdbshdl(appctx*, uint16_t hdl) {
  ov::dbdis(hdl);
  return 1;
}

// Gives 1 also when the type had no connection, so callers can use it without checking first; 0
// means an unknown code.
int drpdbscon(appctx* app, uint16_t typ) {
  int i = fnddbsidx(app, typ);
  if (i < 0) return 0;
  if (dbstbl[i].shrhdl) {
    disdbshdl(app, dbstbl[i].shrhdl);
    setdbshdl(app, i, 0);
  }
  return 1;
}

int condbstyp(appctx* app, uint16_t typ, char* const lgn[4]) {
  int i = gti(app, typ);
  if (i < 0) return 0;
  // The old connection goes before the new one is tried. If condbs then fails, the type is left
  // without a shared connection.
  if (dbstbl[i].shrhdl && !drpdbscon(app, typ)) return 0;
  uint16_t h = 0;
  if (!condbs(app, typ, lgn, &h)) return 0;
  setdbshdl(app, i, h);
  return 1;
}

int disalldbs(appctx* app) {
  for (int i = 0; dbstbl[i].cod; ++i)
    if (dbstbl[i].shrhdl) {
      disdbshdl(app, dbstbl[i].shrhdl);
      setdbshdl(app, i, 0);
    }
  return 1;
}

// Brings the changing part of the table back to its start. The cursor counts are set to 0 whatever
// was reserved, so reservations made before this call no longer count.
void rstdbstbl(appctx* app) {
  disalldbs(app);
  for (int i = 0; dbstbl[i].cod; ++i) dbstbl[i].opncur = 0, dbstbl[i].lnt = 0;
}

// ---------------------------------------------------------------------------------------
// Query records

int chkqrynam(rptses* ses, win::HWND dlg, const char* nam) {
  for (inp* q = ses->qryhed; q; q = q->nxt) {
    // The current query is passed over so that it may keep its own name, and unnamed queries
    // cannot clash. Case is ignored in the comparison.
    if (q == ses->curqry || !q->nam || cmpstri(q->nam, nam) != 0) continue;
    // The dialog is disabled while the message shows, so it takes no input until the message is
    // answered.
    if (dlg) win::EnableWindow(dlg, win::FALSE);
    dspmsg(ses->app, MSG_EXCL, nullptr, S_QRYDUP, nam);
    if (dlg) win::EnableWindow(dlg, win::TRUE);
    return 0;
  }
  return 1;
}

namespace {

// A heap copy of a text that may be absent: 0 only when a present text cannot be copied.
bool dupopt(appctx* app, const char* src, char** dst) {
  *dst = src ? dupstr(app, src) : nullptr;
  return !src || *dst;
}

// The index of a record in a list, or -1.
int lstidx(const lst& l, const typrec* r) {
  int i = 0;
  for (const typrec* p = l.hed; p; p = p->nxt, ++i)
    if (p == r) return i;
  return -1;
}

// The n-th record counted from 0, or null past the end. A negative n would give the head, so a -1
// from lstidx has to be caught before calling.
typrec* lstnth(const lst& l, int n) {
  typrec* p = l.hed;
  while (p && n-- > 0) p = p->nxt;
  return n < 0 ? p : nullptr;
}

// Copies a column but points it to tbl, the table passed in, so that the copy does not refer to a
// table of the source query. Null when memory runs out, with nothing left behind.
qrycol* cpycol(appctx* app, const qrycol* s, qrytbl* tbl) {
  auto* c = crestrsiz<qrycol>(app, STR_QRYCOL);
  if (!c) return nullptr;
  c->dattyp = s->dattyp;
  c->rsv = s->rsv;
  c->tbl = tbl;
  if (!dupopt(app, s->nam, &c->nam)) {
    frerec(app, c);
    return nullptr;
  }
  return c;
}

// The copied tables, columns, links, sort entries, field maps and conditions of a
// generated query.
int cpydef(appctx* app, inp* dst, const inp* src) {
  // The lists of dst must be empty at the start, since records are appended and later found by
  // position. Tables come first because the selected columns look them up, and the sort entries
  // need both. Each record joins its list before its texts are copied, so after a failure it hangs
  // on dst, which qrydup hands to frestr.
  for (auto* s = static_cast<const qrytbl*>(static_cast<const void*>(src->tbllst.hed)); s;
       s = static_cast<const qrytbl*>(static_cast<const void*>(s->nxt))) {
    auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
    if (!t) return 0;
    t->flg = s->flg;
    t->idxknd = s->idxknd;
    inslsttal(&dst->tbllst, t);
    ++dst->tblcnt;
    if (!dupopt(app, s->nam, &t->nam) || !dupopt(app, s->idxspc, &t->idxspc) || !dupopt(app, s->tmpidx, &t->tmpidx))
      return 0;
    // The copy never deletes an index file the original made.
    t->flg &= static_cast<uint16_t>(~(QTF_IDXCRE | QTF_TMPCRE));
    for (auto* sc = static_cast<const qrycol*>(static_cast<const void*>(s->collst.hed)); sc;
         sc = static_cast<const qrycol*>(static_cast<const void*>(sc->nxt))) {
      qrycol* c = cpycol(app, sc, t);
      if (!c) return 0;
      inslsttal(&t->collst, c);
    }
  }
  for (auto* sc = static_cast<const qrycol*>(static_cast<const void*>(src->collst.hed)); sc;
       sc = static_cast<const qrycol*>(static_cast<const void*>(sc->nxt))) {
    // The column's table is found among the copies by its name, case included; without a match the
    // column is left with no table.
    qrytbl* tbl = nullptr;
    for (auto* t = static_cast<qrytbl*>(static_cast<void*>(dst->tbllst.hed)); t && !tbl;
         t = static_cast<qrytbl*>(static_cast<void*>(t->nxt)))
      if (sc->tbl && sc->tbl->nam && t->nam && cmpstr(t->nam, sc->tbl->nam) == 0) tbl = t;
    qrycol* c = cpycol(app, sc, tbl);
    if (!c) return 0;
    inslsttal(&dst->collst, c);
  }
  for (auto* s = static_cast<const qrylnk*>(static_cast<const void*>(src->lnklst.hed)); s;
       s = static_cast<const qrylnk*>(static_cast<const void*>(s->nxt))) {
    auto* l = crestrsiz<qrylnk>(app, STR_QRYLNK);
    if (!l) return 0;
    l->flg = s->flg;
    inslsttal(&dst->lnklst, l);
    if (!dupopt(app, s->dsptxt, &l->dsptxt) || !dupopt(app, s->tbl1, &l->tbl1) || !dupopt(app, s->col1, &l->col1) ||
        !dupopt(app, s->tbl2, &l->tbl2) || !dupopt(app, s->col2, &l->col2))
      return 0;
  }
  for (auto* s = static_cast<const qryord*>(static_cast<const void*>(src->srtlst.hed)); s;
       s = static_cast<const qryord*>(static_cast<const void*>(s->nxt))) {
    auto* o = crestrsiz<qryord>(app, STR_QRYORD);
    if (!o) return 0;
    o->flg = s->flg;
    inslsttal(&dst->srtlst, o);
    // The sorted column is the copy's column in the same place.
    int k = lstidx(src->collst, s->col);
    if (k >= 0) {
      o->col = static_cast<qrycol*>(static_cast<void*>(lstnth(dst->collst, k)));
    } else {
      // The sorted column is not among the selected ones, so the tables' own columns are searched.
      // Both table lists run in step because they were copied in the same order: the third column
      // of the source's second table becomes the third column of the copy's second table. When it
      // is found nowhere, col stays null and the copied names remain.
      const typrec* st = src->tbllst.hed;
      const typrec* dt = dst->tbllst.hed;
      for (; st && dt && !o->col; st = st->nxt, dt = dt->nxt) {
        int j = lstidx(static_cast<const qrytbl*>(static_cast<const void*>(st))->collst, s->col);
        if (j >= 0)
          o->col = static_cast<qrycol*>(
              static_cast<void*>(lstnth(static_cast<const qrytbl*>(static_cast<const void*>(dt))->collst, j)));
      }
    }
    if (!dupopt(app, s->colnam, &o->colnam) || !dupopt(app, s->tblnam, &o->tblnam)) return 0;
  }
  for (auto* s = static_cast<const fldmap*>(static_cast<const void*>(src->fldmap.hed)); s;
       s = static_cast<const fldmap*>(static_cast<const void*>(s->nxt))) {
    auto* m = crestrsiz<fldmap>(app, STR_FLDMAP);
    if (!m) return 0;
    m->colnum = s->colnum;
    inslsttal(&dst->fldmap, m);
    if (!dupopt(app, s->varnam, &m->varnam) || !dupopt(app, s->colnam, &m->colnam) ||
        !dupopt(app, s->tblnam, &m->tblnam))
      return 0;
  }
  for (auto* s = static_cast<const qrycnd*>(static_cast<const void*>(src->cndlst.hed)); s;
       s = static_cast<const qrycnd*>(static_cast<const void*>(s->nxt))) {
    auto* c = crestrsiz<qrycnd>(app, STR_QRYCND);
    if (!c) return 0;
    c->opr = s->opr;
    c->flg = s->flg;
    inslsttal(&dst->cndlst, c);
    if (!dupopt(app, s->dsptxt, &c->dsptxt) || !dupopt(app, s->coltxt, &c->coltxt) || !dupopt(app, s->val, &c->val))
      return 0;
  }
  return 1;
}

}  // namespace

// Copies the definition of src into dst but leaves the name and the list link of dst alone. A
// result of 0 can leave dst partly overwritten.
int qrycpy(inp* dst, inp* src) {
  appctx* app = src->app ? src->app : dst->app;
  // A source without SQL gets its text generated first, and src itself keeps it. DBS_NONE and
  // DBS_BKT queries are left as they are.
  if ((!src->sql || !*src->sql) && src->dbstyp != DBS_NONE && src->dbstyp != DBS_BKT) {
    if (char* s = maksql(src, 0)) {
      fresiz(app, src->sql);
      src->sql = s;
    }
  }
  fresiz(app, dst->sql);
  if (!dupopt(app, src->sql, &dst->sql)) return 0;
  dst->dbstyp = src->dbstyp;
  // A login text the source does not have leaves the one in dst in place.
  for (int i = 0; i < 4; ++i)
    if (src->lgn[i]) {
      fresiz(app, dst->lgn[i]);
      if (!(dst->lgn[i] = dupstr(app, src->lgn[i]))) return 0;
    }
  fresiz(app, dst->desc);
  if (!dupopt(app, src->desc, &dst->desc)) return 0;
  dst->flg &= static_cast<uint16_t>(~(QRF_NETTBL | QRF_NEWRPT | QRF_NOIDX | QRF_SHOW | QRF_FAIL));
  dst->flg |= src->flg & (QRF_SHOW | QRF_FAIL);
  dst->dlm = src->dlm;
  // Just the lowest bit comes from the source, the rest of dst stays: dst 6 and src 3 give 7.
  dst->hdrlin = static_cast<uint16_t>((dst->hdrlin & ~1u) | (src->hdrlin & 1u));
  frexqt(app, dst->xqt);
  // Cleared at once because the next steps may return early, and dst would otherwise keep a
  // pointer to released memory.
  dst->xqt = nullptr;
  // A query marked QRF_HAND is complete with its text, so its tables, columns and other lists are
  // not copied.
  if (src->flg & QRF_HAND) {
    dst->flg |= QRF_HAND;
    return 1;
  }
  if (src->xqt && !(dst->xqt = dupxqt(app, src->xqt))) return 0;
  return cpydef(app, dst, src);
}

// A new query with the same name and definition, not linked into any session; the caller owns it.
// Null when memory runs out, the partial copy being released first.
inp* qrydup(inp* src) {
  appctx* app = src->app;
  auto* q = crestrtyp<inp>(app, STR_INP);
  if (!q) return nullptr;
  q->app = app;
  if (!dupopt(app, src->nam, &q->nam) || !qrycpy(q, src)) {
    frestr(app, q);
    return nullptr;
  }
  return q;
}

void freqrylst(inp* first) {
  while (first) {
    // The link is read before the record is released, as it cannot be read afterwards.
    inp* nxt = first->nxt;
    frestr(first->app ? first->app : getappctx(), first);
    first = nxt;
  }
}

void filqrylst(rptses* ses, win::HWND dlg, int ctl) {
  appctx* app = ses->app;
  for (inp* q = ses->qryhed; q; q = q->nxt) {
    if (q->dbstyp == DBS_NONE) continue;
    if (!q->nam) {
      dspasrt(app, "eqlp", 0, kmod);
      continue;
    }
    auto i = win::SendDlgItemMessage(dlg, ctl, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(q->nam));
    // The entry carries the query's address, so the list has to be refilled when one of its
    // queries is released.
    win::SendDlgItemMessage(dlg, ctl, win::LB_SETITEMDATA, static_cast<win::WPARAM>(i),
                            reinterpret_cast<win::LPARAM>(q));
    if (q == ses->rptqry) win::SendDlgItemMessage(dlg, ctl, win::LB_SETCURSEL, static_cast<win::WPARAM>(i), 0);
  }
}

void getqrytxtopt(inp* q) {
  // A delimiter of 0 means the options are not set yet. Once it is set neither setting is read
  // again, so a query keeps its own choices.
  if (q->dbstyp != DBS_TXT || q->dlm) return;
  appctx* app = q->app;
  char buf[16];
  getinistr(app, "Delimiter", buf, sizeof buf, ",");
  // "TAB" in any case gives the tab character, any other text its first character, and an empty
  // one the comma.
  q->dlm = cmpstri(buf, "TAB") == 0 ? '\t' : buf[0] ? buf[0] : ',';
  getinistr(app, "Headers", buf, sizeof buf, "On");
  if (cmpstri(buf, "On") == 0)
    q->hdrlin |= 1;
  else
    q->hdrlin &= static_cast<uint16_t>(~1u);
}

// Intentionally empty: the index hook; callers ignore its 0.
int prpqryidx(inp*) { return 0; }

// ---- data sources and field bindings ----

qrysrcdlg qrysrchook;
// Called by chkfldmap for an unmapped field: 100 opens the query dialog, 102 calls mapfldhook, and
// any other result does nothing. A null hook counts as 101.
int (*badmaphook)(appctx* app) = nullptr;
int (*mapfldhook)(appctx* app) = nullptr;

namespace {

constexpr unsigned CMD_EDTQRY = 301;  // the query dialog of the report query

// The data file becomes the query's one table; its columns are read and all of them
// selected.
int addfiltbl(appctx* app, inp* q, const char* path) {
  auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
  if (!t) return 0;
  inslsttal(&q->tbllst, t);
  ++q->tblcnt;
  if (!dupopt(app, path, &t->nam) || !redtblcol(q, t)) return 0;
  for (auto* c = static_cast<qrycol*>(static_cast<void*>(t->collst.hed)); c;
       c = static_cast<qrycol*>(static_cast<void*>(c->nxt))) {
    // The selection needs its own record for each column, because a record has one nxt link and
    // cannot be in the table's list and the query's list together.
    qrycol* s = cpycol(app, c, t);
    if (!s) return 0;
    inslsttal(&q->collst, s);
  }
  return 1;
}

}  // namespace

// Lets the user choose the data for a new query of the type in table row row, then generates its
// SQL. 1 when the query has a source, 0 when the choice was cancelled, its hook is not set, or a
// step failed.
int pckqrysrc(inp* q, int row) {
  appctx* app = q->app ? q->app : getappctx();
  if (row < 0) return 0;
  uint16_t cod = dbstbl[row].cod;
  if (cod == DBS_BKT) {
    int ok = qrysrchook.bkttbl ? qrysrchook.bkttbl(q) : 0;
    if (ok) {
      // The text only has to be present; QRF_HAND then makes qrycpy take the query as complete
      // without copying its lists.
      if (!q->sql && !(q->sql = dupstr(app, "SELECT"))) return 0;
      q->flg |= QRF_HAND;
    }
    return ok;
  }
  // A query that already has SQL keeps its source, and no dialog appears.
  if (q->sql && *q->sql) return 1;
  int ok = 0;
  if (chkdbsfil(app, cod)) {
    char* flt = getdbsflt(app, cod);
    const char* path = qrysrchook.dbsfil ? qrysrchook.dbsfil(app, getdbsext(app, cod), flt) : nullptr;
    fresiz(app, flt);
    ok = path && addfiltbl(app, q, path);
  } else {
    ok = qrysrchook.nettbl ? qrysrchook.nettbl(q) : 0;
  }
  if (!ok) return 0;
  // The new text is built before the old one is released, so a failure leaves the query's text
  // untouched.
  char* sql = maksql(q, 0);
  if (!sql) return 0;
  fresiz(app, q->sql);
  q->sql = sql;
  return 1;
}

void chkfldmap(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  for (docobj* o = ses->dathed; o; o = o->nxt) {
    const datobj* d = o->dat ? datrec(o) : nullptr;
    // Looks for a column variable with column number 0 that is not marked DSF_NOMAP. The first one
    // found settles the matter: the user is asked once, however many there are.
    if (!d || !(d->kndflg & DKF_COL) || d->colnum || (d->stsflg & DSF_NOMAP)) continue;
    int r = badmaphook ? badmaphook(app) : 101;
    if (r == 100) {
      // The query is made current before the command is posted, because the posted command runs
      // later, when the message loop gets to it.
      ses->curqry = ses->rptqry;
      win::PostMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_EDTQRY, 0);
    } else if (r == 102 && mapfldhook) {
      mapfldhook(app);
    }
    return;
  }
}
