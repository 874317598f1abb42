// Moving and sizing a top-level window: the edges a drag moves, never below the least
// window; System > Size and System > Move from the keyboard, kept by Enter and undone by Esc.
#include <gtest/gtest.h>

#include "recorder.h"
#include "win16/message.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;

TEST(Sizing, AnEdgeDraggedMovesThatEdgeAndStopsAtTheLeastWindow) {
  QRect r(100, 100, 300, 200);
  int minw = GetSystemMetrics(SM_CXMIN), minh = GetSystemMetrics(SM_CYMIN);
  const struct {
    int edges;
    QPoint by;
    QRect want;
  } cases[] = {
      {EDGE_RIGHT, {40, 9}, QRect(100, 100, 340, 200)},     {EDGE_LEFT | EDGE_TOP, {-10, 20}, QRect(90, 120, 310, 180)},
      {EDGE_BOTTOM, {0, -500}, QRect(100, 100, 300, minh)}, {EDGE_LEFT, {500, 0}, QRect(400 - minw, 100, minw, 200)},
      {EDGE_ALL, {5, -5}, QRect(105, 95, 300, 200)},
  };
  for (const auto& c : cases) EXPECT_EQ(sizedrect(r, c.edges, c.by), c.want) << c.edges;
}

TEST(Sizing, SystemSizeAndMoveFollowTheArrowKeys) {
  wintest::reset();
  HWND w = CreateWindow(wintest::recorder(), "t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  const struct {
    UINT cmd;
    std::vector<int> keys;
    RECT want;
  } cases[] = {
      // The first Right picks the right edge, Left then moves it back; Down picks the bottom.
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, {50, 60, 366, 268}},
      {SC_SIZE, {VK_LEFT, VK_UP, VK_RETURN}, {42, 52, 366, 268}},
      {SC_MOVE, {VK_RIGHT, VK_UP, VK_RETURN}, {50, 44, 374, 260}},
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_ESCAPE}, {50, 44, 374, 260}},  // Esc: as it was
  };
  for (const auto& c : cases) {
    for (int k : c.keys) PostMessage(w, WM_KEYDOWN, WPARAM(k), 0);
    SendMessage(w, WM_SYSCOMMAND, c.cmd, 0);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(w);
}
