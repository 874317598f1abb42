// The printer device.
#include "base/winprt.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winmsr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "output/bckrun.h"
#include "shell/windlgut.h"
#include "shell/winntf.h"
#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/gmem.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/printer.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

// Finds the selected printer, keeps its device settings and measuring context up to date, and runs
// a print job from start to end. The names come from app->hdevnam or else from WIN.INI, and with
// them the driver supplies a DEVMODE that the active session may hold as its own. Changes of paper
// size, orientation or printer are written to the DEVMODE first; rstprtic then builds the
// information context from it, so that order matters. A job's state stays in app->job between
// begprtjob and endprtjob. The abort procedure and the dialog meet through the run's flag bits,
// and APF_NOPRT records that no printer could be found or opened.
void putnam(char* out, const char* text) {
  // The size is fixed at 80, and cpystrz also clears the last of those bytes, so even a short name
  // needs a full 80-byte buffer.
  if (out) cpystrz(out, text, 80);
}

// The printer driver of the selected printer, with the printer's names.
struct drvref {
  // These stay unfilled when getprtnam fails; users of the struct test hdrv before they read the
  // names.
  char drv[80], dev[80], port[80];
  win::HDRIVER hdrv = nullptr;
  explicit drvref(appctx* app) {
    if (getprtnam(app, drv, dev, port)) hdrv = win::LoadPrinterDriver(drv);
  }
  ~drvref() {
    if (hdrv) win::FreePrinterDriver(hdrv);
  }
};

// The active session's own DEVMODE, made from the printer's when it has none yet.
win::DEVMODE* lcksesdm(appctx* app, rptses** out) {
  rptses* ses = app->wnd.actses;
  if (!ses) return nullptr;
  if (!ses->hdevmod) ses->hdevmod = getdevmod(app);
  if (!ses->hdevmod) return nullptr;
  *out = ses;
  // The block is handed back locked, so the caller unlocks ses->hdevmod when it has finished with
  // the pointer.
  return static_cast<win::DEVMODE*>(win::GlobalLock(ses->hdevmod));
}

}  // namespace

int getprtnam(appctx* app, char* drv, char* dev, char* port) {
  // A printer chosen by name takes precedence; WIN.INI is read only while no DEVNAMES block
  // exists.
  if (app->hdevnam) {
    auto* dn = static_cast<const char*>(win::GlobalLock(app->hdevnam));
    auto* hdr = reinterpret_cast<const win::DEVNAMES*>(dn);
    // The header's offsets count from the start of the locked block, so the names can be read only
    // before the unlock.
    putnam(drv, dn + hdr->wDriverOffset);
    putnam(dev, dn + hdr->wDeviceOffset);
    putnam(port, dn + hdr->wOutputOffset);
    win::GlobalUnlock(app->hdevnam);
    return 1;
  }
  char line[80];
  win::GetProfileString("windows", "device", "", line, sizeof line);
  if (!line[0]) {
    // The flag keeps the message from repeating; it is cleared once a default printer is read or a
    // printer context opens.
    if (!(app->wnd.appflg & APF_NOPRT)) dspmsg(app, MSG_EXCL, nullptr, S_NOPRT);
    app->wnd.appflg |= APF_NOPRT;
    return 0;
  }
  app->wnd.appflg &= ~APF_NOPRT;
  // "device,driver,port": each part up to its comma, blanks after a comma skipped.
  char parts[3][80] = {};
  const char* p = line;
  for (int i = 0; i < 3; ++i) {
    int n = 0;
    while (*p && *p != ',') {
      // At most 79 characters are kept and the zeroed array supplies the terminator; the rest of a
      // long part is still stepped over, so the next part starts in the right place.
      if (n < 79) parts[i][n++] = *p;
      ++p;
    }
    if (*p == ',') ++p;
    while (*p == ' ') ++p;
  }
  // WIN.INI puts the device before the driver: "Laser,PSCRIPT,LPT1:" gives device "Laser", driver
  // "PSCRIPT" and port "LPT1:".
  putnam(dev, parts[0]);
  putnam(drv, parts[1]);
  putnam(port, parts[2]);
  return 1;
}

