// String-table texts, message boxes and internal errors.
#include "base/winmsg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "shell/winntf.h"
#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/dlgtmpl.h"
#include "win16/font.h"
#include "win16/help.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/window.h"

namespace {

char resbuf[256];
char resbuf2[256];

struct typinf {
  win::UINT style;
  int dflt;        // the answer when the box is skipped
  win::UINT beep;  // the sound on Windows 3.10
};
const typinf typtbl[5] = {
    {win::MB_OK | win::MB_ICONEXCLAMATION, win::IDOK, win::MB_ICONEXCLAMATION},
    {win::MB_YESNO | win::MB_ICONQUESTION, win::IDYES, win::MB_ICONQUESTION},
    {win::MB_YESNOCANCEL | win::MB_ICONQUESTION, win::IDCANCEL, win::MB_ICONQUESTION},
    {win::MB_OK | win::MB_ICONSTOP, win::IDOK, win::MB_ICONSTOP},
    {win::MB_OKCANCEL | win::MB_ICONQUESTION, win::IDOK, win::MB_ICONQUESTION},
};

// ---- the message-box dialog ----

struct boxbtn {
  uint16_t txt;  // string id of the label
  int id;
};
// The button slots of each button set (style bits 0-3); sets above 5 are set 0.
const boxbtn btnsets[6][4] = {
    {{S_BTNOK, win::IDOK}, {S_BTNHLP, 8}},
    {{S_BTNOK, win::IDOK}, {S_BTNCAN, win::IDCANCEL}, {S_BTNHLP, 8}},
    {{S_BTNABT, win::IDABORT}, {S_BTNRTY, win::IDRETRY}, {S_BTNIGN, win::IDIGNORE}, {S_BTNHLP, 8}},
    {{S_BTNYES, win::IDYES}, {S_BTNNO, win::IDNO}, {S_BTNCAN, win::IDCANCEL}, {S_BTNHLP, 8}},
    {{S_BTNYES, win::IDYES}, {S_BTNNO, win::IDNO}, {S_BTNHLP, 8}},
    {{S_BTNRTY, win::IDRETRY}, {S_BTNCAN, win::IDCANCEL}, {S_BTNHLP, 8}},
};
const int slotx[4] = {4, 44, 82, 120};
const char* const iconnames[4] = {"hand", "quest", "exclaim", "aster"};

win::LRESULT boxproc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM) {
  using namespace win;
  if (msg == WM_INITDIALOG) {
    // Centred on the screen.
    RECT r;
    GetWindowRect(dlg, &r);
    SetWindowPos(dlg, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(DWORD(wp)) == 0) {
    int id = LOWORD(DWORD(wp));
    if (id >= IDOK && id <= IDNO) {
      EndDialog(dlg, id);
      return TRUE;
    }
    if (id == 8) {
      appctx* app = getappctx(dlg);
      dsphlp(app, HELP_CONTEXT, app->hlpid);
      // The focus goes back to the default button (the first one made), so that Enter
      // still answers the box.
      SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetWindow(dlg, GW_CHILD)), TRUE);
      return TRUE;
    }
  }
  return FALSE;
}

// Dialog units of a pixel width on the system font's base unit.
int todlu(int px) { return px * 4 / win::LOWORD(win::GetDialogBaseUnits()); }

// Formats a message into the 600-byte buffer.
void fmtmsg(appctx* app, unsigned id, win::FmtArgs args, char* out) {
  char fmt[256];
  cpystrz(fmt, lodresstr(app, id), sizeof fmt);
  win::wvsprintf(out, 600, fmt, args);
}

}  // namespace

const char* lodresstr(appctx* app, unsigned id) {
  if (!app || win::LoadString(app->hinst, id, resbuf, 254) == 0) win::wsprintf(resbuf, "Failed to load string %d", id);
  return resbuf;
}

const char* lodresstr2(appctx* app, unsigned id) {
  if (!app || win::LoadString(app->hinst, id, resbuf2, 254) == 0) resbuf2[0] = 0;
  return resbuf2;
}

bool noboxes(appctx* app) { return (app->wnd.appflg & APF_NOMSG) || app->nodsp; }

void wrtskpbox(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n' || c == '\r')
      std::fputc(' ', stderr);
    else if (c < 0x80)
      std::fputc(c, stderr);
    else
      std::fputs(win::toutf8(std::string_view(p, 1)).c_str(), stderr);  // short: no heap
  }
  std::fputc('\n', stderr);
}

