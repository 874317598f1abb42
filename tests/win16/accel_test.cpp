// Accelerator tables: keys with their modifiers become commands, greyed commands are held
// back, other messages pass.
#include "win16/accel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "recorder.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/resource.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::only;

namespace {

// F12 stands in the table twice with FSHIFT as the only difference, so a lookup that ignored
// surplus modifiers could give 111 for Ctrl+Shift+F12 instead of 117.
const AccelResource keys[] = {
    {FVIRTKEY, VK_F1, 800},
    {FVIRTKEY | FCONTROL, VK_F12, 111},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_F12, 117},
    {FVIRTKEY | FALT | FSHIFT, VK_F1, 1000},
};
const AccelTableResource tables[] = {{"testacl", keys}};
// MF_END marks the last item of a level: the popup ends the bar and &Open ends the popup. Commands
// 800 and 1000 have no item here, so their accelerators must work without one.
const MenuItemResource items[] = {{MF_POPUP | MF_END, 0, "&File"}, {MF_GRAYED, 117, "&Print"}, {MF_END, 111, "&Open"}};
const MenuResource menus[] = {{"testmnu", items}};
const ResourceSet res{{}, {}, {}, menus, tables};

// The key-down the queue gives for a Qt key press with these modifiers.
MSG press(HWND w, Qt::Key key, Qt::KeyboardModifiers mods) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(wndp(w)->widget, &e);
  MSG m;
  // Other messages ahead of the key are dispatched on the way. The key-down itself is returned
  // undispatched, so that the test can hand it to TranslateAccelerator.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) return m;
    DispatchMessage(&m);
  }
  return MSG{};
}

// Sends a Shift release without modifiers whichever key was pressed, then empties the queue, so
// that press does not pick up a message left from the case before.
void release(HWND w) {
  QKeyEvent e(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(wndp(w)->widget, &e);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace

TEST(Accel, KeysWithExactlyTheirModifiersBecomeCommands) {
  HINSTANCE inst = CreateInstance(&res);
  HACCEL acl = LoadAccelerators(inst, "TESTACL");
  ASSERT_TRUE(acl);
  EXPECT_EQ(LoadAccelerators(inst, "testacl"), acl);  // loaded once
  EXPECT_EQ(LoadAccelerators(inst, "none"), nullptr);
  wintest::reset();
  HWND w = CreateWindow(wintest::recorder(), "w", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                        LoadMenu(inst, "testmnu"), inst, nullptr);
  ShowWindow(w, SW_SHOW);
  SetFocus(w);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool used;
    UINT command;  // 0: none sent
  };
  const Case cases[] = {
      {Qt::Key_F12, Qt::ControlModifier, true, 111},
      {Qt::Key_F12, Qt::NoModifier, false, 0},                          // Ctrl is part of the key
      {Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier, false, 0},   // and Alt must be up
      {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, true, 0},  // greyed Print: held back
      {Qt::Key_F1, Qt::NoModifier, true, 800},
      {Qt::Key_F1, Qt::AltModifier | Qt::ShiftModifier, true, 1000},  // a system key
      {Qt::Key_A, Qt::ControlModifier, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << c.mods);
    MSG m = press(w, c.key, c.mods);
    ASSERT_TRUE(m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN);
    // Dispatching in press may already have logged messages; after this the log holds what
    // TranslateAccelerator sends.
    wintest::log().clear();
    // A used key need not send a command: Ctrl+Shift+F12 finds 117, whose item is greyed, and
    // returns true with no WM_COMMAND logged.
    EXPECT_EQ(bool(TranslateAccelerator(w, acl, &m)), c.used);
    auto cmds = only(WM_COMMAND);
    if (c.command) {
      ASSERT_EQ(cmds.size(), 1u);
      EXPECT_EQ(LOWORD(DWORD(cmds[0].wp)), c.command);
      EXPECT_EQ(HIWORD(DWORD(cmds[0].wp)), 1);  // from an accelerator
    } else {
      EXPECT_TRUE(cmds.empty());
    }
    if (c.used && c.command == 111) {
      EXPECT_EQ(only(WM_INITMENU).size(), 1u);  // a menu command: the menu is set up first
    }
    release(w);
  }
  MSG up{w, WM_KEYUP, VK_F1, 0};
  EXPECT_FALSE(TranslateAccelerator(w, acl, &up));
  // Plain F1 is in the table as 800, so the two refusals below come from the null window and the
  // foreign handle, not from the key.
  MSG m{w, WM_KEYDOWN, VK_F1, 0};
  EXPECT_FALSE(TranslateAccelerator(nullptr, acl, &m));
  int local = 0;
  EXPECT_FALSE(TranslateAccelerator(w, reinterpret_cast<HACCEL>(&local), &m));
  DestroyWindow(w);
}