win::HGLOBAL getdevmod(appctx* app) {
  drvref d(app);
  if (!d.hdrv) return nullptr;
  // Mode 0 only asks for the size, which includes the driver's private data behind the public
  // structure; sizeof(DEVMODE) would be too small for the second call.
  int size = win::ExtDeviceMode(nullptr, d.hdrv, nullptr, d.dev, d.port, nullptr, nullptr, 0);
  if (size <= 0) return nullptr;
  win::HGLOBAL h = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(size));
  if (!h) return nullptr;
  auto* dm = static_cast<win::DEVMODE*>(win::GlobalLock(h));
  // DM_COPY makes the driver write its current settings into the block. On success the caller owns
  // the block, and on a negative result it is freed here.
  int rc = win::ExtDeviceMode(nullptr, d.hdrv, dm, d.dev, d.port, nullptr, nullptr, win::DM_COPY);
  win::GlobalUnlock(h);
  if (rc < 0) {
    win::GlobalFree(h);
    return nullptr;
  }
  return h;
}

win::HGLOBAL cpydevmod(win::HGLOBAL hdm, uint16_t* landscape) {
  // A null handle counts as size 0. On each null return *landscape keeps its former value.
  win::DWORD size = hdm ? win::GlobalSize(hdm) : 0;
  if (!size) return nullptr;
  win::HGLOBAL h = win::GlobalAlloc(win::GHND, size);
  if (!h) return nullptr;
  auto* src = static_cast<const win::DEVMODE*>(win::GlobalLock(hdm));
  void* dst = win::GlobalLock(h);
  // The whole block is copied, not just the structure, so driver data behind the public fields
  // comes along.
  std::memcpy(dst, src, size);
  if (landscape) *landscape = src->dmOrientation == win::DMORIENT_LANDSCAPE ? 1 : 0;
  win::GlobalUnlock(h);
  win::GlobalUnlock(hdm);
  return h;
}

int chkprtsiz(appctx* app, int16_t code, win::HGLOBAL hdm) {
  drvref d(app);
  if (!d.hdrv) return 0;
  auto* dm = hdm ? static_cast<const win::DEVMODE*>(win::GlobalLock(hdm)) : nullptr;
  int found = 0;
  // Without an output buffer the call returns just the number of paper sizes; the second call
  // fills the list.
  win::DWORD n = win::DeviceCapabilities(d.hdrv, d.dev, d.port, win::DC_PAPERS, nullptr, dm);
  // DWORD(-1) is the driver's failure value. The upper bound keeps the byte count within 16 bits:
  // at most 32766 entries, or 65532 bytes.
  if (n != win::DWORD(-1) && n > 0 && n < 0x7FFF) {
    if (auto* list = static_cast<int16_t*>(malsiz(app, static_cast<uint16_t>(n * 2)))) {
      win::DeviceCapabilities(d.hdrv, d.dev, d.port, win::DC_PAPERS, reinterpret_cast<char*>(list), dm);
      // The loop runs on after a match so that the trace shows the complete list.
      for (win::DWORD i = 0; i < n; ++i) {
        if (trcflg & TRC_X) wrtlogf(app, "Printer paper size=%d", list[i]);
        if (list[i] == code) found = 1;
      }
      fresiz(app, list);
    }
  }
  if (hdm) win::GlobalUnlock(hdm);
  return found;
}

int setprtsrc(appctx* app, int16_t bin) {
  rptses* ses = nullptr;
  win::DEVMODE* dm = lcksesdm(app, &ses);
  if (!dm) return 0;
  dm->dmDefaultSource = bin;
  win::GlobalUnlock(ses->hdevmod);
  return 1;
}

int setprtsiz(appctx* app, int16_t code) {
  rptses* ses = nullptr;
  win::DEVMODE* dm = lcksesdm(app, &ses);
  if (!dm) return 0;
  // The pointer is given up here because chkprtsiz locks the same block itself; it is fetched
  // again before the write.
  win::GlobalUnlock(ses->hdevmod);
  // A paper size the driver does not list is refused without a message.
  if (!chkprtsiz(app, code, ses->hdevmod)) return 0;
  dm = static_cast<win::DEVMODE*>(win::GlobalLock(ses->hdevmod));
  dm->dmPaperSize = code;
  // The driver heeds dmPaperSize only when its bit is set in dmFields.
  dm->dmFields |= win::DM_PAPERSIZE;
  win::GlobalUnlock(ses->hdevmod);
  rstprtic(app);
  win::POINT size, off;
  // Without a context passed in, getpagsiz opens one from the session's DEVMODE, so it measures
  // the paper just stored. The DEVMODE must be written and unlocked before this.
  getpagsiz(app, &size, &off, nullptr);
  ses->prtoffx = static_cast<int16_t>(off.x);
  ses->prtoffy = static_cast<int16_t>(off.y);
  setpagsiz(app, static_cast<uint16_t>(size.x), static_cast<uint16_t>(size.y), ses);
  return 1;
}

