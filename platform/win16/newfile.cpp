/*
 * Replaces a file's content through one NewFile: OpenNewFile resolves links and opens a
 * descriptor, WriteAll fills it, and CommitNewFile or DiscardNewFile ends the work. The `tmp`
 * field steers the ending: a name there is renamed or deleted, while an empty one means that only
 * the descriptor needs closing. WriteAll sees just the descriptor and leaves no mark of a failure,
 * so the caller must choose the ending by its result. Both endings reset `fd` and `tmp`, so a
 * discard after a commit does nothing.
 */
#include "win16/newfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win {

namespace {

// The file a chain of links ends at (the path itself when it is no link); empty when the
// chain is too long.
std::string follow(std::string p) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    // Some file systems report size 0 for a link, hence the 4096. The extra byte shows a cut-off
    // name: a result that fills the buffer is not used.
    std::string to(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
    if (n < 0 || size_t(n) >= to.size()) return p;
    to.resize(size_t(n));
    size_t slash = p.find_last_of('/');
    // A relative link counts from the link's own folder: /a/b/l naming ../c becomes /a/b/../c.
    p = to[0] == '/' || slash == std::string::npos ? to : p.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return {};
}

}  // namespace

bool OpenNewFile(const std::string& path, NewFile* nf, bool direct) {
  *nf = NewFile{};
  nf->path = follow(path);
  if (nf->path.empty()) return false;
  struct stat st;
  bool had = ::stat(nf->path.c_str(), &st) == 0;
  if (!had || S_ISREG(st.st_mode)) {
    size_t slash = nf->path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : nf->path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? nf->path : nf->path.substr(slash + 1);
    // In the target's own folder, since rename cannot cross file systems.
    nf->tmp = dir + "/." + base + ".XXXXXX";
    nf->fd = ::mkstemp(nf->tmp.data());
    if (nf->fd >= 0) {
      ::fcntl(nf->fd, F_SETFD, FD_CLOEXEC);
      // The mask can be read only by setting it. mkstemp makes the file private to its owner, so
      // the mode is set by hand: a mask of 022 gives a new file 0644.
      mode_t um = ::umask(0);
      ::umask(um);
      ::fchmod(nf->fd, had ? (st.st_mode & 07777) : (0666 & ~um));
      return true;
    }
    nf->tmp.clear();
  } else {
    errno = EINVAL;  // not a file that can be replaced
  }
  if (!direct) return false;
  // A regular file opened here loses its old content at once, so a later discard cannot bring it
  // back.
  nf->fd = ::open(nf->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return nf->fd >= 0;
}

bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A signal before any byte was written is no failure; a short write goes on from `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool CommitNewFile(NewFile* nf) {
  bool ok = true;
  if (nf->fd >= 0) {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. A directly written target is left out, as a pipe or terminal cannot be
    // synced.
    if (!nf->tmp.empty() && ::fsync(nf->fd) != 0) ok = false;
    if (::close(nf->fd) != 0) ok = false;
    nf->fd = -1;
  }
  if (!nf->tmp.empty()) {
    if (ok && ::rename(nf->tmp.c_str(), nf->path.c_str()) != 0) ok = false;
    if (!ok) {
      // unlink may change errno, and the caller needs the reason of the first failure.
      int e = errno;
      ::unlink(nf->tmp.c_str());
      errno = e;
    }
    nf->tmp.clear();
  }
  return ok;
}

void DiscardNewFile(NewFile* nf) {
  if (nf->fd >= 0) ::close(nf->fd);
  nf->fd = -1;
  if (!nf->tmp.empty()) ::unlink(nf->tmp.c_str());
  nf->tmp.clear();
}

}  // namespace win
