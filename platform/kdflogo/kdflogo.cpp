// The logo library the About command loads from the program's folder ("kdflogo.dll"): its
// RunSplashScreen shows a modal box over the frame with the program's icon, its name and
// the version text it is handed, until a click or a key. The library links nothing: it
// calls the platform's window functions in the program that loaded it (the program exports
// them), as a library of the platform it was written for calls the system's.
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/dlgtmpl.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

using namespace win;

constexpr int CX = 150, CY = 52;  // the box in dialog units

LRESULT logoproc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Centred over the frame.
      RECT box, over;
      GetWindowRect(dlg, &box);
      HWND owner = GetWindow(dlg, GW_OWNER);
      if (owner)
        GetWindowRect(owner, &over);
      else
        over = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      int w = box.right - box.left, h = box.bottom - box.top;
      SetWindowPos(dlg, nullptr, (over.left + over.right - w) / 2, (over.top + over.bottom - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      EndDialog(dlg, IDOK);
      return TRUE;
    case WM_COMMAND:  // Enter and Esc, as the dialog manager turns them into commands
      if (LOWORD(DWORD(wp)) == IDOK || LOWORD(DWORD(wp)) == IDCANCEL) {
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The box's template: a framed pop-up with the program's icon, its name and the version.
size_t logotmpl(BYTE* out, const char* version) {
  size_t n = writedlghdr(out, WS_POPUP | WS_BORDER | DS_MODALFRAME, 3, 0, 0, CX, CY, "");
  auto item = [&](int x, int y, int cx, int cy, DWORD style, const char* text) {
    n +=
        writedlgitem(out ? out + n : nullptr, x, y, cx, cy, 0xFFFF, WS_VISIBLE | style, DLGC_CLS_STATIC, nullptr, text);
  };
  item(10, 12, 16, 16, SS_ICON, "qlwicon");
  item(36, 12, CX - 44, 12, SS_CENTER, "KALDORUN");
  item(36, 28, CX - 44, 10, SS_CENTER, version);
  return n;
}

}  // namespace

// The frame window, four words the caller sets to 0, and the version text ("Version 2.0").
extern "C" __attribute__((visibility("default"))) void RunSplashScreen(HWND frame, WORD, WORD, WORD, WORD,
                                                                       const char* version) {
  if (!version) version = "";
  BYTE tmpl[512];
  if (logotmpl(nullptr, version) > sizeof tmpl) return;
  size_t size = logotmpl(tmpl, version);
  // The program's instance, whose resources hold its icon.
  auto inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(frame, GWW_HINSTANCE));
  DialogBoxIndirect(inst, std::span<const BYTE>(tmpl, size), frame, logoproc);
}
