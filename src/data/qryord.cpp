// The sort dialog and its list routines.
#include "data/qryord.h"

#include <cstring>

#include "base/lst.h"
#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "core/strids.h"
#include "data/qrydef.h"
#include "data/qrydlg.h"
#include "data/windb.h"
#include "data/winsql.h"
#include "document/docobj.h"
#include "engine/engutl.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

// Edits a query's sort order on two list boxes and writes it back only on OK. A line of the column
// list carries a qrycol pointer, a line of the sort list a heap-allocated srtitm, so a line that
// crosses over is wrapped by wrpsrtitm or unwrapped by unwsrtitm. ordini fills both lists, the
// buttons move and change lines, and ordok turns the sort lines into qryord records and new SQL.
// Until then the query's own sort entries stay as they were, and Cancel only has the items to
// free.
void (*qryrowhook)(appctx* app, inp* q) = nullptr;

namespace {

constexpr int LSTSRT = 436, LSTCOL = 437;
constexpr int BTNADD = 434, BTNREM = 435, BTNUP = 438, BTNDWN = 439, BTNASC = 432, BTNDSC = 440;
constexpr uint16_t HLPORD = 653;
// The same bit as the descending flag of a qryord record, so the flag is copied both ways by
// masking.
constexpr uint16_t SRF_DESC = 0x1;

// A line of the sort list: its column and whether it sorts descending.
struct srtitm {
  // Borrowed from the query's table; freeing the item leaves the column alone.
  qrycol* col = nullptr;
  uint16_t flg = 0;
};

// The cast is unchecked, so the list must hold records of type T and no others.
template <class T>
T* nxt(T* r) {
  return static_cast<T*>(static_cast<void*>(r->nxt));
}
template <class T>
T* fst(const lst& l) {
  return static_cast<T*>(static_cast<void*>(l.hed));
}

win::LRESULT lb(win::HWND dlg, int lst, win::UINT msg, win::WPARAM wp = 0, win::LPARAM lp = 0) {
  return win::SendDlgItemMessage(dlg, lst, msg, wp, lp);
}

// The line's text (at most 255 characters).
void lintxt(win::HWND dlg, int lst, int idx, char* buf, int size) {
  buf[0] = 0;
  auto n = lb(dlg, lst, win::LB_GETTEXTLEN, win::WPARAM(idx));
  // The length does not count the terminator: with a buffer of 256 a line of 255 characters is
  // read, and one of 256 gives an empty text.
  if (n < 0 || n >= size) return;
  lb(dlg, lst, win::LB_GETTEXT, win::WPARAM(idx), reinterpret_cast<win::LPARAM>(buf));
}

// Replaces line idx by the text, keeping its item data.
void setlin(win::HWND dlg, int lst, int idx, const char* txt) {
  // A list box has no message that changes a line's text, so the line is deleted and inserted
  // again. That loses its item data, which is why it is read first, and its selection, which the
  // callers set again.
  auto dat = lb(dlg, lst, win::LB_GETITEMDATA, win::WPARAM(idx));
  lb(dlg, lst, win::LB_DELETESTRING, win::WPARAM(idx));
  lb(dlg, lst, win::LB_INSERTSTRING, win::WPARAM(idx), reinterpret_cast<win::LPARAM>(txt));
  lb(dlg, lst, win::LB_SETITEMDATA, win::WPARAM(idx), dat);
}

// The text of a sort line: the column's display reference, " DESC" after it when descending.
char* srttxt(appctx* app, inp* q, const srtitm* it) {
  char* ref = makcolref(q, it->col, 0);
  // Either way the caller owns the text and frees it; null means that it could not be made.
  if (!ref || !(it->flg & SRF_DESC)) return ref;
  // Five characters for " DESC" and one for the terminator: a reference of 8 characters needs 14
  // bytes.
  size_t n = std::strlen(ref) + 6;
  auto* out = static_cast<char*>(malsiz(app, uint32_t(n)));
  if (out) {
    cpystrz(out, ref, n);
    catstrz(out, " DESC", n);
  }
  fresiz(app, ref);
  return out;
}

void widen(win::HWND dlg, int lst, const char* txt) {
  win::HWND ctl = win::GetDlgItem(dlg, lst);
  win::HDC dc = win::GetDC(ctl);
  win::SIZE sz{};
  win::GetTextExtentPoint(dc, txt, int(std::strlen(txt)), &sz);
  win::ReleaseDC(ctl, dc);
  // The extent only grows; a line made ascending again does not narrow it, since another line may
  // still need the width.
  if (sz.cx > lb(dlg, lst, win::LB_GETHORIZONTALEXTENT)) lb(dlg, lst, win::LB_SETHORIZONTALEXTENT, win::WPARAM(sz.cx));
}

inp* curqry(appctx* app) { return app->wnd.actses ? app->wnd.actses->curqry : nullptr; }

bool qryintbl(const inp* q, const qrytbl* t) {
  // Compares addresses only and never reads through t, so it can be asked about a table that has
  // left the query.
  for (auto* u = fst<qrytbl>(q->tbllst); u; u = nxt(u))
    if (u == t) return true;
  return false;
}

void ordini(appctx* app, win::HWND dlg) {
  ctrdlgwnd(dlg);
  inp* q = curqry(app);
  if (!q) return;
  for (auto* t = fst<qrytbl>(q->tbllst); t; t = nxt(t)) {
    // Columns are read when first needed; a table whose columns were read earlier is not read
    // again.
    if (!(t->flg & QTF_COLRED)) redtblcol(q, t);
    for (auto* c = fst<qrycol>(t->collst); c; c = nxt(c)) {
      char* ref = makcolref(q, c, 0);
      if (!ref) continue;
      auto i = lb(dlg, LSTCOL, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(ref));
      lb(dlg, LSTCOL, win::LB_SETITEMDATA, win::WPARAM(i), reinterpret_cast<win::LPARAM>(c));
      fresiz(app, ref);
    }
  }
  for (auto* o = fst<qryord>(q->srtlst); o; o = nxt(o)) {
    // An entry whose column is gone, or whose table is no longer in the query, gets no line and so
    // disappears from the sort list on OK.
    if (!o->col || !qryintbl(q, o->col->tbl)) continue;
    char* ref = makcolref(q, o->col, 0);
    if (!ref) continue;
    auto at = lb(dlg, LSTCOL, win::LB_FINDSTRING, win::WPARAM(-1), reinterpret_cast<win::LPARAM>(ref));
    if (at >= 0) lb(dlg, LSTCOL, win::LB_DELETESTRING, win::WPARAM(at));
    fresiz(app, ref);
    // The item is a working copy of the entry, so a change of direction does not reach the query
    // before OK.
    auto* it = malobj<srtitm>(app);
    if (!it) continue;
    it->col = o->col;
    it->flg = o->flg & SRF_DESC;
    char* txt = srttxt(app, q, it);
    auto i = lb(dlg, LSTSRT, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(txt ? txt : ""));
    lb(dlg, LSTSRT, win::LB_SETITEMDATA, win::WPARAM(i), reinterpret_cast<win::LPARAM>(it));
    fresiz(app, txt);
  }
  lb(dlg, LSTCOL, win::LB_SETCURSEL, 0);
  if (lb(dlg, LSTSRT, win::LB_GETCOUNT) > 0)
    lb(dlg, LSTSRT, win::LB_SETCURSEL, 0);
  else
    win::EnableWindow(win::GetDlgItem(dlg, BTNREM), win::FALSE);
}

void freitms(appctx* app, win::HWND dlg) {
  auto n = lb(dlg, LSTSRT, win::LB_GETCOUNT);
  for (int i = 0; i < n; ++i) {
    fresiz(app, reinterpret_cast<srtitm*>(lb(dlg, LSTSRT, win::LB_GETITEMDATA, win::WPARAM(i))));
    // The list box holds the only pointer to each item, so the items are freed while the list
    // still exists. The data is set to 0 because unwsrtitm and setsrtdir take null as no item.
    lb(dlg, LSTSRT, win::LB_SETITEMDATA, win::WPARAM(i), 0);
  }
}

// 1 when a table of the query is sorted through an index text with "/".
bool idxsrt(const inp* q) {
  for (auto* t = fst<qrytbl>(q->tbllst); t; t = nxt(t))
    if (t->idxspc && std::strchr(t->idxspc, '/')) return true;
  return false;
}

void ordok(appctx* app, win::HWND dlg) {
  inp* q = curqry(app);
  if (!q) {
    win::EndDialog(dlg, 2);
    return;
  }
  auto n = lb(dlg, LSTSRT, win::LB_GETCOUNT);
  // With an empty sort list there is nothing to ask: the old entries are dropped and the SQL is
  // generated without a sort.
  if (n > 0 && idxsrt(q)) {
    win::EnableWindow(dlg, win::FALSE);
    int r = dspmsg(app, MSG_YNC, nullptr, S_IDXSRT);
    win::EnableWindow(dlg, win::TRUE);
    win::SetFocus(win::GetDlgItem(dlg, win::IDOK));
    // No returns to the dialog with the items intact. Cancel frees them and leaves the query's
    // entries and SQL as they were.
    if (r == win::IDNO) return;
    if (r == win::IDCANCEL) {
      freitms(app, dlg);
      win::EndDialog(dlg, 1);
      return;
    }
  }
  rptses* own = rptown(app->wnd.actses);
  if (own) own->rptflg |= RSF_CHANGED;
  // The old entries can go before the new ones are built, because the items hold the column
  // pointers themselves.
  frelst(app, &q->srtlst);
  for (int i = 0; i < n; ++i) {
    auto* it = reinterpret_cast<srtitm*>(lb(dlg, LSTSRT, win::LB_GETITEMDATA, win::WPARAM(i)));
    if (!it || !it->col) continue;
    auto* o = crestrsiz<qryord>(app, STR_QRYORD);
    if (!o) continue;
    o->col = it->col;
    o->flg = it->flg & SRF_DESC;
    // The names are copies, so they can still be shown in a message after the column has been
    // removed.
    o->colnam = dupstr(app, it->col->nam ? it->col->nam : "");
    o->tblnam = dupstr(app, it->col->tbl && it->col->tbl->nam ? it->col->tbl->nam : "");
    // An entry lacking either name is freed with whatever it did get, and the loop goes on with
    // the next line.
    if (!o->colnam || !o->tblnam) {
      frerec(app, o);
      continue;
    }
    // Added at the tail, so the top line of the list becomes the first sort key.
    inslsttal(&q->srtlst, o);
  }
  freitms(app, dlg);
  fresiz(app, q->sql);
  // Generated only after the new sort list is complete, because maksql works from the query.
  q->sql = maksql(q, 0);
  if (own) own->rptflg |= RSF_QRYEDT;
  // Called after the SQL is replaced, so that the rows are loaded in the new order.
  if (qryrowhook) qryrowhook(app, q);
  win::EndDialog(dlg, 1);
}

}  // namespace

