// The tool bar: activating command, toggle, handler and unavailable tools; the hover and
// release of the mouse; buttons drawn up and down from the strip; the push buttons by the
// active window kind; the button states by tool id.
#include "designer/tolbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/windlg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "support/runprog.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/message.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

struct call {
  uint16_t code, idx;
};
std::vector<call> calls;
std::vector<UINT> handled;

void record(intptr_t, uint16_t code, uint16_t idx, toldef*) { calls.push_back({code, idx}); }

int16_t handler(appctx*, HWND, UINT msg, WPARAM, LPARAM) {
  handled.push_back(msg);
  return 1;
}

int idxof(appctx* app, uint16_t id) {
  for (uint16_t k = 0; k < app->tolcnt; ++k)
    if (app->toltbl[k].id == id) return k;
  return -1;
}

// Installs the recording callback with the preview's list (it holds command tools only).
void install(appctx* app) {
  calls.clear();
  app->tolprc = record;
  app->wnd.curbtn = app->btnlst[BTN_PRV];
}

}  // namespace

TEST(Tolbar, CommandToolsRunTheirCommandAndGiveTheCurrentToolBack) {
  auto r = runprog({}, [](appctx* app, HWND) {
    install(app);
    int open = idxof(app, 37), sel = idxof(app, 1);
    ASSERT_EQ(app->curtol, sel);
    SendMessage(app->wnd.tolbar, WM_TOLACT, open, 0);
    std::vector<std::pair<int, int>> got;
    for (const call& c : calls) got.push_back({c.code, c.idx});
    std::vector<std::pair<int, int>> want = {{TOL_CLRTXT, open}, {TOL_SELECT, open}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(app->curtol, sel);          // the selection tool is current again
    EXPECT_EQ(app->toltbl[sel].sts, 1);   // and down
    EXPECT_EQ(app->toltbl[open].sts, 0);  // the momentary button is up again

    // A toggle keeps its state; a mixed one becomes down.
    int marks = idxof(app, 40);
    SendMessage(app->wnd.tolbar, WM_TOLACT, marks, 0);
    EXPECT_EQ(app->toltbl[marks].sts, 1);
    SendMessage(app->wnd.tolbar, WM_TOLACT, marks, 0);
    EXPECT_EQ(app->toltbl[marks].sts, 0);
    app->toltbl[marks].sts = 3;
    SendMessage(app->wnd.tolbar, WM_TOLACT, marks, 0);
    EXPECT_EQ(app->toltbl[marks].sts, 1);

    // An unavailable tool does nothing but beep.
    calls.clear();
    settolbtn(app, 37, 2);
    EXPECT_EQ(gettolbtn(app, 37), 2);
    SendMessage(app->wnd.tolbar, WM_TOLACT, open, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, TOL_CLRTXT);
    EXPECT_EQ(gettolbtn(app, 9999), 2);
    EXPECT_EQ(settolbtn(app, 9999, 1), app->tolcnt);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Tolbar, HandlerToolsBecomeCurrentAndToolsWithNeitherSaySo) {
  auto r = runprog({}, [](appctx* app, HWND) {
    install(app);
    int line = idxof(app, 2), rect = idxof(app, 5), sel = idxof(app, 1);
    app->toltbl[line].hdl = handler;
    app->toltbl[rect].hdl = handler;
    SendMessage(app->wnd.tolbar, WM_TOLACT, line, 0);
    EXPECT_EQ(app->curtol, line);
    EXPECT_EQ(app->toltbl[line].sts, 1);
    EXPECT_EQ(app->toltbl[sel].sts, 0);
    // The next handler tool tells the current one it stops (it has a handler).
    calls.clear();
    SendMessage(app->wnd.tolbar, WM_TOLACT, rect, 0);
    std::vector<int> codes;
    for (const call& c : calls) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<int>{TOL_CLRTXT, TOL_DESELECT, TOL_SELECT}));
    EXPECT_EQ(calls[1].idx, line);
    EXPECT_EQ(app->toltbl[line].sts, 0);
    EXPECT_EQ(app->curtol, rect);
    app->toltbl[line].hdl = app->toltbl[rect].hdl = nullptr;
    // The section tool has neither a command nor (yet) a handler.
    SendMessage(app->wnd.tolbar, WM_TOLACT, idxof(app, 3), 0);
  });
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], "This tool has no action.");
}

