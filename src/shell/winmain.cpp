// The program's entry and its instance set-up, the message loop and the clean-up.
//
// There is one thread: after set-up everything runs from the message loop or from the
// nested loops that runs, previews, dialogs and macros pump. The program has one way out:
// the frame's destruction posts WM_QUIT, the loop ends and the clean-up runs.
#include "shell/winmain.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "data/qryord.h"
#include "data/windb.h"
#include "designer/mapfld.h"
#include "designer/tolbar.h"
#include "document/docobj.h"
#include "document/winopn.h"
#include "engine/engbkt.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "ovlib/ovdb.h"
#include "shell/cmdlin.h"
#include "shell/mcrdef.h"
#include "shell/mcreng.h"
#include "shell/mcrfnc.h"
#include "shell/wincdl.h"
#include "shell/windde.h"
#include "shell/rptsesfn.h"
#include "shell/winfil.h"
#include "shell/winmcr.h"
#include "shell/winmdi.h"
#include "shell/winqry.h"
#include "win16/accel.h"
#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/dosname.h"
#include "win16/endsig.h"
#include "win16/gmem.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/program.h"
#include "win16/window.h"

namespace {

// The first session, made before any window exists; it stays the program's until exit.
rptses* fstses = nullptr;

void cpybtnlst(appctx* app) {
  for (int k = 0; k < BTN_LISTS; ++k) {
    size_t n = btnlstlen(k);
    auto* lst = static_cast<tolbtn*>(malsiz(app, uint16_t(n * sizeof(tolbtn))));
    if (!lst) return;  // the later lists stay null
    std::memcpy(lst, btnlst0(k), n * sizeof(tolbtn));
    app->btnlst[k] = lst;
  }
}

// What the first session owns when no report window took it over.
void frefstses(appctx* app) {
  rptses* ses = fstses;
  fstses = nullptr;
  if (!ses || ses->sig != RPTSES_SIG) {
    fresiz(app, ses);
    return;
  }
  if (ses->docroot) freobjtre(app, ses->docroot, 0);
  if (ses->hdevmod) win::GlobalFree(ses->hdevmod);
  wndsys w;
  w.actses = ses;
  fresesdat(app, &w);
  if (app->wnd.actses == ses) app->wnd.actses = nullptr;
}

void cleanup(appctx* app, win::HGLOBAL blk) {
  // A failed set-up may have left the frame's end posted.
  win::MSG m;
  while (win::PeekMessage(&m, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE)) {
  }
  unrwndcls(app);
  frefrmres(app, nullptr);  // when set-up ended before the frame was made
  if (app->stydc) win::DeleteDC(app->stydc);
  frexarg(app);
  frefstses(app);
  fresiz(app, app->toltbl2);
  app->toltbl = app->toltbl2 = nullptr;
  for (tolbtn*& b : app->btnlst) {
    fresiz(app, b);
    b = nullptr;
  }
  fresiz(app, memrsv);
  memrsv = nullptr;
  clslog(app);
  win::ReleaseSingleInstance();
  app->~appctx();
  gappctx = nullptr;
  win::GlobalUnlock(blk);
  win::GlobalFree(blk);
}

// One copy per user and display: a second start brings the first to the front; true when
// another copy runs.
bool othcpy(appctx* app) {
  if (win::HWND other = win::FindWindow("QLWRunFrame", nullptr)) {
    app->wnd.frmwnd = other;
    win::BringWindowToTop(other);
    return true;
  }
  return !win::ClaimSingleInstance("kaldorun", "QLWRunFrame");
}

// Why a batch run's report did not open, on stderr: a file that is not there says so; for
// any other reason the boxes of the open said why.
void sayrptbad(const char* name) {
  struct stat st;
  std::string path = win::dosname(name);
  bool missing = ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
  std::string shown = win::toutf8(name);
  if (missing)
    std::fprintf(stderr, "kaldorun: there is no report file %s\n", shown.c_str());
  else
    std::fprintf(stderr, "kaldorun: the report %s did not open\n", shown.c_str());
}

// The dialogs the lower layers ask through hooks: the data sources of a new query and the
// question about unmapped report fields.
void reghooks() {
  qrysrchook.dbsfil = getdbsfil;
  qrysrchook.bkttbl = [](inp* q) { return getbktsrc(q, 1); };
  badmaphook = badmapdlg;
  mapfldhook = mapflddlg;
  qryrowhook = rldqrywnd;
}

// A signal that asks the program to end: its run is cancelled as the run's Cancel button
// cancels it, and the program ends with a failure once the run has unwound, so no export
// is left half written; with no run the frame goes at once. The automation server with no
// display ends the same way, but cleanly (exit code 0): ending is what it was asked for.
// During set-up the command line's work and the loop's start look for the signal
// themselves.
void endsig(int sig) {
  appctx* app = getappctx();
  if (!app) return;
  if (app->nodsp && !(app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT)) && app->dde) {
    // The automation server: asked to end, it ends as on FILE.EXIT, its clients told.
    std::fprintf(stderr, "kaldorun: %s: the automation server ends\n", strsignal(sig));
  } else {
    std::fprintf(stderr, "kaldorun: %s: the run is cancelled and the program ends\n", strsignal(sig));
    app->extcod = EXIT_FAIL;
  }
  app->stycnt = 0;
  if (app->wnd.appflg & APF_RUN) {
    cnlrun(app);
    app->wnd.appflg |= APF_CLSRUN;
  } else if (app->inloop && win::IsWindow(app->wnd.frmwnd)) {
    clsfrmwnd(app);
  }
}

}  // namespace

