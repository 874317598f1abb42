// The query window and the rows it shows.
#include "shell/winqry.h"

#include <cstring>

#include "base/lst.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/qrydlg.h"
#include "data/windb.h"
#include "document/docobj.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/drwobj.h"
#include "base/winmsr.h"
#include "designer/tolbar.h"
#include "shell/rptsesfn.h"
#include "shell/wincmd.h"
#include "shell/winmdi.h"
#include "win16/accel.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/help.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// Rows that lodqryrow reads ahead, numbers 0 to 24; later ones are fetched when a paint asks
// getqryrow for them.
constexpr int32_t FSTROWS = 25;

// A fetch is under way (a paint during a fetch gets no row).
bool fetching = false;

qryrow* mkrow(appctx* app) { return crestrsiz<qryrow>(app, STR_QRYROW); }

// The cell is linked before its text is checked, so a cell whose text copy failed still belongs to
// the row and the caller has just the row to free.
bool addcel(appctx* app, qryrow* r, const char* txt) {
  auto* c = crestrsiz<qrycel>(app, STR_QRYCEL);
  if (!c) return false;
  c->txt = dupstr(app, txt ? txt : "");
  inslsttal(&r->cellst, c);
  return c->txt != nullptr;
}

// Reads the next result row into a new row record; null at the end or after an error.
qryrow* redrow(appctx* app, inp* q, int32_t n) {
  // Any answer but 1, the end of the data as well as an error, sets roweod, and getqryrow then
  // stops asking for more.
  int r = frtred(q);
  if (r != 1) {
    q->roweod = 1;
    return nullptr;
  }
  qryrow* row = mkrow(app);
  if (!row) return nullptr;
  for (uint16_t col = 1; col <= q->rowcol; ++col) {
    // Columns count from 1, the type table from 0. got starts as the type asked for and may come
    // back different, so everything below goes by got.
    uint8_t typ = q->rowtyp ? q->rowtyp[col - 1] : uint8_t(DT_TXT), got = typ;
    void* data = nullptr;
    uint16_t len = 0, nul = 0;
    int k = frtredcol(q, col, typ, &got, &data, &len, &nul);
    if (k != 1) {
      if (trcflg & TRC_Y) wrtlogf(app, "red err: row %ld, col %d, cnt=%d\n", long(n), int(col), int(q->rowcol));
      if (got == DT_TXT) fresiz(app, data);
      frerec(app, row);
      q->roweod = 1;
      return nullptr;
    }
    const char* txt = "";
    if (!nul) {
      // An integer is read as 32 bits and text passes 0 here; any other type is taken as a double.
      double d = got == DT_INT ? double(*static_cast<int32_t*>(data)) : got == DT_TXT ? 0 : *static_cast<double*>(data);
      cvtvaltxt(app, got, got == DT_TXT ? static_cast<const char*>(data) : nullptr, d, &txt);
    }
    // The cell takes its own copy first, since txt may point into the data released on the next
    // line.
    bool ok = addcel(app, row, txt);
    if (got == DT_TXT) fresiz(app, data);
    if (!ok) {
      frerec(app, row);
      return nullptr;
    }
    if (trcflg & TRC_Y) wrtlogf(app, "red row %ld, col %d\n", long(n), int(col));
  }
  // A row joins the cache only once all its cells are there, so a failed column never leaves half
  // a row to be painted.
  inslsttal(&q->rowcac, row);
  return row;
}

}  // namespace

// Gives row n, counted from 0, from the cache or by reading on. Rows come from the cursor in
// order, so the ones before n are read and kept too: with two rows cached, a call for row 4 reads
// rows 2, 3 and 4.
qryrow* getqryrow(appctx* app, inp* q, int32_t n) {
  if (fetching || n < 0) return nullptr;
  // The list's first row holds the column names.
  typrec* r = q->rowcac.hed ? q->rowcac.hed->nxt : nullptr;
  // When the list runs out, k is the number of cached rows and so the number of the next row to
  // read.
  int32_t k = 0;
  for (; r && k < n; r = r->nxt) ++k;
  if (r) return static_cast<qryrow*>(r);
  if (q->roweod) return nullptr;
  fetching = true;
  setststxt(app, lodresstr(app, S_QRYFETCH), 1);
  qryrow* got = nullptr;
  while (k <= n && (got = redrow(app, q, k))) ++k;
  fetching = false;
  // k passes n only when row n itself was read; data that ends earlier gives null.
  return k > n ? got : nullptr;
}

