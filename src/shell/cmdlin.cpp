// The command-line parser and the options file.
//
// A switch is '-' and a letter (any case), or '/' and a letter alone ("/QL" too): any
// longer argument that begins with '/' is a path, so "/home/ann/sales.kdf" names a report.
// A switch that takes a value takes the next argument, and is ignored when there is none. After /X the plain arguments up to the
// next switch are the report's parameter values; any other plain argument names the report
// file (the last one wins). /M stops the parsing: the macro file is all that is done.
#include "shell/cmdlin.h"

#include <climits>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "win16/ansi.h"
#include "win16/gmem.h"
#include "win16/program.h"
#include "win16/wsprintf.h"

namespace {

// The most parameter values: the list's count is 16 bits wide.
constexpr uint32_t XARGMAX = 0xFFFF;
// The list grows by this many entries at a time.
constexpr uint32_t XARGSTEP = 256;

// Refuses the command line with the text of `id` (about `arg`): the box, and in a batch run
// the reason on stderr as well, also when the box is shown; instance set-up then does none
// of the command line's work.
template <class A>
void refuse(appctx* app, unsigned id, const A& arg) {
  if (app->cmdflg & CMF_REFUSED) return;
  app->cmdflg |= CMF_REFUSED;
  char txt[600];
  win::wsprintfn(txt, sizeof txt, lodresstr(app, id), arg);
  bool shown = !noboxes(app) && !(app->cmdflg & CMF_QUIET);
  dspmsgtxt(app, MSG_EXCL, nullptr, txt);
  if (shown && cmdlinbat()) wrtskpbox(txt);
}

// A file name the program can use as given: a path of at most PATH_MAX - 1 bytes, held
// exactly (`index`: the program argument it comes from, -1 for a line of an options file).
bool chkfilnam(appctx* app, const char* name, int index) {
  if (win::toutf8(name).size() > PATH_MAX - 1) {
    refuse(app, S_NAMLNG, PATH_MAX - 1);
    return false;
  }
  if (index >= 0 && !win::IsProgramArgExact(index)) {
    refuse(app, S_NAMCHR, name);
    return false;
  }
  return true;
}

// Appends a copy of a parameter value; when the list cannot grow the value is dropped.
void addxarg(appctx* app, const char* arg) {
  uint32_t n = app->xargcnt;
  if (n >= XARGMAX) {
    refuse(app, S_XARGMAX, XARGMAX);
    return;
  }
  if (n % XARGSTEP == 0) {
    auto size = win::DWORD((n + XARGSTEP) * sizeof(char*));
    win::HGLOBAL old = app->xarghdl;
    if (old) win::GlobalUnlock(old);
    win::HGLOBAL h = old ? win::GlobalReAlloc(old, size, win::GMEM_MOVEABLE | win::GMEM_ZEROINIT)
                         : win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, size);
    if (h) app->xarghdl = h;
    app->xarglst = app->xarghdl ? static_cast<char**>(win::GlobalLock(app->xarghdl)) : nullptr;
    if (!h) {
      dspnomem(app);
      return;
    }
  }
  char* copy = dupstr(app, arg);
  if (!copy) return;
  app->xarglst[n] = copy;
  app->xargcnt = uint16_t(n + 1);
}

int16_t number(const char* text) {
  int16_t v = 0;
  cvtstrint(text, &v);
  return v;
}

// The switches that take a value.
bool takesval(char sw) { return sw && std::strchr("ABDFIMORSTZ", sw) != nullptr; }

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The switch forms; `end` is where the argument's first word ends.
bool isswitch(const char* a, const char* end) {
  if (!a || a == end) return false;
  if (a[0] == '-') return true;
  if (a[0] != '/') return false;
  size_t n = size_t(end - a);
  if (n == 2) return isletter(a[1]);
  return n == 3 && win::AnsiUpperChar(a[1]) == 'Q' && win::AnsiUpperChar(a[2]) == 'L';
}

bool isswitch(const char* a) { return a && isswitch(a, a + std::strlen(a)); }

}  // namespace