int WinMain(win::HINSTANCE inst, win::HINSTANCE, const char*, int show) {
  win::HGLOBAL blk = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, sizeof(appctx));
  void* mem = blk ? win::GlobalLock(blk) : nullptr;
  if (!mem) {
    if (blk) win::GlobalFree(blk);
    return 0;
  }
  auto* app = new (mem) appctx;
  gappctx = app;
  app->edt.shwcoldef = app->edt.shwaln = 0xFFFF;
  cpybtnlst(app);
  app->hinst = inst;
  // Without a display no one can answer a box or a dialog: each gives its default answer.
  // The state lasts for the whole run; APF_NOMSG is left to the requests that set it.
  if (!win::HasDisplay()) app->nodsp = 1;
  app->asrtfail = cnlrun;
  reghooks();
  // SIGTERM, SIGINT and SIGHUP cancel the run and end the program; a database load asks
  // for them as its break test.
  win::CatchEndSignals(endsig);
  ov::dbsetbrk([] { return win::EndSignalCaught() ? 1 : 0; });
  bool bat = cmdlinbat();
  // A batch run with no display is a copy of its own, so any number of them run side by
  // side: it takes no single-copy lock and its trace log a number no other run holds.
  if (!win::HasDisplay() && bat) {
    app->nodspbat = 1;
    app->trcfre = 1;
  }

  // A batch command line that never reaches its run (start-up ran out of memory) fails.
  int code = bat ? EXIT_FAIL : EXIT_OK;
  if (!app->nodspbat && othcpy(app)) {
    // A batch command line the running copy never sees ends with a failure that says so,
    // so that no script waits for output that never comes. With no display the first copy
    // is the automation server: a second start ends too.
    code = bat || app->nodsp ? EXIT_HANDED : EXIT_OK;
    if (bat)
      std::fprintf(stderr,
                   "kaldorun: another copy of the program runs on this display; it came to the front and "
                   "this batch command line was dropped\n");
    else if (app->nodsp)
      std::fprintf(stderr, "kaldorun: another copy of the program runs with no display; this one ends\n");
  } else if (win::SetMessageQueue(12) && regwndcls(app, inst)) {
    lodnomemtxt(app);
    memrsv = malsiz(app, MEMRSVSIZ);
    fstses = memrsv ? malobj<rptses>(app) : nullptr;
    if (fstses) {
      app->wnd.actses = fstses;
      prscmdlin(app);
      if (iniins(app, show)) {
        win::MSG msg;
        app->inloop = 1;
        if (int sig = win::EndSignalCaught()) endsig(sig);  // it came during set-up
        while (win::GetMessage(&msg, nullptr, 0, 0)) {
          if (win::TranslateMDISysAccel(app->wnd.mdiclt, &msg)) continue;
          if (win::TranslateAccelerator(app->wnd.frmwnd, app->acl, &msg)) continue;
          win::TranslateMessage(&msg);
          win::DispatchMessage(&msg);
        }
        code = int(msg.wParam);
      }
    }
  }
  cleanup(app, blk);
  return code;
}