int dspmsgv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args) {
  char text[600];
  fmtmsg(app, id, args, text);
  for (char* p = text; *p; ++p)
    if (*p == '\n') *p = ' ';
  app->hlpid = static_cast<uint16_t>(id);
  return dspmsgtxt(app, type, caption, text);
}

int dspmsglogv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args) {
  char text[600];
  fmtmsg(app, id, args, text);
  return dsptxtlog(app, type, caption, id, text);
}

int dsptxtlog(appctx* app, int type, const char* caption, unsigned hlpid, const char* text) {
  app->hlpid = static_cast<uint16_t>(hlpid);
  wrtlog(app, text);
  wrtlognl(app);
  return dspmsgtxt(app, type, caption, text);
}

int dspmsgtxt(appctx* app, int type, const char* caption, const char* text) {
  if (type < 0 || type > 4) type = MSG_EXCL;
  rptses* ses = app->wnd.actses;
  const typinf& ti = typtbl[type];
  // Stop messages reach the client even when the box is skipped.
  if (type == MSG_STOP) psterrtxt(app, text);
  const char* cap = caption ? caption : lodresstr(app, S_APPNAM);
  char capbuf[256];
  cpystrz(capbuf, cap, sizeof capbuf);
  bool skip = ((app->cmdflg & CMF_QUIET) && type != MSG_YNC) || noboxes(app);
  if (skip) {
    wrtskpbox(text);
    return ti.dflt;
  }
  char* hint = dupstr(app, lodresstr(app, S_MSGHLP));
  if (win::IsWindow(app->wnd.stsbar) && hint) setststxt(app, hint, 1);
  if (app->wnd.appflg & APF_WIN310) win::MessageBeep(ti.beep);
  win::HWND owner = win::IsWindow(app->wnd.frmwnd) ? app->wnd.frmwnd : nullptr;
  int answer = msgboxdlg(app, owner, text, capbuf, ti.style);
  app->hlpid = 0;
  setststxt(app, nullptr, 1);
  fresiz(app, hint);
  app->wnd.actses = ses;
  return answer;
}

