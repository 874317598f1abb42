// A query window and a macro editor in the frame on a desktop: the query window's header
// band is grey with the column names drawn on it and its rows drawn below, scrolling down and
// back leaves exactly what it showed (nothing overprinted), and the macro editor's edit
// control stands at its place, 5 pixels in from the window's left, with the macro's text.
// The program runs in this test's own process, on the desktop's display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/winutl3.h"
#include "core/rptses.h"
#include "shell/winddexe.h"
#include "shell/winmcr.h"
#include "shell/winmdi.h"
#include "shell/winqry.h"
#include "shell/winqrycmd.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/message.h"
#include "win16/window.h"
#include "xdesk.h"

namespace kaldotest {
namespace {

// Pixels darker than the grey band: drawn text or lines.
int dark(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

QPoint onscreen(win::HWND wnd, int x, int y) {
  win::POINT p{x, y};
  win::ClientToScreen(wnd, &p);
  return {p.x, p.y};
}

}  // namespace

TEST(QueryAndMacroWindows, ShowTheirContentAtTheirPlaceWithoutOverprinting) {
  NEEDDESK(false);
  Desktop d(false);
  ASSERT_TRUE(d.up());
  mksmpdat();
  setenv("DISPLAY", d.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    win::MoveWindow(frame, 0, 0, 900, 700, win::TRUE);
    ASSERT_EQ(exeddestr(app, "System",
                        "[FILE.NEW(2,2,0,q.kdf,select SALE_ID, SALE_PRICE from data\\SALES.DBF order by SALE_ID)]"),
              0);
    app->wnd.appflg |= APF_SHOWQRY;
    rptses* own = app->wnd.actses;
    ASSERT_EQ(opnqrywnd(app, own->rptqry), 1);
    win::HWND qry = own->qrywnd;
    win::MoveWindow(qry, 0, 0, 520, 300, win::TRUE);
    app->wnd.actses = own;
    win::HWND mcr = opnmcrfil(app, nullptr);
    ASSERT_TRUE(mcr);
    win::SetWindowText(mcredtof(mcr)->edt, "print(\"hello from the editor\")");
    win::MoveWindow(mcr, 0, 310, 520, 200, win::TRUE);
    win::SetFocus(mcredtof(mcr)->edt);
    for (int k = 0; k < 20; ++k) pump();
    QImage shot = d.settled();
    keepshot(shot, "query-macro");

    // The query window: the grey header band with the column names, rows below it.
    rptses* cpy = wndses(qry);
    ASSERT_TRUE(cpy && cpy->rowhgt);
    // The band's height in pixels: the row height (twips) on the screen.
    int px = cpy->rowhgt * app->scrlpy / 1440;
    ASSERT_GT(px, 8);
    QPoint q0 = onscreen(qry, 0, 0);
    EXPECT_EQ(shot.pixel(q0 + QPoint(2, px / 2)), qRgb(192, 192, 192));
    EXPECT_GT(dark(shot, QRect(q0 + QPoint(6, 1), QSize(90, px - 2))), 20);       // "SALE_ID"
    EXPECT_GT(dark(shot, QRect(q0 + QPoint(6, px + 1), QSize(90, 3 * px))), 20);  // the first rows
    EXPECT_NE(shot.pixel(q0 + QPoint(2, px + px / 2)), qRgb(192, 192, 192));      // rows are not banded
    QRect grid(q0, QSize(480, 260));
    QImage before = shot.copy(grid);
    win::SendMessage(qry, win::WM_VSCROLL, win::SB_PAGEDOWN, 0);
    for (int k = 0; k < 10; ++k) pump();
    QImage down = d.settled(grid);
    EXPECT_NE(down, before);
    win::SendMessage(qry, win::WM_VSCROLL, win::SB_PAGEUP, 0);
    for (int k = 0; k < 10; ++k) pump();
    EXPECT_TRUE(d.shows(before, grid)) << "scrolling back leaves another picture";

    // The macro editor: its edit control begins 5 pixels in, with the text drawn.
    QPoint m0 = onscreen(mcr, 0, 0);
    win::RECT er;
    win::GetWindowRect(mcredtof(mcr)->edt, &er);
    EXPECT_EQ(er.left - m0.x(), 5);
    EXPECT_EQ(shot.pixel(m0 + QPoint(2, 20)), shot.pixel(m0 + QPoint(1, 20)));  // the window's own ground
    EXPECT_GT(dark(shot, QRect(QPoint(er.left + 2, er.top + 2), QSize(200, 20))), 20);
    wndses(mcr)->rptflg &= ~RSF_CHANGED;
  });
  EXPECT_TRUE(r.ran);
}

}  // namespace kaldotest
