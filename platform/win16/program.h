// The program's process as the platform sees it: its arguments, and the one running copy
// per user and display.
//
// The single-copy check is a lock file and a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/kaldorun, made with mode 0700 and used only while it belongs to the
// user and no one else may enter it). The first copy holds the lock for its whole run and
// answers on the socket: a later start asks it to bring its main window to the front and
// ends. Connections from other users are refused.
#pragma once

#include "win16/forward.h"

namespace win {

// Keeps the process's arguments; the program's main calls it before anything else.
void SetProgramArgs(int argc, const char* const* argv);
// The arguments in Windows-1252 (converted from the locale's UTF-8); argument 0 is the
// program. Null past the end.
int GetProgramArgCount();
const char* GetProgramArg(int index);
// FALSE when the argument is not held exactly: it had characters that Windows-1252 has not,
// or was no valid UTF-8, and those became '?'. Such an argument names no file.
BOOL IsProgramArgExact(int index);

// The version of the Windows the program runs on: 3.10 (major in the low byte, minor in the
// high byte of the low word), the release whose behaviour this platform gives.
DWORD GetVersion();

// TRUE when this process is the only running copy of `name` for this user and display;
// it then answers later starts by bringing its top-level window of class `cls` to the
// front. FALSE when another copy runs: it has been asked to come to the front.
BOOL ClaimSingleInstance(const char* name, const char* cls);
// Gives the claim up (the copy is ending); the next start becomes the first copy.
void ReleaseSingleInstance();

// From now on the process leaves no core dump (RLIMIT_CORE 0) and is not dumpable: no crash
// writes its memory to disk and no other process of the user may read it. For a process
// that holds a secret (a password in a connect string, which a database driver keeps too);
// it lasts until the process ends.
void KeepNoCoreDump();

// FALSE when the program runs without a display of its own: no DISPLAY or WAYLAND_DISPLAY
// and no platform chosen by the caller, so the platform draws offscreen and no one can
// answer a window. A caller that chose a platform (QT_QPA_PLATFORM, as the tests do) has a
// display.
BOOL HasDisplay();

}  // namespace win