int iniins(appctx* app, int show) {
  wndsys& w = app->wnd;
  w.actses->vwmod = 1;
  win::DWORD ver = win::GetVersion();
  if (win::LOBYTE(win::LOWORD(ver)) == 3 && win::HIBYTE(win::LOWORD(ver)) == 10)
    w.appflg |= APF_WIN310;
  else
    w.appflg &= ~APF_WIN310;
  app->hdevmod = getdevmod(app);
  rstprtic(app);
  win::HDC scr = win::GetDC(nullptr);
  app->scrlpx = uint16_t(win::GetDeviceCaps(scr, win::LOGPIXELSX));
  app->scrlpy = uint16_t(win::GetDeviceCaps(scr, win::LOGPIXELSY));
  win::ReleaseDC(nullptr, scr);
  if (show == win::SW_SHOWMINIMIZED || show == win::SW_MINIMIZE) show = win::SW_SHOWMINNOACTIVE;
  if (!iniapp(app, &w, 0)) {
    if (app->hic) {
      win::RestoreDC(app->hic, -1);
      win::DeleteDC(app->hic);
      app->hic = nullptr;
    }
    // A frame made before the failure releases what it holds as it goes.
    if (win::IsWindow(w.frmwnd)) win::DestroyWindow(w.frmwnd);
    return 0;
  }
  // The DDE server; a batch run with no display serves no one and starts none.
  if (!app->nodspbat) strddesrv(app, app->hinst);
  app->acl = win::LoadAccelerators(app->hinst, "iniacl");
  if (app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT | CMF_MACRO))
    show = win::SW_SHOWMINNOACTIVE;
  else if (show != win::SW_SHOWMINNOACTIVE && lodinimax(app))
    show = win::SW_SHOWMAXIMIZED;
  win::ShowWindow(w.frmwnd, show);
  app->curtol = TOLSEL;
  app->frmtol = TOLSEL;
  savqexini();
  if ((app->cmdflg & CMF_FILE) && !(app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT))) app->cmdflg |= CMF_VIEW;
  cmdlinwrk(app);
  return 1;
}

void cmdlinwrk(appctx* app) {
  uint16_t& f = app->cmdflg;
  const uint16_t batch = CMF_PRINT | CMF_RTF | CMF_TEXT;
  bool isbat = f & batch;
  if (f & CMF_FILE) app->cmdrpt = 1;
  rptses* ses = app->wnd.actses;
  if (f & CMF_REFUSED) {
    // The reason was given as the command line was read: none of its work is done.
    if (ses) {
      fresiz(app, ses->rptfil);
      ses->rptfil = nullptr;
    }
    frexarg(app);
    f &= ~(batch | CMF_VIEW | CMF_FILE | CMF_MACRO);
    if (isbat || cmdlinbat()) {
      endbat(app, EXIT_FAIL);
      return;
    }
  }
  if ((f & CMF_FILE) && ses && ses->rptfil) {
    // The open makes a report window with a session of its own; the first session keeps
    // the command line's name no longer.
    char* name = ses->rptfil;
    ses->rptfil = nullptr;
    int ok = opnrptfil(app, name, 1, 0);
    if (ok) aplcmdprt(app);
    if (!ok) {
      f &= ~(batch | CMF_VIEW);
      if (isbat) sayrptbad(name);
    }
    fresiz(app, name);
    frexarg(app);
    f &= ~CMF_FILE;
    if (!ok && isbat) {
      endbat(app, EXIT_FAIL);
      return;
    }
  }
  if (f & CMF_MACRO) {
    f &= ~CMF_MACRO;
    endbat(app, runcmdmcr(app) ? EXIT_OK : EXIT_FAIL);
    return;
  }
  if (app->nodsp && !(f & batch)) {
    if (app->cmdrpt) {
      // Without a display no one could use a window: only a batch run has a meaning.
      std::fprintf(stderr,
                   "kaldorun: no display (DISPLAY or WAYLAND_DISPLAY is not set): only /P, /R and /T run, or the "
                   "automation server when no report is named\n");
      endbat(app, EXIT_NODSP);
      return;
    }
    // The automation server: clients drive it over DDE until one ends it ([FILE.EXIT]) or
    // SIGTERM does.
    if (!app->dde) {
      std::fprintf(stderr, "kaldorun: another copy serves the automation name KALDORUN\n");
      endbat(app, EXIT_HANDED);
      return;
    }
    return;
  }
  if (!(f & (batch | CMF_VIEW))) return;
  if (win::EndSignalCaught() && isbat) {
    endbat(app, EXIT_FAIL);  // the signal's line on stderr says why
    return;
  }
  if (!strcmdrun(app) && isbat) {
    std::fprintf(stderr, "kaldorun: the report's run did not start\n");
    endbat(app, EXIT_FAIL);
  }
}

