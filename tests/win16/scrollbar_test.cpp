// Scroll bars: range and position, the user's actions as WM_VSCROLL with the thumb left
// where the program put it, a window's bar that goes with an empty range, and the wheel as
// the bars' line steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "recorder.h"
#include "win16/controls.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;

TEST(ScrollBar, ActionsNotifyButOnlyTheProgramMovesTheThumb) {
  wintest::reset();
  HWND w =
      CreateWindow(wintest::recorder(), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND sb = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 280, 0, 17, 200, w,
                         reinterpret_cast<HMENU>(intptr_t(5)), nullptr, nullptr);
  SetScrollRange(sb, SB_CTL, 0, 50, TRUE);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 70, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 50);  // clamped to the range
  SetScrollPos(sb, SB_CTL, 10, TRUE);
  auto* q = qobject_cast<QScrollBar*>(wndp(sb)->widget.data());
  ASSERT_TRUE(q);
  q->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(q->value(), 10);
  wintest::drain();
  auto v = wintest::only(WM_VSCROLL);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(LOWORD(DWORD(v[0].wp)), SB_PAGEDOWN);
  EXPECT_EQ(reinterpret_cast<HWND>(v[0].lp), sb);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 10);
  int lo, hi;
  GetScrollRange(sb, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(SetScrollPos(w, SB_CTL, 3, TRUE), 0);  // not a scroll-bar control
  DestroyWindow(w);
}

TEST(ScrollBar, AWindowsBarWithAnEmptyRangeGivesItsPlaceToTheClient) {
  wintest::reset();
  HWND w = CreateWindow(wintest::recorder(), "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  RECT rc;
  GetClientRect(w, &rc);
  EXPECT_EQ(rc.right, 300 - GetSystemMetrics(SM_CXVSCROLL));
  SetScrollRange(w, SB_VERT, 0, 20, TRUE);
  SetScrollPos(w, SB_VERT, 5, TRUE);
  auto* q = qobject_cast<QScrollBar*>(wndp(w)->sb[SB_VERT].bar.data());
  ASSERT_TRUE(q);
  q->triggerAction(QAbstractSlider::SliderSingleStepSub);
  wintest::drain();
  auto v = wintest::only(WM_VSCROLL);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(LOWORD(DWORD(v[0].wp)), SB_LINEUP);
  EXPECT_EQ(v[0].lp, 0);
  wintest::log().clear();
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &rc);
  EXPECT_EQ(rc.right, 300);
  ASSERT_EQ(wintest::only(WM_SIZE).size(), 1u);
  DestroyWindow(w);
}

// A wheel notch is the lines Qt's setting names, as line steps of the window's bar, then the
// end of the scroll: over the window, over a child without a bar, over the bar itself;
// shifted, on the horizontal bar.
TEST(ScrollBar, TheWheelScrollsByLineSteps) {
  wintest::reset();
  HWND w = CreateWindow(wintest::recorder(), "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200,
                        nullptr, nullptr, nullptr, nullptr);
  HWND c = CreateWindow(wintest::recorder(), "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, w, nullptr, nullptr, nullptr);
  SetScrollRange(w, SB_VERT, 0, 20, TRUE);
  SetScrollRange(w, SB_HORZ, 0, 20, TRUE);
  int n = QApplication::wheelScrollLines();
  auto turn = [](QWidget* on, QPoint delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(on, &e);
    wintest::drain();
  };
  const struct {
    const char* what;
    QWidget* on;
    QPoint delta;
    Qt::KeyboardModifiers mods;
    UINT msg, code;
    int lines;
  } cases[] = {
      {"back on the window", wndp(w)->widget, {0, -120}, Qt::NoModifier, WM_VSCROLL, SB_LINEDOWN, n},
      {"forward on a child", wndp(c)->widget, {0, 240}, Qt::NoModifier, WM_VSCROLL, SB_LINEUP, 2 * n},
      {"on the bar", wndp(w)->sb[SB_VERT].bar, {0, -120}, Qt::NoModifier, WM_VSCROLL, SB_LINEDOWN, n},
      {"shifted", wndp(w)->widget, {0, -120}, Qt::ShiftModifier, WM_HSCROLL, SB_LINEDOWN, n},
      {"half a notch", wndp(w)->widget, {0, -60}, Qt::NoModifier, WM_VSCROLL, SB_LINEDOWN, 0},
  };
  for (const auto& k : cases) {
    wintest::log().clear();
    turn(k.on, k.delta, k.mods);
    std::vector<UINT> got;
    for (const auto& m : wintest::log())
      if (m.msg == WM_VSCROLL || m.msg == WM_HSCROLL) {
        EXPECT_EQ(m.msg, k.msg) << k.what;
        EXPECT_EQ(m.wnd, w) << k.what;
        got.push_back(LOWORD(DWORD(m.wp)));
      }
    std::vector<UINT> want(size_t(k.lines), k.code);
    if (k.lines) want.push_back(SB_ENDSCROLL);
    EXPECT_EQ(got, want) << k.what;
  }
  turn(wndp(w)->widget, {0, -60}, Qt::NoModifier);  // the other half of the notch
  EXPECT_EQ(wintest::only(WM_VSCROLL).size(), size_t(n + 1));
  DestroyWindow(w);
}