// Runs the query afresh and fills the cache with the column names and the first rows. Returns 1
// also when the query shows no results and nothing is done, 0 when a step failed.
int lodqryrow(appctx* app, inp* q) {
  if (!(q->flg & QRF_SHOW)) return 1;
  // A cursor still open from an earlier load is closed first; freqryrow leaves it open when the
  // results are hidden.
  if (q->cnn && q->cur && !frtcls(q)) return 0;
  rptses* ses = app->wnd.actses;
  uint16_t cnt = 0;
  if (!ses || !frtopn(ses, q) || !frtnumcol(q, &cnt)) return 0;
  q->rowcol = cnt;
  // Left set from the last run, this would make getqryrow return null at once.
  q->roweod = 0;
  setqryscr(app, cnt);
  setrunbsy(app, 0, 1);
  setststxt(app, lodresstr(app, S_QRYFETCH), 1);
  // The old rows go only after the new cursor has opened, so a failed open leaves them in the
  // cache.
  frelst(app, &q->rowcac);
  fresiz(app, q->rowtyp);
  q->rowtyp = cnt ? static_cast<uint8_t*>(malsiz(app, cnt)) : nullptr;
  qryrow* hdr = mkrow(app);
  int ok = hdr && (!cnt || q->rowtyp);
  // The header goes in before its cells are made: it must be the first record, as getqryrow skips
  // the first one, and a header left incomplete is freed with the cache.
  if (hdr) inslsttal(&q->rowcac, hdr);
  for (uint16_t col = 1; ok && col <= cnt; ++col) {
    const char* nam = nullptr;
    uint8_t typ = DT_TXT;
    uint16_t len = 0;
    ok = frtcoltyp(q, col, &nam, &typ, &len) && addcel(app, hdr, nam);
    if (ok) q->rowtyp[col - 1] = typ;
  }
  // A result shorter than 25 rows just ends the loop; ok stays 1.
  for (int32_t n = 0; ok && n < FSTROWS && getqryrow(app, q, n); ++n) {
  }
  q->rowcnt = 0;
  setrunbsy(app, 1, 1);
  setststxt(app, nullptr, 1);
  // The active session may be the report's instead, whose own scroll positions must stay.
  if (ses->wndknd == SES_QRY) ses->hrzpos = ses->vrtpos = 0;
  win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
  return ok;
}

// ---- the window ----

namespace {

// Widths in twips: a cell is one inch, and with its gap the next one starts 1530 further on.
constexpr int32_t COLWID = 1440, COLGAP = 90, COLSTP = COLWID + COLGAP;
constexpr uint16_t HLPQRY = 661;
constexpr int MAXCEL = 100;  // characters drawn of a cell at most

// The query window's own copy of the session: the active one when it is a query window's,
// else the one of the active report's query window; null when there is none.
rptses* qryses(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses) return nullptr;
  if (ses->wndknd == SES_QRY) return ses;
  return win::IsWindow(ses->qrywnd) ? wndses(ses->qrywnd) : nullptr;
}

// The row height: the status font's height and one pixel, in logical twips of the zoomed
// context.
int32_t rowhgtof(appctx* app, win::HDC dc) {
  // Measures the font now selected in the context, so callers set the zoom and select the status
  // font first.
  win::TEXTMETRIC tm;
  win::GetTextMetrics(dc, &tm);
  win::POINT p[2] = {{0, 0}, {0, 1}};
  win::DPtoLP(dc, p, 2);
  int32_t px = p[1].y - p[0].y;
  // A pixel of 15 units on a font 240 high gives 255. At least 1 is added even when the pixel
  // converts to 0, which keeps the result usable as a divisor in qrysiz.
  return tm.tmHeight + (px > 0 ? px : 1);
}

// The range is set without a redraw and the position with one, so the bar is drawn once, with both
// values in place.
void setscr(win::HWND wnd, int bar, uint16_t pos, uint16_t rng) {
  win::SetScrollRange(wnd, bar, 0, rng, win::FALSE);
  win::SetScrollPos(wnd, bar, pos, win::TRUE);
}

