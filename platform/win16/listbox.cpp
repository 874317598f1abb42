// The "ListBox" and "ComboBox" classes over Qt's list and combo box: items with texts and
// item data, sorted insertion, prefix and exact search ignoring case, single and multiple
// selection, and the notifications of what the user chooses. A combo box with an edit
// field has it as a child "Edit" window with id CB_EDITID; its notifications become the
// combo box's own.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/ctlobj.h"

namespace win {

namespace {

// Item data has a role of its own, apart from Qt::UserRole, which QComboBox::insertItem fills with
// its own user data argument.
constexpr int kdatarole = Qt::UserRole + 1;

struct ListData : WndData {
  bool quiet = false;  // selection changes of the program's own
  int extent = 0;      // LB_SETHORIZONTALEXTENT
  int dropheight = 0;  // a combo box's height with its list dropped
  bool dropping = false;
};

// The record is made on first use, so every path may call this without caring about creation
// order. The cast holds only while nothing else puts another kind of record into ctl of these
// windows.
ListData* ldata(Window* w) {
  if (!w->ctl) w->ctl = new ListData;
  return static_cast<ListData*>(w->ctl);
}

// A change of the program's own: the selection signal it raises posts no notification.
template <class F>
void quietly(ListData* d, F fn) {
  // The signal handlers test the flag at the moment Qt raises the signal, so it has to cover just
  // the call itself. It is a flag and not a counter: a nested call would end the silence of the
  // outer one early.
  d->quiet = true;
  fn();
  d->quiet = false;
}

// ---- the item store: one interface over both Qt widgets ----

struct Items {
  // One of the two pointers is set for a window that passed valid(). With neither set, the methods
  // would go through a null cb, and they do not check the index either; itemop does that with
  // inrange.
  QListWidget* lb = nullptr;
  QComboBox* cb = nullptr;
  int count() const { return lb ? lb->count() : cb->count(); }
  // The length of this string counts converted bytes and not QString characters, and the text
  // length messages report that size.
  std::string text(int i) const { return cptext(lb ? lb->item(i)->text() : cb->itemText(i)); }
  intptr_t data(int i) const {
    QVariant v = lb ? lb->item(i)->data(kdatarole) : cb->itemData(i, kdatarole);
    return intptr_t(v.toLongLong());
  }
  void setdata(int i, intptr_t d) {
    if (lb)
      lb->item(i)->setData(kdatarole, qlonglong(d));
    else
      cb->setItemData(i, qlonglong(d), kdatarole);
  }
  void insert(int i, const char* t) {
    if (lb) {
      auto* it = new QListWidgetItem(qtext(t));
      it->setData(kdatarole, qlonglong(0));
      lb->insertItem(i, it);
    } else {
      cb->insertItem(i, qtext(t), qlonglong(0));
      cb->setItemData(i, qlonglong(0), kdatarole);
    }
  }
  // takeItem hands the item over to the caller, so it has to be deleted here; removeItem of the
  // combo box does the whole work itself.
  void remove(int i) {
    if (lb)
      delete lb->takeItem(i);
    else
      cb->removeItem(i);
  }
  void clear() {
    if (lb)
      lb->clear();
    else
      cb->clear();
  }
};

Items items(Window* w) {
  Items it;
  it.lb = qobject_cast<QListWidget*>(w->widget.data());
  it.cb = qobject_cast<QComboBox*>(w->widget.data());
  return it;
}

// False as well when the widget is gone, since both casts give null for null. Both window
// procedures ask this before they touch Items.
bool valid(Window* w) {
  return qobject_cast<QListWidget*>(w->widget.data()) || qobject_cast<QComboBox*>(w->widget.data());
}

// An index below 0 or past the end appends, and a null text counts as empty. With `sorted` the
// given index is ignored and the new item goes behind its equals: "BEE" added to "Ant", "bee",
// "Cat" passes the first two and lands at 2. The scan relies on the items being in order already.
LRESULT additem(Window* w, const char* t, bool sorted, int at) {
  Items it = items(w);
  int n = it.count();
  if (at < 0 || at > n) at = n;
  if (sorted) {
    at = 0;
    while (at < n && lstrcmpi(it.text(at).c_str(), t ? t : "") <= 0) ++at;
  }
  ListData* d = ldata(w);
  d->quiet = true;
  it.insert(at, t ? t : "");
  d->quiet = false;
  return at;
}

// The first item from `start` + 1 on (wrapping) whose text begins with `t` (or equals it),
// ignoring case.
LRESULT finditem(Window* w, int start, const char* t, bool exact) {
  // With 3 items and start 2 the order is 0, 1, 2, so the start item itself is tried last; a
  // negative start begins at 0. The early return for an empty list also keeps the modulo from
  // dividing by zero. An empty text without `exact` matches the first item looked at.
  Items it = items(w);
  int n = it.count();
  if (!n || !t) return LB_ERR;
  std::string want = t;
  for (int k = 1; k <= n; ++k) {
    int i = ((start < 0 ? -1 : start) + k) % n;
    std::string s = it.text(i);
    if (exact ? lstrcmpi(s.c_str(), want.c_str()) == 0
              : s.size() >= want.size() && lstrcmpi(s.substr(0, want.size()).c_str(), want.c_str()) == 0)
      return i;
  }
  return LB_ERR;
}

// The cast to a signed type makes an index of -1, passed in the unsigned WPARAM, fail the first
// test.
bool inrange(Window* w, WPARAM i) { return intptr_t(i) >= 0 && intptr_t(i) < items(w).count(); }

// The item messages both boxes answer alike (their LB_ and CB_ numbers differ); the error
// and success results are the same numbers for both.
enum class Op { None, Add, Insert, Delete, Reset, Count, Text, TextLen, GetData, SetData, Find, FindExact };
struct OpMap {
  UINT msg;
  Op op;
};
const OpMap lbops[] = {{LB_ADDSTRING, Op::Add},      {LB_INSERTSTRING, Op::Insert},      {LB_DELETESTRING, Op::Delete},
                       {LB_RESETCONTENT, Op::Reset}, {LB_GETCOUNT, Op::Count},           {LB_GETTEXT, Op::Text},
                       {LB_GETTEXTLEN, Op::TextLen}, {LB_GETITEMDATA, Op::GetData},      {LB_SETITEMDATA, Op::SetData},
                       {LB_FINDSTRING, Op::Find},    {LB_FINDSTRINGEXACT, Op::FindExact}};
const OpMap cbops[] = {
    {CB_ADDSTRING, Op::Add},        {CB_INSERTSTRING, Op::Insert},      {CB_DELETESTRING, Op::Delete},
    {CB_RESETCONTENT, Op::Reset},   {CB_GETCOUNT, Op::Count},           {CB_GETLBTEXT, Op::Text},
    {CB_GETLBTEXTLEN, Op::TextLen}, {CB_GETITEMDATA, Op::GetData},      {CB_SETITEMDATA, Op::SetData},
    {CB_FINDSTRING, Op::Find},      {CB_FINDSTRINGEXACT, Op::FindExact}};

// N is deduced from the array, so each table may have its own length. A message outside the table
// gives None, and the window procedure goes on to its own switch.
template <size_t N>
Op opfor(const OpMap (&map)[N], UINT msg) {
  for (const OpMap& m : map)
    if (m.msg == msg) return m.op;
  return Op::None;
}

// Works in two steps: first the operations that need no existing item, then, behind one common
// range check, those that do. What lp means depends on the operation: a text to read, a buffer to
// fill, or the item data itself, so `text` is used in the first step only.
LRESULT itemop(Window* w, Op op, WPARAM wp, LPARAM lp, bool sorted) {
  Items it = items(w);
  ListData* d = ldata(w);
  const char* text = reinterpret_cast<const char*>(lp);
  switch (op) {
    case Op::Add:
      return additem(w, text, sorted, -1);
    case Op::Insert:
      // The caller names the place, so the sort style does not count here; an index of -1 appends.
      return additem(w, text, false, int(intptr_t(wp)));
    case Op::Count:
      return it.count();
    case Op::Find:
      return finditem(w, int(intptr_t(wp)), text, false);
    case Op::FindExact:
      return finditem(w, int(intptr_t(wp)), text, true);
    case Op::Reset:
      d->quiet = true;
      it.clear();
      d->quiet = false;
      return LB_OKAY;
    default:
      break;
  }
  // Every operation below uses wp as an item index, so i is a valid one from here on.
  if (!inrange(w, wp)) return LB_ERR;
  int i = int(wp);
  switch (op) {
    case Op::Delete:
      d->quiet = true;
      it.remove(i);
      d->quiet = false;
      return it.count();
    case Op::Text:
      // The message carries no buffer size, so a fixed limit is passed where WM_GETTEXT passes its
      // wp.
      return copytext(it.text(i), 256, lp);
    case Op::TextLen:
      return LRESULT(it.text(i).size());
    case Op::GetData:
      return it.data(i);
    case Op::SetData:
      it.setdata(i, intptr_t(lp));
      return LB_OKAY;
    default:
      return LB_ERR;
  }
}

// What both boxes do with the other messages: keys go to the Qt widget.
LRESULT boxdefault(HWND h, Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE:
      // Claiming arrows and characters keeps a dialog from using them to move between controls.
      // Tab is not claimed, so it still leaves the box.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      injectkey(w, msg, wp, lp);
      return 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

// ---- list boxes ----

bool multisel(Window* w) { return w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

QWidget* mklist(Window* w, QWidget* parent) {
  auto* l = new QListWidget(parent);
  // With both styles set the extended selection wins, as it is tested first.
  l->setSelectionMode((w->style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                      : (w->style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
  l->setFrameShape((w->style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
  l->setVerticalScrollBarPolicy((w->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setHorizontalScrollBarPolicy((w->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setUniformItemSizes(true);
  // The widget is the context object, so the connection ends with it. The window is looked up when
  // the signal comes, because the widget may have none at that time.
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [l] {
    Window* win = widgetwindow(l);
    if (win && !ldata(win)->quiet) postcode(l, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [l] { postcode(l, LBN_DBLCLK); });
  return l;
}

// Without LBS_NOTIFY the parent hears nothing from a list box. Combo boxes have no such style and
// call notify directly.
void lbnotify(Window* w, UINT code) {
  if (w->style & LBS_NOTIFY) notify(w, code);
}

LRESULT listproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w || !valid(w)) return w ? DefWindowProc(h, msg, wp, lp) : 0;
  auto* l = qobject_cast<QListWidget*>(w->widget.data());
  Items it = items(w);
  ListData* d = ldata(w);
  // The item messages are taken out first; LBS_SORT has an effect on LB_ADDSTRING alone.
  if (Op op = opfor(lbops, msg); op != Op::None) return itemop(w, op, wp, lp, w->style & LBS_SORT);
  switch (msg) {
    case LB_GETCURSEL:
      // With multiple selection the answer is the row with the focus. With single selection the
      // selected items are asked instead, because a current row can remain after clearSelection
      // has taken the selection away.
      if (multisel(w)) return l->currentRow();
      {
        auto sel = l->selectedItems();
        return sel.isEmpty() ? LB_ERR : l->row(sel.first());
      }
    case LB_SETCURSEL:
      if (multisel(w)) return LB_ERR;
      // An index out of range, such as -1, clears the selection and still returns LB_ERR.
      quietly(d, [&] {
        if (inrange(w, wp)) {
          l->setCurrentRow(int(wp));
          l->scrollToItem(l->item(int(wp)));
        } else {
          l->clearSelection();
        }
      });
      return inrange(w, wp) ? LRESULT(wp) : LB_ERR;
    case LB_GETSEL:
      if (!inrange(w, wp)) return LB_ERR;
      return l->item(int(wp))->isSelected();
    case LB_SETSEL: {
      if (!multisel(w)) return LB_ERR;
      // lp is the item and wp the new state; a negative item means all of them.
      int i = int(intptr_t(lp));
      quietly(d, [&] {
        if (i < 0)
          for (int k = 0; k < it.count(); ++k) l->item(k)->setSelected(wp != 0);
        else if (i < it.count())
          l->item(i)->setSelected(wp != 0);
      });
      return i < it.count() ? LB_OKAY : LB_ERR;
    }
    case LB_GETSELCOUNT:
      if (!multisel(w)) return LB_ERR;
      return l->selectedItems().size();
    case LB_GETSELITEMS: {
      if (!multisel(w)) return LB_ERR;
      // wp is the room in the caller's array, counted in ints. With items 1, 4 and 6 selected and
      // wp 2, the array gets 1 and 4, and 2 is returned.
      auto* out = reinterpret_cast<int*>(lp);
      int n = 0;
      for (int k = 0; k < it.count() && n < int(wp); ++k)
        if (l->item(k)->isSelected()) out[n++] = k;
      return n;
    }
    case LB_SELECTSTRING: {
      LRESULT i = finditem(w, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), false);
      if (i != LB_ERR) quietly(d, [&] { l->setCurrentRow(int(i)); });
      return i;
    }
    case LB_SETHORIZONTALEXTENT:
      d->extent = int(wp);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return d->extent;
    case LB_SETTOPINDEX:
      if (!inrange(w, wp)) return LB_ERR;
      l->scrollToItem(l->item(int(wp)), QAbstractItemView::PositionAtTop);
      return LB_OKAY;
    case LB_GETTOPINDEX: {
      // The top item is the one under a point just inside the corner of the view; with no item
      // there the answer is 0.
      QListWidgetItem* t = l->itemAt(2, 2);
      return t ? l->row(t) : 0;
    }
    case LB_SETCARETINDEX:
      if (!inrange(w, wp)) return LB_ERR;
      // NoUpdate moves the current row and leaves the selection as it is.
      quietly(d, [&] { l->setCurrentRow(int(wp), QItemSelectionModel::NoUpdate); });
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return l->currentRow();
    case LB_GETITEMHEIGHT:
      // Qt gives -1 as the size hint when the list is empty; the font's height stands in then.
      return l->sizeHintForRow(0) > 0 ? l->sizeHintForRow(0) : l->fontMetrics().height();
    case LB_SETITEMHEIGHT:
    case LB_SETTABSTOPS:
      return LB_OKAY;
    case LB_GETITEMRECT: {
      if (!inrange(w, wp) || !lp) return LB_ERR;
      // QRect::right() is left + width - 1, while a RECT ends one past the last pixel. An item at
      // 0 with width 100 has to give 100 and not 99, so the edges are computed from the width and
      // height.
      QRect r = l->visualItemRect(l->item(int(wp)));
      *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
      return LB_OKAY;
    }
    case WM_SETFONT:
      // The default procedure has to see the message first: ctlfont is given just the window and
      // not the font in wp.
      DefWindowProc(h, msg, wp, lp);
      l->setFont(ctlfont(w));
      return 0;
    case WM_KDCLICKED:
      // wp is the notification code; lbnotify still applies the LBS_NOTIFY test to it.
      lbnotify(w, UINT(wp));
      return 0;
    case WM_SETFOCUS:
      lbnotify(w, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lbnotify(w, LBN_KILLFOCUS);
      return 0;
    default:
      return boxdefault(h, w, msg, wp, lp);
  }
}

// ---- combo boxes ----

class ComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  bool really = false;  // showPopup called by the procedure after CBN_DROPDOWN

  // When the user opens the list, this only posts CBN_DROPDOWN. The procedure tells the parent,
  // which can fill the list in its handler, and then calls again with `really` set to open it.
  void showPopup() override {
    if (really) {
      QComboBox::showPopup();
      return;
    }
    postcode(this, CBN_DROPDOWN);
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    postcode(this, CBN_CLOSEUP);
  }
};

// The kind is a number in the low two bits and not a set of flags: CBS_DROPDOWNLIST (3) contains
// the bits of the other two, so compare with == or !=.
DWORD cbkind(const Window* w) { return w->style & 0x03; }

QWidget* mkcombo(Window* w, QWidget* parent) {
  auto* c = new ComboBox(parent);
  c->setEditable(cbkind(w) != CBS_DROPDOWNLIST);
  // Without NoInsert, Enter in the edit field would add the typed text to the items.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(12);
  // Qt raises activated for a choice of the user, also when the same item is chosen again, and not
  // for setCurrentIndex.
  QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [c] {
    Window* win = widgetwindow(c);
    if (win && !ldata(win)->quiet) postcode(c, CBN_SELCHANGE);
  });
  return c;
}

// The class declares no Q_OBJECT, so qobject_cast could not tell it from a plain QComboBox.
ComboBox* combo(Window* w) { return dynamic_cast<ComboBox*>(w->widget.data()); }

// Null for a drop-down list, which has no field; the cases below use that to tell the two forms
// apart.
HWND comboedit(Window* w) {
  for (Window* c : w->children)
    if (c->id == UINT(CB_EDITID)) return c;
  return nullptr;
}

LRESULT comboproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w || !valid(w)) return w ? DefWindowProc(h, msg, wp, lp) : 0;
  ComboBox* c = combo(w);
  ListData* d = ldata(w);
  if (Op op = opfor(cbops, msg); op != Op::None) {
    LRESULT r = itemop(w, op, wp, lp, w->style & CBS_SORT);
    // Typed text need not belong to an item, so the field is emptied separately, and quietly, so
    // that WM_COMMAND passes on no CBN_EDITCHANGE.
    if (op == Op::Reset && c->isEditable()) quietly(d, [&] { c->setEditText(QString()); });
    return r;
  }
  switch (msg) {
    case WM_CREATE: {
      // The height a combo box is made with is its height with the list dropped; the box
      // itself is as high as its field.
      d->dropheight = w->rc.bottom - w->rc.top;
      // The full height has to be noted before SetWindowPos shrinks the window to its field.
      int fh = c->sizeHint().height();
      SetWindowPos(h, nullptr, 0, 0, w->rc.right - w->rc.left, fh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (cbkind(w) != CBS_DROPDOWNLIST) {
        HWND e = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                w->rc.right - w->rc.left, fh, h, reinterpret_cast<HMENU>(intptr_t(CB_EDITID)), w->inst,
                                nullptr);
        if (Window* ew = wndp(e)) {
          ew->embedded = true;
          // Qt's combo box and the "Edit" window now share one QLineEdit, so text set through
          // either is the same text. setLineEdit gives the widget a new parent, and adoptwidget
          // follows it for that reason.
          if (auto* le = qobject_cast<QLineEdit*>(editwidget(ew))) c->setLineEdit(le);
          adoptwidget(ew, ew->widget);
        }
      }
      return 0;
    }
    case WM_COMMAND: {
      // The edit field's notifications become the combo box's.
      UINT code = HIWORD(DWORD(wp));
      if (LOWORD(DWORD(wp)) == CB_EDITID) {
        if (code == EN_CHANGE && !d->quiet)
          notify(h, CBN_EDITCHANGE);
        else if (code == EN_SETFOCUS)
          notify(h, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS)
          notify(h, CBN_KILLFOCUS);
      }
      return 0;
    }
    case CB_GETCURSEL:
      // Qt's -1 for no current item is CB_ERR as well.
      return c->currentIndex();
    case CB_SETCURSEL:
      quietly(d, [&] { c->setCurrentIndex(inrange(w, wp) ? int(wp) : -1); });
      return inrange(w, wp) ? LRESULT(wp) : CB_ERR;
    case CB_SELECTSTRING: {
      LRESULT i = finditem(w, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), false);
      if (i != CB_ERR) quietly(d, [&] { c->setCurrentIndex(int(i)); });
      return i;
    }
    case CB_LIMITTEXT:
      if (HWND e = comboedit(w)) SendMessage(e, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (HWND e = comboedit(w)) return SendMessage(e, EM_GETSEL, wp, lp);
      return CB_ERR;
    case CB_SETEDITSEL:
      if (HWND e = comboedit(w)) {
        // Start and end are packed as 16-bit halves and need their sign kept: an lp of 0xFFFF0000
        // gives start 0 and end -1, which selects the whole text.
        SendMessage(e, EM_SETSEL, WPARAM(int16_t(LOWORD(DWORD(lp)))), int16_t(HIWORD(DWORD(lp))));
        return TRUE;
      }
      return CB_ERR;
    case CB_SHOWDROPDOWN:
      if (wp) {
        // The flag is set around this one call only; a later click has to go through CBN_DROPDOWN
        // again.
        c->really = true;
        c->showPopup();
        c->really = false;
      } else {
        c->hidePopup();
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->view() && c->view()->isVisible();
    case CB_GETITEMHEIGHT:
      return c->fontMetrics().height();
    case CB_SETITEMHEIGHT:
      return CB_OKAY;
    case CB_GETDROPPEDCONTROLRECT:
      if (lp) {
        RECT r;
        GetWindowRect(h, &r);
        // A box made 150 high and now at top 40 reports bottom 190, whatever the height of its
        // field.
        r.bottom = r.top + d->dropheight;
        *reinterpret_cast<RECT*>(lp) = r;
      }
      return TRUE;
    case WM_SETTEXT: {
      DefWindowProc(h, msg, wp, lp);
      const char* t = reinterpret_cast<const char*>(lp);
      if (HWND e = comboedit(w)) {
        quietly(d, [&] { SetWindowText(e, t); });
      } else {
        // Without a field the text can only choose an item that equals it, ignoring case. When
        // there is none, the selection stays as it was.
        LRESULT i = finditem(w, -1, t, true);
        if (i == CB_ERR) return CB_ERR;
        quietly(d, [&] { c->setCurrentIndex(int(i)); });
      }
      return TRUE;
    }
    case WM_GETTEXT:
      return copytext(cptext(c->currentText()), wp, lp);
    case WM_GETTEXTLENGTH:
      return LRESULT(cptext(c->currentText()).size());
    case WM_SETFONT:
      DefWindowProc(h, msg, wp, lp);
      c->setFont(ctlfont(w));
      if (HWND e = comboedit(w)) SendMessage(e, WM_SETFONT, wp, lp);
      return 0;
    case WM_KDCLICKED:
      if (wp == CBN_DROPDOWN) {
        notify(h, CBN_DROPDOWN);
        // The parent's handler may have destroyed the box, so both the window and its widget are
        // looked up again before the list opens.
        if ((w = wndp(h)) && (c = combo(w))) {
          c->really = true;
          c->showPopup();
          c->really = false;
        }
        return 0;
      }
      notify(h, UINT(wp));
      return 0;
    case WM_SETFOCUS:
      // With a field the focus moves on to it, and its EN_SETFOCUS comes back as CBN_SETFOCUS
      // through WM_COMMAND; notifying here too would tell the parent twice.
      if (HWND e = comboedit(w))
        SetFocus(e);
      else
        notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // With a field, the box loses the focus when it hands it to its own child; only the field's
      // EN_KILLFOCUS counts then.
      if (!comboedit(w)) notify(h, CBN_KILLFOCUS);
      return 0;
    default:
      return boxdefault(h, w, msg, wp, lp);
  }
}

}  // namespace

void registerlists() {
  // Static, because addbuiltin is given their addresses and windows are made long after this
  // function has returned.
  static const CtlKind listkind{mklist, false}, combokind{mkcombo, false};
  addbuiltin("ListBox", listproc, 0, CS_DBLCLKS, &listkind, nullptr, nullptr);
  addbuiltin("ComboBox", comboproc, 0, CS_DBLCLKS, &combokind, nullptr, nullptr);
}

}  // namespace win
