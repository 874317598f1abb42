// The program's arguments, its module file and its single running copy.
#include "win16/program.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "recorder.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/window.h"

extern char** environ;

using namespace win;

TEST(Program, ArgumentsArriveInWindows1252) {
  const char* argv[] = {"kaldorun", "/P", "r\xc3\xa9sum\xc3\xa9.kdf"};
  SetProgramArgs(3, argv);
  EXPECT_EQ(GetProgramArgCount(), 3);
  EXPECT_STREQ(GetProgramArg(1), "/P");
  EXPECT_STREQ(GetProgramArg(2), "r\xe9sum\xe9.kdf");
  EXPECT_EQ(GetProgramArg(3), nullptr);
  EXPECT_EQ(GetProgramArg(-1), nullptr);
}

TEST(Program, TheModuleFileIsTheProgramInDosForm) {
  char buf[512];
  int n = GetModuleFileName(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 0);
  std::string name(buf, size_t(n));
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(name.substr(name.rfind('\\') + 1), "test_win16");
  EXPECT_EQ(GetModuleFileName(nullptr, buf, 4), 3);
  EXPECT_EQ(LoadLibrary("C:\\no\\such\\library.dll"), nullptr);
}

// The other copy: started as a process of its own with the first copy's runtime folder in
// KALDO_OTHER_COPY, it claims the program and says by its exit code whether it was the
// first (0) or found the running copy (3).
TEST(Program, OtherCopy) {
  const char* run = std::getenv("KALDO_OTHER_COPY");
  if (!run) GTEST_SKIP() << "runs as the second copy of SecondCopyBringsTheFirstToTheFront";
  setenv("XDG_RUNTIME_DIR", run, 1);
  std::_Exit(ClaimSingleInstance("claimtest", "Recorder") ? 0 : 3);
}

TEST(Program, SecondCopyBringsTheFirstToTheFront) {
  ASSERT_TRUE(ClaimSingleInstance("claimtest", "Recorder"));
  EXPECT_TRUE(ClaimSingleInstance("claimtest", "Recorder"));  // claimed already by this process
  std::string dir = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/kaldorun";
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  wintest::reset();
  HWND first = CreateWindow(wintest::recorder(), "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr,
                            nullptr);
  HWND other = CreateWindow("Edit", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(first, SW_SHOW);
  if (other)
    ShowWindow(other, SW_SHOW);
  else
    other = first;
  ShowWindow(first, SW_MINIMIZE);
  setenv("KALDO_OTHER_COPY", std::getenv("XDG_RUNTIME_DIR"), 1);
  char self[512];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  self[len] = 0;
  std::string filter = "--gtest_filter=Program.OtherCopy";
  char* args[] = {self, filter.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, args, environ), 0);
  unsetenv("KALDO_OTHER_COPY");
  // This copy keeps serving its messages while the other one asks.
  int status = -1;
  for (int i = 0; i < 2000; ++i) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(5000);
  }
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_FALSE(IsIconic(first));
  ReleaseSingleInstance();
  DestroyWindow(first);
  if (other != first) DestroyWindow(other);
}