// The hint shown while the query shows no results, centred and broken into lines.
void drwhint(appctx* app, win::HWND wnd, win::HDC dc) {
  win::RECT rc;
  win::GetClientRect(wnd, &rc);
  win::HBRUSH b = win::CreateSolidBrush(win::GetSysColor(win::COLOR_WINDOW));
  win::FillRect(dc, &rc, b);
  win::DeleteObject(b);
  win::SetBkMode(dc, win::TRANSPARENT);
  const char* txt = lodresstr(app, S_QRYHINT);
  win::RECT box = rc;
  // This call only measures: it sets box to the size of the wrapped text and draws nothing.
  win::DrawText(dc, txt, -1, &box, win::DT_CENTER | win::DT_WORDBREAK | win::DT_CALCRECT);
  int h = box.bottom - box.top;
  // Measuring may have narrowed the box; the full client width is needed again for the lines to be
  // centred in the window.
  box = rc;
  box.top = (rc.bottom - rc.top - h) / 2;
  win::DrawText(dc, txt, -1, &box, win::DT_CENTER | win::DT_WORDBREAK);
}

// The session to copy arrives in the MDI create structure's lParam. If the copy fails, the window
// gets no session and WM_CREATE answers -1, which ends the creation.
void qrycre(appctx* app, win::HWND wnd, const win::CREATESTRUCT* cs) {
  auto* mcs = cs ? static_cast<const win::MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
  auto* src = mcs ? reinterpret_cast<rptses*>(mcs->lParam) : nullptr;
  rptses* cpy = cpyrptses(app, src, wnd, SES_QRY);
  if (!cpy) return;
  win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(cpy));
  if (inp* q = cpy->curqry) {
    cpy->hrzpos = cpy->vrtpos = 0;
    cpy->hrzrng = cpy->vrtrng = 0;
    // QRF_LNKASK holds back the load for this one creation; it is cleared next, so later loads are
    // not affected.
    if ((q->flg & QRF_SHOW) && !(q->flg & QRF_LNKASK)) lodqryrow(app, q);
    q->flg &= ~QRF_LNKASK;
  }
}

// The owner is looked up while the copy still exists. The window's pointer is cleared and the
// active session handed back to the owner before the free, so neither is left pointing at freed
// memory.
void qrydst(appctx* app, win::HWND wnd) {
  rptses* ses = wndses(wnd);
  if (!ses) return;
  rptses* own = getwndses(ses);
  if (own && own->qrywnd == wnd) own->qrywnd = nullptr;
  if (inp* q = ses->curqry) {
    freqryrow(app, q);
    if (q->cur) frtcls(q);
  }
  win::SetWindowLongPtr(wnd, 0, 0);
  if (app->wnd.actses == ses) app->wnd.actses = own;
  fresiz(app, ses);
}

void qrysiz(appctx* app, win::HWND wnd, rptses* ses, win::WPARAM wp, win::LPARAM lp) {
  if (app->wnd.appflg & APF_CLSRUN) return;
  app->wnd.qrysiz = uint16_t(wp);
  // setqryscr below finds its session through the active one.
  app->wnd.actses = ses;
  win::HDC dc = getdczom(app, wnd);
  win::POINT p{win::LOWORD(win::DWORD(lp)), win::HIWORD(win::DWORD(lp))};
  cvtdevlog(dc, &p, 1);
  ses->vwwid = uint16_t(p.x > 0 ? p.x : 0);
  ses->vwhgt = uint16_t(p.y > 0 ? p.y : 0);
  ses->hrzvis = uint16_t(ses->vwwid / COLWID);
  if (app->fnttbl[0].hscr) win::SelectObject(dc, app->fnttbl[0].hscr);
  ses->rowhgt = uint16_t(rowhgtof(app, dc));
  // One row's height goes to the header band: a view 5100 high with rows of 255 holds 20, so 19
  // are data. At least 1 is kept for a very low window.
  ses->vrtvis = uint16_t(ses->vwhgt / ses->rowhgt > 1 ? ses->vwhgt / ses->rowhgt - 1 : 1);
  win::ReleaseDC(wnd, dc);
  if (ses->curqry && (ses->curqry->flg & QRF_SHOW)) {
    // Only the horizontal range is set here; the vertical one follows from the rows drwqrygrd
    // reaches.
    setqryscr(app, ses->curqry->rowcol);
  } else {
    setscr(wnd, win::SB_HORZ, 0, 0);
    setscr(wnd, win::SB_VERT, 0, 0);
  }
}

