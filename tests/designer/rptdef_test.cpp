// The layout window's scrolling, on the window it serves today, the preview: each scroll
// code moves the position and the scroll origin in 360-twip steps within the page, the
// thumb's dragging alone does nothing, and what the window shows after each scroll is what
// a repaint at the new origin shows.
#include "designer/rptdef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/rptses.h"
#include "support/prvwalk.h"
#include "win16/controls.h"
#include "win16/window.h"

using namespace win;

namespace {

TEST(LayoutScroll, EachCodeMovesTheOriginInStepsWithinThePage) {
  int pages = kaldotest::walkprv("listing.kdf", [](appctx* app, HWND prv, int) -> bool {
    auto* ses = reinterpret_cast<rptses*>(GetWindowLongPtr(prv, 0));
    EXPECT_EQ(ses->vrtpos, 0);
    EXPECT_EQ(ses->scrorgy, 0);
    int vis = ses->vrtvis, max = ses->vrtrng;
    EXPECT_GT(max, 3) << "the page is taller than the view";
    int down = std::min(vis, max);
    int32_t bottom = ses->dochgt - (ses->scredgy - ses->scrorgy);  // the origin that shows the page's end
    const struct {
      const char* what;
      UINT code;
      int thumb, pos;
      int32_t org;
    } cases[] = {
        {"a line down", SB_LINEDOWN, 0, 1, 360},
        {"the thumb dragged", SB_THUMBTRACK, 5, 1, 360},
        {"the thumb let go", SB_THUMBPOSITION, 5, 5, 5 * 360},
        {"a page up, stopped at the top", SB_PAGEUP, 0, 0, 0},
        {"a page down", SB_PAGEDOWN, 0, down, down == max ? bottom : down * 360},
        {"the bottom, the origin stopped at the page's end", SB_BOTTOM, 0, max, bottom},
        {"a line past the bottom", SB_LINEDOWN, 0, max, bottom},
        {"a line up from the page's end", SB_LINEUP, 0, max - 1, bottom - 360},
        {"the top", SB_TOP, 0, 0, 0},
    };
    for (const auto& c : cases) {
      app->wnd.actses = ses;
      scrrptwnd(app, c.code, c.thumb, &ses->vrtpos, ses->vrtvis, ses->vrtrng, 0);
      EXPECT_EQ(ses->vrtpos, c.pos) << c.what;
      EXPECT_EQ(ses->scrorgy, c.org) << c.what;
      EXPECT_EQ(GetScrollPos(prv, SB_VERT), c.pos) << c.what;
      std::string name = std::string("scroll-") + std::to_string(&c - cases);
      EXPECT_TRUE(kaldotest::wndshot(prv, name + ".png") == kaldotest::repaintshot(prv, name + "-repainted.png"))
          << c.what << ": the scrolled picture differs from a repaint (" << name << "*.png)";
    }
    return false;
  });
  EXPECT_EQ(pages, 1);
}

}  // namespace
