// Windows: the live-window registry, classes, creation and destruction, links, longs,
// show and enable state, activation and focus, text, geometry and invalidation.
#include "win16/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/menu.h"
#include "win16/wndobj.h"

namespace win {

namespace {

// The registries live for the whole run (never destroyed, so nothing they hold is lost at exit).
std::vector<WndClass*>& classes = *new std::vector<WndClass*>;
// Holds each window from CreateWindowEx until sendncdestroy removes it. Handles are plain Window
// pointers, so membership here is what makes a handle valid; wndp tests it.
std::unordered_set<Window*>& live = *new std::unordered_set<Window*>;
std::vector<Window*>& tops = *new std::vector<Window*>;  // the top of the z-order first
Window* focuswnd = nullptr;
Window* activewnd = nullptr;
Window* capturewnd = nullptr;
// Shared by RegisterClass and addbuiltin, so application and built-in classes never get the same
// atom until the counter wraps.
ATOM nextatom = 0xC000;
int cascade = 0;  // default positions of new top-level windows

// A linear search that ignores case. Both ways of adding a class call it first, so a name is in
// the list at most once.
WndClass* findclass(const char* name) {
  if (!name) return nullptr;
  for (WndClass* c : classes)
    if (lstrcmpi(c->name.c_str(), name) == 0) return c;
  return nullptr;
}

// The list that holds w, front of the z-order first. New children go to the back and new top-level
// windows to the front; hit testing and GetWindow read the same order.
std::vector<Window*>& siblings(Window* w) { return w->parent ? w->parent->children : tops; }

// Must run while w->parent still names the old parent, because siblings picks the list from it.
void unlink(Window* w) {
  auto& v = siblings(w);
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// A window counts as its own descendant here. Only parent links are followed, so an owned window
// is not a descendant of its owner.
bool isdescendant(const Window* anc, const Window* w) {
  for (; w; w = w->parent)
    if (w == anc) return true;
  return false;
}

// The next window to activate when `gone` stops being active: its owner, else the topmost
// other visible top-level window.
Window* nextactive(Window* gone) {
  // The owner is looked up with wndp before its fields are read, as the pointer alone does not
  // show that the window still exists.
  if (gone->owner && wndp(gone->owner) && (gone->owner->style & WS_VISIBLE) && !gone->owner->destroying)
    return gone->owner;
  for (Window* t : tops)
    if (t != gone && (t->style & WS_VISIBLE) && !(t->style & WS_MINIMIZE) && !t->destroying && !isdescendant(gone, t))
      return t;
  return nullptr;
}

// Sends WM_MOVE and then WM_SIZE. The position is that of the client area, not of the frame: a
// window at 100,100 with a thick frame and a caption but no menu has insets 4 and 23, so WM_MOVE
// carries 104,123.
void sendsize(Window* w) {
  HWND h = w;
  QSize cs = clientsize(w);
  UINT kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  QPoint co = clientorigin(w);
  POINT p{w->rc.left + co.x(), w->rc.top + co.y()};
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
  // The WM_MOVE handler may have destroyed the window, so the handle is tested before w is used
  // again.
  if (!wndp(h)) return;
  // Minimizing leaves rc as it was, so the zero size has to be put in here.
  if (kind == SIZE_MINIMIZED) cs = QSize(0, 0);
  SendMessage(h, WM_SIZE, kind, MAKELPARAM(cs.width(), cs.height()));
}

// Replaces the update region with the whole client area, here and in all descendants. The erase
// flag is only ever turned on: a call without erase leaves an earlier request for erasing in
// place.
void invalidateall(Window* w, bool erase) {
  QSize cs = clientsize(w);
  w->upd = QRegion(0, 0, cs.width(), cs.height());
  if (erase) w->erase = true;
  w->ncdirty = true;
  for (Window* c : w->children) invalidateall(c, erase);
}

// Destruction, first pass: WM_DESTROY, the window before its children.
void senddestroy(Window* w) {
  HWND h = w;
  // Set before the message goes out, so that a handler calling DestroyWindow again gets FALSE, and
  // nextactive and FindWindow pass this window over.
  w->destroying = true;
  SendMessage(h, WM_DESTROY, 0, 0);
  if (!wndp(h)) return;
  // A copy, because a WM_DESTROY handler can add, remove or reorder children. Each entry is
  // checked with wndp before it is used.
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (wndp(c) && !c->destroying) senddestroy(c);
}

// Second pass: WM_NCDESTROY, the children before their window; then the object goes.
void sendncdestroy(Window* w) {
  HWND h = w;
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (wndp(c)) sendncdestroy(c);
  if (!wndp(h)) return;
  SendMessage(h, WM_NCDESTROY, 0, 0);
  if (!wndp(h)) return;
  // Children a WM_NCDESTROY handler made in the meantime go with it.
  std::vector<Window*> late = w->children;
  // These did not go through the first pass with their parent, so they get WM_NCDESTROY only. The
  // flag makes DestroyWindow refuse them meanwhile.
  for (Window* c : late)
    if (wndp(c)) {
      c->destroying = true;
      sendncdestroy(c);
    }
  // From here to the delete no window procedure is called by this function itself. The global
  // pointers, the sibling list and the live set must all let go of w before its memory is freed.
  if (focuswnd == w) focuswnd = nullptr;
  if (activewnd == w) activewnd = nullptr;
  if (capturewnd == w) capturewnd = nullptr;
  dropmenus(w);
  mdiforget(w);
  unlink(w);
  live.erase(w);
  dropwindow(w);
  if (w->widget) {
    QWidget* wd = w->widget;
    // The widget outlives the window: deleteLater keeps it until the event loop runs, since this
    // may be happening inside one of its own events. The property is cleared first so that the
    // widget no longer refers to the window.
    wd->setProperty("kdwnd", QVariant());
    wd->hide();
    wd->deleteLater();
  }
  delete w->dlg;
  delete w->ctl;
  w->sig = 0;
  delete w;
}

void syncqtenabled(Window* w) {
  // Only Qt controls grey themselves; a disabled window of ours just refuses input.
  if (isqtcontrol(w) && w->widget) w->widget->setEnabled(!(w->style & WS_DISABLED));
}

}  // namespace

// ---- registry and geometry helpers ----

bool offscreen() {
  // The answer is fixed by the first call, which therefore has to come after the Qt application
  // has been created.
  static const bool off = QGuiApplication::platformName() == "offscreen";
  return off;
}

// Turns a handle into a window, or null for a null or dead one. Only the pointer value is looked
// up and nothing is read through it, so a handle to a deleted window can be passed. Any
// SendMessage may destroy windows, which is why callers repeat this test after sending.
Window* wndp(HWND h) {
  if (!h) return nullptr;
  auto it = live.find(h);
  return it == live.end() ? nullptr : *it;
}

// This is the list itself, not a copy. A caller that runs window procedures while walking it needs
// its own copy, because activation reorders the list and destruction shortens it.
const std::vector<Window*>& toplevels() { return tops; }

// SetWindowLong can clear WS_CHILD while the parent link stays, and such a window counts as
// top-level here. ShowWindow and BringWindowToTop test the parent link as well.
bool istoplevel(const Window* w) { return !(w->style & WS_CHILD) || !w->parent; }

// Climbs parents, not owners, so an owned popup is its own top-level window. Null gives null,
// which SetActiveWindow relies on for dead handles.
Window* toplevel(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// One disabled ancestor is enough to refuse input, even when the window's own bit is clear.
// IsWindowEnabled looks at the window's own bit alone.
bool inputallowed(const Window* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

bool isqtcontrol(const Window* w) { return w->cls->ctl && w->cls->ctl->mkwidget; }

// Works out how far the client area lies inside the window rectangle on each side. It depends on
// styles alone, so maxrect can ask about a style the window does not have. Exactly one frame width
// is chosen, the thick frame taking precedence.
NcInsets ncinsetsof(DWORD style, DWORD exstyle, bool menu, bool qtcontrol) {
  NcInsets n;
  if (qtcontrol) return n;  // Qt controls draw their own frames
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((exstyle & WS_EX_DLGMODALFRAME) || ((style & WS_CAPTION) == WS_DLGFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  n.left = n.right = n.top = n.bottom = frame;
  // WS_CAPTION is two bits, the border and the dialog frame, so both must be set. The caption
  // shares one pixel row with the frame: a thick frame gives 4 + 20 - 1 = 23 at the top, a plain
  // border 1 + 20 - 1 = 20.
  if ((style & WS_CAPTION) == WS_CAPTION) n.top += GetSystemMetrics(SM_CYCAPTION) - 1;
  if (menu) n.top += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) n.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) n.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return n;
}

NcInsets ncinsets(const Window* w) {
  return ncinsetsof(w->style, w->exstyle, w->menu && istoplevel(w), isqtcontrol(w));
}

// The rectangle of a maximized child, in its parent's client coordinates; the window must have a
// parent. In a 600 by 400 client area a child with a thick frame and a caption gets
// -4,-23,604,404, so its own client area covers 0,0 to 600,400 exactly.
RECT maxrect(const Window* w) {
  // The frame and the caption lie outside the parent's client area, the scroll bars inside.
  NcInsets n = ncinsetsof(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exstyle, w->menu && istoplevel(w), isqtcontrol(w));
  QSize pc = clientsize(w->parent);
  return RECT{-n.left, -n.top, pc.width() + n.right, pc.height() + n.bottom};
}

// To be called after something that alters the insets, such as the menu or the scroll bars. The
// outer rectangle stays, while the client area moves or changes size inside it.
void framechanged(Window* w) {
  HWND h = w;
  w->ncdirty = true;
  invalidateall(w, true);
  syncwidget(w);
  // A child's widget is placed relative to the parent's whole widget, frame included, so it has to
  // move when the parent's client origin moves.
  for (Window* c : w->children) syncwidget(c);
  sendsize(w);
  if (wndp(h)) markdirty(w);
}

QPoint clientorigin(const Window* w) {
  NcInsets n = ncinsets(w);
  return QPoint(n.left, n.top);
}

// Derived from rc and the styles at each call, never stored. A window smaller than its own frame
// gives 0, not a negative size.
QSize clientsize(const Window* w) {
  NcInsets n = ncinsets(w);
  int cx = w->rc.right - w->rc.left - n.left - n.right;
  int cy = w->rc.bottom - w->rc.top - n.top - n.bottom;
  return QSize(std::max(cx, 0), std::max(cy, 0));
}

// Gives the window a backing image of its full size, frame included, and keeps the old picture at
// the top left. It does nothing when the size is unchanged.
void syncimage(Window* w) {
  // At least one pixel each way, because a QImage of zero width or height is a null image that
  // cannot be drawn on.
  int cx = std::max(w->rc.right - w->rc.left, 1), cy = std::max(w->rc.bottom - w->rc.top, 1);
  if (w->img.width() == cx && w->img.height() == cy) return;
  bool transparent = w->exstyle & WS_EX_TRANSPARENT;
  QImage img(cx, cy, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  img.fill(transparent ? QColor(Qt::transparent) : qcolor(GetSysColor(COLOR_WINDOW)));
  if (!w->img.isNull()) {
    // Both formats use four bytes a pixel, hence the factor. Going from 100 by 50 to 120 by 40
    // copies 40 rows of 400 bytes; the 20 new columns keep the fill colour.
    for (int y = 0; y < std::min(cy, w->img.height()); ++y)
      std::memcpy(img.scanLine(y), w->img.constScanLine(y), 4 * std::min(cx, w->img.width()));
  }
  w->img = img;
  w->ncdirty = true;
}

// Carries rc and the show state over to the Qt widget. Code that changes either of them calls this
// afterwards, or the screen falls behind the window's own data.
void syncwidget(Window* w) {
  if (!w->widget || w->embedded) return;
  QRect r(w->rc.left, w->rc.top, w->rc.right - w->rc.left, w->rc.bottom - w->rc.top);
  // A child's rc is relative to the parent's client area, but Qt measures from the corner of the
  // parent's widget, which includes the frame.
  if (!istoplevel(w)) r.translate(clientorigin(w->parent));
  if (w->widget->geometry() != r) w->widget->setGeometry(r);
  // A minimized window keeps WS_VISIBLE, so the widget has to be hidden on account of the other
  // bit.
  w->widget->setVisible((w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE));
  syncscrollbars(w);
  markdirty(w);
}

// ---- classes ----

ATOM RegisterClass(const WNDCLASS* wc) {
  // Returns 0 for a missing name or procedure and for a name already taken, whatever its case.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || findclass(wc->lpszClassName)) return 0;
  registerbuiltins();
  auto* c = new WndClass;
  c->name = wc->lpszClassName;
  c->wc = *wc;
  // The copied structure still points at the caller's string, which may not last. It is pointed at
  // the class's own copy, which lives as long as the class.
  c->wc.lpszClassName = c->name.c_str();
  c->extra.assign(std::max(wc->cbClsExtra, 0), 0);
  c->atom = nextatom++;
  classes.push_back(c);
  return c->atom;
}

// Returns the existing class when the name is already there, so repeated calls add nothing.
// CS_GLOBALCLASS is added to the style and makes UnregisterClass refuse the class.
WndClass* addbuiltin(const char* name, WNDPROC proc, int extra, UINT style, const CtlKind* ctl, HCURSOR cursor,
                     HBRUSH background) {
  if (WndClass* c = findclass(name)) return c;
  auto* c = new WndClass;
  c->name = name;
  c->wc.style = style | CS_GLOBALCLASS;
  c->wc.lpfnWndProc = proc;
  c->wc.cbWndExtra = extra;
  c->wc.hCursor = cursor;
  c->wc.hbrBackground = background;
  c->wc.lpszClassName = c->name.c_str();
  c->ctl = ctl;
  c->atom = nextatom++;
  classes.push_back(c);
  return c;
}

BOOL UnregisterClass(const char* name, HINSTANCE) {
  WndClass* c = findclass(name);
  if (!c || (c->wc.style & CS_GLOBALCLASS)) return FALSE;
  // Windows keep a plain pointer to their class, so the class can only be deleted once no live
  // window uses it.
  for (Window* w : live)
    if (w->cls == c) return FALSE;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  delete c;
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* name, WNDCLASS* out) {
  registerbuiltins();
  WndClass* c = findclass(name);
  if (!c) return FALSE;
  // The name pointer in the copy refers to the class's own string and is good only until the class
  // is unregistered.
  if (out) *out = c->wc;
  return TRUE;
}

int GetClassName(HWND h, char* buf, int size) {
  Window* w = wndp(h);
  if (!w || !buf || size <= 0) return 0;
  // Room is kept for the closing zero: "Button" in a buffer of 4 becomes "But" and returns 3.
  int n = std::min<int>(w->cls->name.size(), size - 1);
  std::memcpy(buf, w->cls->name.data(), n);
  buf[n] = 0;
  return n;
}

// ---- creation and destruction ----

HWND CreateWindow(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                  HINSTANCE inst, void* param) {
  return CreateWindowEx(0, cls, text, style, x, y, cx, cy, parent, menu, inst, param);
}

// Builds the object, links it in, makes its image and widget, and only then sends messages:
// WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE, a notice to the parent, and last the showing. Any
// handler may destroy the window, so the handle is tested after each step. An unknown class, a
// dead parent or a child without a parent gives null before anything is made.
HWND CreateWindowEx(DWORD exstyle, const char* clsname, const char* text, DWORD style, int x, int y, int cx, int cy,
                    HWND parenth, HMENU menu, HINSTANCE inst, void* param) {
  registerbuiltins();
  qtstart();
  WndClass* cls = findclass(clsname);
  if (!cls) return nullptr;
  Window* parent = wndp(parenth);
  if (parenth && !parent) return nullptr;
  bool child = style & WS_CHILD;
  if (child && !parent) return nullptr;

  auto* w = new Window;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->inst = inst ? inst : cls->wc.hInstance;
  // The visible bit is held back so that ShowWindow at the end finds a hidden window and goes
  // through the whole showing. The creation messages still see the requested style in the
  // CREATESTRUCT.
  w->style = style & ~WS_VISIBLE;
  w->exstyle = exstyle;
  w->extra.assign(std::max(cls->wc.cbWndExtra, 0), 0);
  if (child) {
    w->parent = parent;
    // For a child the menu argument carries its control number, not a menu.
    w->id = UINT(reinterpret_cast<uintptr_t>(menu));
    // Only x and cx are tested for the default value; each then sets its partner too.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  } else {
    // A child passed as parent is replaced by its top-level window, so an owner is itself a window
    // without a parent.
    w->owner = parent ? toplevel(parent) : nullptr;
    w->menu = menu;
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    if (x == CW_USEDEFAULT) {
      // Positions run 10, 30, 50 and so on up to 150, and the ninth window starts again at 10.
      x = y = 10 + 20 * (cascade++ % 8);
    }
    if (cx == CW_USEDEFAULT) {
      cx = sx * 3 / 4;
      cy = sy * 3 / 4;
    }
  }
  w->rc = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->restore = w->rc;
  if (child)
    parent->children.push_back(w);
  else
    tops.insert(tops.begin(), w);
  // The handle becomes valid here, before the first message, since the procedure is given it and
  // will call functions that look it up.
  live.insert(w);
  syncimage(w);
  w->widget = mkwidget(w);
  syncwidget(w);
  HWND h = w;

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = w->inst;
  cs.hMenu = menu;
  cs.hwndParent = parenth;
  cs.x = x, cs.y = y, cs.cx = cx, cs.cy = cy;
  cs.style = style;
  cs.lpszName = text;
  cs.lpszClass = clsname;
  cs.dwExStyle = exstyle;
  // A zero answer here, or -1 from WM_CREATE below, cancels the creation. DestroyWindow then does
  // the usual teardown, and simply returns FALSE when the handler has already destroyed the
  // window.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !wndp(h)) {
    DestroyWindow(h);
    return nullptr;
  }
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !wndp(h)) {
    DestroyWindow(h);
    return nullptr;
  }
  sendsize(w);
  if (!wndp(h)) return nullptr;
  if (child && !(exstyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(h));
  if (wndp(h) && (style & WS_VISIBLE))
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  return wndp(h) ? h : nullptr;
}

// Order: owned windows, hiding and handing on activation, the notice to the parent, focus and
// capture, then the two destruction passes. Each step can run foreign handlers that destroy this
// very window, hence the repeated tests; if that happened the result is still TRUE.
BOOL DestroyWindow(HWND h) {
  Window* w = wndp(h);
  if (!w || w->destroying) return FALSE;
  // Owned windows go first.
  std::vector<Window*> owned;
  // Collected first, because destroying a window takes it out of the list being walked.
  for (Window* t : tops)
    if (t->owner == w) owned.push_back(t);
  for (Window* t : owned)
    if (wndp(t)) DestroyWindow(t);
  if (!wndp(h)) return TRUE;
  if (w->style & WS_VISIBLE) {
    // The bit is cleared before another window is activated, so handlers running then already see
    // this one as hidden.
    w->style &= ~WS_VISIBLE;
    if (w->widget) w->widget->hide();
    if (activewnd == w) {
      if (Window* n = nextactive(w))
        SetActiveWindow(n);
      else
        activewnd = nullptr;
    }
  }
  if (!wndp(h)) return TRUE;
  if (w->parent && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(h));
  // The parent's handler may have destroyed the window or started to; going on would send the
  // destruction messages twice.
  if (!wndp(h) || w->destroying) return TRUE;
  if (focuswnd && isdescendant(w, focuswnd)) {
    HWND f = focuswnd;
    // Cleared before WM_KILLFOCUS, so a handler that asks GetFocus does not get the window that is
    // losing it.
    focuswnd = nullptr;
    SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  if (capturewnd && isdescendant(w, capturewnd)) capturewnd = nullptr;
  if (!wndp(h)) return TRUE;
  senddestroy(w);
  if (wndp(h)) sendncdestroy(w);
  return TRUE;
}

BOOL IsWindow(HWND h) { return wndp(h) != nullptr; }

// Calls the given procedure directly, not the window's current one. A procedure installed through
// SetWindowLongPtr can thus pass messages on to the one it replaced without reaching itself again.
LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc || !wndp(h)) return 0;
  return proc(h, msg, wp, lp);
}

// ---- the default procedure ----

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
      // The window gets its first text here. A procedure that answers WM_NCCREATE without passing
      // it on leaves the text empty.
      w->text = cs && cs->lpszName ? cs->lpszName : "";
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      w->ncdirty = true;
      markdirty(w);
      return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lp);
      int size = int(wp);
      if (!buf || size <= 0) return 0;
      int n = std::min<int>(w->text.size(), size - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_KDMENU:
    case WM_SYSCHAR:
      return menumsg(h, msg, wp, lp);
    case WM_KDRAISE:
      // Another start of the program found this window: it comes to the front.
      if (w->style & WS_MINIMIZE) ShowWindow(h, SW_RESTORE);
      if (wndp(h)) BringWindowToTop(h);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before comparing.
      switch (wp & 0xFFF0) {
        case SC_KEYMENU:
          return menumsg(h, msg, wp, lp);
        case SC_CLOSE:
          // Goes through WM_CLOSE so that the window's procedure can ask or refuse; only the
          // default handling of that message destroys.
          SendMessage(h, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(h, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(h, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(h, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lp tells that Alt is down. Alt+F4 is posted, so the closing starts after this
      // key message has returned; F10 opens the menu only without Alt.
      if (wp == VK_F4 && (lp & (1 << 29))) {
        if (Window* t = toplevel(w); t && (t->style & WS_SYSMENU)) PostMessage(t, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wp == VK_F10 && !(lp & (1 << 29))) {
        if (Window* t = toplevel(w)) SendMessage(t, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls->wc.hbrBackground;
      // Zero tells the sender that the background was not erased, which is the case for a class
      // without a brush.
      if (!br) return 0;
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, br);
      return 1;
    }
    case WM_CTLCOLOR: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_ACTIVATE:
      // The high word is nonzero when the window is minimized; SetActiveWindow fills it in. Such a
      // window does not take the focus.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(h);
      return 0;
    case WM_NCACTIVATE:
      w->ncdirty = true;
      markdirty(w);
      return TRUE;
    case WM_SETCURSOR:
      // The parent is asked first, and its default handling asks its own parent, so the outermost
      // window has the first say. TRUE from any of them keeps this window's cursor from being set.
      if (w->parent && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      // Hit codes can be negative, so the low word is read as a signed value.
      if (int16_t(LOWORD(lp)) == HTCLIENT && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_KDFOCUS:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_KDACTIVATE:
      // Acts only if Qt still regards this widget as active when the message is handled, and not
      // if the window is active already.
      if (w->widget && QApplication::activeWindow() == w->widget && activewnd != w) SetActiveWindow(h);
      return 0;
    case WM_KDSCROLL:
      SendMessage(h, lp == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wp, 0);
      return 0;
    case WM_KDRESIZED: {
      if (!w->widget || !istoplevel(w)) return 0;
      QRect g = w->widget->geometry();
      // The widget has this geometry already, so syncwidget finds nothing to set and the change
      // does not bounce back to Qt.
      SetWindowPos(h, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return 0;
  }
}

// ---- longs and words ----

namespace {
// A value of T in the class's extra bytes at a byte offset: read as 0 and written nowhere
// outside them.
bool inextra(const Window* w, int index, size_t size) { return index >= 0 && size_t(index) + size <= w->extra.size(); }
template <class T>
T getextra(const Window* w, int index) {
  T v = 0;
  // Copied bytewise because the offset need not be aligned for T. With 4 extra bytes a LONG at
  // offset 0 fits, since 0 + 4 <= 4; at offset 2 it does not and reads as 0.
  if (inextra(w, index, sizeof v)) std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}
template <class T>
void putextra(Window* w, int index, T value) {
  if (inextra(w, index, sizeof value)) std::memcpy(w->extra.data() + index, &value, sizeof value);
}
}  // namespace

LONG GetWindowLong(HWND h, int index) {
  Window* w = wndp(h);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return LONG(w->style);
    case GWL_EXSTYLE:
      return LONG(w->exstyle);
    default:
      break;
  }
  // Negative indexes not handled above end here too and read as 0, as inextra refuses them.
  return getextra<LONG>(w, index);
}

LONG SetWindowLong(HWND h, int index, LONG value) {
  Window* w = wndp(h);
  if (!w) return 0;
  LONG old = GetWindowLong(h, index);
  switch (index) {
    case GWL_STYLE: {
      // The visible bit stays what ShowWindow made it.
      w->style = (DWORD(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      w->ncdirty = true;
      syncqtenabled(w);
      syncimage(w);
      markdirty(w);
      return old;
    }
    case GWL_EXSTYLE:
      w->exstyle = DWORD(value);
      return old;
    default:
      break;
  }
  putextra(w, index, value);
  return old;
}

WORD GetWindowWord(HWND h, int index) {
  Window* w = wndp(h);
  if (!w) return 0;
  if (index == GWW_ID) return WORD(w->id);
  return getextra<WORD>(w, index);
}

WORD SetWindowWord(HWND h, int index, WORD value) {
  Window* w = wndp(h);
  if (!w) return 0;
  WORD old = GetWindowWord(h, index);
  if (index == GWW_ID) {
    w->id = value;
    return old;
  }
  putextra(w, index, value);
  return old;
}

intptr_t GetWindowLongPtr(HWND h, int index) {
  Window* w = wndp(h);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<intptr_t>(w->proc);
    case GWW_HINSTANCE:
      return reinterpret_cast<intptr_t>(w->inst);
    case GWW_HWNDPARENT:
      // The parent for a child, the owner for a top-level window; GetParent answers the same way.
      return reinterpret_cast<intptr_t>(w->parent ? w->parent : w->owner);
    case GWW_ID:
      return intptr_t(w->id);
    case GWL_STYLE:
      return intptr_t(w->style);
    case GWL_EXSTYLE:
      return intptr_t(w->exstyle);
    default:
      break;
  }
  // A pointer takes eight extra bytes on a 64-bit platform, so a class that reserved only four has
  // no room for one.
  return getextra<intptr_t>(w, index);
}

intptr_t SetWindowLongPtr(HWND h, int index, intptr_t value) {
  Window* w = wndp(h);
  if (!w) return 0;
  intptr_t old = GetWindowLongPtr(h, index);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is ignored, so the window keeps one that can be called. The old one is
      // returned for the new procedure to pass messages on to.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWW_ID:
      w->id = UINT(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      // Passed on so that the rule about the visible bit holds here too.
      SetWindowLong(h, index, LONG(value));
      return old;
    default:
      break;
  }
  putextra(w, index, value);
  return old;
}

WORD GetClassWord(HWND h, int index) {
  Window* w = wndp(h);
  if (!w) return 0;
  return index == GCW_STYLE ? WORD(w->cls->wc.style) : WORD(GetClassLongPtr(h, index));
}

intptr_t GetClassLongPtr(HWND h, int index) {
  Window* w = wndp(h);
  if (!w) return 0;
  const WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCW_HBRBACKGROUND:
      return reinterpret_cast<intptr_t>(wc.hbrBackground);
    case GCW_HCURSOR:
      return reinterpret_cast<intptr_t>(wc.hCursor);
    case GCW_HICON:
      return reinterpret_cast<intptr_t>(wc.hIcon);
    case GCW_STYLE:
      return intptr_t(wc.style);
    default:
      return 0;
  }
}

// Changes the class, and with it every window of that class. DefWindowProc reads the brush and the
// cursor from there each time; nothing is redrawn by this call.
intptr_t SetClassLongPtr(HWND h, int index, intptr_t value) {
  Window* w = wndp(h);
  if (!w) return 0;
  intptr_t old = GetClassLongPtr(h, index);
  WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCW_HBRBACKGROUND:
      wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
      break;
    case GCW_HCURSOR:
      wc.hCursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCW_HICON:
      wc.hIcon = reinterpret_cast<HICON>(value);
      break;
    case GCW_STYLE:
      wc.style = UINT(value);
      break;
    default:
      break;
  }
  return old;
}

// ---- links ----

HWND GetParent(HWND h) {
  Window* w = wndp(h);
  if (!w) return nullptr;
  return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND parenth) {
  Window* w = wndp(h);
  Window* p = wndp(parenth);
  // Only a window that already has a parent can be moved. The last test refuses the window itself
  // and anything below it, since that would close the parent links into a loop and the climbs
  // along them would never end.
  if (!w || !p || !w->parent || isdescendant(w, p)) return nullptr;
  Window* old = w->parent;
  unlink(w);
  w->parent = p;
  p->children.push_back(w);
  if (w->widget && p->widget) {
    // Qt hides a widget when its parent changes; syncwidget below places it and shows it again.
    w->widget->setParent(p->widget);
  }
  syncwidget(w);
  return old;
}

HWND GetWindow(HWND h, UINT rel) {
  Window* w = wndp(h);
  if (!w) return nullptr;
  if (rel == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (rel == GW_OWNER) return w->owner;
  // Next means one step towards the back, previous one step towards the front. Top-level windows
  // are each other's siblings.
  auto& v = siblings(w);
  auto it = std::find(v.begin(), v.end(), w);
  if (it == v.end()) return nullptr;
  switch (rel) {
    case GW_HWNDFIRST:
      return v.front();
    case GW_HWNDLAST:
      return v.back();
    case GW_HWNDNEXT:
      return it + 1 == v.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == v.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

BOOL IsChild(HWND parenth, HWND h) {
  Window* p = wndp(parenth);
  Window* w = wndp(h);
  if (!p || !w || p == w) return FALSE;
  return isdescendant(p, w);
}

HWND GetTopWindow(HWND h) {
  if (!h) return tops.empty() ? nullptr : tops.front();
  return GetWindow(h, GW_CHILD);
}

// Intentionally null: there is no desktop window; top-level windows have no parent.
HWND GetDesktopWindow() { return nullptr; }

// Searches from the front. A null argument matches anything; the class is compared without case,
// the text exactly. The stored text is read directly, so no WM_GETTEXT is sent.
HWND FindWindow(const char* cls, const char* text) {
  for (Window* t : tops) {
    if (t->destroying) continue;
    if (cls && lstrcmpi(t->cls->name.c_str(), cls) != 0) continue;
    if (text && t->text != text) continue;
    return t;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  Window* w = wndp(h);
  return w && w->parent ? int(w->id) : 0;
}

namespace {
// Visits each child before its own children, working on a copy of the list because the callback
// may destroy or reorder windows. A false answer travels up through all levels and ends the whole
// walk.
bool enumtree(Window* w, WNDENUMPROC proc, LPARAM lp) {
  std::vector<Window*> kids = w->children;
  for (Window* c : kids) {
    if (!wndp(c)) continue;
    if (!proc(c, lp)) return false;
    if (wndp(c) && !enumtree(c, proc, lp)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parenth, WNDENUMPROC proc, LPARAM lp) {
  Window* p = wndp(parenth);
  if (!p || !proc) return FALSE;
  return enumtree(p, proc, lp);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  // A copy, since the callback may activate a window, which reorders the list, or destroy one.
  std::vector<Window*> v = tops;
  for (Window* t : v)
    if (wndp(t) && !proc(t, lp)) return FALSE;
  return TRUE;
}

// ---- show and enable ----

BOOL ShowWindow(HWND h, int cmd) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  bool was = w->style & WS_VISIBLE;
  bool top = istoplevel(w) && !w->parent;
  if (cmd == SW_HIDE) {
    if (!was) return FALSE;
    // The window is told while it still counts as visible; the bit goes afterwards.
    SendMessage(h, WM_SHOWWINDOW, FALSE, 0);
    if (!wndp(h)) return TRUE;
    w->style &= ~WS_VISIBLE;
    syncwidget(w);
    // A hidden child must not keep the focus, so it passes to the parent. For a top-level window
    // the activation of the next one deals with it.
    if (focuswnd && isdescendant(w, focuswnd) && !top) SetFocus(w->parent);
    if (activewnd == w) {
      if (Window* n = nextactive(w))
        SetActiveWindow(n);
      else
        activewnd = nullptr;
    }
    return TRUE;
  }
  bool activate =
      top && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  bool sized = false;
  // Stores rc only while the window is in its normal state. Going from maximized to minimized
  // therefore keeps the normal rectangle for a later restore.
  auto remember = [&] {
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restore = w->rc;
  };
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!(w->style & WS_MINIMIZE)) {
        remember();
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        sized = true;
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (!(w->style & WS_MAXIMIZE)) {
        remember();
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        if (top) {
          NcInsets n = ncinsets(w);
          int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
          int f = n.left;  // the frame lies just outside the screen
          // On a 1024 by 768 screen with a frame of 4 this is -4,-4,1028,772.
          w->rc = RECT{-f, -f, sx + f, sy + f};
        } else {
          w->rc = maxrect(w);
        }
        sized = true;
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        w->rc = w->restore;
        sized = true;
      }
      break;
    default:
      break;
  }
  if (!was) {
    SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
    if (!wndp(h)) return FALSE;
    w->style |= WS_VISIBLE;
    invalidateall(w, true);
  }
  // The image gets its new size before the widget is synced and before sendsize, so a handler that
  // draws on WM_SIZE finds both ready.
  if (sized) {
    syncimage(w);
    invalidateall(w, true);
  }
  syncwidget(w);
  if (sized) {
    sendsize(w);
    if (!wndp(h)) return was;
  }
  if (activate && wndp(h))
    SetActiveWindow(h);
  else if (wndp(h) && cmd == SW_MINIMIZE && activewnd == w) {
    // Minimizing passes the activation on. If there is no other candidate, this window stays the
    // active one.
    if (Window* n = nextactive(w)) SetActiveWindow(n);
  }
  return was;
}

// A window counts as visible only if all its parents are too, whatever its own bit says.
BOOL IsWindowVisible(HWND h) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND h) {
  Window* w = wndp(h);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND h) {
  Window* w = wndp(h);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before. When nothing changes it returns at once, without
// sending WM_ENABLE.
BOOL EnableWindow(HWND h, BOOL enable) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  bool wasdisabled = w->style & WS_DISABLED;
  if (bool(enable) == !wasdisabled) return wasdisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window cannot have the focus; a child of it keeps it (and takes no input
    // until the window is enabled again), so that the focus is where it was afterwards.
    if (focuswnd == w) SetFocus(nullptr);
    if (capturewnd && isdescendant(w, capturewnd)) capturewnd = nullptr;
  }
  syncqtenabled(w);
  if (wndp(h)) SendMessage(h, WM_ENABLE, enable, 0);
  if (wndp(h)) InvalidateRect(h, nullptr, TRUE);
  return wasdisabled;
}

BOOL IsWindowEnabled(HWND h) {
  Window* w = wndp(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- activation and focus ----

HWND SetActiveWindow(HWND h) {
  // A child's handle activates the top-level window that contains it.
  Window* w = toplevel(wndp(h));
  if (!w) return nullptr;
  Window* old = activewnd;
  if (w == old) return old;
  if (old) {
    if (focuswnd && isdescendant(old, focuswnd)) {
      HWND f = focuswnd;
      focuswnd = nullptr;
      SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    if (wndp(old)) SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (wndp(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w));
  }
  // The old window's handlers may have destroyed the one about to be activated; nothing has been
  // changed for it up to here.
  if (!wndp(w)) return wndp(old) ? old : nullptr;
  activewnd = w;
  tops.erase(std::remove(tops.begin(), tops.end(), w), tops.end());
  tops.insert(tops.begin(), w);
  if (w->widget) {
    if (!offscreen()) w->widget->raise();
    if (w->widget->isVisible()) w->widget->activateWindow();
  }
  SendMessage(w, WM_NCACTIVATE, TRUE, 0);
  // The high word tells the procedure that the window is minimized, which keeps DefWindowProc from
  // giving it the focus.
  if (wndp(w))
    SendMessage(w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, (w->style & WS_MINIMIZE) ? 1 : 0),
                reinterpret_cast<LPARAM>(wndp(old) ? old : nullptr));
  // A procedure that handled the activation itself still leaves the focus in the window
  // (a dialog then hands it on to its control).
  if (wndp(w) && activewnd == w && !(w->style & WS_MINIMIZE) && !(focuswnd && isdescendant(w, focuswnd))) SetFocus(w);
  return wndp(old) ? old : nullptr;
}

HWND GetActiveWindow() { return activewnd; }

BOOL BringWindowToTop(HWND h) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  // SetActiveWindow also returns null on success when no window was active before, so the result
  // is checked against activewnd as well.
  if (istoplevel(w) && !w->parent) return SetActiveWindow(h) || activewnd == w;
  auto& v = siblings(w);
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  v.insert(v.begin(), w);
  if (w->widget && !offscreen()) w->widget->raise();
  return TRUE;
}

// Moves the focus, activating the top-level window first if needed. Null takes the focus away from
// all windows. Returns the window that had it at the start, if it is still alive.
HWND SetFocus(HWND h) {
  Window* w = wndp(h);
  if (h && !w) return nullptr;
  Window* old = focuswnd;
  if (w == old) return old;
  if (w) {
    Window* top = toplevel(w);
    if (top != activewnd) {
      SetActiveWindow(top);
      if (!wndp(h)) return old;
    }
  }
  // Activation can move the focus itself, through WM_ACTIVATE, so the window to notify is read
  // again and not taken from old.
  Window* prev = focuswnd;
  if (prev == w) return wndp(old) ? old : nullptr;
  // Set before WM_KILLFOCUS, so the handler already sees the new owner in GetFocus and can still
  // move the focus elsewhere; the test after the message notices that.
  focuswnd = w;
  if (prev && wndp(prev)) SendMessage(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  if (focuswnd != w) return wndp(old) ? old : nullptr;  // the handler moved it again
  if (w) {
    // Every dialog above the window remembers it as its last focused control.
    for (Window* a = w->parent; a; a = a->parent)
      if (a->dlg) a->lastfocus = w;
    if (w->widget) w->widget->setFocus(Qt::OtherFocusReason);
    SendMessage(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(wndp(prev) ? prev : nullptr), 0);
  } else if (QWidget* f = QApplication::focusWidget()) {
    f->clearFocus();
  }
  return wndp(old) ? old : nullptr;
}

HWND GetFocus() { return focuswnd; }

HWND SetCapture(HWND h) {
  Window* old = capturewnd;
  // A null or dead handle ends the capture. The window that loses it gets no message.
  capturewnd = wndp(h);
  return old;
}

void ReleaseCapture() { capturewnd = nullptr; }

HWND GetCapture() { return capturewnd; }

// ---- text ----

void SetWindowText(HWND h, const char* text) {
  // Sent as a message, so the window's procedure can handle the text itself; DefWindowProc stores
  // it.
  if (wndp(h)) SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND h, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even for a dead handle or a procedure that
  // does not answer.
  buf[0] = 0;
  if (!wndp(h)) return 0;
  return int(SendMessage(h, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND h) { return wndp(h) ? int(SendMessage(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

// ---- geometry ----

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  RECT nr = w->rc;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges shift first, because the distance is taken from the old left and top: with
    // left 10, right 110 and x 30, right becomes 130.
    nr.right += x - nr.left, nr.bottom += y - nr.top;
    nr.left = x, nr.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::max(cx, 0);
    nr.bottom = nr.top + std::max(cy, 0);
  }
  bool moved = nr.left != w->rc.left || nr.top != w->rc.top;
  bool sized = (nr.right - nr.left) != (w->rc.right - w->rc.left) || (nr.bottom - nr.top) != (w->rc.bottom - w->rc.top);
  w->rc = nr;
  // Only a normal window's rectangle is remembered for restoring, the same rule as in ShowWindow.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restore = nr;
  if (sized) {
    syncimage(w);
    if (!(flags & SWP_NOREDRAW)) invalidateall(w, true);
  }
  if (!(flags & SWP_NOZORDER) && after == HWND_TOP) BringWindowToTop(h);
  syncwidget(w);
  if (moved || sized) sendsize(w);
  if (!wndp(h)) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void GetClientRect(HWND h, RECT* rc) {
  if (!rc) return;
  *rc = RECT{};
  Window* w = wndp(h);
  if (!w) return;
  QSize s = clientsize(w);
  rc->right = s.width(), rc->bottom = s.height();
}

void GetWindowRect(HWND h, RECT* rc) {
  if (!rc) return;
  *rc = RECT{};
  Window* w = wndp(h);
  if (!w) return;
  *rc = w->rc;
  // A child's rc is relative to its parent's client area, so the screen position of that area's
  // origin is added.
  if (w->parent) {
    POINT o{0, 0};
    ClientToScreen(w->parent, &o);
    OffsetRect(rc, o.x, o.y);
  }
}

// Adds the position and client origin of each window up to the top. For a frameless child at 10,20
// in a window at 100,100 with insets 4 and 23, the point 0,0 becomes 10,20 and then 114,143.
void ClientToScreen(HWND h, POINT* pt) {
  Window* w = wndp(h);
  if (!w || !pt) return;
  for (; w; w = w->parent) {
    QPoint co = clientorigin(w);
    pt->x += w->rc.left + co.x();
    pt->y += w->rc.top + co.y();
  }
}

void ScreenToClient(HWND h, POINT* pt) {
  if (!pt || !wndp(h)) return;
  POINT o{0, 0};
  ClientToScreen(h, &o);
  pt->x -= o.x, pt->y -= o.y;
}

namespace {
// Takes the first visible child from the front that contains the point and goes on inside it,
// without trying the siblings behind. Right and bottom edges lie outside. A point on a child's
// frame becomes negative or too large in its client coordinates and normally ends at that child.
Window* hittest(Window* w, POINT pt) {  // pt in w's client coordinates
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (pt.x >= c->rc.left && pt.x < c->rc.right && pt.y >= c->rc.top && pt.y < c->rc.bottom) {
      QPoint co = clientorigin(c);
      return hittest(c, POINT{pt.x - c->rc.left - co.x(), pt.y - c->rc.top - co.y()});
    }
  }
  return w;
}
}  // namespace

HWND WindowFromPoint(POINT pt) {
  for (Window* t : tops) {
    if (!(t->style & WS_VISIBLE) || (t->style & WS_MINIMIZE)) continue;
    if (pt.x >= t->rc.left && pt.x < t->rc.right && pt.y >= t->rc.top && pt.y < t->rc.bottom) {
      QPoint co = clientorigin(t);
      return hittest(t, POINT{pt.x - t->rc.left - co.x(), pt.y - t->rc.top - co.y()});
    }
  }
  return nullptr;
}

// Looks at direct children only, hidden ones included, unlike hittest. Outside the client area the
// answer is null; inside it but on no child, the parent itself.
HWND ChildWindowFromPoint(HWND parenth, POINT pt) {
  Window* p = wndp(parenth);
  if (!p) return nullptr;
  QSize cs = clientsize(p);
  if (pt.x < 0 || pt.y < 0 || pt.x >= cs.width() || pt.y >= cs.height()) return nullptr;
  for (Window* c : p->children)
    if (pt.x >= c->rc.left && pt.x < c->rc.right && pt.y >= c->rc.top && pt.y < c->rc.bottom) return c;
  return p;
}

// ---- invalidation ----

void InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
  // A null handle marks every live window.
  if (!h) {
    for (Window* w : live) invalidateall(w, erase);
    return;
  }
  Window* w = wndp(h);
  if (!w) return;
  QSize cs = clientsize(w);
  QRect all(0, 0, cs.width(), cs.height());
  // Cut to the client area, so the region never grows past it here; a rectangle wholly outside
  // adds nothing, though erase is still noted.
  QRect r = rc ? QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top) & all : all;
  if (!r.isEmpty()) w->upd += r;
  if (erase) w->erase = true;
}

void ValidateRect(HWND h, const RECT* rc) {
  Window* w = wndp(h);
  if (!w) return;
  if (!rc) {
    w->upd = QRegion();
    w->erase = false;
  } else {
    w->upd -= QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
  }
}

BOOL GetUpdateRect(HWND h, RECT* rc, BOOL) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  QRect b = w->upd.boundingRect();
  // A QRect's own right edge is left + width - 1, while a RECT's lies one beyond the last pixel,
  // so the far edges are built from the width and height.
  if (rc) *rc = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return !b.isEmpty();
}

void UpdateWindow(HWND h) {
  Window* w = wndp(h);
  if (!w || w->upd.isEmpty() || !IsWindowVisible(h)) return;
  SendMessage(h, WM_PAINT, 0, 0);
  // The region is emptied even if the procedure did not validate it, unless painting is still
  // marked as under way. The window is looked up again because the handler may have destroyed it.
  if ((w = wndp(h)) && !w->painting) w->upd = QRegion();
}

// Shifts pixels in the backing image and marks what is uncovered. In a 100 by 100 client area with
// dy -10, dst is 0,0 with size 100 by 90, filled from the rows starting at 10, and the strip of 10
// rows from 90 becomes bare.
void ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Window* w = wndp(h);
  if (!w || (!dx && !dy)) return;
  QSize cs = clientsize(w);
  QRect all(0, 0, cs.width(), cs.height());
  auto qrect = [&](const RECT* r) {
    return r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top) & all : all;
  };
  QRect src = qrect(scroll), area = src & qrect(clip);
  if (area.isEmpty()) return;
  QRect dst = src.translated(dx, dy) & area;
  if (!dst.isEmpty()) {
    QPoint co = clientorigin(w);
    // Copied out first, because source and target overlap. The image includes the frame, so client
    // coordinates are shifted by the client origin.
    QImage moved = w->img.copy(dst.translated(co - QPoint(dx, dy)));
    QPainter p(&w->img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dst.topLeft() + co, moved);
  }
  // Parts still waiting to be painted move along with the pixels; otherwise stale pixels would
  // arrive at a place not marked for painting.
  QRegion inv = (w->upd & src).translated(dx, dy) & area;
  QRegion bare = QRegion(area) - dst;
  w->upd = (w->upd - area) + inv + bare;
  if (!bare.isEmpty()) w->erase = true;
  markdirty(w);
}

// ---- rectangles ----

void SetRect(RECT* rc, int l, int t, int r, int b) {
  if (rc) *rc = RECT{l, t, r, b};
}
void SetRectEmpty(RECT* rc) {
  if (rc) *rc = RECT{};
}
// Null and inverted rectangles count as empty too.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
void OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return;
  rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
}
void InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return;
  rc->left -= dx, rc->right += dx, rc->top -= dy, rc->bottom += dy;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  // Built in a local first, so out may be the same rectangle as a or b. Both inputs must be
  // non-null; rectangles that only touch give an empty result, stored as all zeros.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) r = RECT{};
  if (out) *out = r;
  return !IsRectEmpty(&r);
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  RECT r;
  // An empty rectangle adds nothing, wherever it lies; without this test its position would
  // stretch the union.
  if (IsRectEmpty(a))
    r = *b;
  else if (IsRectEmpty(b))
    r = *a;
  else
    r = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
             std::max(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) r = RECT{};
  if (out) *out = r;
  return !IsRectEmpty(&r);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
void CopyRect(RECT* out, const RECT* in) {
  if (out && in) *out = *in;
}

// ---- metrics and colours ----

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: {
      qtstart();
      QScreen* s = QGuiApplication::primaryScreen();
      // 640 by 480 is assumed when Qt reports no screen.
      return s ? s->geometry().width() : 640;
    }
    case SM_CYSCREEN: {
      qtstart();
      QScreen* s = QGuiApplication::primaryScreen();
      return s ? s->geometry().height() : 480;
    }
    case SM_CYFULLSCREEN:
      return GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      // The insets in ncinsetsof are built from these sizes, so changing one moves the client area
      // of every window that has the part.
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 4;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 18;
    case SM_CXMIN:
      return 100;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXDOUBLECLK:
      return 4;
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  // The platform's default colour scheme.
  static const COLORREF scheme[] = {
      0xC0C0C0,  // scroll bar
      0x808000,  // desktop
      0x800000,  // active caption (navy: 0x00BBGGRR)
      0xFFFFFF,  // inactive caption
      0xFFFFFF,  // menu
      0xFFFFFF,  // window
      0x000000,  // window frame
      0x000000,  // menu text
      0x000000,  // window text
      0xFFFFFF,  // caption text
      0xC0C0C0,  // active border
      0xC0C0C0,  // inactive border
      0xFFFFFF,  // application workspace
      0x800000,  // highlight
      0xFFFFFF,  // highlight text
      0xC0C0C0,  // button face
      0x808080,  // button shadow
      0x808080,  // grey text
      0x000000,  // button text
      0x000000,  // inactive caption text
      0xFFFFFF,  // button highlight
  };
  // The index is the position in the table, so entries must keep their order. An index outside it
  // gives 0, which is black.
  if (index < 0 || index >= int(std::size(scheme))) return 0;
  return scheme[index];
}

}  // namespace win