void qryact(appctx* app, win::HWND wnd, rptses* ses, bool on) {
  wndsys& w = app->wnd;
  if (on) {
    actvwmnu(app, ses, "qryacl", ACT_QRY);
    settolset(app, app->tolcnt, app->toltbl, app->frmtol, app->btnlst[BTN_QRY], app->frmbmp, app->tolprc, app->toldat);
    return;
  }
  w.actknd = ACT_NONE;
  rptses* own = getwndses(ses);
  if (!own) return;
  // An edit in the query window marks the report changed only when the window's query is no longer
  // the report's own.
  if (ses->curqry != own->rptqry && (own->rptflg & RSF_QRYEDT)) {
    own->rptflg |= RSF_CHANGED;
    own->rptflg &= ~RSF_QRYEDT;
  }
  // Posted, so that the dialog comes up after the activation change has finished.
  if (own->rptqry && (own->rptqry->flg & QRF_NEWRPT)) win::PostMessage(own->rptwnd, WM_QRYDLG, 0, 0);
  (void)wnd;
}

}  // namespace

win::HWND creqrywnd(appctx* app) {
  win::DWORD style = win::WS_HSCROLL | win::WS_VSCROLL;
  if ((app->wnd.appflg & APF_WIN310) && app->wnd.qrysiz == win::SIZE_MAXIMIZED) style |= win::WS_MAXIMIZE;
  return mdicre(app, "QLWQuery", "", app->wnd.actses, style, 0);
}

// With 12 columns and 5 visible the range is 7; a position of 9 is pulled back to 7.
void setqryscr(appctx* app, uint16_t cols) {
  rptses* ses = qryses(app);
  if (!ses) return;
  ses->hrzrng = uint16_t(cols > ses->hrzvis ? cols - ses->hrzvis : 0);
  if (ses->hrzpos > ses->hrzrng) ses->hrzpos = ses->hrzrng;
  if (win::IsWindow(ses->vwwnd)) setscr(ses->vwwnd, win::SB_HORZ, ses->hrzpos, ses->hrzrng);
}

void freqryrow(appctx* app, inp* q) {
  frelst(app, &q->rowcac);
  fresiz(app, q->rowtyp);
  q->rowtyp = nullptr;
  q->rowcol = 0;
}

void rldqrywnd(appctx* app, inp* q) {
  rptses* own = rptown(app->wnd.actses);
  if (!own || !win::IsWindow(own->qrywnd)) return;
  lodqryrow(app, q);
  win::InvalidateRect(own->qrywnd, nullptr, win::TRUE);
}

// Returns 1 when the results are now shown, 0 when hidden and -1 when there is no query.
int tglqryshw(appctx* app) {
  rptses* ses = qryses(app);
  inp* q = ses ? ses->curqry : nullptr;
  if (!q) return -1;
  q->flg ^= QRF_SHOW;
  if (q->flg & QRF_SHOW) {
    lodqryrow(app, q);
  } else {
    freqryrow(app, q);
    ses->hrzpos = ses->vrtpos = ses->hrzrng = ses->vrtrng = 0;
    if (win::IsWindow(ses->vwwnd)) {
      setscr(ses->vwwnd, win::SB_HORZ, 0, 0);
      setscr(ses->vwwnd, win::SB_VERT, 0, 0);
    }
  }
  if (win::IsWindow(ses->vwwnd)) win::InvalidateRect(ses->vwwnd, nullptr, win::TRUE);
  return (q->flg & QRF_SHOW) ? 1 : 0;
}

void setrptchg(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (rptses* own = getwndses(ses)) own->rptflg |= RSF_CHANGED;
}

