// The query-management dialogs of a report.
#include "data/qrydlg.h"

#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "engine/engutl.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/menu.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// Lets the user create, delete and choose queries through three modal dialogs over the active
// session's query list. List lines carry the inp pointer as item data, so a selection leads
// straight to its record. creqry links an empty query before it runs DB_OPN, and dbopnok then
// fills in that same record through curqry. Whether the query stays is decided by creqry from the
// record's contents, since DB_OPN has already ended with 1 when the source is being picked.
constexpr int NAMMAX = 32;  // characters of a query name read

void markchg(appctx* app) {
  if (rptses* own = rptown(app->wnd.actses)) own->rptflg |= RSF_CHANGED;
}

// Serves list boxes and combo boxes alike, as the caller passes the two message numbers. Both
// controls answer a negative index when nothing is selected, which becomes null here.
template <class T>
T* seldat(win::HWND dlg, int ctl, win::UINT cur, win::UINT dat) {
  auto i = win::SendDlgItemMessage(dlg, ctl, cur, 0, 0);
  if (i < 0) return nullptr;
  return reinterpret_cast<T*>(win::SendDlgItemMessage(dlg, ctl, dat, static_cast<win::WPARAM>(i), 0));
}

void addqry(win::HWND dlg, int ctl, win::UINT add, win::UINT dat, inp* q) {
  // The index the control returns is the one to attach the pointer to, because a sorting list may
  // put the line anywhere.
  auto i = win::SendDlgItemMessage(dlg, ctl, add, 0, reinterpret_cast<win::LPARAM>(q->nam ? q->nam : ""));
  win::SendDlgItemMessage(dlg, ctl, dat, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(q));
}

// DB_OPN's two ways: from a database type (591) or as a copy (592).
void dbopnway(win::HWND dlg, bool copy) {
  win::CheckRadioButton(dlg, 591, 592, copy ? 592 : 591);
  // Controls 112 and 594 belong to the database type, 593 to the copy; the way not chosen is
  // greyed so that its selection cannot be changed.
  win::EnableWindow(win::GetDlgItem(dlg, 112), !copy);
  win::EnableWindow(win::GetDlgItem(dlg, 594), !copy);
  win::EnableWindow(win::GetDlgItem(dlg, 593), copy);
}

// The name typed in 211, checked as a name and as unique; else the focus goes back to it.
bool dbopnnam(appctx* app, rptses* ses, win::HWND dlg, char* nam, int size) {
  win::GetDlgItemText(dlg, 211, nam, size);
  if (chkidnam(app, nam, 1, 0) && chkqrynam(ses, dlg, nam)) return true;
  win::SetFocus(win::GetDlgItem(dlg, 211));
  return false;
}

// A bad name or a missing selection leaves the dialog open and the query untouched. Past those
// checks the dialog is ended first, and opening the source and picking from it follow while the
// record is still current.
void dbopnok(appctx* app, win::HWND dlg) {
  rptses* ses = app->wnd.actses;
  inp* q = ses ? ses->curqry : nullptr;
  if (!q) return;
  char nam[NAMMAX + 1];
  if (win::IsDlgButtonChecked(dlg, 592)) {
    auto* src = seldat<inp>(dlg, 593, win::CB_GETCURSEL, win::CB_GETITEMDATA);
    if (!src) {
      win::MessageBeep(0);
      return;
    }
    if (!dbopnnam(app, ses, dlg, nam, sizeof nam)) return;
    // The typed name is set after the copy, so it is the one that stands whatever qrycpy does with
    // the name.
    qrycpy(q, src);
    fresiz(app, q->nam);
    q->nam = dupstr(app, nam);
    markchg(app);
    win::EndDialog(dlg, 1);
    return;
  }
  if (!dbopnnam(app, ses, dlg, nam, sizeof nam)) return;
  auto i = win::SendDlgItemMessage(dlg, 112, win::LB_GETCURSEL, 0, 0);
  if (i < 0) {
    win::MessageBeep(0);
    return;
  }
  // The item data here is a row number of dbstbl, not a pointer as in the query lists; savdbssrc
  // and pckqrysrc are given the same row.
  int row = int(win::SendDlgItemMessage(dlg, 112, win::LB_GETITEMDATA, static_cast<win::WPARAM>(i), 0));
  win::EndDialog(dlg, 1);
  fresiz(app, q->nam);
  q->nam = dupstr(app, nam);
  q->dbstyp = dbstbl[row].cod;
  savdbssrc(app, row);
  getqrytxtopt(q);
  // A query of no database needs no source, and creqry keeps it without an SQL text.
  if (q->dbstyp == DBS_NONE) return;
  shobsy(app, 1);
  // The source is picked only after the connection has opened; a failure of either step counts as
  // no source chosen.
  bool ok = frtopn(ses, q) && pckqrysrc(q, row);
  shobsy(app, 0);
  // A source not chosen drops the connection record made for it.
  if (!ok && q->cnn) frtdis(ses, q, q->cnn);
}

}  // namespace

