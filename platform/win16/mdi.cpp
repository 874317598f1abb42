// The MDI client and its children: creation and destruction through the client, the active
// child, the Window-menu list, maximised children, cascading and tiling.
#include "win16/mdi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "win16/ansi.h"
#include "win16/gdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/window.h"
#include "win16/wndobj.h"

namespace win {

namespace {

constexpr const char* CLIENTCLASS = "MDIClient";
constexpr UINT MAXLISTED = 9;  // children listed in the Window menu

// The client's record, hung on its window by WM_CREATE. `active` is null or one of `kids`;
// mdiforget keeps that true when a child goes.
struct MdiClient : WndData {
  HMENU winmenu = nullptr;
  UINT firstid = 0;
  std::vector<Window*> kids;  // in creation order: child k has the id firstid + k
  Window* active = nullptr;
  // The count includes the separator.
  UINT listed = 0;  // items this client added to the Window menu
  // The menu that holds the items now. It differs from winmenu between WM_MDISETMENU and the next
  // updatelist, which has to clean up the old one.
  HMENU listedin = nullptr;
  std::string title;      // the frame's own title while no child is shown maximised
  bool maxtitle = false;  // the frame shows "title - [child]"
  int cascade = 0;        // next default place
};

// The class name is checked before the cast, since ctl of other windows holds other records. The
// result is null for a null window and for a client that has not handled WM_CREATE, so callers
// have to test it.
MdiClient* clientrec(Window* c) {
  if (!c || lstrcmpi(c->cls->name.c_str(), CLIENTCLASS) != 0) return nullptr;
  return static_cast<MdiClient*>(c->ctl);
}

// Only compares pointers and never follows w, so null or a window of another parent is simply not
// found.
bool ischild(MdiClient* r, Window* w) { return r && std::find(r->kids.begin(), r->kids.end(), w) != r->kids.end(); }

Window* frameof(Window* c) { return c ? c->parent : nullptr; }

// The Window menu lists the shown children after a separator, the active one checked.
void updatelist(Window* c) {
  MdiClient* r = clientrec(c);
  if (!r) return;
  // The program may have destroyed the old menu, hence IsMenu. The client's items are taken from
  // the end: with 8 items and 3 listed, positions 7, 6 and 5 go.
  if (IsMenu(r->listedin)) {
    int n = GetMenuItemCount(r->listedin);
    for (UINT k = 0; k < r->listed && n > 0; ++k, --n) RemoveMenu(r->listedin, UINT(n - 1), MF_BYPOSITION);
  }
  r->listed = 0;
  r->listedin = r->winmenu;
  if (!IsMenu(r->winmenu)) return;
  UINT shown = 0;
  for (size_t k = 0; k < r->kids.size() && shown < MAXLISTED; ++k) {
    Window* w = r->kids[k];
    // A minimised child is listed even when it lacks WS_VISIBLE.
    if (!(w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE)) continue;
    if (!shown) {
      AppendMenu(r->winmenu, MF_SEPARATOR, 0, nullptr);
      ++r->listed;
    }
    ++shown;
    // The number shown counts listed children, while the id follows the place in kids. With
    // firstid 100 and the second of three children hidden, the items are "&1" with id 100 and "&2"
    // with id 102, which DefFrameProc maps back to the right child.
    std::string text = "&" + std::to_string(shown) + " " + w->text;
    AppendMenu(r->winmenu, MF_STRING | (w == r->active ? MF_CHECKED : 0), r->firstid + UINT(k), text.c_str());
    ++r->listed;
  }
}

// The frame's caption names the active child while it is maximised.
void synctitle(Window* c) {
  MdiClient* r = clientrec(c);
  Window* f = frameof(c);
  if (!r || !f) return;
  bool max = r->active && (r->active->style & WS_MAXIMIZE);
  if (max) {
    // The frame's own title is saved only on the way into the maximised state. Later calls would
    // otherwise save "Editor - [a.txt]" and add a second name to it.
    if (!r->maxtitle) r->title = f->text;
    r->maxtitle = true;
    SetWindowText(f, (r->title + " - [" + r->active->text + "]").c_str());
  } else if (r->maxtitle) {
    r->maxtitle = false;
    SetWindowText(f, r->title.c_str());
  }
}

// Closes the gap a removed child leaves: of the ids 100, 101 and 102, losing 101 turns the last
// into 101. The menu still has the old ids until updatelist runs.
void renumber(MdiClient* r) {
  for (size_t k = 0; k < r->kids.size(); ++k) r->kids[k]->id = r->firstid + UINT(k);
}

void redrawcaption(Window* w) {
  w->ncdirty = true;
  markdirty(w);
}

// Makes `child` (or none) the active child.
void activate(Window* c, Window* child) {
  MdiClient* r = clientrec(c);
  if (!r || (child && !ischild(r, child))) return;
  Window* old = r->active;
  if (old == child) {
    // The child is active already, so just the focus is brought back, and only if it is outside
    // the child while this top-level window is the active one.
    if (child && GetActiveWindow() == toplevel(c) && !IsChild(child, GetFocus()) && GetFocus() != child)
      SetFocus(child);
    return;
  }
  bool wasmax = old && (old->style & WS_MAXIMIZE);
  // Set before any message goes out: the handlers of WM_CHILDACTIVATE and WM_SETFOCUS in
  // DefMDIChildProc compare with it and would otherwise start the activation again.
  r->active = child;
  // The messages below run the program's code, which may destroy either window. The handles are
  // therefore checked with wndp before each further use.
  HWND oh = old, ch = child;
  if (old) {
    redrawcaption(old);
    SendMessage(oh, WM_NCACTIVATE, FALSE, 0);
    // Both children get the same pair, the one losing the activation in wp and the one gaining it
    // in lp, and can tell their part by comparing with their own handle.
    if (wndp(oh)) SendMessage(oh, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(oh), reinterpret_cast<LPARAM>(ch));
  }
  // A handler of the old child may have activated yet another one; that later choice stands.
  if (child && wndp(ch) && r->active == child) {
    BringWindowToTop(ch);
    // The maximised state passes from the old child to the new one, the old one being restored
    // first.
    if (wasmax && !(child->style & WS_MAXIMIZE)) {
      if (wndp(oh)) ShowWindow(oh, SW_RESTORE);
      ShowWindow(ch, SW_SHOWMAXIMIZED);
    }
    redrawcaption(child);
    SendMessage(ch, WM_NCACTIVATE, TRUE, 0);
    if (wndp(ch))
      SendMessage(ch, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(wndp(oh) ? oh : nullptr), reinterpret_cast<LPARAM>(ch));
    // The focus is taken only if the top-level window is active, so a change in the background
    // does not pull it over.
    if (wndp(ch) && r->active == child && GetActiveWindow() == toplevel(c)) SetFocus(ch);
  }
  updatelist(c);
  synctitle(c);
}

// The child after (or before) `from` in the client's z-order that may take the activation.
Window* nextchild(Window* c, Window* from, bool prev) {
  MdiClient* r = clientrec(c);
  if (!r) return nullptr;
  std::vector<Window*> order;
  for (Window* w : c->children)
    if (ischild(r, w)) order.push_back(w);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), from);
  // A `from` that is not among the children counts as place 0, so the search begins at place 1 and
  // comes to place 0 last.
  size_t at = it == order.end() ? 0 : size_t(it - order.begin());
  for (size_t step = 1; step <= order.size(); ++step) {
    // Adding twice the size keeps the unsigned value from going below zero. With A, B, C and
    // `from` A, the previous one is (0 + 6 - 1) % 3 = 2, which is C. The last step comes back to
    // `from` itself, which is refused.
    size_t k = prev ? (at + order.size() * 2 - step) % order.size() : (at + step) % order.size();
    Window* w = order[k];
    if (w != from && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return w;
  }
  return nullptr;
}

HWND create(Window* c, const MDICREATESTRUCT* cs) {
  MdiClient* r = clientrec(c);
  if (!r || !cs) return nullptr;
  DWORD style = cs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME |
                WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // A new child is also maximised when the active one is.
  bool max = (style & WS_MAXIMIZE) || (r->active && (r->active->style & WS_MAXIMIZE));
  bool min = style & WS_MINIMIZE;
  // The window is made hidden and in its normal size; its state is applied by ShowWindow below,
  // once it is in kids and can be activated.
  style &= ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE);
  QSize cl = clientsize(c);
  int x = cs->x, y = cs->y, cx = cs->cx, cy = cs->cy;
  if (x == CW_USEDEFAULT) {
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int places = std::max(1, (cl.height() / 4) / std::max(step, 1));
    // With a step of 24 and a client 400 high there are 100 / 24 = 4 places: 0, 24, 48 and 72,
    // then 0 again. A default x makes y default too, whatever cs->y holds.
    x = y = step * (r->cascade++ % places);
  }
  if (cx == CW_USEDEFAULT) {
    cx = std::max(cl.width() * 3 / 4, GetSystemMetrics(SM_CXMIN));
    cy = std::max(cl.height() * 3 / 4, GetSystemMetrics(SM_CYMIN));
  }
  UINT id = r->firstid + UINT(r->kids.size());
  // The caller's structure travels as the creation parameter. During its WM_CREATE the child is
  // not in kids yet, so DefMDIChildProc treats it as an ordinary window.
  HWND h = CreateWindowEx(0, cs->szClass, cs->szTitle, style, x, y, cx, cy, c, reinterpret_cast<HMENU>(uintptr_t(id)),
                          cs->hOwner, const_cast<MDICREATESTRUCT*>(cs));
  Window* w = wndp(h);
  // Creation runs the program's handlers, which may have destroyed the client, so its record is
  // fetched again.
  if (!w || !(r = clientrec(wndp(c)))) return nullptr;
  r->kids.push_back(w);
  // A handler may have created another child meanwhile, and the id chosen above would then be out
  // of step.
  renumber(r);
  ShowWindow(h, max ? SW_SHOWMAXIMIZED : min ? SW_SHOWMINIMIZED : SW_SHOW);
  if (wndp(h)) activate(c, w);
  // Showing or activating may have ended the window; the caller then gets null and not a stale
  // handle.
  return wndp(h) ? h : nullptr;
}