void prscmdlin(appctx* app) {
  bool xarg = false;
  int argc = win::GetProgramArgCount();
  for (int i = 1; i < argc; ++i) {
    char* a = const_cast<char*>(win::GetProgramArg(i));
    if (!isswitch(a)) {
      if (xarg) {
        addxarg(app, a);
      } else if (rptses* ses = app->wnd.actses; ses && chkfilnam(app, a, i)) {
        fresiz(app, ses->rptfil);
        ses->rptfil = dupstr(app, a);
        app->cmdflg |= CMF_FILE;
      }
      continue;
    }
    xarg = false;
    char sw = win::AnsiUpperChar(a[1]);
    char* val = i + 1 < argc ? const_cast<char*>(win::GetProgramArg(i + 1)) : nullptr;
    // The switches that take a value; without one they are ignored.
    bool takes = takesval(sw);
    if (takes && !val) continue;
    if (takes) ++i;
    if (val && std::strchr("FMRT", sw) && !chkfilnam(app, val, i)) continue;
    switch (sw) {
      case 'A':
        cvtstrlng(val, &app->alcnum);
        break;
      case 'B':
        rundbgcmd(app, unsigned(uint16_t(number(val))));
        break;
      case 'D':
        settrcflg(app, val);
        break;
      case 'F':
        rdoptfil(app, val);
        break;
      case 'I':
        selprtnam(app, val, nullptr);
        break;
      case 'Z':
        setprtsiz(app, number(val));
        break;
      case 'M':
        app->cmdflg |= CMF_MACRO;
        app->cmdfil = val;
        app->cmdflg &= ~(CMF_VIEW | CMF_TEXT | CMF_RTF | CMF_PRINT | CMF_FILE);
        return;
      case 'N':
        app->alcrep = 1;
        break;
      case 'O':
        setprtori(app, number(val) == 1 ? 1 : 0);
        break;
      case 'P':
        app->cmdflg |= CMF_PRINT;
        // A single digit after /P is a count: the program stays open after the print unless
        // it is 1. A longer argument ("2024.kdf") is not a count.
        if (val && val[0] >= '0' && val[0] <= '9' && !val[1]) {
          ++i;
          int d = val[0] - '0';
          if (d != 1) {
            app->stycnt = int16_t(d - 1);
            app->stydc = creprtdc(app);
          }
        }
        break;
      case 'Q':
        if (win::AnsiUpperChar(a[2]) == 'L') app->cmdflg |= CMF_QL;
        else app->cmdflg |= CMF_QUIET;
        break;
      case 'R':
        app->cmdflg |= CMF_RTF;
        app->cmdfil = val;
        break;
      case 'S':
        setprtsrc(app, number(val));
        break;
      case 'T':
        app->cmdflg |= CMF_TEXT;
        app->cmdfil = val;
        break;
      case 'V':
        app->cmdflg |= CMF_VIEW;
        break;
      case 'X':
        xarg = true;
        break;
      default:
        break;
    }
  }
}

void rdoptfil(appctx* app, const char* name) {
  char* txt = redfilmem(app, name);
  if (!txt) {
    dspmsg(app, MSG_EXCL, nullptr, 1228, name);
    return;
  }
  bool xarg = false;
  for (char* line = txt; *line;) {
    char* end = line + std::strcspn(line, "\r\n");
    char* next = *end ? end + 1 : end;
    *end = 0;
    if (!*line) {
      line = next;
      continue;
    }
    if (isswitch(line, line + std::strcspn(line, " "))) {
      xarg = false;
      char* blank = std::strchr(line, ' ');
      char* val = blank ? blank + 1 : nullptr;
      switch (win::AnsiUpperChar(line[1])) {
        case 'D':
          if (val) settrcflg(app, val);
          break;
        case 'I':
          if (val) selprtnam(app, val, nullptr);
          break;
        case 'P':
          app->cmdflg |= CMF_PRINT;
          break;
        case 'Q':
          app->cmdflg |= CMF_QUIET;
          break;
        case 'R':
        case 'T':
          if (!val || !chkfilnam(app, val, -1)) break;
          app->cmdflg |= win::AnsiUpperChar(line[1]) == 'R' ? CMF_RTF : CMF_TEXT;
          app->cmdfil = dupstr(app, val);
          break;
        case 'V':
          app->cmdflg |= CMF_VIEW;
          break;
        case 'X':
          xarg = true;
          break;
        default:
          break;
      }
    } else if (xarg) {
      addxarg(app, line);
    }
    line = next;
  }
  fresiz(app, txt);
}

void frexarg(appctx* app) {
  for (uint16_t i = 0; i < app->xargcnt; ++i) fresiz(app, app->xarglst[i]);
  if (app->xarghdl) {
    win::GlobalUnlock(app->xarghdl);
    win::GlobalFree(app->xarghdl);
  }
  app->xarghdl = nullptr;
  app->xarglst = nullptr;
  app->xargcnt = 0;
}

int cmdlinbat() {
  int argc = win::GetProgramArgCount();
  for (int i = 1; i < argc; ++i) {
    const char* a = win::GetProgramArg(i);
    if (!isswitch(a)) continue;
    char sw = win::AnsiUpperChar(a[1]);
    if (sw == 'M') return 0;
    bool takes = takesval(sw);
    if (takes && i + 1 >= argc) continue;
    if (sw == 'P' || sw == 'R' || sw == 'T') return 1;
    if (takes) ++i;
  }
  return 0;
}
