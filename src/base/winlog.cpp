// The trace log, the trace letters and the diagnostic commands.
#include "base/winlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"

uint16_t trcflg = 0;

namespace {

const struct {
  char letter;
  uint16_t bit;
} letters[] = {{'P', TRC_P}, {'L', TRC_L}, {'E', TRC_E}, {'F', TRC_F}, {'S', TRC_S},
               {'H', TRC_H}, {'X', TRC_X}, {'Y', TRC_Y}, {'O', TRC_O}};

// The log's file, opened for writing, created with mode 0600 and never through a link: the
// lowest number no file has yet when the context asks for a free one (which it then holds
// for its reopenings), else its own number, emptied. -1 when it cannot be opened.
int opnlogfil(appctx* app) {
  char name[32];
  constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  if (!app->trcfre) {
    win::wsprintf(name, "KALDOR%d.log", app->trclognum);
    return ::open(name, flags | O_TRUNC, 0600);
  }
  for (int n = app->trclognum; n <= 0xFFFF; ++n) {
    win::wsprintf(name, "KALDOR%d.log", n);
    int fd = ::open(name, flags | O_EXCL, 0600);
    if (fd >= 0) {
      app->trclognum = uint16_t(n);
      app->trcfre = 0;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// Opens the log on first use; false when it cannot be opened (nothing is reported).
bool opnlog(appctx* app) {
  if (app->trclog) return true;
  int fd = opnlogfil(app);
  if (fd < 0) return false;
  // Only the user reads the log, also one an earlier run left: it may hold what the program
  // was asked to do.
  ::fchmod(fd, 0600);
  app->trclog = ::fdopen(fd, "w");
  if (!app->trclog) {
    ::close(fd);
    return false;
  }
  app->trclen = 0;
  app->trccut = 0;
  app->trcend = '\n';
  // With trace letters on, the last lines before a failure must be on disk.
  if (trcflg) std::setvbuf(app->trclog, nullptr, _IONBF, 0);
  return true;
}

}  // namespace

void settrcflg(appctx*, const char* text) {
  trcflg = 0;
  for (const char* p = text; p && *p; ++p) {
    char c = *p >= 'a' && *p <= 'z' ? char(*p - 'a' + 'A') : *p;
    for (const auto& l : letters)
      if (l.letter == c) trcflg |= l.bit;
  }
}

void rsttrcflg() { trcflg = 0; }

void wrtlog(appctx* app, const char* text) {
  if (!app || !text || !opnlog(app) || app->trccut) return;
  size_t n = std::strlen(text);
  if (app->trclen + n > TRCLOGMAX - sizeof TRCCUTLIN) {  // room for a line feed before it
    if (app->trcend != '\n') std::fputc('\n', app->trclog);
    std::fputs(TRCCUTLIN, app->trclog);
    std::fflush(app->trclog);
    app->trccut = 1;
    return;
  }
  std::fputs(text, app->trclog);
  app->trclen += uint32_t(n);
  if (n) app->trcend = text[n - 1];
}

void wrtlogln(appctx* app, const char* text) {
  wrtlog(app, text);
  wrtlog(app, "\n");
}

void wrtlognl(appctx* app) { wrtlog(app, "\n"); }

int wrtlogtxt(appctx* app, const char* text) {
  wrtlog(app, text ? text : "NULL");
  return 1;
}

int wrtlogfv(appctx* app, const char* fmt, win::FmtArgs args) {
  char buf[500];
  win::wvsprintf(buf, sizeof buf, fmt, args);
  wrtlog(app, buf);
  return 1;
}

int wrtlogfsv(appctx* app, const char* fmt, win::FmtArgs args) {
  char buf[200];
  win::wvsprintf(buf, sizeof buf, fmt, args);
  wrtlog(app, buf);
  return 1;
}

void clslog(appctx* app) {
  if (!app || !app->trclog) return;
  std::fclose(app->trclog);
  app->trclog = nullptr;
}

void rundbgcmd(appctx* app, unsigned id) {
  switch (id) {
    case DBGCMD_DMPTXT: {
      // The text object of the section being edited in the active report.
      rptses* ses = app->wnd.actses;
      dmptxtobj(app, ses ? gettxtobj(app, ses->edtobj) : nullptr);
      break;
    }
    case DBGCMD_QUIET:
      app->cmdflg ^= CMF_QUIET;
      break;
    case DBGCMD_TRCON:
      opndbstrc(app);
      settrcflg(app, "PEFXYS");
      break;
    case DBGCMD_TRCOFF:
      clsdbstrc(app);
      settrcflg(app, "");
      break;
    case DBGCMD_DBTRC:
      opndbstrc(app);
      break;
    case DBGCMD_CLSLOG:
      clslog(app);
      break;
    default:
      break;
  }
}