int runcmdmcr(appctx* app) {
  const char* name = app->cmdfil;
  std::string shown = win::toutf8(name ? name : "");
  mcrdef* mcr = name && *name ? redmcrfil(app, name) : nullptr;
  if (!mcr) {
    std::fprintf(stderr, "kaldorun: the macro file %s was not run\n", shown.c_str());
    return 0;
  }
  rptses* ses = app->wnd.actses;
  trl::trlerr err{};
  int r = runmcrprm(app, mcr, &err);
  bool ok = r == trl::TRX_OK || r == trl::TRX_EOF;
  // The run's own message is on stderr already when boxes are skipped; shown, it is repeated.
  bool said = noboxes(app) || (app->cmdflg & CMF_QUIET);
  if (!ok && r == trl::TRX_USRER && err.txt && !said)
    std::fprintf(stderr, "kaldorun: the macro file %s failed: %s on line %d\n", shown.c_str(),
                 win::toutf8(err.txt).c_str(), int(err.lin));
  else if (!ok)
    std::fprintf(stderr, "kaldorun: the macro file %s failed (%s %d)\n", shown.c_str(),
                 r < 0 ? "it did not compile or could not start, result" : "result", r);
  if (ses) clsmcreng(ses);
  frerec(app, mcr);
  return ok ? 1 : 0;
}

int strcmdrun(appctx* app) {
  uint16_t f = app->cmdflg;
  if (f & CMF_RTF) return runrpt(app, RUN_FIL, EXP_RTF, app->cmdfil, 0, 0, nullptr, 0);
  if (f & CMF_TEXT) return runrpt(app, RUN_FIL, EXP_TXT, app->cmdfil, 0, 0, nullptr, 0);
  if (f & CMF_VIEW) return runrpt(app, RUN_PRV | RUN_HOLD, EXP_RTF, nullptr, 0, 0, nullptr, 0);
  return runrpt(app, RUN_PRT, EXP_RTF, nullptr, 0, 0, creprtdc(app), 0);
}

void endbat(appctx* app, uint16_t code) {
  app->extcod = code;
  clsfrmwnd(app);
}

int iniapp(appctx* app, wndsys* wnd, int strscr) {
  app->toltbl = static_cast<toldef*>(malsiz(app, uint16_t(sizeof toltbl0)));
  if (!app->toltbl) return 0;
  std::memcpy(static_cast<void*>(app->toltbl), toltbl0, sizeof toltbl0);
  app->toltbl2 = app->toltbl;
  app->tolcnt = TOLCNT;
  srtkwdtbl();
  if (!inirptses(app, wnd->actses)) return 0;
  if (!lodinifil(app)) return 0;
  if (!crefrmwnd(app, wnd, strscr)) return 0;
  return lodtypnam(app);
}

char* getpthdir(char* path) {
  char* last = std::strrchr(path, '\\');
  if (!last) {
    path[0] = 0;
    return path;
  }
  // A drive's root keeps its backslash.
  if (last > path && last[-1] == ':')
    last[1] = 0;
  else
    *last = 0;
  size_t n = std::strlen(path);
  if (n && path[n - 1] != '\\') {
    path[n] = '\\';
    path[n + 1] = 0;
  }
  return path;
}

char* getmodpth(win::HINSTANCE module, char* buf, uint16_t size, const char* file) {
  buf[0] = 0;
  if (size < 2) return buf;
  win::GetModuleFileName(module, buf, size - 1);  // room for the backslash
  getpthdir(buf);
  if (file) catstrz(buf, file, size);
  return buf;
}

void runlogo(appctx* app) {
  char path[260];
  getmodpth(app->hinst, path, sizeof path, "kdflogo.dll");
  win::HMODULE lib = win::LoadLibrary(path);
  if (!lib) return;
  using splash = void (*)(win::HWND, win::WORD, win::WORD, win::WORD, win::WORD, const char*);
  if (auto run = reinterpret_cast<splash>(win::GetProcAddress(lib, "RunSplashScreen")))
    run(app->wnd.frmwnd, 0, 0, 0, 0, lodresstr(app, S_VER));
  win::FreeLibrary(lib);
}