int xfrlstitm(win::HWND dlg, int from, int to, int frombtn, int tobtn) {
  auto sel = lb(dlg, from, win::LB_GETCURSEL);
  if (sel < 0) return -1;
  char txt[256];
  lintxt(dlg, from, int(sel), txt, sizeof txt);
  auto dat = lb(dlg, from, win::LB_GETITEMDATA, win::WPARAM(sel));
  lb(dlg, from, win::LB_DELETESTRING, win::WPARAM(sel));
  auto left = lb(dlg, from, win::LB_GETCOUNT);
  if (left > 0)
    lb(dlg, from, win::LB_SETCURSEL, win::WPARAM(sel < left ? sel : left - 1));
  else
    win::EnableWindow(win::GetDlgItem(dlg, frombtn), win::FALSE);
  // The line has already left `from`, so a duplicate vanishes there without being added. Its item
  // data is not freed, so it must not own memory at this point.
  if (lb(dlg, to, win::LB_FINDSTRINGEXACT, win::WPARAM(-1), reinterpret_cast<win::LPARAM>(txt)) >= 0) return -1;
  auto i = lb(dlg, to, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(txt));
  lb(dlg, to, win::LB_SETITEMDATA, win::WPARAM(i), dat);
  lb(dlg, to, win::LB_SETCURSEL, win::WPARAM(i));
  win::EnableWindow(win::GetDlgItem(dlg, tobtn), win::TRUE);
  return int(i);
}

