// Menus: loading from resources, items by command and position, check and grey states,
// the bar of a window and what it does to the client area, the menu loop's messages, and
// the bar as it is drawn.
#include "win16/menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "recorder.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/resource.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::only;

namespace {

// Runs the menu calls against one small resource tree and checks the tree, the messages and the
// drawn pixels that result. The tree is flat: a pop-up entry is followed by its own items, and
// MF_END marks the last item of a level, so the entry after "E&xit" is back on the bar. Where the
// menu loop would wait for a user, the tests install a hook that notes the pop-up opened and
// answers with a command. Window messages land in the recorder's log, which a test clears just
// before the step it measures. The hook and its two variables are shared, so tests set them before
// use and take the hook out afterwards.
const MenuItemResource mainitems[] = {
    {MF_POPUP, 0, "&File"},
    {0, 111, "&Open...\tCtrl+F12"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Recent"},
    {MF_END, 120, "&1 first"},
    {MF_END, 107, "E&xit"},
    {MF_POPUP | MF_GRAYED, 0, "&Tools"},
    {MF_END, 300, "&Options"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_CHECKED, 800, "&Index"},
    {MF_END, 801, "&About..."},
};
const MenuResource menus[] = {{"mainmnu", mainitems}};
const ResourceSet res{{}, {}, {}, menus};

HINSTANCE inst() { return CreateInstance(&res); }

// A menu passed here belongs to the window from then on and is destroyed with it, so callers that
// pass one do not call DestroyMenu. Null gives a frame without a bar.
HWND framewnd(HMENU menu) {
  return CreateWindow(wintest::recorder(), "frame", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, menu, nullptr,
                      nullptr);
}

// Runs the queue dry without TranslateMessage, so key messages make no characters here. PM_REMOVE
// is what lets the loop end.
void drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

HMENU hooked = nullptr;
UINT hookanswer = 0;
// Stands in for the user. The returned value is the chosen command, and 0 dismisses the menu
// without one.
UINT hook(HWND, HMENU popup) {
  hooked = popup;
  return hookanswer;
}

}  // namespace

TEST(Menu, LoadsTheResourceTreeWithItsStates) {
  HMENU m = LoadMenu(inst(), "MAINMNU");  // names ignore case
  ASSERT_TRUE(m);
  EXPECT_EQ(LoadMenu(inst(), "nosuch"), nullptr);
  ASSERT_EQ(GetMenuItemCount(m), 3);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 111u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);        // separator
  EXPECT_EQ(GetMenuItemID(file, 2), UINT(-1));  // pop-up
  EXPECT_EQ(GetMenuItemID(file, 3), 107u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 2), 0), 120u);
  // File holds four items, so the expected value is MF_POPUP with 0x0400 added.
  EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), MF_POPUP | (4u << 8));  // item count in the high byte
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  // The search by command starts at the bar and finds 800 inside Help. The comparison is exact, so
  // no other state bit may be set.
  EXPECT_EQ(GetMenuState(m, 800, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(m, 999, MF_BYCOMMAND), UINT(-1));
  char buf[32];
  // The length counts the ampersand and the tab: 8 characters, 1 tab and 8 for the key name make
  // 17.
  EXPECT_EQ(GetMenuString(m, 111, buf, sizeof buf, MF_BYCOMMAND), 17);
  EXPECT_STREQ(buf, "&Open...\tCtrl+F12");
  // A buffer of 4 has room for three characters and the terminating null, and the result counts
  // only the three.
  EXPECT_EQ(GetMenuString(m, 111, buf, 4, MF_BYCOMMAND), 3);
  EXPECT_STREQ(buf, "&Op");
  // Two loads are two menus.
  HMENU again = LoadMenu(inst(), "mainmnu");
  // Both menus are still alive here, so different handles mean separate objects and not a reused
  // one.
  EXPECT_NE(again, m);
  EXPECT_TRUE(DestroyMenu(again));
  EXPECT_TRUE(DestroyMenu(m));
}