// Width and first column come from the active session, so the caller must have made the query
// window's session active.
void drwqryrow(appctx* app, win::HDC dc, int32_t y, qryrow* row, int32_t gap, int32_t hgt, int lin) {
  rptses* ses = app->wnd.actses;
  int32_t right = ses ? ses->vwwid : 0;
  int32_t x = gap;
  uint16_t skip = ses ? ses->hrzpos : 0;
  for (auto* c = static_cast<qrycel*>(static_cast<void*>(row->cellst.hed)); c;
       c = static_cast<qrycel*>(static_cast<void*>(c->nxt))) {
    if (skip) {
      --skip;
      continue;
    }
    if (x > right) break;
    win::RECT rc{int(x), int(y), int(x + COLWID), int(y + hgt)};
    const char* t = c->txt ? c->txt : "";
    int n = int(std::strlen(t));
    win::ExtTextOut(dc, rc.left, rc.top, win::ETO_CLIPPED, &rc, t, win::UINT(n < MAXCEL ? n : MAXCEL), nullptr);
    // The line stands at the cell's right edge, before the gap: the first cell runs from 90 to
    // 1530 and the next starts at 1620.
    drwlinsty(app, dc, lngpnt{x + COLWID, y}, lngpnt{x + COLWID, y + hgt}, 0, lin);
    x += COLSTP;
  }
  drwlinsty(app, dc, lngpnt{0, y + hgt - 1}, lngpnt{x > right ? x : right, y + hgt - 1}, 0, lin);
}

void drwqrygrd(appctx* app, rptses* ses, inp* q, const win::RECT& upd, win::HDC dc) {
  win::SaveDC(dc);
  setdczom(app, dc);
  if (app->fnttbl[0].hscr) win::SelectObject(dc, app->fnttbl[0].hscr);
  win::SetBkMode(dc, win::TRANSPARENT);
  int32_t hgt = rowhgtof(app, dc);
  ses->rowhgt = uint16_t(hgt);
  win::POINT p[2] = {{upd.left, upd.top}, {upd.right, upd.bottom}};
  win::DPtoLP(dc, p, 2);
  int32_t bottom = p[1].y;
  // Row 0 of the view belongs to the header band, so data starts one row down.
  int32_t y = hgt;
  int32_t n = ses->vrtpos;
  while (y < bottom) {
    qryrow* row = getqryrow(app, q, n);
    if (!row) {
      // Only the end of the data fixes the range; a fetch under way only stops the paint.
      if (q->roweod) {
        // n is the first row that does not exist, so with 100 rows the range ends at 99 and the
        // last row can be scrolled to the top.
        ses->vrtrng = uint16_t(n > 0 ? n - 1 : 0);
        if (ses->vrtpos > ses->vrtrng) ses->vrtrng = ses->vrtpos;
        setscr(ses->vwwnd, win::SB_VERT, ses->vrtpos, ses->vrtrng);
      }
      break;
    }
    drwqryrow(app, dc, y, row, COLGAP, hgt, LIN_GRYBAR);
    y += hgt;
    ++n;
  }
  // The row count is unknown until the end is read, so the range grows with the rows drawn and
  // leaves one more row to scroll to.
  if (!q->roweod && n > ses->vrtrng) {
    ses->vrtrng = uint16_t(n < 0xFFFF ? n : 0xFFFF);
    setscr(ses->vwwnd, win::SB_VERT, ses->vrtpos, ses->vrtrng);
  }
  // The header band last, over whatever the rows left at the top.
  wndsys& w = app->wnd;
  win::COLORREF band = w.mono ? win::RGB(255, 255, 255) : w.ega ? win::RGB(128, 128, 128) : win::RGB(192, 192, 192);
  win::HBRUSH b = win::CreateSolidBrush(band);
  // Before the first WM_SIZE the view width is 0, and the band then takes the largest 16-bit
  // width.
  win::RECT top{0, 0, int(ses->vwwid > 0 ? ses->vwwid : 0x7FFF), int(hgt)};
  win::FillRect(dc, &top, b);
  win::DeleteObject(b);
  if (auto* hdr = static_cast<qryrow*>(static_cast<void*>(q->rowcac.hed)))
    drwqryrow(app, dc, 0, hdr, COLGAP, hgt, LIN_GRYBAR);
  win::RestoreDC(dc, -1);
}

