// The memory output block: appends with a zero behind them, growth in 4096-byte steps,
// dropping and handing the block over.
#include "shell/windde.h"

#include <gtest/gtest.h>

#include <string>

#include "support/testapp.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

TEST(MemOut, AppendsGrowInStepsAndAZeroFollowsTheBytes) {
  TestApp t;
  appctx* app = t.app();
  EXPECT_EQ(wrtmemout(app, "abc", 3), 3u);
  EXPECT_EQ(app->mem.siz, 4096u);
  EXPECT_EQ(app->mem.stp, 1);
  std::string chunk(3000, 'x');
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);  // 6003 bytes and the zero: two steps
  EXPECT_EQ(app->mem.stp, 2);
  EXPECT_EQ(app->mem.siz, 8192u);
  EXPECT_EQ(app->mem.usd, 6003u);
  EXPECT_EQ(app->mem.fre, 8192u - 6003u);
  auto* p = static_cast<const char*>(win::GlobalLock(app->mem.hdl));
  EXPECT_EQ(std::string(p, 3), "abc");
  EXPECT_EQ(p[6003], 0);
  win::GlobalUnlock(app->mem.hdl);
  win::HGLOBAL h = tkememout(app);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(app->mem.hdl, nullptr);
  EXPECT_EQ(app->mem.usd, 0u);
  win::GlobalFree(h);

  // A block that cannot grow is dropped and the write fails.
  EXPECT_EQ(wrtmemout(app, "abc", 3), 3u);
  win::setglobalfail(0);
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 3000u);  // fits the first step
  EXPECT_EQ(wrtmemout(app, chunk.data(), 3000), 0u);
  win::setglobalfail(-1);
  EXPECT_EQ(app->mem.hdl, nullptr);
  EXPECT_EQ(app->mem.siz, 0u);
  frememout(app);
}

}  // namespace
}  // namespace kaldotest