inp* selqry(win::HWND dlg, int ctl) { return seldat<inp>(dlg, ctl, win::LB_GETCURSEL, win::LB_GETITEMDATA); }

rptses* rptown(rptses* ses) {
  rptses* own = getwndses(ses);
  return own ? own : ses;
}

int creqry(appctx* app, int rpt) {
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  auto* q = crestrtyp<inp>(app, STR_INP);
  if (!q) return 0;
  q->app = app;
  // The new query goes to the head, so the tail changes only when the list was empty.
  q->nxt = ses->qryhed;
  ses->qryhed = q;
  if (!ses->qrytal) ses->qrytal = q;
  ses->curqry = q;
  if (rpt) {
    ses->rptqry = q;
    q->flg |= QRF_NEWRPT;
  }
  int r = rundlg(app, "DB_OPN", dbopndlgprc, 0, 300);
  // Result 1 alone is not enough: when OK was pressed but no source was picked, the SQL text is
  // still empty and the query is freed. curqry is then null, not the query that was current
  // before.
  if (r == 1 && (q->dbstyp == DBS_NONE || (q->sql && *q->sql))) return 1;
  ses->curqry = nullptr;
  frestr(app, q);
  return 0;
}

win::LRESULT dbopndlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  switch (msg) {
    case win::WM_INITDIALOG: {
      ctrdlgwnd(dlg);
      win::SendDlgItemMessage(dlg, 211, win::EM_LIMITTEXT, NAMMAX, 0);
      if (char* nam = makqrynam(app)) {
        win::SetDlgItemText(dlg, 211, nam);
        fresiz(app, nam);
      }
      filtyplst(app, dlg, 112, 0, 0);
      int others = 0;
      for (inp* q = ses ? ses->qryhed : nullptr; q; q = q->nxt) {
        // creqry has already linked the query being made, and it must not be offered as its own
        // model. With no other query, others stays 0 and the copy button is disabled.
        if (q == ses->curqry) continue;
        addqry(dlg, 593, win::CB_ADDSTRING, win::CB_SETITEMDATA, q);
        ++others;
      }
      dbopnway(dlg, false);
      win::EnableWindow(win::GetDlgItem(dlg, 592), others > 0);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      unsigned code = win::HIWORD(static_cast<win::DWORD>(wp));
      switch (id) {
        case 591:
        case 592:
          dbopnway(dlg, id == 592);
          return win::TRUE;
        case 112:
          // A double click on a database type acts as OK; the list's other notifications go on to
          // prcdlgmsg.
          if (code != win::LBN_DBLCLK) break;
          [[fallthrough]];
        case win::IDOK:
          dbopnok(app, dlg);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

win::LRESULT delqrydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      for (inp* q = ses ? ses->qryhed : nullptr; q; q = q->nxt)
        if (q != ses->rptqry && q->usecnt == 0) addqry(dlg, 401, win::LB_ADDSTRING, win::LB_SETITEMDATA, q);
      // On an empty list this selects nothing, so selqry gives null and Delete just closes the
      // dialog.
      win::SendDlgItemMessage(dlg, 401, win::LB_SETCURSEL, 0, 0);
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case 121:
          if (inp* q = selqry(dlg, 401)) {
            // Cleared before the record is freed, so that the session is not left pointing at
            // freed memory.
            if (ses->curqry == q) ses->curqry = nullptr;
            frestr(app, q);
            markchg(app);
            win::DrawMenuBar(app->wnd.frmwnd);
          }
          win::EndDialog(dlg, 1);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

win::LRESULT setqrydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      for (inp* q = ses ? ses->qryhed : nullptr; q; q = q->nxt) {
        addqry(dlg, 603, win::LB_ADDSTRING, win::LB_SETITEMDATA, q);
        if (q == ses->rptqry) {
          // The line just added is the last one as long as the list box does not sort: after the
          // third query the count is 3 and the index 2.
          auto n = win::SendDlgItemMessage(dlg, 603, win::LB_GETCOUNT, 0, 0);
          win::SendDlgItemMessage(dlg, 603, win::LB_SETCURSEL, static_cast<win::WPARAM>(n - 1), 0);
        }
      }
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case 604: {
          inp* q = selqry(dlg, 603);
          if (q && ses) {
            shobsy(app, 1);
            // Remembered for the way back; it is null when the report had no query yet.
            inp* old = ses->rptqry;
            if (frtopn(ses, q)) {
              // qcqt is given only the app, so the session must already name the new report query
              // when it runs.
              ses->rptqry = q;
              if (qcqt(app)) {
                // The saved field bindings are checked only once the new query is bound, and the
                // report is marked changed only then.
                chkfldmap(app);
                markchg(app);
              } else {
                ses->rptqry = old;
                // Putting the pointer back is not enough: the previous query is opened and bound
                // again too, if there was one.
                if (old && frtopn(ses, old)) qcqt(app);
              }
            }
            shobsy(app, 0);
          }
          // The dialog closes with 1 whether or not the switch succeeded, so the result does not
          // tell the caller which query is in use.
          win::EndDialog(dlg, 1);
          return win::TRUE;
        }
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
