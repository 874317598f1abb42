// The message queue: posting and taking with filters and ranges, WM_QUIT, nested loops,
// timers, WM_PAINT, key translation, and Qt input turned into messages.
#include "win16/message.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "recorder.h"
#include "win16/dc.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::drain;
using wintest::only;

namespace {

HWND top() {
  HWND t = CreateWindow(wintest::recorder(), "t", WS_POPUP | WS_BORDER, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                        nullptr);
  ShowWindow(t, SW_SHOW);
  return t;
}

}  // namespace

TEST(Message, PostedMessagesComeInOrderByFilterAndRange) {
  wintest::reset();
  HWND a = top(), b = top();
  drain();
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(m.hwnd, a);
  // A message to a window that ends before it is read is dropped.
  DestroyWindow(b);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  PostQuitMessage(4);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 4u);
  DestroyWindow(a);
}

TEST(Message, NestedLoopsSeeWhatIsPostedInsideThem) {
  wintest::reset();
  HWND a = top();
  drain();
  static std::vector<int> order;
  order.clear();
  wintest::answers()[WM_USER] = [](HWND w, WPARAM wp, LPARAM) -> LRESULT {
    order.push_back(int(wp));
    if (wp == 1) {
      // A handler that pumps messages, as a run does between rows.
      PostMessage(w, WM_USER, 2, 0);
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      order.push_back(-1);
    }
    return 0;
  };
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(a, WM_USER, 3, 0);
  MSG m;
  GetMessage(&m, nullptr, 0, 0);
  DispatchMessage(&m);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, -1}));
  DestroyWindow(a);
}

TEST(Message, TimersComeWhenDueOnceAtATime) {
  wintest::reset();
  HWND a = top();
  drain();
  EXPECT_TRUE(SetTimer(a, 7, 20, nullptr));
  DWORD start = GetTickCount();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_GE(GetTickCount() - start, 19u);
  // The next one comes a period later, not at once.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_TRUE(KillTimer(a, 7));
  EXPECT_FALSE(KillTimer(a, 7));

  static int calls = 0;
  UINT id = SetTimer(nullptr, 0, 5, [](HWND, UINT msg, UINT, DWORD) {
    EXPECT_EQ(msg, WM_TIMER);
    ++calls;
  });
  ASSERT_TRUE(id);
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
  DispatchMessage(&m);
  EXPECT_EQ(calls, 1);
  KillTimer(nullptr, id);
  DestroyWindow(a);
}

TEST(Message, PaintComesAfterPostedMessagesAndOnlyForTheInvalidArea) {
  wintest::reset();
  HWND a = top();
  drain();
  EXPECT_TRUE(only(WM_PAINT).size() >= 1u);  // shown: painted once
  wintest::log().clear();
  RECT r{10, 10, 20, 20};
  InvalidateRect(a, &r, TRUE);
  PostMessage(a, WM_USER, 0, 0);
  MSG m;
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_EQ(m.message, WM_USER);
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_EQ(m.message, WM_PAINT);
  static RECT painted;
  wintest::answers()[WM_PAINT] = [](HWND w, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    EndPaint(w, &ps);
    return 0;
  };
  DispatchMessage(&m);
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.bottom, 20);
  EXPECT_EQ(only(WM_ERASEBKGND).size(), 1u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // validated
  InvalidateRect(a, nullptr, FALSE);
  UpdateWindow(a);
  EXPECT_EQ(only(WM_PAINT).size(), 2u);
  EXPECT_EQ(only(WM_ERASEBKGND).size(), 1u);
  DestroyWindow(a);
}

TEST(Message, KeysTranslateIntoCharactersThatComeFirst) {
  wintest::reset();
  HWND a = top();
  drain();
  PostMessage(a, WM_KEYDOWN, 'A', 0);
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(a, WM_KEYDOWN, VK_LEFT, 0);
  MSG m;
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_TRUE(TranslateMessage(&m));
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, WPARAM('a'));
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_EQ(m.message, WM_USER);
  GetMessage(&m, nullptr, 0, 0);
  EXPECT_FALSE(TranslateMessage(&m));  // an arrow types nothing
  DestroyWindow(a);
}

TEST(Message, QtInputBecomesMessagesOfTheRightWindow) {
  wintest::reset();
  HWND a = top();
  HWND c = CreateWindow(wintest::recorder(), "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 30, a, nullptr, nullptr, nullptr);
  drain();
  wintest::log().clear();
  QWidget* cw = wndp(c)->widget;
  // A click at (5, 6) of the child's widget is (5, 6) of its client area.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), cw->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                    Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(cw, &press);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 6), cw->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cw, &dbl);
  SetFocus(c);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));  // é
  QApplication::sendEvent(wndp(a)->widget, &key);
  drain();
  auto down = only(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wnd, c);
  EXPECT_EQ(GET_X_LPARAM(down[0].lp), 5);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lp), 6);
  EXPECT_EQ(down[0].wp, WPARAM(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(only(WM_LBUTTONDBLCLK).size(), 1u);  // the class asks for double clicks
  EXPECT_FALSE(only(WM_SETCURSOR).empty());
  auto keys = only(WM_KEYDOWN), chars = only(WM_CHAR);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].wnd, c);  // keys go to the focus
  EXPECT_EQ(keys[0].wp, WPARAM('E'));
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wp, WPARAM(0xE9));  // in Windows-1252

  // Input to a disabled window is dropped.
  EnableWindow(a, FALSE);
  wintest::log().clear();
  QApplication::sendEvent(cw, &press);
  drain();
  EXPECT_TRUE(only(WM_LBUTTONDOWN).empty());
  // The button and Shift come up again: the key state is the process's, and the next test
  // must not start with them held.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 6), cw->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(cw, &release);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  DestroyWindow(a);
}

// PeekMessage asks Qt for its events only now and then while nothing waits, but a watched
// socket with bytes to read is served by the very next call, however soon it comes, and
// after a long wait too; a notifier that is gone is no longer looked at.
TEST(Message, AWatchedSocketWithBytesIsServedByTheNextPeek) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  int got = 0;
  QSocketNotifier* n = watchsocket(sv[0], false);
  QObject::connect(n, &QSocketNotifier::activated, [&] {
    char b;
    got += int(::read(sv[0], &b, 1));
  });
  MSG m;
  for (int i = 0; i < 3; ++i) {
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    ASSERT_EQ(::write(sv[1], "x", 1), 1);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(got, i + 1) << "byte " << i + 1;
  }
  // A second of empty peeks is a wait: after a few hundred calls each call sleeps, longer and
  // longer (a preview waiting for its next page spins no processor), and the next byte is
  // still served by the next call.
  int calls = 0;
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 1000; ++calls) PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_LT(calls, 1000) << "a second of empty peeks spins";
  ASSERT_EQ(::write(sv[1], "z", 1), 1);
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(got, 4);
  delete n;
  ASSERT_EQ(::write(sv[1], "y", 1), 1);
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(got, 4);
  ::close(sv[0]);
  ::close(sv[1]);
}
