// Runs the program's main function inside a test: the arguments as a command line would
// give them, and a piece of the test that runs from the program's own message loop once
// the frame is up (a queue timer), with the frame's handle and the context. After that
// piece the frame is asked to close unless the piece ended the program itself. Message
// boxes are recorded and answered OK (or Yes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "win16/forward.h"

namespace kaldotest {

struct progrun {
  int code = -1;                       // WinMain's result
  std::vector<std::string> boxes;      // texts of the message boxes shown
  bool ran = false;                    // the piece ran
};

progrun runprog(const std::vector<std::string>& args, const std::function<void(appctx*, win::HWND)>& piece);

// Dispatches what is waiting in the queue (posted messages, paints, due timers).
void pump();

}  // namespace kaldotest
