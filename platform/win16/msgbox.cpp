// MessageBox: the platform's message box, a dialog built in memory (stock icon, the text
// broken at blanks, the buttons of the style), centred over the screen; and MessageBeep.
// It allocates nothing of the program's, so the out-of-memory box can use it.
#include "win16/msgbox.h"

#include <QApplication>
#include <algorithm>
#include <vector>

#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/dlgtmpl.h"
#include "win16/font.h"
#include "win16/icon.h"
#include "win16/window.h"

namespace win {

namespace {

// A set hook receives the arguments as the caller gave them, null pointers included, and its
// return value becomes the answer.
MessageBoxHook hook = nullptr;
BeepHook beephook = nullptr;

struct Btn {
  int id;
  const char* text;
};

// Picks by the low four bits of the style. An unknown value gives a lone OK, so the list is never
// empty and MessageBox can take its size less one and a remainder by its size.
std::vector<Btn> buttonsfor(UINT style) {
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// 0 stands for no icon: MessageBox then leaves out the icon's column, its minimum height and its
// item.
int iconfor(UINT style) {
  switch (style & 0xF0) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return 0;
  }
}

LRESULT boxproc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    RECT r;
    GetWindowRect(dlg, &r);
    int cx = r.right - r.left, cy = r.bottom - r.top;
    // A third of the free height goes above the box, so it sits higher than the middle: a box 168
    // high on a screen of 768 has its top at 200 and 400 free below.
    SetWindowPos(dlg, nullptr, (GetSystemMetrics(SM_CXSCREEN) - cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - cy) / 3, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  // The button ids run from 1 to 7 without a gap, so one range test covers them. The text and icon
  // items have the id 0xFFFF, which falls outside it.
  if (msg == WM_COMMAND && LOWORD(DWORD(wp)) >= IDOK && LOWORD(DWORD(wp)) <= IDNO) {
    EndDialog(dlg, LOWORD(DWORD(wp)));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void setmessageboxhook(MessageBoxHook h) { hook = h; }

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  if (hook) return hook(owner, text, caption, style);
  if (!text) text = "";
  if (!caption) caption = "Error";
  // Sizes in dialog units of the system font.
  DWORD bu = GetDialogBaseUnits();
  int bx = LOWORD(bu), by = HIWORD(bu);
  HDC dc = GetDC(nullptr);
  // The text may take two thirds of the screen's width before it is broken; DT_CALCRECT draws
  // nothing and puts the measured size into the rectangle.
  RECT tr{0, 0, MulDiv(GetSystemMetrics(SM_CXSCREEN) * 2 / 3, 1, 1), 0};
  DrawText(dc, text, -1, &tr, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ReleaseDC(nullptr, dc);
  // A dialog unit is a quarter of the base width and an eighth of the base height: with a base
  // width of 8, 200 pixels give 100, plus 2. The spare units keep rounding from making the item
  // narrower than the measured text, which would break a line again. Empty text still gets the
  // height of one line.
  int tw = MulDiv(tr.right, 4, bx) + 2, th = MulDiv(std::max<int>(tr.bottom, by), 8, by);
  auto btns = buttonsfor(style);
  int icon = iconfor(style);
  const int bw = 40, bh = 14, gap = 6;
  int iconw = icon ? 24 : 0;
  int rowh = std::max(th, icon ? 20 : 0);
  int buttonsw = int(btns.size()) * bw + (int(btns.size()) - 1) * gap;
  // 16 is a margin of 8 on both sides. Three buttons need 3 * 40 + 2 * 6 = 132, so such a box is
  // at least 148 wide.
  int cx = std::max(iconw + tw + 16, buttonsw + 16);
  int cy = 8 + rowh + 8 + bh + 6;
  // A default beyond the last button falls back to the last: MB_DEFBUTTON3 with Yes and No gives
  // min(2, 1) = 1, the No button.
  int def = std::min<int>(int((style >> 8) & 0x0F), int(btns.size()) - 1);

  DWORD dstyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | ((style & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  // Must equal the number of items added below: the buttons, the text and perhaps the icon.
  int count = int(btns.size()) + 1 + (icon ? 1 : 0);
  std::vector<BYTE> t;
  // Each part is written in two passes: a call with a null buffer gives its size, then the writer
  // fills the room made for it. The address is taken after the resize, which may move the bytes.
  auto add = [&](size_t n, auto writer) {
    size_t at = t.size();
    t.resize(at + n);
    writer(t.data() + at);
  };
  add(writedlghdr(nullptr, dstyle, count, 0, 0, cx, cy, caption),
      [&](BYTE* p) { writedlghdr(p, dstyle, count, 0, 0, cx, cy, caption); });
  int x = (cx - buttonsw) / 2, y = 8 + rowh + 8;
  // The default button comes first in the template, so that it takes the focus.
  for (size_t k = 0; k < btns.size(); ++k) {
    // Only the template order is rotated; the place on screen still follows i. With three buttons
    // and the second as default the order is 1, 2, 0, while button 0 stays leftmost.
    size_t i = (size_t(def) + k) % btns.size();
    DWORD bs = WS_VISIBLE | WS_TABSTOP | (k == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
    int bxp = x + int(i) * (bw + gap);
    add(writedlgitem(nullptr, bxp, y, bw, bh, btns[i].id, bs, DLGC_CLS_BUTTON, nullptr, btns[i].text),
        [&](BYTE* p) { writedlgitem(p, bxp, y, bw, bh, btns[i].id, bs, DLGC_CLS_BUTTON, nullptr, btns[i].text); });
  }
  int tx = 8 + iconw, ty = 8 + (rowh - th) / 2;
  DWORD ts = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  add(writedlgitem(nullptr, tx, ty, tw, th, 0xFFFF, ts, DLGC_CLS_STATIC, nullptr, text),
      [&](BYTE* p) { writedlgitem(p, tx, ty, tw, th, 0xFFFF, ts, DLGC_CLS_STATIC, nullptr, text); });
  if (icon) {
    DWORD is = WS_VISIBLE | SS_ICON;
    add(writedlgitem(nullptr, 8, 8, 16, 16, 0xFFFF, is, DLGC_CLS_STATIC, nullptr, nullptr, icon),
        [&](BYTE* p) { writedlgitem(p, 8, 8, 16, 16, 0xFFFF, is, DLGC_CLS_STATIC, nullptr, nullptr, icon); });
  }
  // The sound comes first, as the next call returns only when the box has been answered.
  MessageBeep(style & 0xF0);
  int r = DialogBoxIndirect(nullptr, t, owner, boxproc);
  // A failed dialog gives 0, which is no button's id.
  return r < 0 ? 0 : r;
}

// Without a hook or a Qt application there is no sound, and the result is still TRUE.
BOOL MessageBeep(UINT type) {
  if (beephook)
    beephook(type);
  else if (QCoreApplication::instance())
    QApplication::beep();
  return TRUE;
}

void setbeephook(BeepHook h) { beephook = h; }

}  // namespace win