namespace {

// A printer context of either kind (the display's when the printer cannot be opened).
win::HDC creprt(appctx* app, bool ic) {
  char drv[80] = "", dev[80] = "", port[80] = "";
  getprtnam(app, drv, dev, port);
  rptses* ses = app->wnd.actses;
  // The session's settings come first. Only an information context falls back to the application's
  // DEVMODE; a printing context without session settings gets null, which means the driver's
  // defaults.
  win::HGLOBAL hdm = ses && ses->hdevmod ? ses->hdevmod : ic ? app->hdevmod : nullptr;
  auto* dm = hdm ? static_cast<const win::DEVMODE*>(win::GlobalLock(hdm)) : nullptr;
  win::HDC dc = ic ? win::CreateIC(drv, dev, port, dm) : win::CreateDC(drv, dev, port, dm);
  if (hdm) win::GlobalUnlock(hdm);
  // The print tool follows a printing context: usable when it opens, greyed when not.
  if (dc) {
    app->wnd.appflg &= ~APF_NOPRT;
    if (!ic) settolbtn(app, 31, 0);
  } else {
    // getprtnam may have shown this message a moment ago and set the flag, in which case it is not
    // shown again.
    if (!(app->wnd.appflg & APF_NOPRT)) dspmsg(app, MSG_EXCL, nullptr, S_NOPRT);
    app->wnd.appflg |= APF_NOPRT;
    if (!ic) settolbtn(app, 31, 2);
    // The display stands in so that callers still have a context to measure with; APF_NOPRT tells
    // them it is not a printer.
    dc = win::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  }
  setdctwp(app, dc);
  return dc;
}

}  // namespace

win::HDC creprtdc(appctx* app) { return creprt(app, false); }

win::HDC creprtic(appctx* app) {
  win::HDC ic = creprt(app, true);
  // Without a printer these hold the display's resolution, since creprt then returns a display
  // context.
  app->prtlpx = static_cast<uint16_t>(win::GetDeviceCaps(ic, win::LOGPIXELSX));
  app->prtlpy = static_cast<uint16_t>(win::GetDeviceCaps(ic, win::LOGPIXELSY));
  return ic;
}

void rstprtic(appctx* app) {
  if (app->hic) {
    // Undoes the SaveDC below, which puts the original objects back into the context before it is
    // deleted.
    win::RestoreDC(app->hic, -1);
    win::DeleteDC(app->hic);
  }
  app->hic = creprtic(app);
  win::SaveDC(app->hic);
}

int getpagsiz(appctx* app, win::POINT* size, win::POINT* off, win::HDC dc) {
  // A context made here is also deleted here, while one passed in stays with the caller. This
  // comes before the APF_NOPRT test because opening the context updates that flag.
  win::HDC own = dc ? nullptr : creprtdc(app);
  win::HDC use = dc ? dc : own;
  setdctwp(app, use);
  int ok = 0;
  if (app->wnd.appflg & APF_NOPRT) {
    *size = {12240, 15840};
    *off = {0, 0};
  } else {
    win::POINT pts[2] = {{}, {}};
    win::Escape(use, win::GETPHYSPAGESIZE, 0, nullptr, &pts[0]);
    // A driver without this escape is taken to print from the paper's corner.
    if (win::Escape(use, win::GETPRINTINGOFFSET, 0, nullptr, &pts[1]) <= 0) pts[1] = {0, 0};
    if (trcflg & TRC_X) {
      char dev[80] = "";
      getprtnam(app, nullptr, dev, nullptr);
      wrtlogf(app, "Printer %s page offset=%d %d ", dev, pts[1].x, pts[1].y);
    }
    // The escapes answer in device pixels and the twip mapping converts them: at 300 dpi, 2550 ×
    // 3300 pixels become 12240 × 15840 twips.
    win::DPtoLP(use, pts, 2);
    if (trcflg & TRC_X) wrtlogf(app, "%d %d", pts[1].x, pts[1].y);
    *size = pts[0];
    *off = pts[1];
    ok = 1;
  }
  if (own) win::DeleteDC(own);
  return ok;
}

void updpagoff(appctx* app, win::HDC dc) {
  win::POINT size, off;
  getpagsiz(app, &size, &off, dc);
  if (rptses* ses = app->wnd.actses) {
    ses->prtoffx = static_cast<int16_t>(off.x);
    ses->prtoffy = static_cast<int16_t>(off.y);
  }
}

