// Macro files: reading one into a macro record of its own.
#include "shell/winmcr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lst.h"
#include "base/winmsg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/docobj.h"
#include "shell/mcrdef.h"
#include "win16/dosname.h"

namespace {

constexpr uint32_t MCRMAX = 65536;  // a macro file is smaller

}  // namespace

mcrdef* redmcrfil(appctx* app, const char* name) {
  auto* m = crestrsiz<mcrdef>(app, STR_MCRDEF);
  if (!m) return nullptr;
  m->flg = MCF_FIL;
  if (!name) return m;
  std::string path = win::dosname(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCROPN, name);
    frerec(app, m);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) >= MCRMAX) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCRBIG);
  } else {
    // The text and its terminator: a file of 65535 bytes takes 65536, beyond malsiz's reach.
    auto len = uint32_t(st.st_size);
    if (auto* buf = static_cast<char*>(malary(app, len + 1, 1))) {
      uint32_t got = 0;
      for (ssize_t n; got < len && (n = ::read(fd, buf + got, len - got)) > 0;) got += uint32_t(n);
      if (got < len) {
        dspmsg(app, MSG_EXCL, nullptr, S_MCRRED, name);
        fresiz(app, buf);
      } else {
        buf[len] = 0;
        m->src = buf;
      }
    }
  }
  ::close(fd);
  if (!m->src) {
    frerec(app, m);
    return nullptr;
  }
  return m;
}
