// The command-line parser and the options file.
//
// A switch is '-' and a letter (any case), or '/' and a letter alone ("/QL" too): any
// longer argument that begins with '/' is a path, so "/home/ann/sales.kdf" names a report.
// A switch that takes a value takes the next argument, and is ignored when there is none.
// After /X the plain arguments up to the next switch are the report's parameter values; any
// other plain argument names the report file (the last one wins). /M stops the parsing: the macro file is all that is done.
// An options file (/F) gives one switch or one parameter value a line. Both read their
// letters through one table (which take a value, which a file may give) and act on them in
// one function, aplswt.
#include "shell/cmdlin.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/program.h"
#include "win16/wsprintf.h"

namespace {

// The most parameter values: the list's count is 16 bits wide.
constexpr uint32_t XARGMAX = 0xFFFF;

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
  if (shown && (cmdlinbat() || (app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT)))) wrtskpbox(txt);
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

// Appends a copy of a parameter value; when the list cannot grow the value is dropped. The
// list is an array sized by the count: room for 16 values, then twice as many each time it
// is full.
void addxarg(appctx* app, const char* arg) {
  uint32_t n = app->xargcnt;
  if (n >= XARGMAX) {
    refuse(app, S_XARGMAX, XARGMAX);
    return;
  }
  if (n == 0 || (n >= 16 && (n & (n - 1)) == 0)) {
    auto** lst = static_cast<char**>(malary(app, n ? 2 * n : 16, sizeof(char*)));
    if (!lst) return;
    if (n) std::memcpy(lst, app->xarglst, n * sizeof(char*));
    fresiz(app, app->xarglst);
    app->xarglst = lst;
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

// Where a switch was read: the command line gives its value as the next argument, an
// options file as the text after the line's first blank.
enum class from { cmdlin, optfil };

// The switch letters: whether one takes a value, and whether an options file may give it
// (the others are the command line's alone). Any other letter is ignored.
struct swtdef {
  char ltr;
  bool val;
  bool optfil;
  bool file;  // the value names a file
};
constexpr swtdef kswitches[] = {
    {'A', true, false, false}, {'B', true, false, false}, {'D', true, true, false},   {'F', true, false, true},
    {'I', true, true, false},  {'M', true, false, true},  {'N', false, false, false}, {'O', true, false, false},
    {'P', false, true, false}, {'Q', false, true, false}, {'R', true, true, true},    {'S', true, false, false},
    {'T', true, true, true},   {'V', false, true, false}, {'X', false, true, false},  {'Z', true, false, false},
};

const swtdef* fndswt(char sw) {
  for (const swtdef& d : kswitches)
    if (d.ltr == sw) return &d;
  return nullptr;
}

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

// What a switch asks of its reader beyond its own effect.
enum : unsigned {
  SWR_VAL = 1,   // the value was taken (the command line skips that argument)
  SWR_XARG = 2,  // the plain arguments that follow are parameter values
  SWR_STOP = 4,  // nothing more is read
};

// Acts on the switch `arg` (its letter is arg[1]) with its value `val`, null when there is
// none; a switch that takes a value is ignored without one. On the command line `val` is the
// next argument (the program argument `validx`), which /P takes as its count when it is a
// single digit. A file name the program cannot take refuses the command line.
unsigned aplswt(appctx* app, const char* arg, char* val, from src, int validx) {
  char sw = win::AnsiUpperChar(arg[1]);
  const swtdef* d = fndswt(sw);
  bool file = src == from::optfil;
  if (!d || (file && !d->optfil) || (d->val && !val)) return 0;
  unsigned r = d->val ? unsigned(SWR_VAL) : 0u;
  if (d->file && !chkfilnam(app, val, file ? -1 : validx)) return r;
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
      app->cmdsiz = number(val);
      setprtsiz(app, app->cmdsiz);
      break;
    case 'M':
      app->cmdflg |= CMF_MACRO;
      app->cmdfil = val;
      app->cmdflg &= ~(CMF_VIEW | CMF_TEXT | CMF_RTF | CMF_PRINT | CMF_FILE);
      return r | SWR_STOP;
    case 'N':
      app->alcrep = 1;
      break;
    case 'O':
      app->cmdori = number(val) == 1 ? 1 : 0;
      setprtori(app, app->cmdori);
      break;
    case 'P':
      app->cmdflg |= CMF_PRINT;
      // A single digit after /P is a count: the program stays open after the print unless
      // it is 1. A longer argument ("2024.kdf") is not a count. An options file has no count.
      if (!file && val && val[0] >= '0' && val[0] <= '9' && !val[1]) {
        r |= SWR_VAL;
        int n = val[0] - '0';
        if (n != 1) {
          app->stycnt = int16_t(n - 1);
          app->stydc = creprtdc(app);
        }
      }
      break;
    case 'Q':
      // /QL only on the command line; an options file's /QL is /Q.
      if (!file && win::AnsiUpperChar(arg[2]) == 'L')
        app->cmdflg |= CMF_QL;
      else
        app->cmdflg |= CMF_QUIET;
      break;
    case 'R':
    case 'T':
      app->cmdflg |= sw == 'R' ? CMF_RTF : CMF_TEXT;
      app->cmdfil = file ? dupstr(app, val) : val;  // the file's text is freed after reading
      break;
    case 'S':
      app->cmdsrc = number(val);
      setprtsrc(app, app->cmdsrc);
      break;
    case 'V':
      app->cmdflg |= CMF_VIEW;
      break;
    case 'X':
      r |= SWR_XARG;
      break;
    default:
      break;
  }
  return r;
}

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
    char* next = i + 1 < argc ? const_cast<char*>(win::GetProgramArg(i + 1)) : nullptr;
    unsigned r = aplswt(app, a, next, from::cmdlin, i + 1);
    if (r & SWR_STOP) return;
    if (r & SWR_VAL) ++i;
    xarg = r & SWR_XARG;  // any other switch ends the parameter values
  }
}

