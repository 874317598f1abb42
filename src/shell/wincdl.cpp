// The common dialogs filled for the program.
#include "shell/wincdl.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "shell/windlgut.h"
#include "win16/filedlg.h"

namespace {

const char allfiles[] = "All Files\0*.*\0";  // with the literal's own zero: two at the end

}  // namespace

const char* getopnfil(appctx* app, const char* init, const char* defext, const char* flt, const char* dir, char* title,
                      uint16_t titlesiz, unsigned titleid, uint16_t* fltidx, uint16_t hlpid) {
  if (noboxes(app)) return nullptr;  // the dialog ends as Cancel
  cpystrz(app->cdlfil, init ? init : "", sizeof app->cdlfil);
  char* cap = titleid ? dupstr(app, lodresstr(app, titleid)) : nullptr;
  win::OPENFILENAME ofn;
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
  ofn.Flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_FILEMUSTEXIST;
  app->hlpid = hlpid;
  setststxt(app, lodresstr(app, S_DLGHLP), 1);
  maxdlgnst(app);
  win::BOOL ok = win::GetOpenFileName(&ofn);
  popdlgnst(app);
  setststxt(app, nullptr, 1);
  app->hlpid = 0;
  fresiz(app, cap);
  if (fltidx) *fltidx = static_cast<uint16_t>(ofn.nFilterIndex);
  return ok ? app->cdlfil : nullptr;
}

const char* getdbsfil(appctx* app, const char* defext, const char* flt) {
  char dir[257] = "";
  getinistr(app, "DBDirectory", dir, sizeof dir, "");
  char ttl[16];
  const char* got = getopnfil(app, nullptr, defext, flt, dir[0] ? dir : nullptr, ttl, sizeof ttl, 0, nullptr, 969);
  if (!got || std::strlen(got) > 256) return nullptr;
  char folder[257];
  cpystrz(folder, got, sizeof folder);
  char* sep = std::strrchr(folder, '\\');
  if (char* s = std::strrchr(folder, '/'); s && (!sep || s > sep)) sep = s;
  if (sep) {
    *sep = 0;
    wrtinistr(app, "DBDirectory", folder);
  }
  return got;
}