int setprtori(appctx* app, int ori) {
  rptses* ses = nullptr;
  win::DEVMODE* dm = lcksesdm(app, &ses);
  if (!dm) return 0;
  int16_t want = ori == 1 ? win::DMORIENT_LANDSCAPE : win::DMORIENT_PORTRAIT;
  // Compared before the write, because only a real change rebuilds the information context. A
  // result of 0 means either no change or no DEVMODE to change.
  int changed = dm->dmOrientation != want;
  dm->dmOrientation = want;
  dm->dmFields |= win::DM_ORIENTATION;
  win::GlobalUnlock(ses->hdevmod);
  ses->lndscp = ori == 1 ? 1 : 0;
  if (changed) {
    // The application's DEVMODE follows, as creprt uses it for information contexts when the
    // session has none.
    if (app->hdevmod) {
      auto* def = static_cast<win::DEVMODE*>(win::GlobalLock(app->hdevmod));
      def->dmOrientation = want;
      def->dmFields |= win::DM_ORIENTATION;
      win::GlobalUnlock(app->hdevmod);
    }
    rstprtic(app);
  }
  return changed;
}

win::HDC begprtjob(appctx* app, win::HDC dc) {
  prtjob& job = app->job;
  // Later calls during a running job get the first context back, and their dc argument is ignored.
  if (job.started) return job.dc;
  job.dc = dc;
  job.abtprc = prtabtprc;
  // The abort procedure has to be registered before STARTDOC to take effect for the job.
  win::Escape(dc, win::SETABORTPROC, 0, reinterpret_cast<const void*>(job.abtprc), nullptr);
  job.aborted = 0;
  char title[64], rpt[14];
  cpystrz(title, lodresstr(app, S_APPNAM), sizeof title);
  catstrz(title, ": ", sizeof title);
  getrpttit(rpt, 13, app->wnd.actses);
  catstrz(title, rpt, sizeof title);
  // The context is returned even when the start fails; job.aborted is what tells the caller.
  if (win::Escape(dc, win::STARTDOC, qlwstrlen(title), title, nullptr) > 0)
    job.started = 1;
  else
    job.aborted = 1;
  return dc;
}

int endprtjob(appctx* app, int drop) {
  prtjob& job = app->job;
  // A start the printer refused still holds its context: it is deleted all the same.
  if (!job.started && !job.aborted) return 1;
  int ok = 1;
  // A dropped job gets no ENDDOC: deleting its context drops it.
  if (job.started && !job.aborted && !drop) ok = win::Escape(job.dc, win::ENDDOC, 0, nullptr, nullptr) > 0;
  job.abtprc = nullptr;
  // The job owns the context given to begprtjob, so the caller must not delete it as well.
  if (job.dc) win::DeleteDC(job.dc);
  job.dc = nullptr;
  job.started = 0;
  job.aborted = 0;
  return ok;
}

