// The common dialogs filled for the program: one way for every caller (the frame owns
// them, the shared file-name buffer, the help id and status text meanwhile, the nesting
// stack), and what the print dialogs change when they end: the program's printer, the
// report's device mode, page and layout, and the print run they start.
#include "shell/wincdl.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/windlgut.h"
#include "shell/winmdi.h"
#include "win16/commdlg.h"
#include "win16/dc.h"
#include "win16/filedlg.h"
#include "win16/gmem.h"
#include "win16/printer.h"
#include "win16/window.h"

namespace {

const char allfiles[] = "All Files\0*.*\0";  // with the literal's own zero: two at the end

// The file dialogs' record as every caller fills it.
void filofn(appctx* app, win::OPENFILENAME& ofn, const char* init, const char* defext, const char* flt, const char* dir,
            char* title, uint16_t titlesiz, const char* cap, uint16_t* fltidx) {
  cpystrz(app->cdlfil, init ? init : "", sizeof app->cdlfil);
  ofn.hwndOwner = app->wnd.frmwnd;
  ofn.hInstance = app->hinst;
  ofn.lpstrFilter = flt ? flt : allfiles;
  ofn.nFilterIndex = fltidx && *fltidx ? *fltidx : 1;
  ofn.lpstrFile = app->cdlfil;
  ofn.nMaxFile = sizeof app->cdlfil;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = title ? titlesiz : 0;
  ofn.lpstrInitialDir = dir;
  ofn.lpstrTitle = cap;
  ofn.lpstrDefExt = defext;
}

// A common dialog run the program's way: its help id and the help line on the status bar
// while it is up, inside the nesting stack.
template <class F>
win::BOOL rundlgcdl(appctx* app, uint16_t hlpid, F run) {
  app->hlpid = hlpid;
  setststxt(app, lodresstr(app, S_DLGHLP), 1);
  maxdlgnst(app);
  win::BOOL ok = run();
  popdlgnst(app);
  setststxt(app, nullptr, 1);
  app->hlpid = 0;
  return ok;
}

}  // namespace

const char* getopnfil(appctx* app, const char* init, const char* defext, const char* flt, const char* dir, char* title,
                      uint16_t titlesiz, unsigned titleid, uint16_t* fltidx, uint16_t hlpid) {
  if (noboxes(app)) return nullptr;  // the dialog ends as Cancel
  char* cap = titleid ? dupstr(app, lodresstr(app, titleid)) : nullptr;
  win::OPENFILENAME ofn;
  filofn(app, ofn, init, defext, flt, dir, title, titlesiz, cap, fltidx);
  ofn.Flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_FILEMUSTEXIST;
  win::BOOL ok = rundlgcdl(app, hlpid, [&] { return win::GetOpenFileName(&ofn); });
  fresiz(app, cap);
  if (fltidx) *fltidx = static_cast<uint16_t>(ofn.nFilterIndex);
  return ok ? app->cdlfil : nullptr;
}

const char* getsavfil(appctx* app, const char* init, const char* defext, const char* flt, const char* dir, char* title,
                      uint16_t titlesiz, const char* cap, uint16_t* fltidx, uint16_t cmd) {
  app->wnd.appflg &= ~APF_LOCKED;
  if (noboxes(app)) return nullptr;
  win::OPENFILENAME ofn;
  filofn(app, ofn, init, defext, flt, dir, title, titlesiz, cap, fltidx);
  if (cmd == 103) {
    ofn.Flags = win::OFN_OVERWRITEPROMPT | win::OFN_NOCHANGEDIR | win::OFN_ENABLETEMPLATE;
    ofn.hInstance = app->hinst;
    ofn.lpTemplateName = "FILSAVAS";
  } else {
    ofn.Flags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
  }
  win::BOOL ok = rundlgcdl(app, cmd, [&] { return win::GetSaveFileName(&ofn); });
  if (fltidx) *fltidx = static_cast<uint16_t>(ofn.nFilterIndex);
  if (!ok) return nullptr;
  if (cmd == 103 && (ofn.Flags & win::OFN_READONLY)) app->wnd.appflg |= APF_LOCKED;
  return app->cdlfil;
}

void wrtinidir(appctx* app, const char* key, const char* path) {
  char dir[257];
  if (std::strlen(path) >= sizeof dir) return;
  cpystrz(dir, path, sizeof dir);
  char* sep = std::strrchr(dir, '\\');
  if (char* s = std::strrchr(dir, '/'); s && (!sep || s > sep)) sep = s;
  if (!sep) return;
  *sep = 0;
  wrtinistr(app, key, dir);
}

const char* getdbsfil(appctx* app, const char* defext, const char* flt) {
  char dir[257] = "";
  getinistr(app, "DBDirectory", dir, sizeof dir, "");
  char ttl[16];
  const char* got = getopnfil(app, nullptr, defext, flt, dir[0] ? dir : nullptr, ttl, sizeof ttl, 0, nullptr, 969);
  if (!got || std::strlen(got) > 256) return nullptr;
  wrtinidir(app, "DBDirectory", got);
  return got;
}