void movlstitm(win::HWND dlg, int lst, int dir) {
  auto sel = lb(dlg, lst, win::LB_GETCURSEL);
  auto n = lb(dlg, lst, win::LB_GETCOUNT);
  auto to = sel + dir;
  if (sel < 0 || to < 0 || to >= n) return;
  char txt[256];
  lintxt(dlg, lst, int(sel), txt, sizeof txt);
  auto dat = lb(dlg, lst, win::LB_GETITEMDATA, win::WPARAM(sel));
  lb(dlg, lst, win::LB_DELETESTRING, win::WPARAM(sel));
  // The target index needs no correction for the deleted line: with A, B, C and B moving down,
  // deletion leaves A, C and inserting at 2 gives A, C, B.
  lb(dlg, lst, win::LB_INSERTSTRING, win::WPARAM(to), reinterpret_cast<win::LPARAM>(txt));
  lb(dlg, lst, win::LB_SETITEMDATA, win::WPARAM(to), dat);
  lb(dlg, lst, win::LB_SETCURSEL, win::WPARAM(to));
}

int wrpsrtitm(appctx* app, win::HWND dlg, int lst, int idx) {
  auto* col = reinterpret_cast<qrycol*>(lb(dlg, lst, win::LB_GETITEMDATA, win::WPARAM(idx)));
  auto* it = malobj<srtitm>(app);
  if (!it) return 0;
  it->col = col;
  lb(dlg, lst, win::LB_SETITEMDATA, win::WPARAM(idx), reinterpret_cast<win::LPARAM>(it));
  return 1;
}