TEST(Menu, CheckAndGreyFindCommandsInsidePopupsAndGiveThePreviousState) {
  HMENU m = LoadMenu(inst(), "mainmnu");
  // MF_UNCHECKED and MF_ENABLED are both 0, so the previous state can be 0 and failure needs its
  // own value, -1.
  EXPECT_EQ(CheckMenuItem(m, 120, MF_BYCOMMAND | MF_CHECKED), int(MF_UNCHECKED));  // two levels down
  EXPECT_EQ(CheckMenuItem(m, 120, MF_BYCOMMAND | MF_UNCHECKED), int(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(m, 107, MF_BYCOMMAND | MF_GRAYED), int(MF_ENABLED));
  EXPECT_EQ(GetMenuState(m, 107, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 1, MF_BYPOSITION | MF_ENABLED), int(MF_GRAYED));  // the Tools pop-up
  EXPECT_EQ(CheckMenuItem(m, 12345, MF_BYCOMMAND | MF_CHECKED), -1);
  // The bar's positions run from 0 to 2. Position 7 names nothing.
  EXPECT_EQ(EnableMenuItem(m, 7, MF_BYPOSITION | MF_GRAYED), -1);
  DestroyMenu(m);
}

// The pop-up goes from 10, 30 to 10, 20, 30 and then gains a separator, which makes the four items
// counted below. Once it hangs on the bar, its items are changed and deleted through the bar's
// handle.
TEST(Menu, ItemsAreAddedChangedAndTakenAway) {
  HMENU bar = CreateMenu(), pop = CreatePopupMenu();
  EXPECT_TRUE(AppendMenu(pop, MF_STRING, 10, "&Ten"));
  EXPECT_TRUE(AppendMenu(pop, MF_STRING, 30, "&Thirty"));
  EXPECT_TRUE(InsertMenu(pop, 30, MF_BYCOMMAND | MF_STRING, 20, "T&wenty"));   // before 30
  EXPECT_TRUE(InsertMenu(pop, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));  // past the end: appended
  // For a pop-up the id argument carries the submenu's handle as an integer.
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(pop), "&Numbers"));
  EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 12345, "bad"));  // not a menu
  ASSERT_EQ(GetMenuItemCount(pop), 4);
  EXPECT_EQ(GetMenuItemID(pop, 1), 20u);
  EXPECT_EQ(GetMenuItemID(pop, 2), 30u);
  // The command is looked up in the bar but found in the pop-up, and the item is replaced where it
  // stands, so 21 keeps position 1.
  EXPECT_TRUE(ModifyMenu(bar, 20, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 21, "Twenty-one"));
  EXPECT_EQ(GetMenuItemID(pop, 1), 21u);
  EXPECT_EQ(GetMenuState(bar, 21, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_TRUE(DeleteMenu(bar, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(pop), 3);
  // RemoveMenu keeps a pop-up it takes away, DeleteMenu destroys it.
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(pop));
  // The removed pop-up is hung up again, so that DeleteMenu has the same handle to destroy.
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(pop), "&Numbers"));
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(pop));
  // The bar is empty by now, so even position 0 fails.
  EXPECT_FALSE(DeleteMenu(bar, 0, MF_BYPOSITION));
  DestroyMenu(bar);
}

// Three kinds of bad handle go through the same calls: a destroyed menu, a pop-up that was
// destroyed along with its parent, and the address of something that was never a menu.
TEST(Menu, StaleAndForeignHandlesFail) {
  HMENU m = LoadMenu(inst(), "mainmnu");
  HMENU file = GetSubMenu(m, 0);
  DestroyMenu(m);
  int local = 0;
  for (HMENU h : {m, file, reinterpret_cast<HMENU>(&local)}) {
    EXPECT_FALSE(IsMenu(h));
    EXPECT_EQ(GetMenuItemCount(h), -1);
    // MF_BYCOMMAND is 0, so MF_CHECKED alone asks for a search by command.
    EXPECT_EQ(CheckMenuItem(h, 111, MF_CHECKED), -1);
    EXPECT_FALSE(AppendMenu(h, 0, 1, "x"));
    EXPECT_FALSE(DestroyMenu(h));
  }
  // The false handle points at this variable, so a call that wrote through it would show here.
  EXPECT_EQ(local, 0);
}

