// The user's private runtime folder of the program: where the single-copy lock and the
// sockets of the program's copies and DDE services lie. Without Qt, so the command-line
// client finds the same folder.
#pragma once

#include <string>

namespace win {

// $XDG_RUNTIME_DIR/kaldorun when the runtime folder is the user's own, else
// /tmp/kaldorun-<uid>; made with mode 0700 when missing and used only while it belongs to
// the user, is no link and no one else may enter it. Empty when no such folder can be had.
std::string runfolder();

}  // namespace win
