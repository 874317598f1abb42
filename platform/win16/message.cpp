// The message queue: sending, posting, taking messages (posted and input first, then
// WM_PAINT, then WM_TIMER), translating and dispatching, timers and key state.
#include "win16/message.h"

#include <poll.h>

#include <QCursor>
#include <QElapsedTimer>
#include <algorithm>
#include <deque>

#include "win16/atom.h"
#include "win16/cursor.h"
#include "win16/wndobj.h"

namespace win {

namespace {

std::deque<MSG> queue;
bool quitposted = false;
int quitcode = 0;
DWORD lastmsgtime = 0;

struct Timer {
  Window* wnd;  // null for a timer of the queue
  UINT id;
  UINT ms;
  TIMERPROC proc;
  qint64 due;
};
std::vector<Timer> timers;
UINT nexttimerid = 1;

BYTE keys[256];

QElapsedTimer& clock() {
  static QElapsedTimer c;
  if (!c.isValid()) c.start();
  return c;
}

bool inrange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// The first window, parents before their children, that has an invalid area and is shown.
Window* paintwindow(Window* w, HWND filter) {
  if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) return nullptr;
  if (!w->upd.isEmpty() && (!filter || filter == w)) return w;
  for (Window* c : w->children)
    if (Window* p = paintwindow(c, filter)) return p;
  return nullptr;
}

bool take(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (filter && it->hwnd != filter) continue;
    if (!inrange(it->message, min, max)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  if (quitposted && inrange(WM_QUIT, min, max)) {
    *out = MSG{nullptr, WM_QUIT, WPARAM(quitcode), 0, GetTickCount(), {}};
    if (remove) quitposted = false;
    return true;
  }
  if (inrange(WM_PAINT, min, max)) {
    for (Window* t : toplevels())
      if (Window* w = paintwindow(t, filter)) {
        *out = MSG{w, WM_PAINT, 0, 0, GetTickCount(), {}};
        return true;
      }
  }
  if (inrange(WM_TIMER, min, max)) {
    qint64 now = clock().elapsed();
    for (Timer& t : timers) {
      if (t.due > now || (filter && t.wnd != filter)) continue;
      *out = MSG{t.wnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {}};
      if (remove) t.due = now + t.ms;
      return true;
    }
  }
  return false;
}

// Milliseconds until the next timer is due, -1 without timers.
int nexttimer() {
  if (timers.empty()) return -1;
  qint64 now = clock().elapsed(), best = -1;
  for (const Timer& t : timers) {
    qint64 d = std::max<qint64>(0, t.due - now);
    if (best < 0 || d < best) best = d;
  }
  return int(std::min<qint64>(best, 1000000));
}

void retrieved(MSG* m) {
  lastmsgtime = m->time;
  // The cursor is set before the window sees the mouse, as the platform does.
  if (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST && wndp(m->hwnd) && !GetCapture())
    SendMessage(m->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m->hwnd), MAKELPARAM(HTCLIENT, m->message));
}

// Asking Qt for its events is a pass through its event loop with a poll() of its sources:
// PeekMessage asks at most every kqtms milliseconds while it keeps finding nothing. Our own
// queue, timers and paint requests are looked at on every call, and window frames to be
// drawn again are drawn; so are the end signal and
// the watched sockets, which make Qt be asked at once when they have something. A call
// after one that took a message asks Qt again, so a loop that drains the queue sees what
// the messages it dispatched made Qt do.
constexpr qint64 kqtms = 20;
QElapsedTimer qtclock;
bool tookmsg = false;
// Kept for the whole run: notifiers may go after static objects have gone.
std::vector<QSocketNotifier*>& watched = *new std::vector<QSocketNotifier*>;

bool socketsready() {
  pollfd fds[16];
  nfds_t n = 0;
  for (QSocketNotifier* sn : watched) {
    if (!sn->isEnabled()) continue;
    fds[n++] = pollfd{int(sn->socket()), short(sn->type() == QSocketNotifier::Write ? POLLOUT : POLLIN), 0};
    if (n == std::size(fds)) break;
  }
  if (n == 0) return false;
  if (watched.size() > std::size(fds)) return true;  // too many to look at here: Qt does
  return ::poll(fds, n, 0) > 0;
}

bool qtdue() {
  return tookmsg || !qtclock.isValid() || qtclock.elapsed() >= kqtms || endsigwaiting() || socketsready();
}

void pumpqt() {
  qtpump();
  qtclock.start();
  tookmsg = false;
}

// A PeekMessage loop that finds nothing again and again, with no work between the calls,
// is a wait: it is slowed down so that it uses no processor time. Its waits grow from 5 ms
// to 80 ms; input, sockets and caught signals end a wait at once, our timers when due. The
// first call after a wait comes later than the others (the processor wakes up cold) and
// still counts as the loop's.
QElapsedTimer peekclock;
int emptystreak = 0;
bool peekwaited = false;
constexpr qint64 kbusynanos = 2000, kwokenanos = 100000;
constexpr int kstreak = 200;
constexpr int kidlems = 5;
constexpr int kidlegrow = 4;  // the longest wait is kidlems << kidlegrow

}  // namespace