win::BOOL prtabtprc(win::HDC, int) {
  // The callback receives no data of its own, so it finds the run through the application context.
  appctx* app = getappctx();
  rptses* ses = app ? app->wnd.actses : nullptr;
  bckrun* run = ses ? ses->run : nullptr;
  if (!run) return win::TRUE;
  win::MSG msg;
  // The cancel bit is tested before each message because a dispatched one may be the dialog's
  // Cancel, which sets it.
  while (!(run->sts & RST_CAN) && win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  return (run->sts & RST_CAN) ? win::FALSE : win::TRUE;
}

namespace {

// The next comma-separated part of a [devices] value (blanks before it skipped), or null.
const char* nxtpart(const char*& p, char* out, uint16_t size) {
  while (*p == ' ') ++p;
  // Null comes only at the end of the text; an empty part is still a part, so "a,,b" gives "a", ""
  // and "b".
  if (!*p) return nullptr;
  uint16_t n = 0;
  while (*p && *p != ',') {
    if (n + 1 < size) out[n++] = *p;
    ++p;
  }
  out[n] = 0;
  if (*p == ',') ++p;
  return out;
}

// A DEVNAMES block with the three names.
win::HGLOBAL mkdevnam(const char* drv, const char* dev, const char* port) {
  // Each length includes the terminating zero, so the copies below are complete strings.
  size_t ld = std::strlen(drv) + 1, lv = std::strlen(dev) + 1, lp = std::strlen(port) + 1;
  win::HGLOBAL h = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(sizeof(win::DEVNAMES) + ld + lv + lp));
  if (!h) return nullptr;
  auto* b = static_cast<char*>(win::GlobalLock(h));
  auto* hdr = reinterpret_cast<win::DEVNAMES*>(b);
  // The names follow the 8-byte header: with driver "PSCRIPT" (8 bytes) and device "Laser" (6
  // bytes) the offsets are 8, 16 and 22.
  hdr->wDriverOffset = sizeof(win::DEVNAMES);
  hdr->wDeviceOffset = static_cast<win::WORD>(hdr->wDriverOffset + ld);
  hdr->wOutputOffset = static_cast<win::WORD>(hdr->wDeviceOffset + lv);
  hdr->wDefault = 0;
  std::memcpy(b + hdr->wDriverOffset, drv, ld);
  std::memcpy(b + hdr->wDeviceOffset, dev, lv);
  std::memcpy(b + hdr->wOutputOffset, port, lp);
  win::GlobalUnlock(h);
  return h;
}

// Makes the printer current: its names, device modes, information context and faces.
void useprinter(appctx* app, const char* drv, const char* dev, const char* port) {
  if (app->hdevnam) win::GlobalFree(app->hdevnam);
  // The names must be replaced first, because getdevmod and creprt look the printer up through
  // them.
  app->hdevnam = mkdevnam(drv, dev, port);
  if (app->hdevmod) {
    win::GlobalFree(app->hdevmod);
    app->hdevmod = getdevmod(app);
  }
  rptses* ses = app->wnd.actses;
  if (ses) {
    if (ses->hdevmod) win::GlobalFree(ses->hdevmod);
    // The session gets its own copy, so its later paper and orientation settings do not alter the
    // application's block through a shared handle.
    ses->hdevmod = cpydevmod(app->hdevmod, &ses->lndscp);
  }
  // Runs after both device modes are renewed, since the new context is built from them.
  rstprtic(app);
  enuprtfnt(app);
  if (ses) {
    updpagoff(app, nullptr);
    updallsct(app);
    invsctara(app, nullptr);
  }
  if (app->wnd.stsbar) win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
}

}  // namespace

int selprtnam(appctx* app, const char* dev, const char* port) {
  if (app->wnd.appflg & APF_RUN) return 0;
  auto* keys = static_cast<char*>(malsiz(app, 1024));
  if (!keys) return 0;
  int found = 0;
  // A null key name returns all keys of the section, each ended by a zero and the list by one
  // more; the loop steps from key to key.
  win::GetProfileString("devices", nullptr, "", keys, 1024);
  for (const char* key = keys; *key && !found; key += std::strlen(key) + 1) {
    char val[80], drv[80], first[80], more[80];
    win::GetProfileString("devices", key, "not found", val, sizeof val);
    const char* p = val;
    if (!nxtpart(p, drv, sizeof drv) || !nxtpart(p, first, sizeof first)) break;
    const char* use = nullptr;
    if (!port) {
      if (cmpstri(key, dev) == 0 || cmpstr(first, dev) == 0) use = first;
    } else if (cmpstr(key, dev) == 0) {
      if (cmpstri(first, port) == 0) use = first;
      // Looks through the remaining ports: for "PSCRIPT,LPT1:,LPT2:" and port "LPT2:", the first
      // port fails and this loop finds the second.
      while (!use && nxtpart(p, more, sizeof more))
        if (cmpstr(more, port) == 0) use = more;
    }
    if (use) {
      // The names point into local buffers and the key list, which useprinter copies before they
      // go away.
      useprinter(app, drv, key, use);
      found = 1;
    }
  }
  fresiz(app, keys);
  return found;
}

win::LRESULT prtabrprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM) {
  appctx* app = getappctx();
  rptses* ses = app ? app->wnd.actses : nullptr;
  bckrun* run = ses ? ses->run : nullptr;
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDCANCEL:
          if (run) {
            // prtabtprc sees this bit at its next test and returns FALSE, which makes the printing
            // stop.
            run->sts |= RST_CAN;
            run->sts &= ~RST_OUT;
            pstevttxt(app, "Printer.Canceled", 0);
          }
          return win::TRUE;
        case 537:
          if (run) run->flg |= RUN_HOLD;
          return win::TRUE;
        case 538:
          if (run) run->flg &= ~RUN_HOLD;
          return win::TRUE;
      }
      break;
  }
  return win::FALSE;
}

void setprtabrtxt(win::HWND dlg, const char* txt) {
  if (dlg) win::SetDlgItemText(dlg, 204, txt);
}

void clsprtabr(win::HWND dlg) {
  // DestroyWindow fits a modeless dialog, which runs beside the printing; a modal one would need
  // EndDialog.
  if (dlg) win::DestroyWindow(dlg);
}
