// The field-mapping dialogs.
#include "designer/mapfld.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "core/strids.h"
#include "data/windlgva.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "win16/controls.h"
#include "win16/window.h"
#include "shell/windlgut.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

// Runs the two field-mapping dialogs and writes the chosen mappings into the report's fields. In
// MAPFLD each list entry shows a field name, a tab and its column text, with the field's object as
// item data. Choosing a column rewrites only the entry's text; mapok later reads the texts back on
// OK and finds each column by building the same text again. Deleting a field acts at once, so
// Cancel drops changed mappings but not deletions.
int badmapdlg(appctx* app) { return rundlg(app, "BADMAP", badmapdlgprc, 0, 952); }

int mapflddlg(appctx* app) { return rundlg(app, "MAPFLD", mapflddlgprc, 0, 212); }

// The text is also a key: mapok compares it with the list entry to find the column. A change of
// format, or a different number or buffer size in one caller, would stop the two from matching.
void fmtcolref(const char* tbl, const char* col, int num, char* out, int size) {
  if (tbl && *tbl)
    fmtstr(out, uint16_t(size), "%s.%s", tbl, col ? col : "");
  else
    fmtstr(out, uint16_t(size), "%s #%d", col ? col : "", num);
}

namespace {

constexpr int LSTFLD = 174, CMBCOL = 173, BTNDEL = 172, LSTUSE = 175, LBLUSE = 176;

win::LRESULT lb(win::HWND dlg, int id, win::UINT msg, win::WPARAM wp = 0, win::LPARAM lp = 0) {
  return win::SendDlgItemMessage(dlg, id, msg, wp, lp);
}

// The column text of a field: its column, or "<0 or blank>".
void coltxt(appctx* app, rptses* ses, const datobj* d, char* out, int size) {
  // Column numbers count from 1, with 0 for none. A number past the end of the query's columns is
  // shown as none too, and OK then stores it as none.
  if (d->colnum && d->colnum <= ses->qrycolcnt) {
    const qrycolent& c = ses->qrycol[d->colnum - 1];
    fmtcolref(c.tblnam, c.nam, d->colnum, out, size);
  } else {
    cpystrz(out, lodresstr(app, S_MAPNON), uint16_t(size));
  }
}

// Replaces the entry at idx, or appends one when idx is -1, which LB_INSERTSTRING takes as the end
// of the list. Redrawing is off meanwhile, so a replacement does not flicker.
void setent(win::HWND dlg, int idx, const datobj* d, const char* col, docobj* o) {
  char t[200];
  fmtstr(t, sizeof t, "%s\t%s", d->nam, col);
  lb(dlg, LSTFLD, win::WM_SETREDRAW, win::FALSE);
  if (idx >= 0) lb(dlg, LSTFLD, win::LB_DELETESTRING, win::WPARAM(idx));
  auto i = lb(dlg, LSTFLD, win::LB_INSERTSTRING, win::WPARAM(idx), reinterpret_cast<win::LPARAM>(t));
  // Deleting the old entry dropped its item data, so the object must be attached again; selfld and
  // mapok both rely on it.
  lb(dlg, LSTFLD, win::LB_SETITEMDATA, win::WPARAM(i), reinterpret_cast<win::LPARAM>(o));
  lb(dlg, LSTFLD, win::WM_SETREDRAW, win::TRUE);
}

// With nothing selected idx is -1 and the result null, so callers test the object before they use
// the index.
docobj* selfld(win::HWND dlg, int* idx) {
  auto i = lb(dlg, LSTFLD, win::LB_GETCURSEL);
  *idx = int(i);
  return i < 0 ? nullptr : reinterpret_cast<docobj*>(lb(dlg, LSTFLD, win::LB_GETITEMDATA, win::WPARAM(i)));
}

// The selected field's columns: every query column of its datatype, then "<0 or blank>".
void fldsel(appctx* app, rptses* ses, win::HWND dlg) {
  int idx;
  docobj* o = selfld(dlg, &idx);
  lb(dlg, CMBCOL, win::CB_RESETCONTENT);
  lb(dlg, LSTUSE, win::LB_RESETCONTENT);
  if (!o) return;
  const datobj* d = datrec(o);
  for (uint16_t k = 0; k < ses->qrycolcnt; ++k) {
    const qrycolent& c = ses->qrycol[k];
    if (c.dattyp != d->typ) continue;
    char t[200];
    // The number is the column's place in the whole query, not in this shortened list: if only
    // columns 2 and 5 fit the datatype, they keep the numbers 2 and 5.
    fmtcolref(c.tblnam, c.nam, k + 1, t, sizeof t);
    lb(dlg, CMBCOL, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(t));
  }
  lb(dlg, CMBCOL, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(lodresstr(app, S_MAPNON)));
  // A field still in use, by a formula or in the layout, cannot be deleted.
  win::EnableWindow(win::GetDlgItem(dlg, BTNDEL), !filvbluse(app, dlg, d, LSTUSE, LBLUSE));
}

void mapok(appctx* app, rptses* ses, win::HWND dlg) {
  ses->rptflg |= RSF_CHANGED;
  auto n = lb(dlg, LSTFLD, win::LB_GETCOUNT);
  for (int i = 0; i < n; ++i) {
    auto* o = reinterpret_cast<docobj*>(lb(dlg, LSTFLD, win::LB_GETITEMDATA, win::WPARAM(i)));
    char t[256] = "";
    // LB_GETTEXT takes no buffer size. A text too long for the buffer leaves t empty, and the
    // entry is then skipped for want of a tab.
    if (lb(dlg, LSTFLD, win::LB_GETTEXTLEN, win::WPARAM(i)) < win::LRESULT(sizeof t))
      lb(dlg, LSTFLD, win::LB_GETTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(t));
    const char* tab = std::strchr(t, '\t');
    if (!o || !tab) continue;
    datobj* d = datrec(o);
    const char* col = tab + 1;
    // Must be the same resource text that fldsel and coltxt put in the lists, since the comparison
    // is exact.
    if (std::strcmp(col, lodresstr(app, S_MAPNON)) == 0) {
      d->colnum = 0;
      d->stsflg |= DSF_NOMAP;
      continue;
    }
    // The field has a column text again, so an earlier choice of none no longer holds.
    d->stsflg &= ~DSF_NOMAP;
    for (uint16_t k = 0; k < ses->qrycolcnt; ++k) {
      const qrycolent& c = ses->qrycol[k];
      char r[200];
      fmtcolref(c.tblnam, c.nam, k + 1, r, sizeof r);
      // The first column with the same text wins; if none has it, the field keeps its old number
      // and name.
      if (std::strcmp(r, col) != 0) continue;
      d->colnum = uint16_t(k + 1);
      // The field owns its column name, so the old one is freed before the new copy takes its
      // place.
      fresiz(app, d->colnam);
      d->colnam = dupstr(app, c.nam ? c.nam : "");
      break;
    }
  }
  cnm(app);
}

}  // namespace