// ---- the print dialogs ----

namespace {

// The device name and orientation of a DEVMODE block.
void dmnam(win::HGLOBAL h, char* dev, int16_t* ori) {
  dev[0] = 0;
  *ori = win::DMORIENT_PORTRAIT;
  if (auto* dm = h ? static_cast<const win::DEVMODE*>(win::GlobalLock(h)) : nullptr) {
    cpystrz(dev, dm->dmDeviceName, sizeof dm->dmDeviceName);
    *ori = dm->dmOrientation;
    win::GlobalUnlock(h);
  }
}

// The report laid out again for the printer's page: its printing offset, its page size
// when the paper's differs, and with a new printer its sections.
void aplprt(appctx* app, rptses* rpt, bool chg) {
  rptses* act = app->wnd.actses;
  app->wnd.actses = rpt;
  updpagoff(app, nullptr);
  win::POINT siz{}, off{};
  getpagsiz(app, &siz, &off, nullptr);
  if (siz.x > 0 && siz.y > 0 && (siz.x != rpt->pagwid || siz.y != rpt->paghgt))
    setpagsiz(app, uint16_t(siz.x), uint16_t(siz.y), rpt);
  if (chg) {
    shobsy(app, 1);
    updallsct(app);
    shobsy(app, 0);
    if (act == rpt && win::IsWindow(rpt->vwwnd)) win::InvalidateRect(rpt->vwwnd, nullptr, win::TRUE);
    if (app->wnd.stsbar) win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
  }
  app->wnd.actses = act;
}

}  // namespace

int prtdlg(appctx* app, int setup, win::HGLOBAL* hdm) {
  rptses* ses = app->wnd.actses;
  rptses* rpt = ses && ses->rptwnd ? wndses(ses->rptwnd) : nullptr;
  if (rpt) {
    if (!rpt->hdevmod) rpt->hdevmod = cpydevmod(app->hdevmod, nullptr);
    if (!rpt->hdevmod) rpt->hdevmod = getdevmod(app);
    hdm = &rpt->hdevmod;
  }
  if (!hdm) return 0;
  if (!*hdm) *hdm = getdevmod(app);
  char olddev[32];
  int16_t oldori;
  dmnam(*hdm, olddev, &oldori);
  if (auto* dn = app->hdevnam ? static_cast<win::DEVNAMES*>(win::GlobalLock(app->hdevnam)) : nullptr) {
    dn->wDefault &= ~1;
    win::GlobalUnlock(app->hdevnam);
  }
  win::PRINTDLG pd;
  pd.hwndOwner = app->wnd.frmwnd;
  pd.hDevMode = *hdm;
  pd.hDevNames = app->hdevnam;
  pd.nMinPage = 0;
  pd.nMaxPage = 32000;
  pd.nFromPage = pd.nToPage = 0xFFFF;
  if (setup) {
    pd.Flags = win::PD_PRINTSETUP | win::PD_RETURNDC;
  } else {
    pd.Flags = win::PD_NOSELECTION | win::PD_RETURNDC | win::PD_ENABLEPRINTTEMPLATE | win::PD_USEDEVMODECOPIES;
    pd.hInstance = app->hinst;
    pd.lpPrintTemplateName = "PRTDLG";
  }
  win::BOOL ok =
      noboxes(app) ? win::FALSE : rundlgcdl(app, uint16_t(setup ? 105 : 104), [&] { return win::PrintDlg(&pd); });
  *hdm = pd.hDevMode;
  app->hdevnam = pd.hDevNames;
  char newdev[32];
  int16_t ori;
  dmnam(*hdm, newdev, &ori);
  bool chg = std::strcmp(olddev, newdev) != 0;
  if (!ok) {
    if (win::DWORD e = win::CommDlgExtendedError()) dspmsg(app, MSG_EXCL, nullptr, S_CDLERR, int(e));
    return 0;
  }
  uint32_t fst = 0, lst = 0;
  if (!setup && (pd.Flags & win::PD_PAGENUMS)) fst = pd.nFromPage, lst = pd.nToPage;
  if (rpt) rpt->lndscp = ori == win::DMORIENT_PORTRAIT ? 0 : 1;
  if (setup && pd.hDC) {
    win::DeleteDC(pd.hDC);
    pd.hDC = nullptr;
  }
  if (chg) {
    // The program's own device mode follows the printer, for reports opened later.
    if (app->hdevmod) win::GlobalFree(app->hdevmod);
    app->hdevmod = cpydevmod(*hdm, nullptr);
    rstprtic(app);
    enuprtfnt(app);
  }
  if (rpt) aplprt(app, rpt, chg || ori != oldori);
  if (setup) return 1;
  uint16_t flg = RUN_PRT;
  if (ses && (ses->vwflg[0] & VWF_VWPRT)) flg |= RUN_PRV;
  runrpt(app, flg, EXP_RTF, nullptr, fst, lst, pd.hDC, 0);
  return 1;
}
