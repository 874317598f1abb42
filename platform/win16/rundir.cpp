// The private runtime folder.
#include "win16/rundir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace win {

namespace {

// A folder that is no link and belongs to this user.
bool ownfolder(const std::string& dir) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A folder of ours that no one else may enter, made now when missing.
bool privatefolder(const std::string& dir) {
  ::mkdir(dir.c_str(), 0700);
  if (!ownfolder(dir)) return false;
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return !(st.st_mode & 077) || ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

std::string runfolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (run && *run && ownfolder(run))
    dir = std::string(run) + "/kaldorun";
  else
    dir = "/tmp/kaldorun-" + std::to_string(::getuid());
  return privatefolder(dir) ? dir : std::string();
}

}  // namespace win