win::LRESULT mapflddlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  switch (msg) {
    case win::WM_INITDIALOG: {
      int tab = 20 * 4;  // twenty average characters, in dialog units
      lb(dlg, LSTFLD, win::LB_SETTABSTOPS, 1, reinterpret_cast<win::LPARAM>(&tab));
      lb(dlg, LSTFLD, win::LB_SETHORIZONTALEXTENT, 500);
      // Only fields fed from a database column are listed; the entries point at the session's own
      // objects, not at copies.
      for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt) {
        const datobj* d = o->dat ? datrec(o) : nullptr;
        if (!d || !(d->kndflg & DKF_COL)) continue;
        char col[200];
        coltxt(app, ses, d, col, sizeof col);
        setent(dlg, -1, d, col, o);
      }
      lb(dlg, LSTFLD, win::LB_SETCURSEL, 0);
      if (ses) {
        cntdatref(app, ses);
        // Setting the selection by message sends no LBN_SELCHANGE, so the column list is filled by
        // a direct call.
        fldsel(app, ses, dlg);
      }
      ctrdlgwnd(dlg);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      unsigned code = win::HIWORD(static_cast<win::DWORD>(wp));
      if (!ses) break;
      if (id == LSTFLD && code == win::LBN_SELCHANGE) {
        fldsel(app, ses, dlg);
        return win::TRUE;
      }
      if (id == CMBCOL && code == win::CBN_SELCHANGE) {
        int idx;
        docobj* o = selfld(dlg, &idx);
        auto c = lb(dlg, CMBCOL, win::CB_GETCURSEL);
        char t[200] = "";
        if (o && c >= 0 && lb(dlg, CMBCOL, win::CB_GETLBTEXTLEN, win::WPARAM(c)) < win::LRESULT(sizeof t)) {
          lb(dlg, CMBCOL, win::CB_GETLBTEXT, win::WPARAM(c), reinterpret_cast<win::LPARAM>(t));
          // Only the list entry changes here; the field's record keeps its old column until OK.
          setent(dlg, idx, datrec(o), t, o);
          // Replacing the entry removed the selected line, so the selection is set again at the
          // same place.
          lb(dlg, LSTFLD, win::LB_SETCURSEL, win::WPARAM(idx));
        }
        return win::TRUE;
      }
      if (id == BTNDEL) {
        int idx;
        // The use check is made again at the moment of deletion and does not rely on the button's
        // state.
        if (docobj* o = selfld(dlg, &idx); o && !chkvbluse(app, datrec(o))) {
          // Taken out of its list before it is freed, so that the session keeps no pointer to it.
          // The list entry must go as well, because mapok follows every entry's object.
          unlobj(app, o);
          freobj(app, o);
          lb(dlg, LSTFLD, win::LB_DELETESTRING, win::WPARAM(idx));
          // Selects the entry above, so deleting entry 3 selects 2; after deleting entry 0 the one
          // that moved up into its place is selected.
          lb(dlg, LSTFLD, win::LB_SETCURSEL, win::WPARAM(idx > 0 ? idx - 1 : 0));
          fldsel(app, ses, dlg);
        }
        return win::TRUE;
      }
      if (id == win::IDOK) {
        mapok(app, ses, dlg);
        win::EndDialog(dlg, 1);
        return win::TRUE;
      }
      if (id == win::IDCANCEL) {
        win::EndDialog(dlg, 2);
        return win::TRUE;
      }
      break;
    }
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

win::LRESULT badmapdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      return win::TRUE;
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      // The button ids are themselves the dialog's results, so renumbering a button changes what
      // badmapdlg returns.
      if (id == 100 || id == 101 || id == 102 || id == win::IDCANCEL) {
        win::EndDialog(dlg, int(id));
        return win::TRUE;
      }
      break;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
