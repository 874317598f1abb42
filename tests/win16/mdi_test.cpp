// MDI: children made and destroyed through the client, the activation and its messages, the
// Window-menu list, maximised children and the frame's caption, the system keys, closing.
#include "win16/mdi.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "recorder.h"
#include "win16/controls.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::only;

namespace {

struct Mdi {
  HWND frame = nullptr, client = nullptr;
  HMENU bar = nullptr, winmenu = nullptr;
  Mdi() {
    wintest::reset();
    bar = CreateMenu();
    winmenu = CreatePopupMenu();
    AppendMenu(winmenu, MF_STRING, 190, "&Cascade");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(winmenu), "&Window");
    frame =
        CreateWindow(wintest::recorder(), "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, bar, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{winmenu, 5000};
    RECT rc;
    GetClientRect(frame, &rc);
    client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom, frame,
                          reinterpret_cast<HMENU>(intptr_t(1)), nullptr, &ccs);
    ShowWindow(frame, SW_SHOW);
  }
  ~Mdi() { DestroyWindow(frame); }
  HWND create(const char* title, DWORD style = 0, LPARAM value = 0) {
    MDICREATESTRUCT cs;
    cs.szClass = wintest::recorder();
    cs.szTitle = title;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.style = style;
    cs.lParam = value;
    return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
  }
  HWND active(BOOL* max = nullptr) {
    return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(max)));
  }
  std::vector<std::string> listed() {
    std::vector<std::string> v;
    for (int k = 0; k < GetMenuItemCount(winmenu); ++k) {
      char buf[64];
      GetMenuString(winmenu, UINT(k), buf, sizeof buf, MF_BYPOSITION);
      std::string s = buf;
      if (GetMenuState(winmenu, UINT(k), MF_BYPOSITION) & MF_CHECKED) s += "*";
      if (GetMenuState(winmenu, UINT(k), MF_BYPOSITION) & MF_SEPARATOR) s = "-";
      v.push_back(s);
    }
    return v;
  }
};

// Children answer like MDI children: everything they do not handle goes to DefMDIChildProc.
LRESULT childdefault(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefMDIChildProc(w, msg, wp, lp); }

}  // namespace

TEST(Mdi, ChildrenAreMadeActiveAndListedInTheWindowMenu) {
  Mdi m;
  static LPARAM seenvalue = 0;
  wintest::answers()[WM_CREATE] = [](HWND, WPARAM, LPARAM lp) -> LRESULT {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    if (cs->lpCreateParams) seenvalue = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams)->lParam;
    return 0;
  };
  HWND a = m.create("Alpha", 0, 42);
  ASSERT_TRUE(a);
  EXPECT_EQ(seenvalue, 42);  // the creator's value reaches WM_CREATE
  EXPECT_EQ(GetParent(a), m.client);
  EXPECT_EQ(GetDlgCtrlID(a), 5000);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(m.active(), a);
  wintest::log().clear();
  HWND b = m.create("Beta");
  EXPECT_EQ(GetDlgCtrlID(b), 5001);
  EXPECT_EQ(m.active(), b);
  // The one losing the activation hears it first; both get (losing, gaining).
  auto act = only(WM_MDIACTIVATE);
  ASSERT_EQ(act.size(), 2u);
  EXPECT_EQ(act[0].wnd, a);
  EXPECT_EQ(act[1].wnd, b);
  for (const auto& s : act) {
    EXPECT_EQ(reinterpret_cast<HWND>(s.wp), a);
    EXPECT_EQ(reinterpret_cast<HWND>(s.lp), b);
  }
  EXPECT_EQ(GetFocus(), b);
  std::vector<std::string> want = {"&Cascade", "-", "&1 Alpha", "&2 Beta*"};
  EXPECT_EQ(m.listed(), want);
  // A Window-menu entry activates its child through the frame's default processing.
  DefFrameProc(m.frame, m.client, WM_COMMAND, 5000, 0);
  EXPECT_EQ(m.active(), a);
  want = {"&Cascade", "-", "&1 Alpha*", "&2 Beta"};
  EXPECT_EQ(m.listed(), want);
  SetWindowText(a, "Renamed");
  EXPECT_EQ(m.listed()[2], "&1 Alpha*");  // the recorder passes WM_SETTEXT to DefWindowProc, not MDI
  DefMDIChildProc(a, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
  EXPECT_EQ(m.listed()[2], "&1 Renamed*");
  // A window of the client that was not made as an MDI child is not listed.
  HWND hidden = CreateWindow(wintest::recorder(), "", WS_CHILD, 0, 0, 0, 0, m.client,
                             reinterpret_cast<HMENU>(intptr_t(1)), nullptr, nullptr);
  EXPECT_EQ(m.listed().size(), 4u);
  DestroyWindow(hidden);
}

TEST(Mdi, DestroyingTheActiveChildActivatesTheNextAndRenumbers) {
  Mdi m;
  HWND a = m.create("A"), b = m.create("B"), c = m.create("C");
  EXPECT_EQ(m.active(), c);
  wintest::log().clear();
  SendMessage(m.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(c), 0);
  EXPECT_FALSE(IsWindow(c));
  HWND now = m.active();
  EXPECT_TRUE(now == a || now == b);
  EXPECT_EQ(GetDlgCtrlID(a), 5000);
  EXPECT_EQ(GetDlgCtrlID(b), 5001);
  EXPECT_EQ(m.listed().size(), 4u);
  // Destroyed directly, a child still leaves the client's list.
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_EQ(m.active(), nullptr);
  std::vector<std::string> want = {"&Cascade"};
  EXPECT_EQ(m.listed(), want);
  // The last child losing the activation hears it with no successor.
  HWND d = m.create("D");
  wintest::log().clear();
  SendMessage(m.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d), 0);
  auto act = only(WM_MDIACTIVATE);
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(act[0].wp), d);
  EXPECT_EQ(act[0].lp, 0);
}

