// Out of memory at every step: an operation rerun with each of its guarded-heap allocations
// failing in turn, through the allocation counter of the application context (what /A n
// does). Every run happens in a child process of the test, so a crash or a hang is seen and
// named by its allocation instead of taking the test down; each must end within its time,
// leave no guarded-heap block allocated once its undo has run, and pass the operation's own
// check of its result. A test process that has threads by then (earlier tests of a whole
// run painted) sweeps in a fresh copy of the program running that test alone, as a child of
// a process with threads may wait for ever on them.
//
//   allocsweep s;
//   s.app = app();
//   s.run = [&](long) { return lodrptfil(name, ses(), 0, 0); };
//   s.undo = [&] { emptydoc(); };
//   sweepres r = runsweep(s);
//   EXPECT_EQ(r.faults, std::vector<std::string>{});
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct appctx;

namespace kaldotest {

struct allocsweep {
  // The context whose counter makes allocation n of a run fail and counts the allocations of
  // a run without failures. Null: run(n) makes allocation n fail itself (a program run with
  // "/A n", say), and `total` says how many there are.
  appctx* app = nullptr;
  long total = 0;
  // The operation; what it gives goes to `check`. n is the allocation that fails, 0 for none.
  std::function<int(long n)> run;
  // The fault in a run's result, "" when it is right (optional; before the undo). A run
  // that says it succeeded must have done all its work, say.
  std::function<std::string(long n, int result)> check;
  // Gives back what a run keeps, whether it succeeded or failed (a document read, a run's
  // records, open files). No allocation fails from the check on.
  std::function<void()> undo;
  // A run that takes longer than this hangs.
  int seconds = 30;
  // Allocations whose faults are known and left for later, each with the reason: their
  // faults are not counted, and a known one that no longer fails is a fault of its own.
  std::map<long, std::string> known;
};

struct sweepres {
  long count = 0;                   // allocations of a run without failures
  std::vector<std::string> faults;  // "allocation n: what went wrong", in order
};

// Runs op once without failures (that run must be faultless too), then with each allocation
// from 1 to the count failing.
sweepres runsweep(const allocsweep& op);

}  // namespace kaldotest