TEST(Menu, TheBarTakesItsHeightFromTheClientAreaAndGoesWithItsWindow) {
  wintest::reset();
  HWND w = framewnd(nullptr);
  RECT before, after;
  GetClientRect(w, &before);
  HMENU m = LoadMenu(inst(), "mainmnu");
  // Cleared after the window exists, so the WM_SIZE counted below can only come from SetMenu.
  wintest::log().clear();
  EXPECT_TRUE(SetMenu(w, m));
  EXPECT_EQ(GetMenu(w), m);
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  auto sized = only(WM_SIZE);
  ASSERT_EQ(sized.size(), 1u);
  // WM_SIZE carries the client height in the high word of lParam. It must already be the height
  // without the bar.
  EXPECT_EQ(HIWORD(DWORD(sized[0].lp)), after.bottom);
  // Taking the bar away gives the height back and leaves the menu alive.
  EXPECT_TRUE(SetMenu(w, nullptr));
  GetClientRect(w, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_TRUE(IsMenu(m));
  // The menu goes back on the window, because only an attached menu is destroyed with it.
  SetMenu(w, m);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(m));
  // A child window has no bar.
  HWND t = framewnd(nullptr);
  HWND c = CreateWindow(wintest::recorder(), "", WS_CHILD, 0, 0, 10, 10, t, nullptr, nullptr, nullptr);
  HMENU other = CreateMenu();
  // The refused menu stays with the caller, which is why it is destroyed separately at the end.
  EXPECT_FALSE(SetMenu(c, other));
  DestroyWindow(t);
  DestroyMenu(other);
}

// Each case sends SC_KEYMENU as the keyboard would and compares the whole order of menu messages
// with the expected one. The last part does the same for the system menu, whose choice arrives as
// WM_SYSCOMMAND and not WM_COMMAND.
TEST(Menu, TheLoopSendsItsMessagesAndPostsTheChosenCommand) {
  wintest::reset();
  HWND w = framewnd(LoadMenu(inst(), "mainmnu"));
  ShowWindow(w, SW_SHOW);
  setmenuhook(hook);
  struct Case {
    LPARAM key;  // the character of Alt+key, 0 for F10
    UINT answer;
    int popup;  // the bar item opened, -1 none
    UINT command;
  };
  const Case cases[] = {
      {'f', 111, 0, 111},  // Alt+F, Open chosen
      {'H', 0, 2, 0},      // mnemonics ignore case; dismissed
      {0, 800, 0, 800},    // F10 opens the first pop-up
      {'t', 300, -1, 0},   // the greyed Tools pop-up does not open
      {'q', 0, -1, 0},     // no such mnemonic
  };
  for (const Case& c : cases) {
    // Leftovers of the previous case must be dispatched before the log is cleared, or they would
    // count for this one.
    drain();
    wintest::log().clear();
    hooked = nullptr;
    hookanswer = c.answer;
    SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, c.key);
    // The menu loop has ended when SendMessage returns, but the chosen command is only posted, so
    // it reaches the log through this second drain.
    drain();
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    // The greyed Tools case has 300 ready as its answer, so a pop-up opened by mistake would also
    // betray itself by a WM_COMMAND.
    if (c.popup < 0) {
      EXPECT_EQ(hooked, nullptr);
      EXPECT_TRUE(only(WM_INITMENU).empty());
      EXPECT_TRUE(only(WM_COMMAND).empty());
      continue;
    }
    HMENU pop = GetSubMenu(GetMenu(w), c.popup);
    EXPECT_EQ(hooked, pop);
    std::vector<UINT> order;
    for (const auto& s : wintest::log())
      if (s.msg == WM_INITMENU || s.msg == WM_INITMENUPOPUP || s.msg == WM_MENUSELECT || s.msg == WM_COMMAND)
        order.push_back(s.msg);
    // The second WM_MENUSELECT is the one that reports the closing, and it comes before the
    // command.
    std::vector<UINT> want = {WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUSELECT};
    if (c.command) want.push_back(WM_COMMAND);
    EXPECT_EQ(order, want);
    auto init = only(WM_INITMENU), popup = only(WM_INITMENUPOPUP), sel = only(WM_MENUSELECT);
    EXPECT_EQ(reinterpret_cast<HMENU>(init[0].wp), GetMenu(w));
    EXPECT_EQ(reinterpret_cast<HMENU>(popup[0].wp), pop);
    // The low word of lParam is the pop-up's position on the bar.
    EXPECT_EQ(LOWORD(DWORD(popup[0].lp)), c.popup);
    EXPECT_EQ(HIWORD(DWORD(sel.back().wp)), 0xFFFF);  // the menu closed
    EXPECT_EQ(sel.back().lp, 0);
    if (c.command) {
      EXPECT_EQ(only(WM_COMMAND)[0].wp, c.command);
    }
  }
  // The system menu: Alt+Space; its Restore is greyed for a window shown normally.
  wintest::log().clear();
  hookanswer = SC_CLOSE;
  // Answering WM_CLOSE keeps DefWindowProc from destroying the window, which the checks below
  // still need.
  wintest::answers()[WM_CLOSE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
  SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  drain();
  HMENU sys = GetSystemMenu(w, FALSE);
  EXPECT_EQ(hooked, sys);
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  auto syscmd = only(WM_SYSCOMMAND);
  ASSERT_FALSE(syscmd.empty());
  // The SC_KEYMENU sent above is a WM_SYSCOMMAND too, so the choice is looked for at the end of
  // the log.
  EXPECT_EQ(syscmd.back().wp, WPARAM(SC_CLOSE));
  EXPECT_EQ(only(WM_CLOSE).size(), 1u);  // DefWindowProc's SC_CLOSE
  setmenuhook(nullptr);
  wintest::answers().clear();
  DestroyWindow(w);
}

