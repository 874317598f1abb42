// Runs the program's main function inside a test: the arguments as a command line would
// give them, and a piece of the test that runs from the program's own message loop once
// the frame is up (a queue timer), with the frame's handle and the context. After that
// piece the frame is asked to close unless the piece ended the program itself. Message
// boxes are recorded and answered OK (or Yes). Or runs the program kaldorun itself as a
// process of its own (spawnprog), as a script or cron would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "win16/forward.h"

namespace kaldotest {

struct progrun {
  int code = -1;                   // WinMain's result
  std::vector<std::string> boxes;  // texts of the message boxes shown
  bool ran = false;                // the piece ran
};

progrun runprog(const std::vector<std::string>& args, const std::function<void(appctx*, win::HWND)>& piece);

// Dispatches what is waiting in the queue (posted messages, paints, due timers).
void pump();

struct procrun {
  int code = -1;    // the exit status; -1 when it had to be stopped, -2 when it did not start
  std::string err;  // what it wrote to stderr
};

// The environment changes that take the display away (no platform chosen either).
extern const std::vector<std::string> nodisplay;

// How a copy runs: `cron` starts it as cron starts a job (standard input from /dev/null,
// a session of its own, so no terminal); after `seconds` it is stopped.
struct spawnopt {
  bool cron = false;
  int seconds = 20;
};

// A copy started and not yet waited for.
struct started {
  int pid = -1;
  std::string errname;  // the file its stderr goes to
  int seconds = 20;
};

// Runs the program kaldorun as a process of its own with the arguments, this process's
// environment changed by `env` (NAME=value, or NAME alone to remove it), pumping this
// copy's messages while it runs (a first copy answers a second one). startprog and
// waitprog do the same in two steps, so that copies run side by side.
procrun spawnprog(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const spawnopt& opt = {});
started startprog(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const spawnopt& opt = {});
procrun waitprog(started& s);

}  // namespace kaldotest
