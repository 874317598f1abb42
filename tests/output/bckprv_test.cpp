// The preview's page wait: it holds until the next page is asked for, dispatching whatever
// else arrives; closing the preview or its system close cancels the run and is carried out
// after it; without hold it never waits. What composition draws into the preview is what a
// repaint of the composed page draws: each page on an empty page, each object once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/rptses.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "support/prvwalk.h"
#include "support/testapp.h"
#include "win16/message.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

constexpr win::UINT WM_NOISE = win::WM_USER + 1;  // anything else that arrives meanwhile
constexpr win::UINT WM_NEXT = win::WM_USER + 2;   // what the preview's Next Page does

bckrun* grun = nullptr;
int gnoise = 0;

win::LRESULT prvproc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  if (m == WM_NOISE) ++gnoise;
  if (m == WM_NEXT) grun->sts &= ~RST_OUT;
  return win::DefWindowProc(w, m, wp, lp);
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    win::WNDCLASS wc;
    wc.lpfnWndProc = prvproc;
    wc.hInstance = t_.app()->hinst;
    wc.lpszClassName = "prvtest";
    win::RegisterClass(&wc);
    wnd_ = win::CreateWindow("prvtest", "Preview", win::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                             t_.app()->hinst, nullptr);
    ASSERT_TRUE(wnd_);
    run_.prvwnd = wnd_;
    run_.pagcnt = 1;
    rpt_.run = &run_;
    rpt_.ses = t_.ses();
    grun = &run_;
    gnoise = 0;
  }
  void TearDown() override {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    }
    win::DestroyWindow(wnd_);
    win::UnregisterClass("prvtest", t_.app()->hinst);
  }
  // Waits on page 1 with the messages posted first; what is left in the queue after.
  std::vector<win::UINT> wait(uint16_t flg, std::initializer_list<std::pair<win::UINT, win::WPARAM>> posts) {
    run_.flg = flg;
    run_.sts = RST_OUT;
    for (auto& p : posts) win::PostMessage(wnd_, p.first, p.second, 0);
    bckprvpag(&rpt_, 0);
    std::vector<win::UINT> left;
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE))
      if (m.hwnd == wnd_) left.push_back(m.message);
    return left;
  }
  TestApp t_;
  win::HWND wnd_ = nullptr;
  bckrun run_;
  bckrpt rpt_;
};

TEST_F(Preview, HoldsOnThePageUntilNextAndDispatchesEverythingMeanwhile) {
  auto left = wait(RUN_PRV | RUN_HOLD, {{WM_NOISE, 0}, {WM_NOISE, 0}, {WM_NEXT, 0}, {WM_NOISE, 0}});
  EXPECT_EQ(gnoise, 2) << "what came before Next Page was handled";
  EXPECT_FALSE(run_.sts & (RST_OUT | RST_CAN));
  EXPECT_EQ(std::count(left.begin(), left.end(), WM_NOISE), 1) << "what came after waits for the run";
}

TEST_F(Preview, ClosingThePreviewWhileItWaitsCancelsTheRunAndClosesAfterIt) {
  struct {
    const char* what;
    win::UINT msg;
    win::WPARAM wp;
  } cases[] = {
      {"WM_CLOSE", win::WM_CLOSE, 0},
      {"the close box", win::WM_SYSCOMMAND, win::SC_CLOSE},
      {"the close command with a position", win::WM_SYSCOMMAND, win::SC_CLOSE | 0x0002},
  };
  for (const auto& c : cases) {
    auto left = wait(RUN_PRV | RUN_HOLD, {{c.msg, c.wp}, {WM_NOISE, 0}});
    EXPECT_TRUE(run_.sts & RST_CAN) << c.what;
    EXPECT_FALSE(run_.sts & RST_OUT) << c.what;
    EXPECT_EQ(gnoise, 0) << c.what;
    EXPECT_NE(std::find(left.begin(), left.end(), c.msg), left.end()) << c.what << ": posted again";
    EXPECT_TRUE(win::IsWindow(wnd_)) << c.what << ": not closed during the run";
  }
}

TEST_F(Preview, WithoutHoldThePageIsNotWaitedOn) {
  auto left = wait(RUN_PRV | RUN_PRT, {});
  EXPECT_FALSE(run_.sts & (RST_OUT | RST_CAN));
  EXPECT_TRUE(left.empty());
}

// ---- what composition draws ----

// On each of the first `pages` pages: the preview as composition left it, then as a
// repaint of the whole page draws it (PNG bytes).
struct prvshot {
  std::string composed, repainted;
};
std::vector<prvshot> prvshots(const char* report, int pages) {
  std::vector<prvshot> shots;
  walkprv(report, [&](appctx*, win::HWND prv, int page) {
    std::string p = "page" + std::to_string(page);
    prvshot s;
    s.composed = wndshot(prv, p + "-composed.png");
    s.repainted = repaintshot(prv, p + "-repainted.png");
    shots.push_back(s);
    return page < pages;
  });
  return shots;
}

TEST(PreviewDrawing, EachPageIsDrawnOnAnEmptyPage) {
  std::vector<prvshot> shots = prvshots("listing.kdf", 3);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NE(shots[0].repainted, shots[1].repainted) << "two different pages";
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_TRUE(shots[i].composed == shots[i].repainted)
        << "page " << i + 1 << " is drawn over the one before (page" << i + 1 << "-*.png)";
}

// A label row is drawn label by label as each one joins it: every label once, the first
// one not again when the row is complete.
TEST(PreviewDrawing, EachLabelIsDrawnOnce) {
  std::vector<prvshot> shots = prvshots("labels.kdf", 2);
  ASSERT_EQ(shots.size(), 2u);
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_TRUE(shots[i].composed == shots[i].repainted)
        << "page " << i + 1 << ": the preview differs from a repaint (page" << i + 1 << "-*.png)";
}

}  // namespace
}  // namespace kaldotest
