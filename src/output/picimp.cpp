// Picture import: filters, DIBs, the screen bitmap and the picture palette.
#include "output/picimp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "filters/dibfmt.h"
#include "filters/fltapi.h"
#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/dib.h"
#include "win16/dosname.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

struct fltnam {
  const char* ext;
  const char* lib;
};
// The position in this table is also the index into app->pic.flt and the number kept with each
// imported DIB, so the order must match across all three. It is also the order in which filters
// are tried.
const fltnam FLTTBL[PICFLTCNT] = {{"BMP", "BMP.DLL"}, {"PCX", "PCX.DLL"}, {"GIF", "GIF.DLL"},
                                  {"JPG", "JPG.DLL"}, {"TGA", "TGA.DLL"}, {"TIF", "TIF.DLL"}};

// The names of the filters' result codes, as the trace box shows them.
const char* resnam(uint16_t code) {
  switch (code) {
    case flt::FI_COULDNOTOPEN:
      return "FI_COULDNOTOPEN";
    case flt::FI_MEMERROR:
      return "FI_MEMERROR";
    case flt::FI_OBFAILURE:
      return "FI_OBFAILURE";
    case flt::FI_NOTTYPE:
      return "FI_NOTTYPE";
    case flt::FI_NOTSUPPORTED:
      return "FI_NOTSUPPORTED";
    case flt::FI_CORRUPT:
      return "FI_CORRUPT";
    case flt::FI_TOOBIG:
      return "FI_TOOBIG";
    case flt::FI_TIFFNOTSUPPORTED:
      return "FI_TIFFNOTSUPPORTED";
    case flt::FI_READERROR:
      return "FI_READERROR";
    case flt::FI_WRITEERROR:
      return "FI_WRITEERROR";
    case flt::FI_NODISPLABLEIMAGE:
      return "FI_NODISPLABLEIMAGE";
    case flt::FI_ERRORMESSALLREADYGIVEN:
      return "FI_ERRORMESSALLREADYGIVEN";
    case flt::FI_OK:
      return "FI_OK";
    case flt::FI_FILEIMPORTCANCEL:
      return "FI_FILEIMPORTCANCEL";
    default:
      return "Unknown Image Lib Error";
  }
}

// Only regular files count; a folder of that name or an empty path does not.
bool exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The module in the folder (a DOS name or a path of this system), when the file is there.
win::HMODULE lodfrom(const std::string& dir, const char* libnam) {
  // An empty folder is refused, so LoadLibrary is always given a name with a folder part and not a
  // bare module name.
  if (dir.empty()) return nullptr;
  std::string dos = dir + "\\" + libnam;
  if (!exists(win::dosname(dos))) return nullptr;
  return win::LoadLibrary(dos.c_str());
}

template <class F>
F expfn(win::HMODULE mod, const char* name) {
  // A missing export comes back as null, so callers test the pointer before calling through it.
  return reinterpret_cast<F>(win::GetProcAddress(mod, name));
}

// The filter's acceptance of the file.
int chkpicflt(win::HMODULE mod, const char* path) {
  if (auto dsc = expfn<flt::SetMemoryDiscardMethodFn>(mod, "SetMemoryDiscardMethod")) dsc(0, 0);
  auto chk = expfn<flt::CheckImportFileFn>(mod, "CheckImportFile");
  // A module without CheckImportFile accepts no file.
  return chk ? chk(path) : 0;
}

// The filter entry, loaded if it is not.
win::HMODULE fltmod(appctx* app, int i) {
  picflt& f = app->pic.flt[i];
  // A loaded module stays in its entry for later imports. A failed load leaves null, so the next
  // call tries again.
  if (!f.mod) f.mod = lodpicflt(app, FLTTBL[i].lib);
  return f.mod;
}

// Escape released (or given up on after a second): a filter's own cancel test must not see
// an earlier press. The keys already typed are taken from the queue as they are read.
void waitesc() {
  win::DWORD end = win::GetTickCount() + 1000;
  win::MSG m;
  // A negative state means the key is down now. When Escape is up at the start the loop does not
  // run and the queue is left alone.
  while (win::GetAsyncKeyState(win::VK_ESCAPE) < 0 && win::GetTickCount() < end)
    win::PeekMessage(&m, nullptr, win::WM_KEYFIRST, win::WM_KEYLAST, win::PM_REMOVE);
}

