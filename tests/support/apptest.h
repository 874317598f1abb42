// A test fixture with a settings folder of its own (made first, so the program context reads
// its settings there) and a program context in it: `app` and its first session `ses`.
#pragma once

#include <gtest/gtest.h>

#include "support/home.h"
#include "support/testapp.h"

namespace kaldotest {

class AppTest : public ::testing::Test {
 protected:
  FreshHome home_;
  TestApp t_;
  appctx* app = t_.app();
  rptses* ses = t_.ses();
};

}  // namespace kaldotest