int msgboxdlg(appctx* app, win::HWND owner, const char* text, const char* caption, win::UINT style) {
  using namespace win;
  if (!text) text = "";
  if (!caption) caption = "";
  int set = int(style & 0x0F);
  if (set > 5) set = 0;
  int nbtn = 0;
  while (nbtn < 4 && btnsets[set][nbtn].txt) ++nbtn;
  // 1. The box by its number of slots.
  int cx = nbtn == 2 ? 83 : nbtn == 3 ? 120 : 157;
  int cy = nbtn == 3 ? 46 : 45;
  // 2. The icon.
  unsigned ic = (style & 0xF0) >> 4;
  const char* icon = ic >= 1 && ic <= 4 ? iconnames[ic - 1] : nullptr;
  int iconw = icon ? 16 : 0;
  // 3. The text: its extent on the owner's display context (length + 1 characters).
  HDC dc = GetDC(owner);
  int tw = todlu(LOWORD(GetTextExtent(dc, text, int(std::strlen(text)) + 1)));
  int th = 8;
  if (tw > 240) {
    th = (tw / 240 + 2) * 8;
    tw = 240;
  }
  // A text of long words or line breaks can wrap to more lines than that height holds: it
  // gets the height its wrapped lines need, so that no line is cut off.
  DWORD bu = GetDialogBaseUnits();
  RECT lines{0, 0, MulDiv(tw, LOWORD(bu), 4), 0};
  DrawText(dc, text, -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  th = std::max(th, (lines.bottom * 8 + HIWORD(bu) - 1) / HIWORD(bu));
  int capw = todlu(LOWORD(GetTextExtent(dc, caption, int(std::strlen(caption)))) + GetSystemMetrics(SM_CXSIZE) +
                   2 * GetSystemMetrics(SM_CXDLGFRAME));
  ReleaseDC(owner, dc);
  // 4. Wider text or caption: the box widens and the buttons move by half the difference.
  int shiftx = 0, shifty = 0;
  int need = iconw + tw + 21;
  if (need > cx) {
    shiftx += (need - cx) / 2;
    cx = need;
  }
  if (capw > cx) {
    shiftx += (capw - cx) / 2;
    cx = capw;
  }
  // 5. The icon and a text taller than one line push the buttons down.
  if (icon) cy += 8, shifty += 8;
  if (th > 8) cy += th - 8, shifty += th - 8;

  // 6. The labels: heap copies of the string-table texts.
  char* labels[4] = {};
  bool ok = true;
  for (int i = 0; i < nbtn; ++i) ok = ok && (labels[i] = dupstr(app, lodresstr(app, btnsets[set][i].txt)));
  // 7. The template in memory; the default button first, so that it takes the focus.
  int def = int((style >> 8) & 0x0F);
  if (def >= nbtn) def = 0;
  DWORD dstyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | ((style & MB_SYSTEMMODAL) ? DS_SYSMODAL : DS_MODALFRAME);
  int count = nbtn + 1 + (icon ? 1 : 0);
  int order[4];
  for (int k = 0; k < nbtn; ++k) order[k] = (def + k) % nbtn;
  auto write = [&](BYTE* out) {
    size_t n = writedlghdr(out, dstyle, count, 0, 0, cx, cy, caption);
    for (int k = 0; k < nbtn; ++k) {
      int i = order[k];
      n += writedlgitem(out ? out + n : nullptr, slotx[i] + shiftx, 28 + shifty, 35, 11, btnsets[set][i].id,
                        WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, DLGC_CLS_BUTTON, nullptr, labels[i]);
    }
    n += writedlgitem(out ? out + n : nullptr, icon ? 30 : 7, 13, tw, th, 999, WS_VISIBLE | SS_LEFT, DLGC_CLS_STATIC,
                      nullptr, text);
    if (icon)
      n += writedlgitem(out ? out + n : nullptr, 7, 9, 16, 16, 0xFFFF, WS_VISIBLE | SS_ICON, DLGC_CLS_STATIC, nullptr,
                        icon);
    return n;
  };
  size_t size = write(nullptr);
  BYTE* tmpl = ok && size <= 0xFFFF ? static_cast<BYTE*>(malsiz(app, uint16_t(size))) : nullptr;
  int answer = -1;
  if (tmpl) {
    write(tmpl);
    // 8. A modal dialog of the program's instance, owned by the owner window.
    answer = DialogBoxIndirect(app->hinst, std::span<const BYTE>(tmpl, size), owner, boxproc);
    fresiz(app, tmpl);
  }
  for (char* l : labels) fresiz(app, l);
  return answer;
}

void dspnotimp(appctx* app) { dspmsg(app, MSG_EXCL, nullptr, S_NOTIMP, "???"); }

namespace {

// Counts an internal error of the running report; true when it came ASRTMAX times now.
bool cntasrt(appctx* app, const char* module, int line) {
  if (!(app->wnd.appflg & APF_RUN)) return false;
  const char* mod = module ? module : "";
  uint16_t n = app->asrtnum;
  for (uint16_t i = 0; i < n; ++i) {
    appctx::asrtrep& r = app->asrttbl[i];
    if (r.line == line && std::strcmp(r.mod, mod) == 0) return ++r.cnt == ASRTMAX;
  }
  // A full table keeps counting the ones it holds; so many different ones end a run anyway.
  if (n == std::size(app->asrttbl)) return false;
  app->asrttbl[n] = {mod, line, 1};
  app->asrtnum = uint16_t(n + 1);
  static_assert(ASRTMAX > 1);
  return false;
}

}  // namespace

void dspasrt(appctx* app, const char* tag, int line, const char* module) {
  char t[256];
  cpystrz(t, tag ? tag : "", sizeof t);
  dspmsglog(app, MSG_STOP, "System Error", S_INTERR, module, line, t);
  if (!cntasrt(app, module, line)) return;
  wrtlogf(app, "Internal error %s: %d came %d times: the run fails.\n", module ? module : "", line, int(ASRTMAX));
  std::fprintf(stderr, "kaldorun: internal error %s: %d came %d times: the run fails\n", module ? module : "", line,
               int(ASRTMAX));
  if (noboxes(app) || (app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT))) {
    clslog(app);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAIL);
  }
  if (app->asrtfail) app->asrtfail(app);
}

void rstasrt(appctx* app) { app->asrtnum = 0; }

void dspasrtfv(appctx* app, const char* fmt, int line, const char* module, win::FmtArgs args) {
  char t[256];
  t[0] = 0;
  if (fmt) win::wvsprintf(t, sizeof t, fmt, args);
  dspasrt(app, t, line, module);
}