// The trace box of a failed import: the result's name, in a plain box.
void trcres(appctx* app, uint16_t code) {
  const char* nam = resnam(code);
  wrtlogf(app, "picture import: %s\n", nam);
  if (noboxes(app))
    wrtskpbox(nam);
  else
    msgboxdlg(app, nullptr, nam, "", win::MB_OK);
}

unsigned hndnum(const void* h) { return unsigned(reinterpret_cast<uintptr_t>(h) & 0xFFFF); }

picdib* fnddib(appctx* app, const void* dib) {
  for (picdib& d : app->pic.dibs)
    if (d.dib == dib) return &d;
  return nullptr;
}

void delpal(appctx* app) {
  // The field is cleared first, so it does not name a deleted palette. The stock palette belongs
  // to the system and is only dropped, not deleted.
  win::HPALETTE pal = app->pic.pal;
  app->pic.pal = nullptr;
  if (pal && pal != win::GetStockPalette()) win::DeleteObject(pal);
}

}  // namespace

std::string picpath(appctx* app, const char* filnam) {
  if (!filnam || !*filnam) return {};
  // Without an active report, or when its name has no folder, the base stays empty.
  const rptses* ses = app->wnd.actses;
  std::string base;
  if (ses && ses->rptfil) {
    std::string r = win::dosname(ses->rptfil);
    size_t sl = r.rfind('/');
    if (sl != std::string::npos) base = r.substr(0, sl);
  }
  std::string path = win::dosname(filnam, base);
  return exists(path) ? path : std::string();
}

win::HMODULE lodpicflt(appctx* app, const char* libnam) {
  char prg[260];
  int n = win::GetModuleFileName(app->hinst, prg, sizeof prg);
  std::string dir(prg, size_t(n > 0 ? n : 0));
  size_t cut = dir.find_last_of('\\');
  // The program's folder comes first; import_dir is read only when the module is not found or does
  // not load there.
  if (win::HMODULE m = lodfrom(cut == std::string::npos ? std::string() : dir.substr(0, cut), libnam)) return m;
  char imp[260];
  win::GetProfileString("Ombrevo_Import", "import_dir", "", imp, sizeof imp);
  return lodfrom(imp, libnam);
}

int fndpicflt(appctx* app, const char* upnam, const char* path) {
  // The extension only decides who is asked first. For a name ending in .BMP that filter is tried,
  // and if it declines, the loop below asks PCX, GIF and the rest, passing over BMP.
  int pref = -1;
  if (const char* dot = std::strrchr(upnam, '.')) {
    char ext[4] = {};
    cpystrz(ext, dot + 1, sizeof ext);
    for (int i = 0; i < PICFLTCNT; ++i)
      if (std::strcmp(ext, FLTTBL[i].ext) == 0) pref = i;
  }
  if (pref >= 0)
    if (win::HMODULE m = fltmod(app, pref); m && chkpicflt(m, path)) return pref;
  for (int i = 0; i < PICFLTCNT; ++i) {
    if (i == pref) continue;
    if (win::HMODULE m = fltmod(app, i); m && chkpicflt(m, path)) return i;
  }
  return -1;
}

void* imppicfil(appctx* app, const char* filnam) {
  std::string path = picpath(app, filnam);
  // The length must stay below the limit because the copy into the record includes the terminating
  // zero.
  if (path.empty() || path.size() >= flt::IMPNAMMAX) return nullptr;
  std::string up = path.substr(path.find_last_of('/') + 1);
  win::AnsiUpper(up.data());
  uint8_t rec[flt::IMPRECSIZ] = {};
  std::memcpy(rec + flt::IMPNAM, path.c_str(), path.size() + 1);
  waitesc();
  int i = fndpicflt(app, up.c_str(), path.c_str());
  if (i < 0) return nullptr;
  win::HMODULE mod = app->pic.flt[i].mod;
  if (auto dsc = expfn<flt::SetMemoryDiscardMethodFn>(mod, "SetMemoryDiscardMethod")) dsc(0, 0);
  auto prc = expfn<flt::ProcessImportFileFn>(mod, "ProcessImportFile");
  auto rel = expfn<flt::ReleaseDIBFn>(mod, "ReleaseDIB");
  shobsy(app, 1);
  // Both entries must exist before the import starts: without ReleaseDIB, a DIB could not be given
  // back.
  int r = prc && rel ? prc(rec) : 0;
  shobsy(app, 0);
  uint16_t code = flt::getimpres(rec);
  uint32_t siz = 0;
  void* dib = r == 1 ? flt::getimpdib(rec, &siz) : nullptr;
  if (dib) {
    // What a module hands back is checked whole before anything of it is read.
    code = flt::dibchk(dib, siz, nullptr);
    if (code != flt::FI_OK) {
      // This DIB is not yet listed, so dibfre would ignore it; it goes straight back to its
      // module.
      rel(dib);
      dib = nullptr;
    }
  }
  if (!dib) {
    // A failed import whose code still says FI_OK is named FI_OBFAILURE, so the box does not
    // report success.
    if (trcflg & TRC_Y) trcres(app, r == 1 ? code : code == flt::FI_OK ? uint16_t(flt::FI_OBFAILURE) : code);
    return nullptr;
  }
  // The entry ties the DIB to its size and filter, and the count keeps the module loaded while the
  // DIB is out. dibfre undoes both.
  app->pic.dibs.push_back({dib, siz, uint16_t(i)});
  ++app->pic.flt[i].dibcnt;
  return dib;
}

