// The window object behind an HWND and the Qt side of it. Private to platform/win16: the
// program sees only handles.
//
// A window keeps its class, procedure, styles, links, text, rectangle, extra bytes, its
// backing image (the whole window, frame included) and its invalid area. Its Qt widget
// shows it: a Host for the windows the program paints, a Qt control for the control
// classes. Qt event handlers never call a window procedure: they post messages to the
// queue, so every procedure runs inside SendMessage or DispatchMessage, as the program
// expects.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "win16/message.h"
#include "win16/window.h"

class QMimeData;

namespace win {

struct Window;

// What a built-in control class adds to its windows: the Qt control that shows it (null:
// a Host drawn by the control's procedure), and whether mouse input passes through it to
// the window below (statics).
struct CtlKind {
  QWidget* (*mkwidget)(Window* w, QWidget* parent) = nullptr;
  bool mousethrough = false;
};

// A scroll bar of a window (WS_VSCROLL, WS_HSCROLL) or of a scroll-bar control: its range
// and position as the program set them, and the Qt scroll bar that shows them.
struct ScrollInfo {
  int min = 0, max = 100, pos = 0;
  QPointer<QWidget> bar;
};

struct WndClass {
  std::string name;
  WNDCLASS wc;
  std::vector<uint8_t> extra;
  ATOM atom = 0;
  const CtlKind* ctl = nullptr;  // built-in control classes
};

// Data a window may carry for the dialog manager and the controls; each owner frees its own.
struct WndData {
  virtual ~WndData() = default;
};

struct Window {
  static constexpr uint32_t SIG = 0x574E4457;  // "WDNW"
  uint32_t sig = SIG;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE inst = nullptr;
  DWORD style = 0, exstyle = 0;
  UINT id = 0;  // child id
  HMENU menu = nullptr;
  Window* parent = nullptr;       // of a child window
  Window* owner = nullptr;        // of a top-level window
  std::vector<Window*> children;  // top of the z-order first
  std::string text;
  RECT rc;             // in the parent's client coordinates, or the screen's
  RECT restore;        // the normal rectangle while minimised or maximised
  bool remax = false;  // minimised from maximised: restored, it is maximised again
  std::vector<uint8_t> extra;
  QImage img;  // the whole window; the client area lies at clientorigin()
  QPointer<QWidget> widget;
  QRegion upd;                  // invalid client area
  bool erase = false;           // WM_ERASEBKGND owed with the next BeginPaint
  bool ncdirty = true;          // the frame must be drawn again
  bool destroying = false;      // WM_DESTROY sent
  bool painting = false;        // between BeginPaint and EndPaint
  HFONT font = nullptr;         // WM_SETFONT of controls and dialogs
  Window* lastfocus = nullptr;  // a dialog's control that had the focus
  WndData* dlg = nullptr;       // the dialog manager's record
  WndData* ctl = nullptr;       // the control's record
  ScrollInfo sb[2];             // SB_HORZ, SB_VERT
  bool embedded = false;        // its Qt widget is placed by another control (a combo box's edit)
  QPointer<QWidget> iconwnd;    // a minimised top-level window's icon on a desktop without a window manager
};

// The live window behind a handle, or null.
Window* wndp(HWND h);
// Every live window of the program's top level, the top of the z-order first.
const std::vector<Window*>& toplevels();

// Frame sizes of the non-client area; the client starts at (left, top) of the image.
struct NcInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
};
NcInsets ncinsets(const Window* w);
NcInsets ncinsetsof(DWORD style, DWORD exstyle, bool menu, bool qtcontrol);
// The rectangle of a maximised child window: its client area and scroll bars fill the
// parent's client area.
RECT maxrect(const Window* w);
bool isqtcontrol(const Window* w);
// The frame changed (styles, scroll bars): the client area is laid out again and WM_SIZE sent.
void framechanged(Window* w);
QPoint clientorigin(const Window* w);
QSize clientsize(const Window* w);
// The window's top-level ancestor (itself for a top-level window).
Window* toplevel(Window* w);
bool istoplevel(const Window* w);
// True when the window and all its ancestors are enabled.
bool inputallowed(const Window* w);

// The image changed: Qt shows it at the next pass of the loop.
void markdirty(Window* w);
// Draws the frame and caption into the image when they changed.
void drawnc(Window* w);
// Resizes the backing image to the window's rectangle, keeping what fits.
void syncimage(Window* w);
// Places the Qt widget at the window's rectangle.
void syncwidget(Window* w);
// Shows or hides the Qt widget by the window's state. A minimised top-level window is the
// desktop's: iconified where a window manager runs, else shown as an icon window at the
// screen's bottom left whose double click restores it. A top-level window's caption is
// its desktop title.
void syncshown(Window* w);
// The edges of a window being sized (EDGE_ALL: moved whole); a rectangle with those edges
// moved by a distance, never smaller than the platform's least window.
inline constexpr int EDGE_LEFT = 1, EDGE_RIGHT = 2, EDGE_TOP = 4, EDGE_BOTTOM = 8, EDGE_ALL = 15;
QRect sizedrect(const QRect& from, int edges, QPoint by);
// DefWindowProc's System > Move (move) and System > Size: the loop that moves or sizes a
// top-level window by the arrow keys and the mouse until Enter, Esc or a click (sizing.cpp).
void sizeloop(HWND h, bool move);
// Whether a window manager runs on the display (never offscreen).
bool wmpresent();
// The picture of an icon (null for an unknown handle).
QImage iconimage(HICON icon);

