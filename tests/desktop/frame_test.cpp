// The frame on a desktop: titled by its caption, with the program's icon. Without a window
// manager its caption's boxes restore and minimise it (to an icon window at the screen's
// bottom left, whose double click brings it back as it was), and its border and System >
// Size size it; under a window manager System > Minimize iconifies it and the window
// manager brings it back.
#include <gtest/gtest.h>

#include <string>

#include "xdesk.h"

namespace kaldotest {
namespace {

std::string str(int v) { return std::to_string(v); }

// The centre of a caption box of the frame: 0 the maximise (restore) box, 1 the minimise box.
QPoint capbox(const QRect& frame, int box) {
  int frm = 4, side = 18;  // the sizable frame's width, the boxes' side
  return QPoint(frame.right() - frm - side / 2 - box * side, frame.top() + frm + side / 2);
}

bool mapped(const Desktop& d, unsigned long id) {
  return d.x("xwininfo -id " + str(int(id))).find("IsViewable") != std::string::npos;
}

TEST(Frame, RestoresSizesMinimisesAndComesBackWithoutAWindowManager) {
  NEEDDESK(false);
  Desktop d(false);
  ASSERT_TRUE(d.up());
  d.start({});
  unsigned long frame = d.window("^KALDO$");
  ASSERT_NE(frame, 0u) << "the frame is titled by its caption";
  EXPECT_NE(d.prop(frame, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos) << "the program's icon";
  QImage before = d.settled();
  QRect g = d.geometry(frame);
  EXPECT_TRUE(g.contains(QRect(QPoint(0, 0), d.size()))) << "it comes up maximised";

  QPoint p = capbox(g, 0);
  d.x("xdotool mousemove " + str(p.x()) + " " + str(p.y()) + " click 1");
  waitfor([&] { return d.geometry(frame) != g; });
  g = d.geometry(frame);
  EXPECT_LT(g.width(), d.size().width()) << "restored by its box";
  keepshot(d.settled(), "frame-restored");

  // Its right border dragged 80 pixels further.
  QPoint e(g.right() - 1, g.center().y());
  d.x("xdotool mousemove " + str(e.x()) + " " + str(e.y()) + " mousedown 1 mousemove " + str(e.x() + 80) + " " +
      str(e.y()) + " mouseup 1");
  waitfor([&] { return d.geometry(frame).width() == g.width() + 80; });
  EXPECT_EQ(d.geometry(frame).size(), g.size() + QSize(80, 0));
  g = d.geometry(frame);

  // System > Size: the first Right picks the right edge, each arrow moves an edge 8 pixels.
  d.x("xdotool mousemove " + str(g.center().x()) + " " + str(g.center().y()) + " click 1");
  QImage still = d.settled();
  d.x("xdotool key alt+space");
  d.changed(still);  // the system menu is open
  d.x("xdotool key s");
  d.x("xdotool key Right Right Down Return");
  waitfor([&] { return d.geometry(frame).size() == g.size() + QSize(16, 8); });
  EXPECT_EQ(d.geometry(frame).size(), g.size() + QSize(16, 8));
  g = d.geometry(frame);

  // Minimised by its box: an icon window at the screen's bottom left.
  QImage sized = d.settled();
  p = capbox(g, 1);
  d.x("xdotool mousemove " + str(p.x()) + " " + str(p.y()) + " click 1");
  EXPECT_TRUE(waitfor([&] { return !mapped(d, frame); })) << "minimised";
  unsigned long icon = d.window("^KALDO$");
  ASSERT_NE(icon, 0u) << "an icon window named by the caption";
  QRect ig = d.geometry(icon);
  EXPECT_EQ(ig.left(), 0);
  EXPECT_EQ(ig.bottom() + 1, d.size().height());
  keepshot(d.settled(), "frame-minimised");
  QPoint c = ig.center();
  d.x("xdotool mousemove " + str(c.x()) + " " + str(c.y()) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(waitfor([&] { return mapped(d, frame); })) << "a double click restores it";
  EXPECT_EQ(d.geometry(frame), g) << "as it was";
  EXPECT_TRUE(d.windows("^KALDO$").size() == 1) << "the icon window is gone";
  EXPECT_TRUE(d.shows(sized)) << "and it shows what it showed";
}

TEST(Frame, MinimisesAndComesBackUnderAWindowManager) {
  NEEDDESK(true);
  Desktop d(true);
  ASSERT_TRUE(d.up());
  d.start({});
  unsigned long frame = d.window("^KALDO$");
  ASSERT_NE(frame, 0u);
  QRect g = d.geometry(frame);
  d.x("xdotool mousemove " + str(g.center().x()) + " " + str(g.center().y()) + " click 1");
  QImage before = d.settled();
  keepshot(before, "frame-openbox");
  d.x("xdotool key alt+space");
  d.changed(before);
  d.x("xdotool key n");  // Minimize
  EXPECT_TRUE(waitfor([&] { return d.prop(frame, "WM_STATE").find("Iconic") != std::string::npos; }))
      << "iconified by the window manager, not withdrawn";
  EXPECT_FALSE(mapped(d, frame));
  d.x("xdotool windowactivate " + str(int(frame)));  // as a task list does
  EXPECT_TRUE(waitfor([&] { return d.prop(frame, "WM_STATE").find("Normal") != std::string::npos; }));
  EXPECT_TRUE(d.shows(before)) << "back as it was";
  keepshot(d.screen(), "frame-openbox-back");
  // The program knows it is back: its box minimises it again.
  QPoint p = capbox(d.geometry(frame), 1);
  d.x("xdotool mousemove " + str(p.x()) + " " + str(p.y()) + " click 1");
  EXPECT_TRUE(waitfor([&] { return d.prop(frame, "WM_STATE").find("Iconic") != std::string::npos; }));
}

}  // namespace
}  // namespace kaldotest