void rdoptfil(appctx* app, const char* name) {
  char* txt = redfilmem(app, name);
  if (!txt) {
    dspmsg(app, MSG_EXCL, nullptr, S_OPNFIL, name);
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
      char* blank = std::strchr(line, ' ');
      xarg = aplswt(app, line, blank ? blank + 1 : nullptr, from::optfil, -1) & SWR_XARG;
    } else if (xarg) {
      addxarg(app, line);
    }
    line = next;
  }
  fresiz(app, txt);
}

void aplcmdprt(appctx* app) {
  if (app->cmdori >= 0) setprtori(app, app->cmdori);
  if (app->cmdsiz >= 0) setprtsiz(app, app->cmdsiz);
  if (app->cmdsrc >= 0) setprtsrc(app, app->cmdsrc);
}

void frexarg(appctx* app) {
  for (uint16_t i = 0; i < app->xargcnt; ++i) fresiz(app, app->xarglst[i]);
  fresiz(app, app->xarglst);
  app->xarglst = nullptr;
  app->xargcnt = 0;
}

namespace {

// Whether an options file asks for a batch run: a line /P, or /R or /T with its file (what
// rdoptfil reads as one).
bool optfilbat(const char* name) {
  std::ifstream in(win::dosname(name), std::ios::binary);
  std::string txt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* p = txt.c_str(); *p;) {
    std::string line(p, std::strcspn(p, "\r\n"));
    p += line.size();
    if (*p) ++p;
    const char* a = line.c_str();
    if (!isswitch(a, a + std::strcspn(a, " "))) continue;
    char sw = win::AnsiUpperChar(a[1]);
    if (sw == 'P' || ((sw == 'R' || sw == 'T') && std::strchr(a, ' '))) return true;
  }
  return false;
}

}  // namespace

int cmdlinbat() {
  int argc = win::GetProgramArgCount();
  bool bat = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = win::GetProgramArg(i);
    if (!isswitch(a)) continue;
    char sw = win::AnsiUpperChar(a[1]);
    const swtdef* d = fndswt(sw);
    bool takes = d && d->val;
    if (takes && i + 1 >= argc) continue;
    if (sw == 'M') return 1;  // the macro file is all that is done, and then the program ends
    if (sw == 'P' || sw == 'R' || sw == 'T') bat = true;
    if (sw == 'F' && optfilbat(win::GetProgramArg(i + 1))) bat = true;
    if (takes) ++i;
  }
  return bat ? 1 : 0;
}