// The colour of a class background: a brush, or a system colour index + 1.
QColor brushcolor(HBRUSH br, bool* isnull = nullptr);
QColor qcolor(COLORREF c);
COLORREF colorref(const QColor& c);

// Qt: the application object (made once, offscreen without a display), the loop pass that
// lets Qt process its events, and the wait for the next event.
void qtstart();
// Qt runs without a display (the offscreen platform): windows need no raising.
bool offscreen();
void qtpump();
void qtwait(int ms);  // -1: until an event comes
// Draws the frames that must be drawn again into their images and asks Qt to show the
// windows changed since, without letting Qt process anything (qtpump does both).
void qtflush();
// Makes the Qt widget of a new window (a Host unless the class is a control class).
QWidget* mkwidget(Window* w);
// The window a widget shows, or null.
Window* widgetwindow(QObject* o);
// Ties a control's Qt widget to its window (event filter for input, focus and keys).
void adoptwidget(Window* w, QWidget* widget);
// Hands a key message of the program's own (WM_KEYDOWN, WM_KEYUP, WM_CHAR) to a Qt control.
void injectkey(Window* w, UINT msg, WPARAM wp, LPARAM lp);
// The window as Qt shows it, its Qt controls included.
bool grabwindow(HWND h, QImage* out);

// Internal messages the platform posts to itself; DefWindowProc handles them.
inline constexpr UINT WM_KDFOCUS = 0x0390;     // Qt gave the focus to a control
inline constexpr UINT WM_KDACTIVATE = 0x0391;  // the user activated a top-level window
inline constexpr UINT WM_KDRESIZED = 0x0392;   // the user moved or sized a top-level window
inline constexpr UINT WM_KDCLICKED = 0x0393;   // a Qt control was clicked or changed (wParam: a code)
inline constexpr UINT WM_KDSCROLL = 0x0394;    // a Qt scroll bar moved: wParam code and position, lParam the bar
inline constexpr UINT WM_KDMENU = 0x0398;      // open the bar's menu wParam (0xFFFF: the system menu)
inline constexpr UINT WM_KDMDIACT = 0x0399;    // the user clicked into an MDI child
inline constexpr UINT WM_KDRAISE = 0x039A;     // another start of the program asks for this window
inline constexpr UINT WM_KDSOURCE = 0x039B;    // an event source has work (no window: see postsource)
inline constexpr UINT WM_KDFIRST = 0x0390, WM_KDLAST = 0x039F;

// Posts a message made from Qt input (time and cursor position filled in).
void postinput(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Files dragged over a window (drop.cpp): whether it takes them (it accepts files, input
// reaches it and they hold local files the program can name), and the drop itself, at a
// point of the window's image, posted as WM_DROPFILES; false when it does not take them.
bool dropaccepts(const Window* w, const QMimeData* md);
bool droppost(Window* w, const QMimeData* md, QPoint at);
// An event source of the queue (the DDE sockets): Qt tells the source that something
// arrived, the source posts itself, and DispatchMessage of whatever loop takes the message
// calls proc(data), so the source's work runs where window procedures run.
using SourceProc = void (*)(uintptr_t data);
void postsource(SourceProc proc, uintptr_t data);
// A socket notifier of an event source that PeekMessage looks at every time, not only when
// it next asks Qt for its events (a socket with bytes waiting makes it ask at once). The
// notifier is forgotten when Qt destroys it.
QSocketNotifier* watchsocket(int fd, bool write);
// True when an end signal was caught and Qt has not yet handed it on (endsig.cpp).
bool endsigwaiting();
// Key state kept from the input read so far.
void setkeystate(int vk, bool down);

// The class of a built-in control, registered by the control modules at first use.
void registerbuiltins();
WndClass* addbuiltin(const char* name, WNDPROC proc, int extra, UINT style, const CtlKind* ctl, HCURSOR cursor,
                     HBRUSH background);

// Places, shows and hides the Qt scroll bars of a window's WS_VSCROLL and WS_HSCROLL.
void syncscrollbars(Window* w);
// The wheel over a window: line steps of the scroll bar of the window, or of its nearest
// ancestor with one (shifted or tilted: the horizontal bar), posted as WM_VSCROLL or
// WM_HSCROLL. False when no window there has such a bar.
bool wheelscroll(Window* w, const QWheelEvent* e);

// Timers of a window end with it; posted messages to it are dropped.
void dropwindow(Window* w);

// Menus (menu.cpp): the bar drawn into the window's image below the caption; the bar item
// under a point of the image (-1 for none); DefWindowProc's handling of WM_KDMENU,
// WM_SYSCHAR and SC_KEYMENU; the window's menu and system menu destroyed with it.
void drawmenubar(Window* w);
int menubarhit(Window* w, int x, int y);
LRESULT menumsg(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void dropmenus(Window* w);
// The system-menu box of the caption in the window's image (empty without one).
QRect sysboxrect(const Window* w);
// The maximise (restore) and minimise boxes of a top-level window's caption (empty without).
QRect maxboxrect(const Window* w);
QRect minboxrect(const Window* w);

// MDI (mdi.cpp): the MDI child that holds the window (the window itself included), or null;
// the class "MDIClient", registered with the other built-in classes.
Window* mdichildof(Window* w);
void registermdiclient();
// True for the client's active child while the frame is the active window (its caption is
// drawn active); a child leaves its client's records when it is destroyed.
bool mdiisactive(const Window* w);
void mdiforget(Window* w);

}  // namespace win