TEST(Mdi, AMaximisedChildFillsTheClientNamesTheFrameAndPassesOnToTheNext) {
  Mdi m;
  HWND a = m.create("Report");
  SendMessage(m.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
  BOOL max = FALSE;
  EXPECT_EQ(m.active(&max), a);
  EXPECT_TRUE(max);
  char title[64];
  GetWindowText(m.frame, title, sizeof title);
  EXPECT_STREQ(title, "Frame - [Report]");
  RECT cl, ch;
  GetClientRect(m.client, &cl);
  GetClientRect(a, &ch);
  EXPECT_EQ(ch.right, cl.right);  // the child's client area is the client's
  EXPECT_EQ(ch.bottom, cl.bottom);
  // With scroll bars, the client area and the bars share the client's: the bars are seen.
  HWND s = m.create("Scrolled", WS_VSCROLL | WS_HSCROLL);
  ASSERT_TRUE(IsZoomed(s));
  RECT sc, sw;
  GetClientRect(s, &sc);
  GetWindowRect(s, &sw);
  POINT o{0, 0};
  ClientToScreen(m.client, &o);
  EXPECT_EQ(sc.right, cl.right - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(sc.bottom, cl.bottom - GetSystemMetrics(SM_CYHSCROLL));
  QRect bar = wndp(s)->sb[SB_VERT].bar->geometry().translated(sw.left - o.x, sw.top - o.y);
  EXPECT_EQ(bar.right() + 1, cl.right) << "the vertical bar ends at the client's right edge";
  SendMessage(m.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(s), 0);
  // A new child comes maximised while the active one is.
  HWND b = m.create("Preview");
  EXPECT_TRUE(IsZoomed(b));
  GetWindowText(m.frame, title, sizeof title);
  EXPECT_STREQ(title, "Frame - [Preview]");
  // Cascading restores them and the frame its own title.
  SendMessage(m.client, WM_MDICASCADE, 0, 0);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  GetWindowText(m.frame, title, sizeof title);
  EXPECT_STREQ(title, "Frame");
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_NE(ra.left, rb.left);  // offset from each other
  SendMessage(m.client, WM_MDITILE, MDITILE_VERTICAL, 0);
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  RECT none;
  EXPECT_FALSE(IntersectRect(&none, &ra, &rb));  // side by side
}

TEST(Mdi, SystemKeysAndTheCloseGoThroughTheClient) {
  Mdi m;
  wintest::answers()[WM_SYSCOMMAND] = [](HWND w, WPARAM wp, LPARAM lp) {
    return childdefault(w, WM_SYSCOMMAND, wp, lp);
  };
  wintest::answers()[WM_CLOSE] = [](HWND w, WPARAM wp, LPARAM lp) { return childdefault(w, WM_CLOSE, wp, lp); };
  HWND a = m.create("A"), b = m.create("B");
  MSG key{b, WM_KEYDOWN, VK_F6, 0};  // without Ctrl
  EXPECT_FALSE(TranslateMDISysAccel(m.client, &key));
  setkeystate(VK_CONTROL, true);
  EXPECT_TRUE(TranslateMDISysAccel(m.client, &key));  // Ctrl+F6: the next child
  EXPECT_EQ(m.active(), a);
  key.wParam = VK_F4;
  EXPECT_TRUE(TranslateMDISysAccel(m.client, &key));  // Ctrl+F4: SC_CLOSE, WM_CLOSE, WM_MDIDESTROY
  setkeystate(VK_CONTROL, false);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(m.active(), b);
  // A click into a child that is not active activates it.
  HWND c = m.create("C");
  EXPECT_EQ(m.active(), c);
  DefMDIChildProc(b, WM_KDMDIACT, 0, 0);
  EXPECT_EQ(m.active(), b);
  // The frame's default processing keeps the client as large as the frame's client area.
  DefFrameProc(m.frame, m.client, WM_SIZE, 0, MAKELPARAM(300, 200));
  RECT rc;
  GetClientRect(m.client, &rc);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.bottom, 200);
}

TEST(Mdi, SetMenuSwapsTheFrameMenuAndMovesTheList) {
  Mdi m;
  m.create("Only");
  HMENU bar2 = CreateMenu(), win2 = CreatePopupMenu();
  AppendMenu(bar2, MF_POPUP, reinterpret_cast<uintptr_t>(win2), "&Window");
  HMENU old = reinterpret_cast<HMENU>(
      SendMessage(m.client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar2), reinterpret_cast<LPARAM>(win2)));
  EXPECT_EQ(old, m.bar);
  EXPECT_EQ(GetMenu(m.frame), bar2);
  std::vector<std::string> want = {"&Cascade"};
  EXPECT_EQ(m.listed(), want);  // the old Window menu is clean again
  EXPECT_EQ(GetMenuItemCount(win2), 2);
  // A null Window menu keeps the current one.
  SendMessage(m.client, WM_MDISETMENU, reinterpret_cast<WPARAM>(m.bar), 0);
  EXPECT_EQ(GetMenu(m.frame), m.bar);
  EXPECT_EQ(GetMenuItemCount(win2), 2);
  DestroyMenu(bar2);
}