void destroychild(Window* c, Window* child) {
  MdiClient* r = clientrec(c);
  if (!ischild(r, child)) return;
  HWND h = child;
  if (r->active == child) {
    // The successor is activated while the child still exists, so the child hears of its
    // deactivation and hands on its maximised state. The last child gets the same messages with no
    // successor in lp.
    Window* next = nextchild(c, child, false);
    if (next) {
      activate(c, next);
    } else {
      r->active = nullptr;
      SendMessage(h, WM_NCACTIVATE, FALSE, 0);
      if (wndp(h)) SendMessage(h, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(h), 0);
    }
  }
  if (wndp(h)) DestroyWindow(h);
}

void fillclient(Window* child) {
  RECT r = maxrect(child);
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void restoreall(MdiClient* r) {
  // Goes over a copy, because ShowWindow can lead to handlers that change kids.
  for (Window* w : std::vector<Window*>(r->kids))
    if (wndp(w) && (w->style & WS_MAXIMIZE)) ShowWindow(w, SW_RESTORE);
}

std::vector<Window*> arranged(Window* c, bool skipdisabled) {
  MdiClient* r = clientrec(c);
  std::vector<Window*> v;
  // Walks the children backwards, so the topmost one comes last. Hidden and minimised children
  // take no part.
  for (auto it = c->children.rbegin(); it != c->children.rend(); ++it)
    if (ischild(r, *it) && ((*it)->style & WS_VISIBLE) && !((*it)->style & WS_MINIMIZE) &&
        !(skipdisabled && ((*it)->style & WS_DISABLED)))
      v.push_back(*it);
  return v;
}

void cascade(Window* c, UINT flags) {
  MdiClient* r = clientrec(c);
  restoreall(r);
  std::vector<Window*> v = arranged(c, flags & MDITILE_SKIPDISABLED);
  QSize cl = clientsize(c);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = int(v.size());
  // Three children with a step of 24 in a client 600 wide get 600 - 48 = 552 each, so the last
  // one, at 48, ends exactly at the edge. With many children the size stops at half the client.
  int cx = std::max(cl.width() - step * (n - 1), cl.width() / 2);
  int cy = std::max(cl.height() - step * (n - 1), cl.height() / 2);
  for (int k = 0; k < n; ++k)
    if (wndp(v[k])) SetWindowPos(v[k], nullptr, step * k, step * k, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // The next child with a default place continues the staircase, within the places create allows.
  r->cascade = n;
  synctitle(c);
}

void tile(Window* c, UINT flags) {
  MdiClient* r = clientrec(c);
  restoreall(r);
  std::vector<Window*> v = arranged(c, flags & MDITILE_SKIPDISABLED);
  // Without children the column count would be 0 and the row count a division by zero.
  if (v.empty()) return;
  std::reverse(v.begin(), v.end());  // the active child first
  QSize cl = clientsize(c);
  int n = int(v.size());
  // Five children give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows, with one cell left empty;
  // MDITILE_HORIZONTAL swaps that to 2 columns and 3 rows.
  int cols = int(std::ceil(std::sqrt(double(n))));
  int rows = (n + cols - 1) / cols;
  if (flags & MDITILE_HORIZONTAL) std::swap(cols, rows);
  for (int k = 0; k < n; ++k) {
    int col = k % cols, row = k / cols;
    // Each edge is computed from the full width, so neighbours share it and rounding leaves no
    // gap: 100 in 3 columns splits at 33 and 66, and the last column gets 34.
    int x0 = cl.width() * col / cols, x1 = cl.width() * (col + 1) / cols;
    int y0 = cl.height() * row / rows, y1 = cl.height() * (row + 1) / rows;
    if (wndp(v[k])) SetWindowPos(v[k], nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  synctitle(c);
}

LRESULT clientproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* c = wndp(h);
  if (!c) return 0;
  // Null until WM_CREATE has stored the record, so the cases below test it or leave that to the
  // functions they call.
  MdiClient* r = clientrec(c);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
      auto* rec = new MdiClient;
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        rec->winmenu = ccs->hWindowMenu;
        rec->firstid = ccs->idFirstChild;
      }
      if (Window* f = frameof(c)) rec->title = f->text;
      delete c->ctl;
      c->ctl = rec;
      return 0;
    }
    case WM_MDICREATE:
      return reinterpret_cast<LRESULT>(create(c, reinterpret_cast<const MDICREATESTRUCT*>(lp)));
    case WM_MDIDESTROY:
      destroychild(c, wndp(reinterpret_cast<HWND>(wp)));
      // Destroying a child runs the program's code, and the client itself may be gone afterwards.
      if (wndp(h)) {
        updatelist(c);
        synctitle(c);
      }
      return 0;
    case WM_MDIACTIVATE: {
      Window* child = wndp(reinterpret_cast<HWND>(wp));
      // A minimised child is restored before it is activated. A wp that names no live window
      // leaves no child active.
      if (child && (child->style & WS_MINIMIZE)) ShowWindow(child, SW_RESTORE);
      if (wndp(h)) activate(c, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      if (!r) return 0;
      if (lp) *reinterpret_cast<BOOL*>(lp) = r->active && (r->active->style & WS_MAXIMIZE) ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(static_cast<HWND>(r->active));
    case WM_MDINEXT: {
      if (!r) return 0;
      Window* from = wp ? wndp(reinterpret_cast<HWND>(wp)) : r->active;
      if (Window* n = nextchild(c, from, lp != 0)) activate(c, n);
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (Window* w = wndp(reinterpret_cast<HWND>(wp)); ischild(r, w)) {
        ShowWindow(w, SW_SHOWMAXIMIZED);
        if (wndp(h)) synctitle(c);
      }
      return 0;
    case WM_MDIRESTORE:
      if (Window* w = wndp(reinterpret_cast<HWND>(wp)); ischild(r, w)) {
        ShowWindow(w, SW_RESTORE);
        if (wndp(h)) synctitle(c);
      }
      return 0;
    case WM_MDICASCADE:
      if (r) cascade(c, UINT(wp));
      return 1;
    case WM_MDITILE:
      if (r) tile(c, UINT(wp));
      return 1;
    case WM_MDIICONARRANGE:
      return 0;
    case WM_MDISETMENU: {
      if (!r) return 0;
      Window* f = frameof(c);
      HMENU old = f ? GetMenu(f) : nullptr;
      // A null lp keeps the present Window menu. updatelist then takes the items out of the old
      // menu and puts them into the new one.
      if (HMENU winmenu = reinterpret_cast<HMENU>(lp)) r->winmenu = winmenu;
      if (HMENU framemenu = reinterpret_cast<HMENU>(wp); framemenu && f) SetMenu(f, framemenu);
      if (wndp(h)) updatelist(c);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SIZE:
      // A maximised child follows the size of the client.
      if (r && r->active && (r->active->style & WS_MAXIMIZE)) fillclient(r->active);
      return 0;
    case WM_SETFOCUS:
      if (r && r->active && !(r->active->style & WS_MINIMIZE)) SetFocus(r->active);
      return 0;
    case WM_SETREDRAW:
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

void registermdiclient() {
  // A system colour stands in for a brush as its index plus one, so that colour 0 does not look
  // like a null brush.
  addbuiltin(CLIENTCLASS, clientproc, 0, 0, nullptr, nullptr,
             reinterpret_cast<HBRUSH>(intptr_t(COLOR_APPWORKSPACE + 1)));
}

Window* mdichildof(Window* w) {
  // Climbs from any window, such as a control deep inside a child, and stops at the nearest MDI
  // child, which may be w itself.
  for (; w; w = w->parent)
    if (w->parent && ischild(clientrec(w->parent), w)) return w;
  return nullptr;
}

bool mdiisactive(const Window* w) {
  MdiClient* r = w->parent ? clientrec(w->parent) : nullptr;
  // Being active in its client is not enough: the top-level window around it has to be active too.
  return r && r->active == w && toplevel(w->parent) == wndp(GetActiveWindow());
}

// Has to run while w->parent is still set, as the client is found through it.
void mdiforget(Window* w) {
  MdiClient* r = w->parent ? clientrec(w->parent) : nullptr;
  if (!ischild(r, w)) return;
  r->kids.erase(std::find(r->kids.begin(), r->kids.end(), w));
  if (r->active == w) r->active = nullptr;
  renumber(r);
  // When the whole client is going down, the menu and the frame's caption are left alone.
  if (!w->parent->destroying) {
    updatelist(w->parent);
    synctitle(w->parent);
  }
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
  Window* c = wndp(client);
  MdiClient* r = clientrec(c);
  switch (msg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wp);
      // The ids of the children form one unbroken range, which renumber maintains: with firstid
      // 100 and 3 children, 101 is kids[1]. Other commands go on to DefWindowProc.
      if (r && id >= r->firstid && id < r->firstid + r->kids.size()) {
        SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(r->kids[id - r->firstid])), 0);
        return 0;
      }
      break;
    }
    case WM_SIZE:
      if (c) MoveWindow(client, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (c && !(c->style & WS_MINIMIZE)) SetFocus(client);
      return 0;
    case WM_NCACTIVATE:
      // The look of the child's caption depends on whether the top-level window is active, so it
      // is drawn again; the default handling of the frame still follows.
      if (r && r->active) redrawcaption(r->active);
      break;
    default:
      break;
  }
  return DefWindowProc(frame, msg, wp, lp);
}

LRESULT DefMDIChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w) return 0;
  Window* c = w->parent;
  MdiClient* r = c ? clientrec(c) : nullptr;
  if (!ischild(r, w)) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system itself and have to be masked
      // off before comparing.
      switch (wp & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessage(c, WM_MDINEXT, reinterpret_cast<WPARAM>(h), (wp & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        case SC_MAXIMIZE:
          SendMessage(c, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(h), 0);
          return 0;
        case SC_RESTORE:
          SendMessage(c, WM_MDIRESTORE, reinterpret_cast<WPARAM>(h), 0);
          return 0;
        case SC_MINIMIZE: {
          ShowWindow(h, SW_MINIMIZE);
          if (wndp(h) && r->active == w) {
            // The activation moves on to another child if one can take it; otherwise the minimised
            // child stays the active one.
            if (Window* n = nextchild(c, w, false)) activate(c, n);
          }
          if (wndp(c)) synctitle(c);
          return 0;
        }
        default:
          break;
      }
      break;
    case WM_CLOSE:
      // The client does the destroying, so that it can activate a successor first.
      SendMessage(c, WM_MDIDESTROY, reinterpret_cast<WPARAM>(h), 0);
      return 0;
    case WM_CHILDACTIVATE:
    case WM_KDMDIACT:
      // The test ends the circle: the client's activation raises and focuses this window, which
      // leads back here with r->active already set.
      if (r->active != w) SendMessage(c, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(h), 0);
      return 0;
    case WM_SETFOCUS:
      if (r->active != w) SendMessage(c, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(h), 0);
      break;
    case WM_SETTEXT: {
      // The default procedure comes first, since the menu and the frame's caption are built from
      // w->text.
      LRESULT res = DefWindowProc(h, msg, wp, lp);
      if (wndp(h) && wndp(c)) {
        updatelist(c);
        synctitle(c);
      }
      return res;
    }
    case WM_SIZE:
      // A change of size may come from maximising or restoring, and the frame's caption depends on
      // that state.
      if (wndp(c)) synctitle(c);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
  MdiClient* r = clientrec(wndp(client));
  if (!r || !r->active || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // A negative key state means the key is down, and bit 29 of lParam means Alt is held. So just
  // Ctrl without Alt goes on.
  if (GetKeyState(VK_CONTROL) >= 0 || (msg->lParam & (LPARAM(1) << 29))) return FALSE;
  if (r->active->style & WS_DISABLED) return FALSE;
  UINT cmd = 0;
  if (msg->wParam == VK_F4)
    cmd = SC_CLOSE;
  else if (msg->wParam == VK_F6)
    cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
  if (!cmd) return FALSE;
  // The command goes to the child and not the client, so the child's own procedure sees it first.
  // TRUE tells the message loop that the key has been used.
  SendMessage(r->active, WM_SYSCOMMAND, cmd, 0);
  return TRUE;
}

}  // namespace win
