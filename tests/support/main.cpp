// The main function of every test program: each process gets its own settings folder,
// runtime folder, cache folder and working folder, so tests run in parallel without meeting; and each
// test of a process runs in a new, empty working folder of its own, so no test finds the
// files an earlier one left, whatever the order they run in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/workdir.h"

namespace {

std::filesystem::path gshared;  // the process's working folder

std::filesystem::path maketemp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kaldotest.XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  if (!dir) std::abort();
  return dir;
}

class TempFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = maketemp();
    for (const char* sub : {"home", "run", "cache", "work"}) std::filesystem::create_directory(root_ / sub);
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    setenv("KALDO_HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gshared = root_ / "work";
    std::filesystem::current_path(gshared);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    if (!std::getenv("KALDO_KEEP_TEST_FOLDERS")) std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

// Each test in a folder of the process's working folder, t1, t2, ... in the order they run:
// short names, as the paths the program keeps are of limited length.
class TestFolder : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::filesystem::path dir = gshared / ("t" + std::to_string(++count_));
    std::filesystem::create_directory(dir);
    std::filesystem::current_path(dir);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { std::filesystem::current_path(gshared); }
  unsigned count_ = 0;
};

}  // namespace

namespace kaldotest {
const std::filesystem::path& shareddir() { return gshared; }
}  // namespace kaldotest

// The sanitizers' options for every test program (read before main runs).
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KALDO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TempFolders);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestFolder);
  return RUN_ALL_TESTS();
}
