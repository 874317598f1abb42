// The user's private folders of the program: the runtime folder, where the single-copy lock
// and the sockets of the program's copies and DDE services lie, and the cache folder, where
// loaded data files are kept between runs. Without Qt, so the command-line client finds the
// same folders.
#pragma once

#include <string>

namespace win {

// $XDG_RUNTIME_DIR/kaldorun when the runtime folder is the user's own, else
// /tmp/kaldorun-<uid>; made with mode 0700 when missing and used only while it belongs to
// the user, is no link and no one else may enter it. Empty when no such folder can be had.
std::string runfolder();

// $XDG_CACHE_HOME/kaldo (an absolute XDG_CACHE_HOME, else ~/.cache/kaldo); made with mode
// 0700 when missing, with any missing folder above it. Empty, and *why says why, when it is
// a link, belongs to someone else or others may enter it: a cache that others could change
// is never used, nor set right behind the user's back.
std::string cachefolder(std::string* why);

}  // namespace win