uint32_t getdibsiz(appctx* app, const void* dib) {
  const picdib* d = dib ? fnddib(app, dib) : nullptr;
  return d ? d->siz : 0;
}

uint32_t getdibclr(const void* dib) {
  const auto* p = static_cast<const uint8_t*>(dib);
  uint32_t hdr;
  // A DIB begins with its header's size, which also tells where the colour table starts. The
  // pointer must not be null.
  std::memcpy(&hdr, p, 4);
  return flt::dibclr(p, hdr);
}

uint32_t getdibpal(const void* dib) {
  uint32_t hdr;
  std::memcpy(&hdr, dib, 4);
  // 256 colours take 1024 bytes after a 40-byte header and 768 after a core header.
  return getdibclr(dib) * (hdr == 40 ? 4 : 3);
}

win::HPALETTE credibpal(const void* dib) {
  uint32_t n = getdibclr(dib);
  if (n == 16) return win::GetStockPalette();
  if (n == 0 || n > 256) return nullptr;
  const auto* p = static_cast<const uint8_t*>(dib);
  uint32_t hdr;
  std::memcpy(&hdr, p, 4);
  int step = hdr == 40 ? 4 : 3;  // a core header's colours are three bytes each
  win::LOGPALETTE lp;
  lp.palNumEntries = win::WORD(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = p + hdr + i * uint32_t(step);
    // The table stores blue, green, red and the palette wants red first: bytes 10, 20, 30 become
    // red 30, green 20, blue 10.
    lp.palPalEntry[i] = {e[2], e[1], e[0], 0};
  }
  return win::CreatePalette(&lp);
}

win::HBITMAP crepicbmp(appctx* app, win::HDC dc, const void* dib, uint16_t* wid, uint16_t* hgt) {
  uint32_t siz = getdibsiz(app, dib);
  flt::dibinf inf;
  // Checked before the palette is touched, so a DIB that fails leaves the application's present
  // one in place.
  if (flt::dibchk(dib, siz, &inf) != flt::FI_OK) return nullptr;
  if (app->pic.pal && app->pic.pal != win::GetStockPalette()) {
    // A palette must not be deleted while selected into a context, so the stock one takes its
    // place first.
    win::SelectPalette(dc, win::GetStockPalette(), win::FALSE);
    delpal(app);
  }
  app->pic.pal = credibpal(dib);
  uint16_t w = uint16_t(inf.wid), h = uint16_t(inf.hgt);
  if (wid) *wid = w;
  if (hgt) *hgt = h;
  win::HBITMAP bmp = win::CreateCompatibleBitmap(dc, w, h);
  if (!bmp) return nullptr;
  win::HDC mem = win::CreateCompatibleDC(dc);
  if (!mem) {
    win::DeleteObject(bmp);
    return nullptr;
  }
  win::HBITMAP oldbmp = win::SelectObject(mem, bmp);
  win::HPALETTE oldpal = app->pic.pal ? win::SelectPalette(mem, app->pic.pal, win::FALSE) : nullptr;
  win::RealizePalette(mem);
  win::StretchDIBits(mem, 0, 0, w, h, 0, 0, w, h, dib, siz, win::DIB_RGB_COLORS, win::SRCCOPY);
  // The old palette and bitmap go back before the context is deleted; the new bitmap must be out
  // of it for the caller to select it elsewhere. The caller owns the bitmap.
  if (oldpal) win::SelectPalette(mem, oldpal, win::FALSE);
  win::SelectObject(mem, oldbmp);
  win::DeleteDC(mem);
  return bmp;
}