// ---- the queue and registered messages ----

BOOL SetMessageQueue(int size) { return size >= 1 && size <= 120 ? TRUE : FALSE; }

UINT RegisterWindowMessage(const char* name) { return GlobalAddAtom(name); }

// ---- sending and posting ----

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = wndp(h);
  if (!w || !w->proc) return 0;
  return w->proc(h, msg, wp, lp);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (h && !wndp(h)) return FALSE;
  POINT pt;
  GetCursorPos(&pt);
  queue.push_back(MSG{h, msg, wp, lp, GetTickCount(), pt});
  return TRUE;
}

void postinput(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!wndp(h)) return;
  // Mouse moves merge while nobody has read them.
  if (msg == WM_MOUSEMOVE && !queue.empty() && queue.back().message == WM_MOUSEMOVE && queue.back().hwnd == h)
    queue.pop_back();
  PostMessage(h, msg, wp, lp);
}

QSocketNotifier* watchsocket(int fd, bool write) {
  qtstart();  // a notifier needs the application's event loop
  auto* n = new QSocketNotifier(fd, write ? QSocketNotifier::Write : QSocketNotifier::Read);
  watched.push_back(n);
  QObject::connect(n, &QObject::destroyed, [n] { std::erase(watched, n); });
  return n;
}

void postsource(SourceProc proc, uintptr_t data) {
  queue.push_back(MSG{nullptr, WM_KDSOURCE, WPARAM(data), reinterpret_cast<LPARAM>(proc), GetTickCount(), {}});
}

void PostQuitMessage(int code) {
  quitposted = true;
  quitcode = code;
}

void dropwindow(Window* w) {
  queue.erase(std::remove_if(queue.begin(), queue.end(), [w](const MSG& m) { return m.hwnd == w; }), queue.end());
  timers.erase(std::remove_if(timers.begin(), timers.end(), [w](const Timer& t) { return t.wnd == w; }), timers.end());
}

// ---- taking ----

BOOL GetMessage(MSG* msg, HWND filter, UINT min, UINT max) {
  if (!msg) return FALSE;
  emptystreak = 0;
  for (;;) {
    pumpqt();
    if (take(msg, filter, min, max, true)) {
      retrieved(msg);
      return msg->message != WM_QUIT;
    }
    qtwait(nexttimer());
  }
}