TEST(Tolbar, PressSlideAndReleaseActivateTheButtonUnderTheMouse) {
  auto r = runprog({}, [](appctx* app, HWND) {
    install(app);
    HWND bar = app->wnd.tolbar;
    pump();
    const tolbtn* first = &app->wnd.curbtn[0];   // 37
    const tolbtn* second = &app->wnd.curbtn[1];  // 6
    auto at = [](const tolbtn* b) { return MAKELPARAM(b->x + 5, b->y + 5); };
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, at(first));
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first->x + 5, 200));  // off the buttons
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, at(second));
    SendMessage(bar, WM_LBUTTONUP, 0, at(second));
    std::vector<std::pair<int, int>> got;
    for (const call& c : calls) got.push_back({c.code, c.code == TOL_CLRTXT && c.idx == 0 ? -1 : c.idx});
    int i37 = idxof(app, 37), i6 = idxof(app, 6);
    std::vector<std::pair<int, int>> want = {
        {TOL_HLPTXT, i37}, {TOL_CLRTXT, -1}, {TOL_HLPTXT, i6}, {TOL_CLRTXT, i6}, {TOL_SELECT, i6}};
    EXPECT_EQ(got, want);  // the view toggle, a handler tool, is made current
    // A release while the report is busy is ignored.
    calls.clear();
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, at(first));
    app->wnd.actses->rptflg |= RSF_BUSY;
    SendMessage(bar, WM_LBUTTONUP, 0, at(first));
    app->wnd.actses->rptflg &= ~RSF_BUSY;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, TOL_HLPTXT);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Tolbar, ButtonsAreDrawnUpAndDownFromTheStrip) {
  auto r = runprog({}, [](appctx* app, HWND) {
    pump();
    const tolbtn* b = &app->wnd.curbtn[0];  // the Open button: a yellow folder
    int open = idxof(app, 37);
    HDC dc = GetDC(app->wnd.tolbar);
    const COLORREF yellow = 0x00FFFF;
    // The folder's body starts 3 across and 9 down in the face, drawn 2 pixels in when up.
    EXPECT_EQ(GetPixel(dc, b->x + 2 + 3, b->y + 2 + 9), yellow);
    EXPECT_EQ(GetPixel(dc, b->x, b->y), 0u);  // the frame's black edge
    app->toltbl[open].sts = 1;
    drwtolbtn(app, open);
    EXPECT_NE(GetPixel(dc, b->x + 2 + 3, b->y + 2 + 9), yellow);  // down: 4 pixels in
    EXPECT_EQ(GetPixel(dc, b->x + 4 + 3, b->y + 4 + 9), yellow);
    ReleaseDC(app->wnd.tolbar, dc);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Tolbar, PushButtonsFollowTheActiveWindowKind) {
  auto r = runprog({}, [](appctx* app, HWND) {
    struct Case {
      uint16_t knd;
      bool cls, run;
    };
    for (Case c : {Case{ACT_NONE, false, false}, Case{ACT_QRY, true, false}, Case{ACT_MCR, true, true},
                   Case{ACT_RPT, false, false}}) {
      app->wnd.actknd = c.knd;
      InvalidateRect(app->wnd.tolbar, nullptr, TRUE);
      UpdateWindow(app->wnd.tolbar);
      EXPECT_EQ(bool(IsWindowVisible(app->wnd.clsbtn)), c.cls) << c.knd;
      EXPECT_EQ(bool(IsWindowVisible(app->wnd.runbtn)), c.run) << c.knd;
    }
    char text[16];
    GetWindowText(app->wnd.clsbtn, text, sizeof text);
    EXPECT_STREQ(text, "Close");
    GetWindowText(app->wnd.runbtn, text, sizeof text);
    EXPECT_STREQ(text, "Run");
    app->wnd.actknd = ACT_NONE;
  });
  EXPECT_TRUE(r.ran);
}

TEST(Tolbar, TheSizeBoxKeepsTheSizeForLettersOrZeroAndTabMovesBetweenTheBoxes) {
  auto r = runprog({}, [](appctx* app, HWND) {
    HWND fnt = app->wnd.fntbox, siz = app->wnd.sizbox;
    ASSERT_TRUE(IsWindow(fnt));
    ASSERT_TRUE(IsWindow(siz));
    HWND fedt = GetDlgItem(fnt, CB_EDITID), sedt = GetDlgItem(siz, CB_EDITID);
    ASSERT_TRUE(fedt && sedt);
    app->wnd.actses->sellst = nullptr;
    uint16_t was = app->fnttbl[app->curfnt].pts;
    ASSERT_GT(was, 0);
    struct {
      const char* typed;
      WPARAM key;
      uint16_t want;
    } cases[] = {{"abc", VK_RETURN, was}, {"0", VK_ESCAPE, was}, {"14", VK_RETURN, 14}, {"", VK_RETURN, 14}};
    for (const auto& c : cases) {
      SetWindowText(sedt, c.typed);
      EXPECT_EQ(SendMessage(sedt, WM_CHAR, c.key, 0), 1) << c.typed;
      EXPECT_EQ(app->fnttbl[app->curfnt].pts, c.want) << c.typed;
    }
    // A face typed into the name box keeps the size.
    SetWindowText(fedt, "Times New Roman");
    SendMessage(fedt, WM_CHAR, VK_RETURN, 0);
    EXPECT_STREQ(app->fnttbl[app->curfnt].reqfac, "Times New Roman");
    EXPECT_EQ(app->fnttbl[app->curfnt].pts, 14);
    SetFocus(fedt);
    EXPECT_EQ(SendMessage(fedt, WM_CHAR, VK_TAB, 0), 1);
    EXPECT_TRUE(GetFocus() == siz || GetParent(GetFocus()) == siz) << "Tab goes on to the size box";
    // Picking from the dropped size list applies at once.
    SendMessage(app->wnd.tolbar, WM_COMMAND, MAKEWPARAM(IDC_SIZBOX, CBN_DROPDOWN), LPARAM(siz));
    EXPECT_TRUE(app->wnd.appflg & APF_SIZDRP);
    SendMessage(sedt, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(app->wnd.appflg & APF_SIZDRP);
  });
  EXPECT_TRUE(r.ran);
}