// pos points at the session's own position field. It is updated before the window scrolls, because
// the paint forced at the end reads it to choose its first row or column.
void scrqrywnd(appctx* app, int code, int thumb, uint16_t* pos, uint16_t page, uint16_t rng, int hrz) {
  rptses* ses = qryses(app);
  if (!ses) return;
  int32_t now = *pos, to = now;
  switch (code) {
    case win::SB_LINEUP:
      to = now - 1;
      break;
    case win::SB_LINEDOWN:
      to = now + 1;
      break;
    case win::SB_PAGEUP:
      to = now - (page ? page : 1);
      break;
    case win::SB_PAGEDOWN:
      to = now + (page ? page : 1);
      break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK:
      to = thumb;
      break;
    case win::SB_TOP:
      to = 0;
      break;
    case win::SB_BOTTOM:
      to = rng;
      break;
    default:
      return;
  }
  if (to > rng) to = rng;
  if (to < 0) to = 0;
  // No move, as at either end of the range, means no scrolling and no repaint.
  if (to == now) return;
  *pos = uint16_t(to);
  win::HWND wnd = ses->vwwnd;
  win::HDC dc = getdczom(app, wnd);
  // The distance is converted as two points and then subtracted, so the context's origin drops
  // out. One row down with rows of 255 is -255 units, or -17 pixels at 15 units each.
  win::POINT p[2] = {{0, 0}, {int(hrz ? (now - to) * COLSTP : 0), int(hrz ? 0 : (now - to) * int32_t(ses->rowhgt))}};
  win::POINT band{0, int(ses->rowhgt)};
  win::LPtoDP(dc, p, 2);
  win::LPtoDP(dc, &band, 1);
  win::ReleaseDC(wnd, dc);
  win::RECT rc;
  win::GetClientRect(wnd, &rc);
  if (!hrz) rc.top = band.y;  // the header band stays
  win::ScrollWindow(wnd, p[1].x - p[0].x, p[1].y - p[0].y, &rc, &rc);
  if (hrz) win::InvalidateRect(wnd, nullptr, win::TRUE);  // the header moves with its columns
  win::SetScrollPos(wnd, hrz ? win::SB_HORZ : win::SB_VERT, *pos, win::TRUE);
  // Paints the uncovered strip at once, which may fetch further rows and widen the vertical range.
  win::UpdateWindow(wnd);
}

win::LRESULT qrywndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  // Null until WM_CREATE has stored the copy and again after WM_DESTROY, hence the tests below.
  rptses* ses = wndses(wnd);
  switch (msg) {
    case win::WM_CREATE:
      qrycre(app, wnd, reinterpret_cast<const win::CREATESTRUCT*>(lp));
      return wndses(wnd) ? 0 : -1;
    case win::WM_DESTROY:
      qrydst(app, wnd);
      return 0;
    case win::WM_SIZE:
      if (ses) qrysiz(app, wnd, ses, wp, lp);
      // WM_SIZE must still reach DefMDIChildProc, which does the MDI part of maximizing and
      // restoring.
      break;
    case win::WM_PAINT: {
      win::PAINTSTRUCT ps;
      // Called even without a session: it validates the update region, and without that WM_PAINT
      // would keep coming.
      win::HDC dc = win::BeginPaint(wnd, &ps);
      if (ses) {
        app->wnd.actses = ses;
        if (ses->curqry && (ses->curqry->flg & QRF_SHOW))
          drwqrygrd(app, ses, ses->curqry, ps.rcPaint, dc);
        else
          drwhint(app, wnd, dc);
      }
      win::EndPaint(wnd, &ps);
      return 0;
    }
    case win::WM_KEYDOWN:
      if (wp == win::VK_F1) {
        dsphlp(app, win::HELP_CONTEXT, HLPQRY);
        return 0;
      }
      prvkeyscr(wnd, int(wp));
      break;
    case win::WM_COMMAND:
      if (ses) app->wnd.actses = ses;
      return do_mnucmd(app, wnd, msg, win::LOWORD(wp), lp);
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      if (ses) {
        app->wnd.actses = ses;
        bool h = msg == win::WM_HSCROLL;
        scrqrywnd(app, win::LOWORD(wp), win::HIWORD(wp), h ? &ses->hrzpos : &ses->vrtpos, h ? ses->hrzvis : ses->vrtvis,
                  h ? ses->hrzrng : ses->vrtrng, h);
      }
      return 0;
    case win::WM_MDIACTIVATE:
      // lp names the window being activated, so any other handle means this one is losing the
      // activation.
      if (ses) qryact(app, wnd, ses, reinterpret_cast<win::HWND>(lp) == wnd);
      break;
    default:
      break;
  }
  return win::DefMDIChildProc(wnd, msg, wp, lp);
}
