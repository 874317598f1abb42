// Menus: the menu objects and their items, loading from resources, the menu bar drawn in a
// window's non-client area, the system menu, and the menu loop (a Qt pop-up built afresh
// from the menu each time it opens, so it always shows the items' current states).
#include "win16/menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/resource.h"
#include "win16/window.h"
#include "win16/wndobj.h"

namespace win {

// Keeps menus as plain trees of items and runs them for windows. Handles are addresses looked up
// in a set of live menus, so the public calls resolve a handle before touching the object. Drawing
// the bar lays out the item rectangles, which hit testing and pop-up placement then read. Clicks,
// mnemonics and F10 pass through menumsg to runmenu, which tells the owner, shows a Qt pop-up or
// asks the test hook, and posts the chosen id. The owner's handlers may destroy the window or
// menus at any message, so liveness is tested again after sends.
struct MenuItem {
  UINT flags = 0;  // MF_* state and kind bits
  UINT id = 0;
  std::string text;
  // Owned by this item: destroy() follows it, and RemoveMenu is the way to take it out alive. Null
  // for commands and separators.
  Menu* sub = nullptr;  // of a pop-up item
  // Written by layoutbar while the bar is drawn, and read later by menubarhit and runmenu.
  RECT rc;              // on the menu bar, in window-image coordinates
};

struct Menu {
  static constexpr uint32_t SIG = 0x554E454D;  // "MENU"
  uint32_t sig = SIG;
  bool popup = false;
  // Adding or removing items can move the whole array, so a MenuItem pointer from finditem must
  // not be kept across such a change.
  std::vector<MenuItem> items;
};

namespace {

std::unordered_set<Menu*>& livemenus = *new std::unordered_set<Menu*>;  // for the whole run
// Filled by GetSystemMenu on first request and emptied by dropmenus when the window goes.
std::map<Window*, Menu*>& sysmenus = *new std::map<Window*, Menu*>;
MenuHook menuhook = nullptr;

// Looks the address up without reading through it, so a stale handle gives null instead of a read
// of freed memory.
Menu* menup(HMENU h) {
  if (!h) return nullptr;
  auto it = livemenus.find(h);
  return it == livemenus.end() ? nullptr : *it;
}

Menu* mkmenu(bool popup) {
  auto* m = new Menu;
  m->popup = popup;
  livemenus.insert(m);
  return m;
}

void destroy(Menu* m) {
  if (!menup(m)) return;
  // Leaving the live set before the recursion makes the check above stop a second visit, so a menu
  // reachable from its own pop-ups is not deleted twice.
  livemenus.erase(m);
  for (MenuItem& i : m->items)
    if (i.sub) destroy(i.sub);
  m->sig = 0;
  delete m;
}

// The item addressed by command (searched depth first through the pop-ups) or position,
// with the menu that holds it.
MenuItem* finditem(Menu* m, UINT item, UINT flags, Menu** holder = nullptr) {
  if (!m) return nullptr;
  // A position counts in this menu alone; pop-ups are not entered.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = m;
    return &m->items[item];
  }
  for (MenuItem& i : m->items) {
    // Pop-ups and separators never match a command. Since the search is depth first, an id inside
    // an earlier pop-up wins over the same id on a later item of this level.
    if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) {
      if (holder) *holder = m;
      return &i;
    }
    if (i.sub)
      if (MenuItem* f = finditem(i.sub, item, flags, holder)) return f;
  }
  return nullptr;
}

// What an item takes from the flags of an append, insert or modify.
bool setitem(MenuItem& it, UINT flags, uintptr_t id, const char* text) {
  // Keeps state and kind bits only; addressing bits such as MF_BYPOSITION must not end up in the
  // stored flags, which GetMenuState hands back.
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                      MF_HELP);
  it.sub = nullptr;
  it.id = 0;
  if (flags & MF_POPUP) {
    // With MF_POPUP the id is a menu handle. A dead one fails the call, and callers fill a fresh
    // item first, so the menu is left unchanged.
    Menu* sub = menup(reinterpret_cast<HMENU>(id));
    if (!sub) return false;
    sub->popup = true;
    it.sub = sub;
  } else {
    it.id = UINT(id);
  }
  it.text = (flags & MF_SEPARATOR) || !text ? "" : text;
  return true;
}