void unwsrtitm(appctx* app, win::HWND dlg, int lst, int idx) {
  auto* it = reinterpret_cast<srtitm*>(lb(dlg, lst, win::LB_GETITEMDATA, win::WPARAM(idx)));
  if (!it) return;
  qrycol* col = it->col;
  if (it->flg & SRF_DESC) {
    // Cleared first, so that srttxt gives the plain reference without " DESC". Otherwise the
    // descending text would travel to the column list with the line.
    it->flg &= ~SRF_DESC;
    if (char* txt = srttxt(app, curqry(app), it)) {
      setlin(dlg, lst, idx, txt);
      fresiz(app, txt);
    }
  }
  fresiz(app, it);
  lb(dlg, lst, win::LB_SETITEMDATA, win::WPARAM(idx), reinterpret_cast<win::LPARAM>(col));
  // setlin may have lost the selection, and xfrlstitm moves whichever line is selected.
  lb(dlg, lst, win::LB_SETCURSEL, win::WPARAM(idx));
}

void setsrtdir(appctx* app, win::HWND dlg, int lst, int desc) {
  auto sel = lb(dlg, lst, win::LB_GETCURSEL);
  if (sel < 0) return;
  auto* it = reinterpret_cast<srtitm*>(lb(dlg, lst, win::LB_GETITEMDATA, win::WPARAM(sel)));
  if (!it) return;
  // Only the direction bit changes; other flag bits are kept.
  it->flg = desc ? uint16_t(it->flg | SRF_DESC) : uint16_t(it->flg & ~SRF_DESC);
  char* txt = srttxt(app, curqry(app), it);
  if (!txt) return;
  setlin(dlg, lst, int(sel), txt);
  widen(dlg, lst, txt);
  fresiz(app, txt);
  lb(dlg, lst, win::LB_SETCURSEL, win::WPARAM(sel));
}

int runqryord(appctx* app) { return rundlg(app, "QRYORD", qryorddlgprc, 0, HLPORD) == 1; }

win::LRESULT qryorddlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG:
      ordini(app, dlg);
      return win::TRUE;
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      unsigned code = win::HIWORD(static_cast<win::DWORD>(wp));
      // Selecting a line in either list does nothing here; only a double click counts, as Add or
      // Remove.
      if ((id == LSTCOL || id == LSTSRT) && code != win::LBN_DBLCLK) break;
      switch (id) {
        case LSTCOL:
        case BTNADD: {
          int i = xfrlstitm(dlg, LSTCOL, LSTSRT, BTNADD, BTNREM);
          // A result of -1 means that no line was added, so there is nothing to wrap.
          if (i >= 0) wrpsrtitm(app, dlg, LSTSRT, i);
          return win::TRUE;
        }
        case LSTSRT:
        case BTNREM: {
          auto sel = lb(dlg, LSTSRT, win::LB_GETCURSEL);
          if (sel < 0) return win::TRUE;
          // Unwrapped before the move, so that the column list receives a column pointer and the
          // item is not lost if the line is dropped as a duplicate.
          unwsrtitm(app, dlg, LSTSRT, int(sel));
          xfrlstitm(dlg, LSTSRT, LSTCOL, BTNREM, BTNADD);
          return win::TRUE;
        }
        case BTNUP:
        case BTNDWN:
          movlstitm(dlg, LSTSRT, id == BTNUP ? -1 : 1);
          return win::TRUE;
        case BTNASC:
        case BTNDSC:
          setsrtdir(app, dlg, LSTSRT, id == BTNDSC);
          return win::TRUE;
        case win::IDOK:
          ordok(app, dlg);
          return win::TRUE;
        case win::IDCANCEL:
          freitms(app, dlg);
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