win::HBITMAP lodpicbmp(appctx* app, win::HDC dc, const char* filnam, uint16_t* pixwid, uint16_t* pixhgt) {
  void* dib = imppicfil(app, filnam);
  if (!dib) return nullptr;
  win::HBITMAP bmp = crepicbmp(app, dc, dib, pixwid, pixhgt);
  // The DIB is needed only for the conversion and goes back even when no bitmap was made.
  dibfre(app, dib);
  return bmp;
}

void* lodpicdib(appctx* app, bmpdat* bd, const char* filnam) {
  void* dib = imppicfil(app, filnam);
  if (bd && dib) {
    // The old DIB is released only once the new import has succeeded, so a failed one leaves the
    // record as it was. A DIB under BMF_SHARED is not released here.
    if (bd->dib && !(bd->flg & BMF_SHARED)) dibfre(app, bd->dib);
    bd->dib = dib;
  }
  return dib;
}

int drwpicdib(appctx* app, win::HDC dc, const bmpdat* bd, const lngrct& r) {
  if (!bd) return 0;
  int l = int(r.lft), t = int(r.top), rt = int(r.rgt), b = int(r.btm);
  if (!bd->dib) {
    win::Rectangle(dc, l, t, rt, b);
    return 1;
  }
  uint32_t siz = getdibsiz(app, bd->dib);
  flt::dibinf inf;
  if (flt::dibchk(bd->dib, siz, &inf) != flt::FI_OK) return 0;
  // StretchDIBits returns the number of scan lines, and 0 means failure.
  return win::StretchDIBits(dc, l, t, rt - l, b - t, 0, 0, int(inf.wid), int(inf.hgt), bd->dib, siz,
                            win::DIB_RGB_COLORS, win::SRCCOPY) != 0
             ? 1
             : 0;
}

int prcpalmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp) {
  if (msg != win::WM_QUERYNEWPALETTE && msg != win::WM_PALETTECHANGED) return 0;
  if (msg == win::WM_PALETTECHANGED) {
    // Realising the palette below sends this message with the window itself as sender; answering
    // it would start the cycle again.
    if (reinterpret_cast<win::HWND>(wp) == wnd) return 0;
    if (trcflg & TRC_Y)
      wrtlogf(app, "PALETTECHANGED hWnd %x wParam %x ctx->wndsys.frmwnd %x\n", hndnum(wnd), unsigned(wp & 0xFFFF),
              hndnum(app->wnd.frmwnd));
  }
  if (!app->pic.pal) return 0;
  win::HDC dc = win::GetDC(wnd);
  if (!dc) return 0;
  win::HPALETTE old = win::SelectPalette(dc, app->pic.pal, win::FALSE);
  int n = int(win::RealizePalette(dc));
  if (trcflg & TRC_Y) wrtlogf(app, "RealizePalette in QUERYNEWPALETTE rtn %d\n", n);
  if (old) win::SelectPalette(dc, old, win::FALSE);
  win::ReleaseDC(wnd, dc);
  // Changed entries can alter colours already on the screen, so the view is redrawn only when some
  // were realised.
  if (n && app->wnd.actses && app->wnd.actses->vwwnd) win::InvalidateRect(app->wnd.actses->vwwnd, nullptr, win::TRUE);
  return n;
}

void frepicflt(appctx* app) {
  for (picflt& f : app->pic.flt) {
    if (!f.mod) continue;
    // ReleaseDIB lives in the module, so one with DIBs still out is only marked, and dibfre
    // unloads it later.
    if (f.dibcnt) {
      f.frelat = true;
      continue;
    }
    win::FreeLibrary(f.mod);
    f.mod = nullptr;
  }
  delpal(app);
}

void dibfre(appctx* app, void* dib) {
  if (!dib) return;
  auto& dibs = app->pic.dibs;
  auto it = std::find_if(dibs.begin(), dibs.end(), [&](const picdib& d) { return d.dib == dib; });
  // The pointer is only compared, not read, so a block that was already released is ignored while
  // its address is not in use again.
  if (it == dibs.end()) return;
  picflt& f = app->pic.flt[it->flt];
  dibs.erase(it);
  if (auto rel = expfn<flt::ReleaseDIBFn>(f.mod, "ReleaseDIB")) rel(dib);
  // With two DIBs out when frepicflt ran, the first release leaves the module loaded and the
  // second unloads it. Without the mark, the module stays for the next import.
  if (--f.dibcnt == 0 && f.frelat) {
    win::FreeLibrary(f.mod);
    f.mod = nullptr;
    f.frelat = false;
  }
}
