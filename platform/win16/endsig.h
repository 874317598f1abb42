// The signals that ask the program to end: SIGTERM (a service manager, kill), SIGINT (Ctrl+C
// at a terminal) and SIGHUP (the terminal gone).
//
// The signal itself only notes that it came; the program hears of it from its message loop,
// like any input, so it can cancel a run the way the run's Cancel button does and end with
// its outputs in order. A second such signal ends the process at once, as it would have
// without the program's hook.
#pragma once

namespace win {

using EndSignalHook = void (*)(int sig);

// Catches the signals from now on and hands each to `hook`, called from a message loop
// (GetMessage, PeekMessage) of the program; a later call changes the hook.
void CatchEndSignals(EndSignalHook hook);
// The signal caught, 0 while none has come: safe to ask anywhere, also in long work that
// pumps no messages (a database load's break test).
int EndSignalCaught();

}  // namespace win