BOOL PeekMessage(MSG* msg, HWND filter, UINT min, UINT max, UINT remove) {
  MSG scratch;
  if (!msg) msg = &scratch;
  bool busy = peekclock.isValid() && peekclock.nsecsElapsed() < (peekwaited ? kwokenanos : kbusynanos);
  peekwaited = false;
  if (qtdue())
    pumpqt();
  else
    qtflush();
  if (take(msg, filter, min, max, remove & PM_REMOVE)) {
    emptystreak = 0;
    tookmsg = true;
    if (remove & PM_REMOVE) retrieved(msg);
    peekclock.start();
    return TRUE;
  }
  emptystreak = busy ? emptystreak + 1 : 0;
  if (emptystreak > kstreak) {
    int idle = kidlems << std::min(emptystreak - kstreak - 1, kidlegrow);
    int t = nexttimer();
    qtwait(t < 0 ? idle : std::min(t, idle));
    peekwaited = true;
  }
  peekclock.start();
  return FALSE;
}

void WaitMessage() {
  MSG m;
  for (;;) {
    pumpqt();
    if (take(&m, nullptr, 0, 0, false)) return;
    qtwait(nexttimer());
  }
}

// ---- translating and dispatching ----

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  unsigned ch = unsigned(msg->lParam >> 16) & 0xFF;
  if (!(msg->lParam & (LPARAM(1) << 25))) {
    // A key message of the program's own: the character its key types.
    int vk = int(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk >= 'A' && vk <= 'Z')
      ch = ctrl ? unsigned(vk - 'A' + 1) : shift ? unsigned(vk) : unsigned(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
      ch = unsigned(vk);
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
      ch = unsigned('0' + vk - VK_NUMPAD0);
    else if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE)
      ch = unsigned(vk);
    else
      ch = 0;
  }
  if (!ch) return FALSE;
  UINT cm = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character comes next, before any later input.
  queue.push_front(MSG{msg->hwnd, cm, WPARAM(ch), msg->lParam, msg->time, msg->pt});
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, UINT(msg->wParam), GetTickCount());
    return 0;
  }
  if (msg->message == WM_KDSOURCE && !msg->hwnd && msg->lParam) {
    reinterpret_cast<SourceProc>(msg->lParam)(uintptr_t(msg->wParam));
    return 0;
  }
  Window* w = wndp(msg->hwnd);
  if (!w) return 0;
  HWND h = w;
  LRESULT r = SendMessage(h, msg->message, msg->wParam, msg->lParam);
  // A procedure that leaves its invalid area alone would be asked to paint for ever.
  if (msg->message == WM_PAINT && (w = wndp(h)) && !w->painting) w->upd = QRegion();
  return r;
}

// ---- timers ----

UINT SetTimer(HWND h, UINT id, UINT ms, TIMERPROC proc) {
  Window* w = wndp(h);
  if (h && !w) return 0;
  if (!w) id = nexttimerid++;
  qint64 due = clock().elapsed() + ms;
  for (Timer& t : timers)
    if (t.wnd == w && t.id == id) {
      t.ms = ms, t.proc = proc, t.due = due;
      return id ? id : 1;
    }
  timers.push_back(Timer{w, id, ms, proc, due});
  return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT id) {
  Window* w = wndp(h);
  if (h && !w) return FALSE;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.wnd == w && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

// ---- state ----

void setkeystate(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  bool was = keys[vk] & 0x80;
  if (down && !was) keys[vk] ^= 0x01;
  keys[vk] = BYTE((keys[vk] & 0x01) | (down ? 0x80 : 0));
}

int GetKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  return int(int16_t((keys[vk] & 0x80 ? 0x8000 : 0) | (keys[vk] & 0x01)));
}

int GetAsyncKeyState(int vk) { return GetKeyState(vk) & int(int16_t(0x8000)); }

DWORD GetTickCount() { return DWORD(clock().elapsed()); }
DWORD GetMessageTime() { return lastmsgtime; }

void GetCursorPos(POINT* pt) {
  if (!pt) return;
  qtstart();
  QPoint p = QCursor::pos();
  *pt = POINT{p.x(), p.y()};
}

}  // namespace win