TEST(Menu, TheBarIsDrawnWithGreyedItemsInGrey) {
  wintest::reset();
  HMENU m = LoadMenu(inst(), "mainmnu");
  HWND w = framewnd(m);
  ShowWindow(w, SW_SHOW);
  drain();
  Window* o = wndp(w);
  // The pixels of the bar between the caption and the client area, by colour.
  auto colours = [&](int item) {
    std::set<COLORREF> seen;
    NcInsets n = ncinsets(o);
    int top = n.top - GetSystemMetrics(SM_CYMENU);
    // Stays -1 when no column hits. The x0 test in the pixel loop then gives an empty set and
    // keeps x from starting at -1.
    int x0 = -1, x1 = -1;
    for (int x = n.left; x < o->img.width() - n.right; ++x) {
      if (menubarhit(o, x, top + 5) == item) {
        if (x0 < 0) x0 = x;
        x1 = x;
      }
    }
    for (int y = top + 1; y < n.top - 1; ++y)
      for (int x = x0; x <= x1 && x0 >= 0; ++x) seen.insert(colorref(QColor(o->img.pixel(x, y))));
    return seen;
  };
  auto file = colours(0), tools = colours(1);
  EXPECT_TRUE(file.count(GetSysColor(COLOR_MENU)));
  EXPECT_TRUE(file.count(GetSysColor(COLOR_MENUTEXT)));
  EXPECT_FALSE(file.count(GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_TRUE(tools.count(GetSysColor(COLOR_GRAYTEXT)));  // greyed pop-up
  EXPECT_FALSE(tools.count(GetSysColor(COLOR_MENUTEXT)));
  EXPECT_EQ(menubarhit(o, 2, 2), -1);  // the caption is not the bar
  // Greying File and drawing the bar again shows it grey.
  EnableMenuItem(m, 0, MF_BYPOSITION | MF_GRAYED);
  DrawMenuBar(w);
  drain();
  file = colours(0);
  EXPECT_TRUE(file.count(GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_FALSE(file.count(GetSysColor(COLOR_MENUTEXT)));
  DestroyWindow(w);
}

TEST(Menu, AltAndALetterOnTheKeyboardOpenTheMenu) {
  wintest::reset();
  HWND w = framewnd(LoadMenu(inst(), "mainmnu"));
  ShowWindow(w, SW_SHOW);
  // Key messages go to the window with the focus, so it is set before the key is sent.
  SetFocus(w);
  drain();
  setmenuhook(hook);
  hooked = nullptr;
  hookanswer = 0;
  // Qt gives Alt+H without a text; the key's letter is the character.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier);
  QApplication::sendEvent(wndp(w)->widget, &press);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The translation turns the Alt key press into the character message that opens the menu, so
    // the plain drain would not do here.
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_EQ(hooked, GetSubMenu(GetMenu(w), 2));
  setmenuhook(nullptr);
  DestroyWindow(w);
}
