// A settings folder of its own for one test: KALDO_HOME points at a new, empty folder
// named for the test (under the process's working folder) until the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kaldotest {

class FreshHome {
 public:
  FreshHome() {
    const char* old = std::getenv("KALDO_HOME");
    old_ = old ? old : "";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::current_path() / "homes" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    setenv("KALDO_HOME", path_.c_str(), 1);
  }
  ~FreshHome() { setenv("KALDO_HOME", old_.c_str(), 1); }
  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string old_;
};

}  // namespace kaldotest