// Builds the items of one level of a menu resource; returns the index after that level.
size_t loadlevel(Menu* m, std::span<const MenuItemResource> res, size_t k) {
  while (k < res.size()) {
    const MenuItemResource& r = res[k++];
    MenuItem it;
    // MF_END has the same value as MF_HILITE, so leaving it in would make the last item look
    // highlighted to a reader of its flags.
    it.flags = r.flags & ~MF_END;
    it.id = r.id;
    it.text = r.text ? r.text : "";
    if (r.flags & MF_POPUP) {
      it.sub = mkmenu(true);
      it.id = 0;
      k = loadlevel(it.sub, res, k);
    }
    if (r.flags & MF_SEPARATOR) it.text.clear();
    m->items.push_back(std::move(it));
    // Tests the pop-up's own entry after its children were read, so a pop-up that is last in its
    // level also ends that level.
    if (r.flags & MF_END) break;
  }
  return k;
}

// Decided by the parent's class name, compared without regard to case.
bool ismdichild(Window* w) { return w->parent && lstrcmpi(w->parent->cls->name.c_str(), "MDIClient") == 0; }

Menu* mksysmenu(Window* w) {
  Menu* m = mkmenu(true);
  bool mdi = ismdichild(w);
  auto add = [&](UINT id, const char* text) {
    MenuItem it;
    it.id = id;
    if (text)
      it.text = text;
    else
      it.flags = MF_SEPARATOR;
    m->items.push_back(it);
  };
  add(SC_RESTORE, "&Restore");
  add(SC_MOVE, "&Move");
  add(SC_SIZE, "&Size");
  add(SC_MINIMIZE, "Mi&nimize");
  add(SC_MAXIMIZE, "Ma&ximize");
  add(0, nullptr);
  add(SC_CLOSE, mdi ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  if (mdi) {
    add(0, nullptr);
    add(SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  }
  return m;
}

// The items of the system menu that do not apply to the window's state are greyed.
void syncsysmenu(Window* w, Menu* m) {
  bool mn = w->style & WS_MINIMIZE, mx = w->style & WS_MAXIMIZE;
  for (MenuItem& i : m->items) {
    bool off = false;
    switch (i.id) {
      case SC_RESTORE:
        off = !mn && !mx;
        break;
      case SC_MOVE:
        off = mx;
        break;
      case SC_SIZE:
        off = mn || mx || !(w->style & WS_THICKFRAME);
        break;
      case SC_MINIMIZE:
        off = mn || !(w->style & WS_MINIMIZEBOX);
        break;
      case SC_MAXIMIZE:
        off = mx || !(w->style & WS_MAXIMIZEBOX);
        break;
      default:
        // Close, separators and items the program added keep the state they have.
        continue;
    }
    i.flags = off ? (i.flags | MF_GRAYED) : (i.flags & ~MF_GRAYED);
  }
}

// The ampersands stay in the text, as Qt reads them as mnemonics too, and it shows what follows a
// tab as the shortcut.
QString qtext(const std::string& s) { return QString::fromStdString(toutf8(s)); }

// The Qt pop-up of a menu: every item with its state; the chosen action carries its id.
void fillqmenu(QMenu* q, Menu* m, HWND owner, bool sys);

void addactions(QMenu* q, Menu* m, HWND owner, bool sys) {
  for (size_t k = 0; k < m->items.size(); ++k) {
    MenuItem& i = m->items[k];
    if (i.flags & MF_SEPARATOR) {
      q->addSeparator();
      continue;
    }
    if (i.sub) {
      QMenu* sq = q->addMenu(qtext(i.text));
      Menu* sub = i.sub;
      UINT pos = UINT(k);
      sq->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
      // A nested pop-up starts empty and is filled when it is about to show. The owner gets
      // WM_INITMENUPOPUP first, so changes it makes there appear; clear() drops the actions of an
      // earlier showing. The lambda captures the menu and position, not the item, which the
      // handler may move or remove.
      QObject::connect(sq, &QMenu::aboutToShow, sq, [sq, sub, owner, pos, sys] {
        if (!wndp(owner) || !menup(sub)) return;
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(pos, sys));
        sq->clear();
        // The handler may have destroyed this very menu, hence the second look.
        if (menup(sub)) addactions(sq, sub, owner, sys);
      });
      QObject::connect(sq->menuAction(), &QAction::hovered, sq, [m, pos, owner] {
        // A pop-up has no command id, so WM_MENUSELECT names it by its position, with MF_POPUP
        // telling the two apart.
        if (wndp(owner) && menup(m))
          SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(pos, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(m));
      });
      continue;
    }
    QAction* a = q->addAction(qtext(i.text));
    a->setData(QVariant(uint(i.id)));
    a->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
    if (i.flags & MF_CHECKED) {
      // Qt shows a tick only on a checkable action, so an unchecked item is left plain.
      a->setCheckable(true);
      a->setChecked(true);
    }
    UINT id = i.id, fl = i.flags;
    QObject::connect(a, &QAction::hovered, a, [m, id, fl, owner, sys] {
      if (wndp(owner) && menup(m))
        SendMessage(owner, WM_MENUSELECT,
                    MAKEWPARAM(id, (fl & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | (sys ? MF_SYSMENU : 0)),
                    reinterpret_cast<LPARAM>(m));
    });
  }
}

// F1 in an open menu: the owner hears WM_ENTERIDLE with F1 down, and when it answers by
// posting Enter to itself, the highlighted item is chosen.
class MenuKeys : public QObject {
 public:
  explicit MenuKeys(HWND owner) : owner_(owner) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Returning false lets Qt handle the key as usual; F1 for a live owner is swallowed below.
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
    auto* q = qobject_cast<QMenu*>(o);
    if (!q || !wndp(owner_)) return false;
    setkeystate(VK_F1, true);
    SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(owner_));
    setkeystate(VK_F1, false);
    MSG m;
    // Looks without removing, so that a waiting key other than Enter stays queued for the owner.
    if (PeekMessage(&m, owner_, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_RETURN) {
      PeekMessage(&m, owner_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      if (QAction* a = q->activeAction()) a->trigger();
      q->close();
    }
    return true;
  }

 private:
  HWND owner_;
};

void fillqmenu(QMenu* q, Menu* m, HWND owner, bool sys) { addactions(q, m, owner, sys); }

// Shows one pop-up below `at` (screen coordinates); the chosen id, 0 for none.
UINT trackpopup(Menu* m, HWND owner, QPoint at, bool sys) {
  // The hook replaces the pop-up entirely: no Qt menu is built, and its result is taken as the
  // chosen id.
  if (menuhook) return menuhook(owner, m);
  QMenu q;
  fillqmenu(&q, m, owner, sys);
  MenuKeys keys(owner);
  q.installEventFilter(&keys);
  QAction* a = q.exec(at);
  // The owner may have been destroyed while the pop-up was open; the choice is then dropped. A
  // dismissed pop-up gives a null action and so 0.
  return a && wndp(owner) ? UINT(a->data().toUInt()) : 0;
}

bool hasmenubar(const Window* w) { return w->menu && istoplevel(w) && menup(w->menu); }

// The top of the menu bar in the window's image (below the frame and the caption).
int menubartop(const Window* w) {
  NcInsets n = ncinsets(w);
  // The top inset ends with the bar, so its height is taken off: an inset of 42 with a bar of 20
  // gives 22. This holds only for a window that has a bar.
  return n.top - GetSystemMetrics(SM_CYMENU);
}

// Lays the bar's items out from the left; each item is its text plus a margin each side.
void layoutbar(Window* w, HDC dc) {
  Menu* m = menup(w->menu);
  if (!m) return;
  NcInsets n = ncinsets(w);
  int top = menubartop(w), h = GetSystemMetrics(SM_CYMENU);
  int x = n.left, right = w->rc.right - w->rc.left - n.right;
  for (MenuItem& i : m->items) {
    // Measures the text as it will appear: a single & is dropped and a pair counts as one, so
    // "&File" is measured as "File" and "A&&B" as "A&B".
    std::string shown;
    for (size_t k = 0; k < i.text.size(); ++k)
      if (i.text[k] != '&' || (k + 1 < i.text.size() && i.text[k + 1] == '&')) shown += i.text[k];
    SIZE sz;
    GetTextExtentPoint(dc, shown.c_str(), int(shown.size()), &sz);
    int wid = sz.cx + 16;
    // Cut at the right edge; an item starting beyond it gets a rectangle no point can hit. The
    // bottom stops one row short to leave room for the line under the bar.
    i.rc = RECT{x, top, std::min(x + wid, right), top + h - 1};
    x += wid;
  }
}

// Runs the menu loop for item `index` of the window's bar (0xFFFF: the system menu).
void runmenu(Window* w, UINT index) {
  // The handle is tested with wndp after each message, since a handler may destroy the window and
  // leave w dangling.
  HWND h = w;
  if (!inputallowed(w)) return;
  bool sys = index == 0xFFFF;
  Menu* bar = sys ? nullptr : menup(w->menu);
  Menu* popup = nullptr;
  if (sys) {
    popup = menup(GetSystemMenu(h, FALSE));
    // Greying comes before WM_INITMENU, so the owner's handler has the last word on the states.
    if (popup) syncsysmenu(w, popup);
  } else {
    if (!bar || index >= bar->items.size()) return;
    if (bar->items[index].flags & (MF_GRAYED | MF_DISABLED)) return;
    popup = bar->items[index].sub;
  }
  SendMessage(h, WM_INITMENU, reinterpret_cast<WPARAM>(sys ? popup : bar), 0);
  if (!wndp(h)) return;
  UINT chosen = 0;
  if (!sys && !popup) {
    // A command item on the bar itself.
    if (menup(bar) && index < bar->items.size()) chosen = bar->items[index].id;
  } else if (popup && menup(popup)) {
    // The low word is the item's position on the bar (0 for the system menu), the high word tells
    // whether it is the system menu.
    SendMessage(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(sys ? 0 : index, sys));
    if (!wndp(h)) return;
    if (!sys && menup(bar))
      SendMessage(h, WM_MENUSELECT, MAKEWPARAM(index, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(bar));
    if (!wndp(h) || !menup(popup)) return;
    QPoint at;
    if (sys) {
      QPoint co = clientorigin(w);
      // ClientToScreen expects client coordinates, so the window's own corner is minus the client
      // origin: with an origin of (4, 42) it is (-4, -42).
      POINT o{-co.x(), -co.y()};
      ClientToScreen(h, &o);
      at = QPoint(o.x, o.y + GetSystemMetrics(SM_CYCAPTION));
    } else {
      const RECT& rc = menup(bar)->items[index].rc;
      QPoint co = clientorigin(w);
      // Item rectangles are relative to the window, so the client origin is subtracted. The extra
      // 1 steps over the line under the bar.
      POINT o{rc.left - co.x(), rc.bottom + 1 - co.y()};
      ClientToScreen(h, &o);
      at = QPoint(o.x, o.y);
    }
    chosen = trackpopup(popup, h, at, sys);
  }
  if (!wndp(h)) return;
  SendMessage(h, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  // Posted, not sent, so the command runs after the menu loop has returned. An id of 0 means
  // nothing was chosen, so an item with that id cannot report a command.
  if (chosen && wndp(h)) PostMessage(h, sys ? WM_SYSCOMMAND : WM_COMMAND, chosen, 0);
}

// The bar item whose mnemonic is `ch` (any case); -1 for none.
int mnemonic(Menu* m, char ch) {
  char want = AnsiUpperChar(ch);
  for (size_t k = 0; k < m->items.size(); ++k) {
    const std::string& t = m->items[k].text;
    // Only the first mnemonic of a text counts, and a doubled & is skipped as a literal: in "Save
    // && E&xit" it is x. A trailing & has no character after it and is ignored.
    for (size_t j = 0; j + 1 < t.size(); ++j) {
      if (t[j] != '&') continue;
      if (t[j + 1] == '&') {
        ++j;
        continue;
      }
      if (AnsiUpperChar(t[j + 1]) == want) return int(k);
      break;
    }
  }
  return -1;
}

}  // namespace

// ---- menu objects ----

HMENU CreateMenu() { return mkmenu(false); }
HMENU CreatePopupMenu() { return mkmenu(true); }

HMENU LoadMenu(HINSTANCE inst, const char* name) {
  const MenuResource* r = FindMenuResource(inst, name);
  if (!r) return nullptr;
  Menu* m = mkmenu(false);
  // loadlevel returns at an end mark, so it is called until the list is used up; entries after an
  // early mark join the same bar. Every call takes at least one entry, so the loop ends.
  size_t k = 0;
  while (k < r->items.size()) k = loadlevel(m, r->items, k);
  return m;
}

BOOL DestroyMenu(HMENU h) {
  Menu* m = menup(h);
  if (!m) return FALSE;
  // A menu still shown by a window is taken off it first.
  for (Window* t : toplevels())
    if (t->menu == m) t->menu = nullptr;
  destroy(m);
  return TRUE;
}

BOOL IsMenu(HMENU h) { return menup(h) ? TRUE : FALSE; }

HMENU GetMenu(HWND h) {
  Window* w = wndp(h);
  // Gives null as well when the window's menu is no longer live.
  return w && istoplevel(w) && menup(w->menu) ? w->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu) {
  Window* w = wndp(h);
  if (!w || !istoplevel(w) || (menu && !menup(menu))) return FALSE;
  if (w->menu == menu) return TRUE;
  // Taken before the change: swapping one bar for another leaves the client size alone and needs
  // just a redraw, while gaining or losing the bar needs the steps below.
  bool had = hasmenubar(w);
  w->menu = menu;
  if (had != hasmenubar(w)) {
    // The client area grows or shrinks by the bar: the children move with it.
    InvalidateRect(h, nullptr, TRUE);
    for (Window* c : w->children) syncwidget(c);
    QSize cs = clientsize(w);
    UINT kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(h, WM_SIZE, kind, MAKELPARAM(cs.width(), cs.height()));
    // The WM_SIZE handler destroyed the window; the menu had been set by then, so the call still
    // succeeds.
    if (!wndp(h)) return TRUE;
  }
  return DrawMenuBar(h);
}

BOOL DrawMenuBar(HWND h) {
  Window* w = wndp(h);
  if (!w) return FALSE;
  // Nothing is painted here; the non-client area is marked, and the bar appears at the window's
  // next paint.
  w->ncdirty = true;
  markdirty(w);
  return TRUE;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = menup(h);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
  Menu* m = menup(h);
  if (!m || pos < 0 || size_t(pos) >= m->items.size() || m->items[pos].sub) return UINT(-1);
  // A separator reports 0, not -1.
  return m->items[pos].flags & MF_SEPARATOR ? 0 : m->items[pos].id;
}

HMENU GetSubMenu(HMENU h, int pos) {
  Menu* m = menup(h);
  if (!m || pos < 0 || size_t(pos) >= m->items.size()) return nullptr;
  return m->items[pos].sub;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  MenuItem* i = finditem(menup(h), item, flags);
  if (!i) return UINT(-1);
  UINT st = i->flags;
  // The upper flag bits give way to the item count, held to 255: a plain pop-up with 3 items gives
  // 0x0310.
  if (i->sub) st = (st & 0xFF) | (UINT(std::min<size_t>(i->sub->items.size(), 0xFF)) << 8);
  return st;
}

int GetMenuString(HMENU h, UINT item, char* buf, int size, UINT flags) {
  if (!buf || size <= 0) return 0;
  buf[0] = 0;
  MenuItem* i = finditem(menup(h), item, flags);
  if (!i) return 0;
  // One byte is kept for the terminator: "&File" into a buffer of 5 copies "&Fil" and returns 4.
  // The & counts as a character.
  int n = std::min<int>(i->text.size(), size - 1);
  std::memcpy(buf, i->text.data(), n);
  buf[n] = 0;
  return n;
}

BOOL AppendMenu(HMENU h, UINT flags, uintptr_t id, const char* text) {
  Menu* m = menup(h);
  if (!m) return FALSE;
  MenuItem it;
  if (!setitem(it, flags, id, text)) return FALSE;
  m->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU h, UINT pos, UINT flags, uintptr_t id, const char* text) {
  Menu* m = menup(h);
  if (!m) return FALSE;
  Menu* holder = m;
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end becomes the end, so the call then appends.
    at = std::min<size_t>(pos, m->items.size());
  } else {
    // The command may sit in a nested pop-up; holder then becomes that pop-up, and the new item
    // goes there rather than into the menu passed in.
    MenuItem* i = finditem(m, pos, MF_BYCOMMAND, &holder);
    if (!i) return FALSE;
    at = size_t(i - holder->items.data());
  }
  MenuItem it;
  if (!setitem(it, flags & ~MF_BYPOSITION, id, text)) return FALSE;
  holder->items.insert(holder->items.begin() + at, std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT pos, UINT flags, uintptr_t id, const char* text) {
  MenuItem* i = finditem(menup(h), pos, flags);
  if (!i) return FALSE;
  MenuItem it;
  if (!setitem(it, flags & ~MF_BYPOSITION, id, text)) return FALSE;
  // Keeps the place on the bar, so clicks still find the item until the next draw lays the bar out
  // anew.
  it.rc = i->rc;
  *i = std::move(it);
  return TRUE;
}

namespace {
BOOL takeitem(HMENU h, UINT pos, UINT flags, bool destroysub) {
  Menu* holder = nullptr;
  MenuItem* i = finditem(menup(h), pos, flags, &holder);
  if (!i) return FALSE;
  // Copied out first, because erasing invalidates i.
  Menu* sub = i->sub;
  holder->items.erase(holder->items.begin() + (i - holder->items.data()));
  if (sub && destroysub) destroy(sub);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU h, UINT pos, UINT flags) { return takeitem(h, pos, flags, true); }
BOOL RemoveMenu(HMENU h, UINT pos, UINT flags) { return takeitem(h, pos, flags, false); }

int CheckMenuItem(HMENU h, UINT item, UINT flags) {
  MenuItem* i = finditem(menup(h), item, flags);
  if (!i) return -1;
  int old = int(i->flags & MF_CHECKED);
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

int EnableMenuItem(HMENU h, UINT item, UINT flags) {
  // holder is the menu directly containing the item. For an item inside a pop-up it matches no
  // window's bar, so nothing is redrawn; pop-ups are rebuilt at each opening anyway.
  Menu* holder = nullptr;
  MenuItem* i = finditem(menup(h), item, flags, &holder);
  if (!i) return -1;
  int old = int(i->flags & (MF_GRAYED | MF_DISABLED));
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  // A changed item of a shown bar is drawn again.
  for (Window* t : toplevels())
    if (t->menu == holder && old != int(i->flags & (MF_GRAYED | MF_DISABLED))) DrawMenuBar(t);
  return old;
}

HMENU GetSystemMenu(HWND h, BOOL revert) {
  Window* w = wndp(h);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  // A reference into the map, so the assignments below update the window's entry.
  Menu*& m = sysmenus[w];
  if (revert && m) {
    destroy(m);
    m = nullptr;
  }
  // Builds the menu on first use, after a revert, and also when the program has destroyed the
  // earlier one through its handle.
  if (!menup(m)) m = mksysmenu(w);
  return m;
}

void setmenuhook(MenuHook hook) { menuhook = hook; }

// ---- what the rest of the platform calls ----

void drawmenubar(Window* w) {
  if (!hasmenubar(w)) return;
  Menu* m = menup(w->menu);
  NcInsets n = ncinsets(w);
  int top = menubartop(w), h = GetSystemMetrics(SM_CYMENU);
  int right = w->rc.right - w->rc.left - n.right;
  HDC dc = GetWindowDC(w);
  // Layout uses the same device context as the drawing, so the text is measured with the font it
  // is drawn in.
  layoutbar(w, dc);
  RECT bar{n.left, top, right, top + h};
  HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_MENU));
  FillRect(dc, &bar, bg);
  DeleteObject(bg);
  HPEN old = SelectObject(dc, GetStockPen(BLACK_PEN));
  MoveTo(dc, n.left, top + h - 1);
  LineTo(dc, right, top + h - 1);
  SelectObject(dc, old);
  SetBkMode(dc, TRANSPARENT);
  for (const MenuItem& i : m->items) {
    // Items run from left to right, so the first one starting past the edge ends the drawing.
    if (i.rc.left >= right) break;
    SetTextColor(dc, GetSysColor((i.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    RECT tr = i.rc;
    DrawText(dc, i.text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ReleaseDC(w, dc);
}

// Takes window-image coordinates, like the stored rectangles, and relies on the layout of the last
// draw. Returns -1 off the bar and in the empty part after the last item.
int menubarhit(Window* w, int x, int y) {
  if (!hasmenubar(w)) return -1;
  Menu* m = menup(w->menu);
  int top = menubartop(w);
  if (y < top || y >= top + GetSystemMetrics(SM_CYMENU)) return -1;
  for (size_t k = 0; k < m->items.size(); ++k)
    if (x >= m->items[k].rc.left && x < m->items[k].rc.right) return int(k);
  return -1;
}

LRESULT menumsg(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w) return 0;
  switch (msg) {
    case WM_KDMENU:
      runmenu(w, UINT(wp));
      return 0;
    case WM_SYSCHAR: {
      Window* t = toplevel(w);
      // Alt+hyphen opens an MDI child's system menu, any other mnemonic the frame's bar.
      if (wp == '-' && ismdichild(w)) {
        runmenu(w, 0xFFFF);
        return 0;
      }
      // The character travels in lParam to the top-level window, whose SC_KEYMENU handling below
      // finds the item.
      if (t) SendMessage(t, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wp));
      return 0;
    }
    case WM_SYSCOMMAND: {  // SC_KEYMENU: lParam the typed character, 0 for F10 alone
      // Alt+Space opens the system menu, and is tested before the bar so that it works in a window
      // without one.
      if (lp == ' ') {
        runmenu(w, 0xFFFF);
        return 0;
      }
      Menu* m = hasmenubar(w) ? menup(w->menu) : nullptr;
      if (!m || m->items.empty()) return 0;
      if (!lp) {
        runmenu(w, 0);
        return 0;
      }
      int k = mnemonic(m, char(lp));
      if (k >= 0) runmenu(w, UINT(k));
      return 0;
    }
    default:
      return 0;
  }
}

void dropmenus(Window* w) {
  auto it = sysmenus.find(w);
  if (it != sysmenus.end()) {
    // destroy() ignores a menu that is no longer live, so one the program has already destroyed
    // does no harm here.
    destroy(it->second);
    sysmenus.erase(it);
  }
  // The menu field is treated as a menu only for a top-level window, as in GetMenu and SetMenu.
  if (istoplevel(w) && menup(w->menu)) destroy(w->menu);
  w->menu = nullptr;
}

}  // namespace win
