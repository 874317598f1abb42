// The dialog manager: reading templates, making dialogs and their controls, the dialog
// class's default handling, the modal loop with its idle hook, the dialog keys, and the
// dialog-item helpers.
#include "win16/dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/dlgread.h"
#include "win16/dlgtmpl.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/wndobj.h"

namespace win {

namespace {

// Turns a binary template into a dialog window with its controls, and runs it modally or through
// the caller's own loop. The creating functions end in CreateDialogIndirectParam, which parses the
// bytes, makes the windows and hangs a DialogData on the dialog's window; DefDlgProc then offers
// messages to the program's procedure before dlgdefault. DialogBoxIndirectParam adds a loop that
// feeds IsDialogMessage until EndDialog marks the shared ModalState as ended. A procedure may
// destroy its dialog while handling a message, so several steps test the handle again. The hook is
// global and is called when a modal loop finds no message waiting.
DialogHook hook = nullptr;
constexpr int kmaxpasses = 50;

// Lives on the stack of DialogBoxIndirectParam. EndDialog writes it through DialogData::modal, and
// the loop reads it between messages.
struct ModalState {
  bool ended = false;
  int result = 0;
};

// The dialog manager's own state for one dialog, kept in the window's dlg pointer and fetched with
// dlgdata.
struct DialogData : WndData {
  HFONT font = nullptr;  // the template's font, owned; null: the system font
  // Base units in pixels, as measured by baseunits; MapDialogRect scales by them after the
  // template is gone.
  int bux = 8, buy = 16;
  // The id of the default button; 0 means that none is known, and Enter then falls back to IDOK.
  int defid = 0;
  // Null for a modeless dialog, and also while a modal one is still being made; EndDialog tells
  // the cases apart by it.
  ModalState* modal = nullptr;
  // EndDialog while the dialog is being made (from WM_INITDIALOG): the modal loop ends
  // with this result before it starts.
  bool endnow = false;
  int endres = 0;
  ~DialogData() override {
    if (font) DeleteObject(font);
  }
};

// Gives null for a bad handle and for a window whose dlg data is not a DialogData, so callers must
// test the result.
DialogData* dlgdata(HWND h) {
  Window* w = wndp(h);
  return w ? dynamic_cast<DialogData*>(w->dlg) : nullptr;
}

// ---- reading templates ----

class Reader {
 public:
  explicit Reader(std::span<const BYTE> b) : b_(b) {}
  bool ok() const { return ok_; }
  // Gives 0 to 255, or -1 past the end, so a caller can tell a failed read from a zero byte.
  int byte() {
    if (at_ + 1 > b_.size()) return fail();
    return b_[at_++];
  }
  int word() {
    if (at_ + 2 > b_.size()) return fail();
    // Low byte first: the bytes 2C 01 give 0x012C, which is 300.
    int v = b_[at_] | (b_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  // Narrowing to 16 bits restores the sign: FF FF is read as 65535 and becomes -1, so a control
  // may lie left of or above the origin.
  int sword() { return int16_t(word()); }
  DWORD dword() {
    DWORD lo = DWORD(word()), hi = DWORD(word());
    return lo | (hi << 16);
  }
  std::string sz() {
    std::string s;
    while (ok_) {
      int c = byte();
      // Stops at the terminating zero and also at the -1 of a failed read, so an unterminated
      // string cannot loop on.
      if (c <= 0) break;
      s += char(c);
    }
    return s;
  }
  // A name, or 0xFF and an ordinal (given back as "#n").
  std::string nameorid() {
    if (at_ < b_.size() && b_[at_] == 0xFF) {
      ++at_;
      // The bytes FF 05 00 give "#5".
      return "#" + std::to_string(word());
    }
    return sz();
  }
  void skip(size_t n) {
    if (at_ + n > b_.size())
      fail();
    else
      at_ += n;
  }

 private:
  int fail() {
    // Failure is sticky. With the position moved to the end, later reads of a byte or more fail
    // too, so readtmpl can read many fields in a row and test ok() once.
    ok_ = false;
    at_ = b_.size();
    return -1;
  }
  std::span<const BYTE> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool readtmpl(std::span<const BYTE> bytes, Tmpl* t) {
  Reader r(bytes);
  t->style = r.dword();
  // A failed read gives -1 here; the item loop then does not run, and the final ok() test refuses
  // the template.
  int count = r.byte();
  t->x = r.sword(), t->y = r.sword(), t->cx = r.sword(), t->cy = r.sword();
  r.nameorid();  // the menu: dialogs of this program have none
  t->cls = r.sz();
  t->caption = r.sz();
  if (t->style & DS_SETFONT) {
    t->points = r.word();
    t->face = r.sz();
  }
  static const char* const predefined[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  for (int i = 0; i < count && r.ok(); ++i) {
    TmplItem it;
    it.x = r.sword(), it.y = r.sword(), it.cx = r.sword(), it.cy = r.sword();
    it.id = r.word();
    it.style = r.dword();
    int c = r.byte();
    // The class byte indexes the table directly: 0x82 - 0x80 is 2, "Static".
    if (c >= 0x80 && c <= 0x85) {
      it.cls = predefined[c - 0x80];
    } else if (c > 0) {
      // The byte already read is the first letter of the class name, so it is put back in front of
      // the rest.
      it.cls = std::string(1, char(c)) + r.sz();
    } else {
      r.nameorid();  // an empty class name is not a control
      continue;
    }
    it.text = r.nameorid();
    int extra = r.byte();
    // The extra bytes are stepped over, not kept; without this the next item would be read from
    // the wrong place.
    if (extra > 0) r.skip(size_t(extra));
    t->items.push_back(it);
  }
  // An item skipped for its empty class leaves the list shorter than count, so such a template is
  // refused as a whole.
  return r.ok() && int(t->items.size()) == count;
}

namespace {

// ---- the dialog class ----

HWND firsttab(HWND dlg) { return GetNextDlgTabItem(dlg, nullptr, FALSE); }

bool isbutton(HWND h, DWORD* style) {
  char cls[16];
  if (!GetClassName(h, cls, sizeof cls) || lstrcmpi(cls, "Button") != 0) return false;
  // The low four bits of the style hold the button kind (BS_PUSHBUTTON, BS_AUTORADIOBUTTON and so
  // on); masking lets callers compare with one constant.
  if (style) *style = DWORD(GetWindowLong(h, GWL_STYLE)) & 0x0F;
  return true;
}

void pressbutton(HWND dlg, HWND btn, int id) {
  // A disabled button beeps and sends nothing. A missing one (null) still sends the command, so
  // Esc and WM_CLOSE reach the procedure in a dialog without a Cancel button.
  if (btn && !IsWindowEnabled(btn)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
}

// Gives a control the focus as the dialog manager does: an edit's text is selected.
void dlgfocus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  SetFocus(ctl);
  // The focus change sends messages whose handlers may destroy the control, hence the IsWindow
  // test. The range 0 to -1 selects the whole text.
  if (IsWindow(ctl) && (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessage(ctl, EM_SETSEL, 0, -1);
  (void)dlg;
}

LRESULT dlgdefault(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  DialogData* d = dlgdata(h);
  switch (msg) {
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        // Returns to the control that had the focus last, if it is still a child of this dialog,
        // and otherwise goes to the first tab stop.
        HWND f = w->lastfocus && IsChild(h, w->lastfocus) ? w->lastfocus : firsttab(h);
        if (f)
          SetFocus(f);
        else
          SetFocus(h);
      }
      return 0;
    case WM_SETFOCUS:
      if (HWND f = w->lastfocus && IsChild(h, w->lastfocus) ? w->lastfocus : firsttab(h)) SetFocus(f);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      pressbutton(h, cancel, IDCANCEL);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND f = GetFocus();
      // With lp nonzero, wp is the control's handle. With lp zero, wp is a direction: 0 for the
      // next tab stop, nonzero for the previous one.
      HWND next = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, IsChild(h, f) ? f : nullptr, wp != 0);
      dlgfocus(h, next);
      return 0;
    }
    case DM_GETDEFID:
      // The high word marks that an id is present, so a caller can tell an answer from the plain 0
      // of a dialog without a default button.
      return d && d->defid ? LRESULT(MAKELONG(WORD(d->defid), DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
      if (!d) return FALSE;
      // The old button is looked up before defid changes and is demoted before the new one is
      // promoted. Setting the same id again therefore ends with the button still default. The
      // style tests leave check boxes and radio buttons as they are.
      HWND old = GetDlgItem(h, d->defid);
      d->defid = int(wp);
      DWORD st;
      if (old && isbutton(old, &st) && st == BS_DEFPUSHBUTTON) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      HWND now = GetDlgItem(h, d->defid);
      if (now && isbutton(now, &st) && st == BS_PUSHBUTTON) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_INITDIALOG:
      return TRUE;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

LRESULT dialogclassproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProc(h, msg, wp, lp); }

void registerdialogclass() {
  static bool done = false;
  if (done) return;
  done = true;
  addbuiltin(WC_DIALOG, dialogclassproc, DLGWINDOWEXTRA, 0, nullptr, nullptr,
             reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
}

// The dialog's base units: the font's average character width and height.
void baseunits(HFONT font, int* bx, int* by) {
  HDC dc = GetDC(nullptr);
  if (font) SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(nullptr, dc);
  *bx = std::max(1, tm.tmAveCharWidth);
  *by = std::max(1, tm.tmHeight);
}

}  // namespace

LRESULT DefDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!wndp(h)) return 0;
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(h, DWLP_DLGPROC));
  if (proc) {
    // Cleared before the call, so a procedure that returns TRUE without setting a result yields 0
    // and not the result of an earlier message.
    SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
    LRESULT r = proc(h, msg, wp, lp);
    // The procedure may have destroyed the window, and then its window bytes can no longer be
    // read.
    if (!wndp(h)) return r;
    if (r) {
      // For these two messages the procedure's return value is itself the result, a brush in the
      // case of WM_CTLCOLOR, so DWLP_MSGRESULT is not consulted.
      if (msg == WM_CTLCOLOR || msg == WM_INITDIALOG) return r;
      return GetWindowLongPtr(h, DWLP_MSGRESULT);
    }
    if (msg == WM_CTLCOLOR && r == 0) return DefWindowProc(h, msg, wp, lp);
  }
  return dlgdefault(h, msg, wp, lp);
}

HWND CreateDialogIndirectParam(HINSTANCE inst, std::span<const BYTE> bytes, HWND owner, DLGPROC proc, LPARAM param) {
  registerbuiltins();
  registerdialogclass();
  Tmpl t;
  if (!readtmpl(bytes, &t)) return nullptr;
  HFONT font = nullptr;
  if (t.style & DS_SETFONT) {
    HDC dc = GetDC(nullptr);
    int py = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // Points become pixels at 72 to the inch: 8 points at 96 dots per inch give 10.67, rounded to
    // 11. The negative height asks for the character height without internal leading.
    font = CreateFont(-MulDiv(t.points, py, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, t.face.c_str());
  }
  int bx, by;
  baseunits(font, &bx, &by);
  // A quarter of the average width per unit: with bx = 6, 30 units are 45 pixels. Down, an eighth
  // of the height: with by = 16, 14 units are 28.
  auto px = [&](int v) { return MulDiv(v, bx, 4); };
  auto py = [&](int v) { return MulDiv(v, by, 8); };

  // WS_VISIBLE is held back so that the dialog appears only after its controls exist and
  // WM_INITDIALOG has run. The modal frame and system-modal bits come back below as extended
  // styles.
  DWORD style =
      t.style & ~(WS_VISIBLE | DS_SETFONT | DS_MODALFRAME | DS_ABSALIGN | DS_SYSMODAL | DS_LOCALEDIT | DS_NOIDLEMSG);
  DWORD ex = 0;
  if (t.style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  if (t.style & DS_SYSMODAL) ex |= WS_EX_TOPMOST;
  NcInsets n = ncinsetsof(style, ex, false, false);
  int x = px(t.x), y = py(t.y);
  // A template position is relative to the owner's client area, but a window that is not a child
  // is placed in screen coordinates.
  if (!(style & WS_CHILD) && owner && !(t.style & DS_ABSALIGN)) {
    POINT o{x, y};
    ClientToScreen(owner, &o);
    x = o.x, y = o.y;
  }
  // The template gives the client size, so the frame and caption are added to get the window size.
  int cx = px(t.cx) + n.left + n.right, cy = py(t.cy) + n.top + n.bottom;
  const char* cls = t.cls.empty() ? WC_DIALOG : t.cls.c_str();
  HWND h = CreateWindowEx(ex, cls, t.caption.c_str(), style, x, y, cx, cy, owner, nullptr, inst, nullptr);
  if (!h) {
    // No DialogData owns the font yet, so it has to be deleted here by hand.
    if (font) DeleteObject(font);
    return nullptr;
  }
  Window* w = wndp(h);
  auto* d = new DialogData;
  d->font = font;
  d->bux = bx, d->buy = by;
  delete w->dlg;
  w->dlg = d;
  w->font = font;
  // Stored only once the window exists, so messages sent from within CreateWindowEx do not reach
  // the program's procedure through it.
  SetWindowLongPtr(h, DWLP_DLGPROC, reinterpret_cast<intptr_t>(proc));
  if (font) SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (const TmplItem& it : t.items) {
    // Making a control or setting its font can run program code that destroys the dialog.
    if (!IsWindow(h)) return nullptr;
    HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD, px(it.x),
                            py(it.y), px(it.cx), py(it.cy), h, reinterpret_cast<HMENU>(intptr_t(it.id)), inst, nullptr);
    if (!c) {
      DestroyWindow(h);
      return nullptr;
    }
    if (font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    DWORD bst;
    // The first default push button in template order wins; later ones do not replace it.
    if (!d->defid && isbutton(c, &bst) && bst == BS_DEFPUSHBUTTON) d->defid = it.id;
  }
  HWND first = firsttab(h);
  // When the focus is not already inside the dialog, the first tab stop is noted as lastfocus, and
  // WM_ACTIVATE or WM_SETFOCUS sends the focus there later. The handles are tested again because
  // WM_INITDIALOG may have destroyed either window.
  if (SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(h) && first &&
      IsWindow(first) && !IsChild(h, GetFocus()))
    wndp(h)->lastfocus = wndp(first);
  if (IsWindow(h) && (t.style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
  return IsWindow(h) ? h : nullptr;
}

HWND CreateDialogParam(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  const DialogResource* r = FindDialog(inst, tmpl);
  if (!r) return nullptr;
  return CreateDialogIndirectParam(inst, std::span<const BYTE>(r->data, r->size), owner, proc, param);
}

HWND CreateDialog(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, tmpl, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE inst, std::span<const BYTE> tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  HWND h = CreateDialogIndirectParam(inst, tmpl, owner, proc, param);
  if (!h) return -1;
  ModalState st;
  DialogData* dd = dlgdata(h);
  dd->modal = &st;
  // EndDialog called during WM_INITDIALOG found no ModalState, so its result was parked in the
  // DialogData and is taken over here; the loop is then skipped.
  if (dd->endnow) {
    st.ended = true;
    st.result = dd->endres;
  }
  HWND top = owner ? static_cast<HWND>(toplevel(wndp(owner))) : nullptr;
  // Remembers whether this call did the disabling. An owner already disabled, say by an outer
  // dialog, stays so afterwards.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  if (!st.ended) ShowWindow(h, SW_SHOW);
  bool idlemsg = !(GetWindowLong(h, GWL_STYLE) & DS_NOIDLEMSG);
  int passes = 0;
  while (!st.ended && IsWindow(h)) {
    MSG m;
    // Only looks at the queue. An empty queue means idle: the owner is told and the hook runs,
    // before GetMessage would wait.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (idlemsg && top && IsWindow(top)) SendMessage(top, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(h));
      if (hook && !st.ended && IsWindow(h)) {
        // The hook sees passes 0 to 49; the next idle turn cancels the dialog instead.
        if (passes >= kmaxpasses)
          EndDialog(h, IDCANCEL);
        else
          hook(h, passes++);
        // With a hook set the loop goes round again without waiting in GetMessage, since no input
        // may ever come.
        continue;
      }
      // The WM_ENTERIDLE handler may have ended or destroyed the dialog, and GetMessage could then
      // wait for a message that does not come.
      if (st.ended || !IsWindow(h)) break;
    }
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // WM_QUIT was meant for the program's main loop too, so it is posted again with its exit
      // code before this loop stops.
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (!IsDialogMessage(h, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (DialogData* d = dlgdata(h)) d->modal = nullptr;
  // The owner is enabled again before the dialog goes, so that it is activated.
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  if (IsWindow(h)) DestroyWindow(h);
  // Gives -1 when the loop stopped without EndDialog, through WM_QUIT or because the window was
  // destroyed.
  return st.ended ? st.result : -1;
}

int DialogBoxIndirect(HINSTANCE inst, std::span<const BYTE> tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(inst, tmpl, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  const DialogResource* r = FindDialog(inst, tmpl);
  if (!r) return -1;
  return DialogBoxIndirectParam(inst, std::span<const BYTE>(r->data, r->size), owner, proc, param);
}

int DialogBox(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, tmpl, owner, proc, 0);
}

BOOL EndDialog(HWND h, int result) {
  DialogData* d = dlgdata(h);
  if (!d) return FALSE;
  // A running modal dialog is only marked; the loop destroys it after the current message returns.
  // Without a loop the result is parked and the dialog hidden, not destroyed, so a modeless dialog
  // still needs DestroyWindow.
  if (d->modal) {
    d->modal->ended = true;
    d->modal->result = result;
  } else {
    d->endnow = true;
    d->endres = result;
    ShowWindow(h, SW_HIDE);
  }
  return TRUE;
}

void setdialoghook(DialogHook h) { hook = h; }
bool dialoghookset() { return hook != nullptr; }

std::vector<BYTE> mkdlgtmpl(const char* caption, int cx, int cy, const std::vector<DlgCtl>& ctls) {
  const DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Run twice: with a null buffer it only adds up the sizes, and then it fills a vector of that
  // size. Both runs must take the same path, or the second would not fit.
  auto write = [&](BYTE* out) {
    size_t n = writedlghdr(out, style, int(ctls.size()), 30, 30, cx, cy, caption, 8, "Helv");
    for (const DlgCtl& c : ctls)
      n += writedlgitem(out ? out + n : nullptr, c.x, c.y, c.cx, c.cy, c.id, c.style | WS_CHILD | WS_VISIBLE, c.cls,
                        c.cls ? nullptr : c.clsname.c_str(), c.text.c_str());
    return n;
  };
  std::vector<BYTE> b(write(nullptr));
  write(b.data());
  return b;
}

void MapDialogRect(HWND h, RECT* rc) {
  DialogData* d = dlgdata(h);
  if (!d || !rc) return;
  rc->left = MulDiv(rc->left, d->bux, 4);
  rc->right = MulDiv(rc->right, d->bux, 4);
  rc->top = MulDiv(rc->top, d->buy, 8);
  rc->bottom = MulDiv(rc->bottom, d->buy, 8);
}

// ---- the dialog keys ----

namespace {

bool tabbable(HWND c) {
  DWORD st = DWORD(GetWindowLong(c, GWL_STYLE));
  return (st & WS_TABSTOP) && (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

// Copies the child list in sibling order. That order decides the tab sequence, the groups and
// which control a label belongs to.
std::vector<HWND> kids(HWND dlg) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  return v;
}

// The '&' letter of a control's text, upper-cased; 0 for none.
char mnemonic(HWND c) {
  char buf[256];
  GetWindowText(c, buf, sizeof buf);
  for (char* p = buf; *p; ++p)
    if (p[0] == '&' && p[1]) {
      // A doubled ampersand is a literal one and is stepped over: "Save && &Exit" gives E.
      if (p[1] == '&') {
        ++p;
        continue;
      }
      return AnsiUpperChar(p[1]);
    }
  return 0;
}

bool domnemonic(HWND dlg, char ch) {
  char want = AnsiUpperChar(ch);
  auto v = kids(dlg);
  for (size_t i = 0; i < v.size(); ++i) {
    HWND c = v[i];
    DWORD st = DWORD(GetWindowLong(c, GWL_STYLE));
    // Hidden and disabled controls do not answer, so a letter may be shared with one of them; the
    // first remaining match takes the key.
    if (!(st & WS_VISIBLE) || (st & WS_DISABLED) || mnemonic(c) != want) continue;
    UINT code = UINT(SendMessage(c, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_STATIC) {
      // A label's letter goes to the control after it.
      for (size_t j = i + 1; j < v.size(); ++j)
        if (tabbable(v[j])) {
          dlgfocus(dlg, v[j]);
          break;
        }
    } else if (code & DLGC_BUTTON) {
      SetFocus(c);
      SendMessage(c, BM_CLICK, 0, 0);
    } else {
      dlgfocus(dlg, c);
    }
    return true;
  }
  return false;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  auto v = kids(dlg);
  if (v.empty()) return nullptr;
  int n = int(v.size()), at = -1;
  for (int i = 0; i < n; ++i)
    if (v[i] == ctl) at = i;
  // Without a starting control the index is set so that the first step lands on an end: forward
  // from n - 1 to 0, backward from 0 to n - 1.
  if (at < 0) at = previous ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    // The second modulo repairs the negative remainder of C++: at 0 going back with n = 5, -1 % 5
    // is -1, plus 5 is 4. The last step, k = n, comes back to the start, so a lone tab stop finds
    // itself.
    HWND c = v[((at + (previous ? -k : k)) % n + n) % n];
    if (tabbable(c)) return c;
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  auto v = kids(dlg);
  int n = int(v.size()), at = -1;
  for (int i = 0; i < n; ++i)
    if (v[i] == ctl) at = i;
  if (at < 0) return nullptr;
  // The group: from the nearest WS_GROUP at or before the control up to the next WS_GROUP.
  int first = at;
  while (first > 0 && !(GetWindowLong(v[first], GWL_STYLE) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(GetWindowLong(v[last], GWL_STYLE) & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k < size; ++k) {
    // Wraps inside the group: in one of 4 starting at 3, going forward from 6 gives (3 + 1) % 4 =
    // 0 and so 3 again.
    int i = first + ((at - first + (previous ? -k : k)) % size + size) % size;
    DWORD st = DWORD(GetWindowLong(v[i], GWL_STYLE));
    if ((st & WS_VISIBLE) && !(st & WS_DISABLED)) return v[i];
  }
  return ctl;
}

BOOL IsDialogMessage(HWND dlg, MSG* m) {
  // FALSE hands back a message for another window; the caller must then translate and dispatch it.
  // After TRUE it must not, as that is already done or the key was used up.
  if (!m || !wndp(dlg) || (m->hwnd != dlg && !IsChild(dlg, m->hwnd))) return FALSE;
  // The control says which keys it wants for itself; those skip the handling below and are
  // dispatched as usual.
  UINT code = m->hwnd ? UINT(SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m))) : 0;
  HWND focus = GetFocus();
  if (!IsChild(dlg, focus)) focus = nullptr;
  if (m->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
    switch (int(m->wParam)) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        dlgfocus(dlg, GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        bool prev = m->wParam == VK_LEFT || m->wParam == VK_UP;
        HWND next = focus ? GetNextDlgGroupItem(dlg, focus, prev) : nullptr;
        if (next && next != focus) {
          dlgfocus(dlg, next);
          DWORD st;
          // Moving onto an automatic radio button with an arrow also checks it, so focus and
          // choice stay together.
          if (isbutton(next, &st) && st == BS_AUTORADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_ESCAPE:
        pressbutton(dlg, GetDlgItem(dlg, IDCANCEL), IDCANCEL);
        return TRUE;
      case VK_RETURN: {
        DWORD st;
        // A focused push button takes Enter ahead of the default one. From other controls the
        // default id is asked for by message, so the dialog procedure can answer it too.
        if (focus && isbutton(focus, &st) && (st == BS_PUSHBUTTON || st == BS_DEFPUSHBUTTON)) {
          pressbutton(dlg, focus, GetDlgCtrlID(focus));
          return TRUE;
        }
        LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        int id = HIWORD(DWORD(def)) == DC_HASDEFID ? LOWORD(DWORD(def)) : IDOK;
        pressbutton(dlg, GetDlgItem(dlg, id), id);
        return TRUE;
      }
      default:
        break;
    }
  }
  // WM_SYSCHAR, a letter typed with Alt, is tried as a mnemonic even in a control that wants
  // characters. A plain letter is tried only where the control does not take text.
  if ((m->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) || m->message == WM_SYSCHAR) {
    if (domnemonic(dlg, char(m->wParam))) return TRUE;
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}

// ---- dialog items ----

HWND GetDlgItem(HWND dlg, int id) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wp, lp) : 0;
}

void SetDlgItemText(HWND dlg, int id, const char* text) {
  if (HWND c = GetDlgItem(dlg, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND dlg, int id, char* buf, int size) {
  // Emptied first, so a missing item leaves an empty string and not the buffer's old contents.
  if (buf && size > 0) buf[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? GetWindowText(c, buf, size) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL signedvalue) {
  char buf[16];
  if (signedvalue)
    std::snprintf(buf, sizeof buf, "%d", int(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL signedvalue) {
  // Set to FALSE at the start, so the early returns report failure; a returned 0 is a real zero
  // only when *ok is TRUE.
  if (ok) *ok = FALSE;
  char buf[40];
  if (!GetDlgItem(dlg, id)) return 0;
  GetDlgItemText(dlg, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (signedvalue && *p == '-') neg = true, ++p;
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + unsigned(*p++ - '0');
    // Tested after each digit, so v cannot grow past 64 bits however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ') ++p;
  // Anything but spaces after the digits refuses the whole text: "12 " is 12, but "12a" is no
  // number.
  if (*p) return 0;
  // A negative number may be one larger in size: -2147483648 is accepted, 2147483648 is not.
  if (signedvalue && v > (neg ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (ok) *ok = TRUE;
  // Negative values come back as their 32-bit pattern, which the caller casts to int: -5 gives
  // 0xFFFFFFFB.
  return neg ? UINT(-static_cast<long long>(v)) : UINT(v);
}

void CheckDlgButton(HWND dlg, int id, UINT check) { SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dlg, int id) { return UINT(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0)); }

void CheckRadioButton(HWND dlg, int first, int last, int check) {
  // Relies on the group's ids being consecutive; a check outside first..last clears them all.
  for (int id = first; id <= last; ++id) CheckDlgButton(dlg, id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace win
