// The allocation sweep: one child process per run, which reports back through a pipe the
// allocations it counted and the faults it found; the parent names a child that died or
// did not end in time.
#include "support/allocsweep.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/hep.h"
#include "core/appctx.h"

namespace kaldotest {
namespace {

unsigned liveblocks() {
  hepsts h = gethepsts();
  return h.livblk + h.livglb;
}

// In the child: one run with allocation n failing, its undo and its checks. Writes the
// allocations counted, a newline and the faults to fd.
[[noreturn]] void child(const allocsweep& op, long n, int fd) {
  appctx* app = op.app;
  unsigned live0 = liveblocks();
  uint32_t before = app ? app->alccnt : 0;
  if (app) {
    app->alcnum = n ? int32_t(before + uint32_t(n)) : 0;
    app->alcrep = 0;
  }
  int result = op.run(n);
  long used = app ? long(app->alccnt - before) : 0;
  if (app) app->alcnum = 0;
  std::string fault;
  auto add = [&](const std::string& f) { fault += (fault.empty() ? "" : "; ") + f; };
  if (op.check)
    if (std::string f = op.check(n, result); !f.empty()) add(f);
  if (op.undo) op.undo();
  if (unsigned live = liveblocks(); live != live0)
    add(std::to_string(long(live) - long(live0)) + " blocks left allocated");
  if (::testing::Test::HasFailure()) add("a check of the test failed (above)");
  std::string out = std::to_string(used) + "\n" + fault;
  for (size_t at = 0; at < out.size();) {
    ssize_t k = ::write(fd, out.data() + at, out.size() - at);
    if (k <= 0) break;
    at += size_t(k);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(0);  // no exit handlers, no leak check: the parent judges
}

struct outcome {
  long used = 0;
  std::string fault;  // "" when the run was faultless
};

outcome runone(const allocsweep& op, long n) {
  std::fflush(stdout);
  std::fflush(stderr);
  int p[2];
  if (::pipe(p) != 0) return {0, "no pipe for the child"};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    return {0, "no child process"};
  }
  if (pid == 0) {
    ::close(p[0]);
    child(op, n, p[1]);
  }
  ::close(p[1]);
  std::string got;
  bool timedout = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(op.seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedout = true;
      break;
    }
    pollfd pf{p[0], POLLIN, 0};
    if (::poll(&pf, 1, int(left.count())) <= 0) continue;
    char buf[512];
    ssize_t k = ::read(p[0], buf, sizeof buf);
    if (k <= 0) break;  // the child is gone
    got.append(buf, size_t(k));
  }
  ::close(p[0]);
  if (timedout) ::kill(pid, SIGKILL);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (timedout) return {0, "did not end within " + std::to_string(op.seconds) + " s"};
  if (WIFSIGNALED(st)) return {0, std::string("crashed (") + strsignal(WTERMSIG(st)) + ")"};
  size_t nl = got.find('\n');
  if (nl == std::string::npos)
    return {0, "ended before its checks (exit code " + std::to_string(WEXITSTATUS(st)) + ")"};
  return {std::atol(got.c_str()), got.substr(nl + 1)};
}

// The threads of this process.
int threadcount() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return 0;
}

// The sweep a fresh copy of the program runs: "k:file" (this test's k-th sweep, its
// result to the file); null in any other process.
const char* workerenv() { return std::getenv("KALDO_SWEEP_WORKER"); }

// The result as a fresh copy writes it: the count, then each fault, each ended by a zero.
void writeres(const sweepres& r, const char* file) {
  std::ofstream out(file, std::ios::binary);
  out << "sweep" << '\0' << r.count << '\0';
  for (const std::string& f : r.faults) out << f << '\0';
}

sweepres readres(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  sweepres r;
  std::string item;
  if (!std::getline(in, item, '\0') || item != "sweep" || !std::getline(in, item, '\0')) {
    r.faults.push_back("the fresh copy of the program gave no result");
    return r;
  }
  r.count = std::atol(item.c_str());
  while (std::getline(in, item, '\0')) r.faults.push_back(item);
  return r;
}

// Runs this test again in a fresh copy of the program, which does its k-th sweep and hands
// back the result.
sweepres infreshcopy(int k) {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();
  char tmpl[] = "/tmp/kaldosweep.XXXXXX";
  int fd = ::mkstemp(tmpl);
  if (fd < 0) return {0, {"no file for the fresh copy's result"}};
  ::close(fd);
  std::string env = std::to_string(k) + ":" + tmpl;
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("KALDO_SWEEP_WORKER", env.c_str(), 1);
    ::unsetenv("GTEST_OUTPUT");
    ::execl("/proc/self/exe", "sweep", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  sweepres r = readres(tmpl);
  ::unlink(tmpl);
  return r;
}

sweepres sweep(const allocsweep& op) {
  sweepres r;
  outcome plain = runone(op, 0);
  if (!plain.fault.empty()) {
    r.faults.push_back("no allocation failing: " + plain.fault);
    return r;
  }
  r.count = op.app ? plain.used : op.total;
  for (long n = 1; n <= r.count; ++n) {
    outcome o = runone(op, n);
    auto k = op.known.find(n);
    if (k == op.known.end()) {
      if (!o.fault.empty()) r.faults.push_back("allocation " + std::to_string(n) + ": " + o.fault);
    } else if (o.fault.empty()) {
      r.faults.push_back("allocation " + std::to_string(n) + ": known to fail (" + k->second + "), but passes");
    }
  }
  return r;
}

}  // namespace

sweepres runsweep(const allocsweep& op) {
  // Which sweep of the current test this is.
  static const ::testing::TestInfo* test = nullptr;
  static int calls = 0;
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  if (now != test) test = now, calls = 0;
  int k = ++calls;
  if (const char* w = workerenv()) {
    // A fresh copy: the sweeps of the test up to the one it was started for, then it is done.
    if (std::atoi(w) != k) return sweep(op);
    writeres(sweep(op), std::strchr(w, ':') + 1);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
  }
  // A child made by fork has only the thread that forked; a thread pool that believes it has
  // idle threads (Qt keeps them for its painting for a while) would wait for them in the
  // child for ever. A process with more threads than its own sweeps in a fresh copy.
  if (threadcount() > 1) return infreshcopy(k);
  return sweep(op);
}

}  // namespace kaldotest
