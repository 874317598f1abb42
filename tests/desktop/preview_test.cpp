// The preview on a desktop: it pages forward and back, each page drawn on an empty page
// (page 2 on the screen is page 2 as a whole repaint draws it, and page 2 reached again
// from page 3 is page 2 as first shown), and it scrolls to the end of its page
// by the scroll bar, the wheel and the keys alike, its maximised window showing its scroll
// bar, what it shows scrolled being what a repaint draws there. No window manager is needed
// for what the screen shows here.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/smpdat.h"
#include "xdesk.h"

namespace kaldotest {
namespace {

// The frame: the program's largest window on the screen.
unsigned long frameof(const Desktop& d) {
  unsigned long best = 0;
  int area = 0;
  waitfor([&] {
    for (unsigned long id : d.windows(".*")) {
      QRect g = d.geometry(id);
      if (g.width() * g.height() > area) best = id, area = g.width() * g.height();
    }
    return best != 0;
  });
  return best;
}

// The sample listing previewed on a desktop without a window manager: the frame comes up
// maximised over the screen, the preview maximised in it on page 1.
struct Listing {
  Desktop d{false};
  unsigned long frame = 0;
  QImage page1;
  bool up() {
    if (!d.up()) return false;
    mksmpdat();
    std::filesystem::copy_file(example("listing.kdf"), "listing.kdf",
                               std::filesystem::copy_options::overwrite_existing);
    d.start({"listing.kdf"});
    frame = frameof(d);
    if (!frame) return false;
    page1 = d.changed(QImage(d.size(), QImage::Format_RGB32));
    d.x("xdotool mousemove 500 400");
    return true;
  }
  QImage key(const char* keys, const QImage& before) {
    d.x(std::string("xdotool key ") + keys);
    return d.changed(before);
  }
  // The frame made narrower and as wide as before again, so that the preview is painted
  // whole (its height, and so its vertical scrolling, stays as it was): whether it shows
  // `before` again, kept as the picture `name`.
  bool repaintshows(const QImage& before, const std::string& name) {
    QRect g = d.geometry(frame);
    std::string id = std::to_string(frame);
    d.x("xdotool windowsize " + id + " " + std::to_string(g.width() - 100) + " " + std::to_string(g.height()));
    d.changed(before);
    d.x("xdotool windowsize " + id + " " + std::to_string(g.width()) + " " + std::to_string(g.height()));
    bool same = d.shows(before);
    keepshot(d.screen(), name);
    return same;
  }
};

// Rows of the picture whose pixels in [x0, x1) hold a run of seven black pixels: the
// triangles of a scroll bar's arrows.
std::vector<int> arrowrows(const QImage& img, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y) {
    int run = 0;
    for (int x = x0; x < x1; ++x) {
      run = (img.pixel(x, y) & 0xFFFFFF) == 0 ? run + 1 : 0;
      if (run == 7) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

bool blank(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
  return true;
}

TEST(Preview, PagesForwardWithEachPageOnAnEmptyPage) {
  NEEDDESK(false);
  Listing l;
  ASSERT_TRUE(l.up());
  keepshot(l.page1, "preview-page1");
  QImage page2 = l.key("ctrl+Next", l.page1);
  keepshot(page2, "preview-page2");
  EXPECT_NE(page2, l.page1);
  EXPECT_TRUE(l.repaintshows(page2, "preview-page2-repainted"))
      << "page 2 is drawn over page 1 (screenshots/desktop-preview-page2*.png)";
}

// Back from page 3: First Page (Ctrl+Home) previews the report again from page 1, and Next
// Page then shows page 2 as it was the first time, over nothing of page 3.
TEST(Preview, PagesBackFromPageThreeToPageTwoWithoutOverprinting) {
  NEEDDESK(false);
  Listing l;
  ASSERT_TRUE(l.up());
  QImage page2 = l.key("ctrl+Next", l.page1);
  QImage page3 = l.key("ctrl+Next", page2);
  keepshot(page3, "preview-page3");
  EXPECT_NE(page3, page2);
  QImage again1 = l.key("ctrl+Home", page3);
  keepshot(again1, "preview-page1-again");
  EXPECT_TRUE(l.d.shows(l.page1)) << "First Page shows page 1 as it was (screenshots/desktop-preview-page1-again.png)";
  QImage again2 = l.key("ctrl+Next", again1);
  keepshot(again2, "preview-page2-again");
  EXPECT_TRUE(l.d.shows(page2))
      << "page 2 reached again is page 2 as first shown (screenshots/desktop-preview-page2*.png)";
  EXPECT_TRUE(l.repaintshows(again2, "preview-page2-again-repainted")) << "and as a whole repaint draws it";
}

TEST(Preview, ScrollsToTheEndOfItsPageByItsBarTheWheelAndTheKeys) {
  NEEDDESK(false);
  Listing l;
  ASSERT_TRUE(l.up());
  QImage top = l.page1;
  int w = top.width();
  // The maximised preview's vertical bar lies at the screen's right edge, its arrows seen.
  std::vector<int> arrows = arrowrows(top, w - 17, w);
  ASSERT_GE(arrows.size(), 2u) << "no scroll bar at the right (screenshots/desktop-preview-top.png)";
  keepshot(top, "preview-top");
  int down = arrows.back();               // the down arrow's triangle
  QRect margin(0, down - 40, w / 2, 40);  // above the bottom of the view, left of the page's right edge
  EXPECT_FALSE(blank(top, margin)) << "the page's lines fill the view at the top";

  QImage lined = l.key("Down Down Down", top);
  keepshot(lined, "preview-scrolled");
  EXPECT_TRUE(l.repaintshows(lined, "preview-scrolled-repainted"))
      << "what scrolling shows is what a repaint draws there";
  l.d.x("xdotool key Home");
  EXPECT_TRUE(l.d.shows(top)) << "Home scrolls back to the top";

  QImage bykeys = l.key("End", top);
  keepshot(bykeys, "preview-bottom");
  EXPECT_TRUE(blank(bykeys, margin)) << "the page's bottom margin is seen (screenshots/desktop-preview-bottom.png)";
  l.key("Home", bykeys);
  l.d.x("xdotool key --repeat 60 Down");
  EXPECT_TRUE(l.d.shows(bykeys)) << "line by line to the same end";

  l.key("Home", bykeys);
  l.d.x("xdotool click --repeat 60 --delay 10 5");  // the wheel, turned towards the user
  EXPECT_TRUE(l.d.shows(bykeys)) << "the wheel scrolls to the same end";

  l.key("Home", bykeys);
  l.d.x("xdotool mousemove " + std::to_string(w - 9) + " " + std::to_string(down) + " click --repeat 60 --delay 10 1");
  EXPECT_TRUE(l.d.shows(bykeys)) << "the bar's down arrow scrolls to the same end";
}

}  // namespace
}  // namespace kaldotest
