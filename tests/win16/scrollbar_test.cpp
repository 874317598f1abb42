// Scroll bars: range and position, the user's actions as WM_VSCROLL with the thumb left
// where the program put it, and a window's bar that goes with an empty range.
#include <gtest/gtest.h>

#include <QScrollBar>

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
