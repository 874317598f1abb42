// Moving and sizing a top-level window by the user: the arithmetic of an edge dragged (a
// frame drag of the Host widget, and this loop), and the loop of System > Move and System >
// Size, which the keyboard drives: the arrow keys move the window (Move) or pick the edge
// they point at and move it (Size) by 8 pixels, the mouse moves what the keys picked, Enter
// or a click keeps the new rectangle and Esc puts the old one back.
#include <QCursor>

#include "win16/message.h"
#include "win16/wndobj.h"

namespace win {

QRect sizedrect(const QRect& from, int edges, QPoint by) {
  int minw = GetSystemMetrics(SM_CXMIN), minh = GetSystemMetrics(SM_CYMIN);
  QRect r = from;
  if (edges == EDGE_ALL) return r.translated(by);
  if (edges & EDGE_LEFT) r.setLeft(std::min(from.left() + by.x(), from.right() + 1 - minw));
  if (edges & EDGE_RIGHT) r.setRight(std::max(from.right() + by.x(), from.left() + minw - 1));
  if (edges & EDGE_TOP) r.setTop(std::min(from.top() + by.y(), from.bottom() + 1 - minh));
  if (edges & EDGE_BOTTOM) r.setBottom(std::max(from.bottom() + by.y(), from.top() + minh - 1));
  return r;
}

namespace {

constexpr int STEP = 8;

void place(HWND h, const QRect& r) {
  SetWindowPos(h, nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

QRect rectof(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

void sizeloop(HWND h, bool move) {
  Window* w = wndp(h);
  if (!w || !istoplevel(w) || w->parent || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
  if (!move && !(w->style & WS_THICKFRAME)) return;
  const QRect old = rectof(w->rc);
  QRect start = old;  // where the mouse's moves count from
  QPoint anchor = QCursor::pos();
  int edges = move ? EDGE_ALL : 0;
  HWND was = SetCapture(h);
  bool done = false, keep = true;
  MSG m;
  while (!done && wndp(h)) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = int(m.wParam);
        if (vk == VK_RETURN || vk == VK_ESCAPE) {
          keep = vk == VK_RETURN;
          done = true;
          break;
        }
        QPoint by(vk == VK_LEFT ? -STEP : vk == VK_RIGHT ? STEP : 0, vk == VK_UP ? -STEP : vk == VK_DOWN ? STEP : 0);
        if (by.isNull()) break;
        if (!move) {
          // The first key of an axis picks the edge it points at.
          if (by.x() && !(edges & (EDGE_LEFT | EDGE_RIGHT))) edges |= by.x() < 0 ? EDGE_LEFT : EDGE_RIGHT;
          if (by.y() && !(edges & (EDGE_TOP | EDGE_BOTTOM))) edges |= by.y() < 0 ? EDGE_TOP : EDGE_BOTTOM;
        }
        int axis = by.x() ? (EDGE_LEFT | EDGE_RIGHT) : (EDGE_TOP | EDGE_BOTTOM);
        place(h, sizedrect(rectof(w->rc), move ? EDGE_ALL : edges & axis, by));
        start = rectof(w->rc);
        anchor = QCursor::pos();
        break;
      }
      case WM_MOUSEMOVE:
        if (edges) place(h, sizedrect(start, edges, QCursor::pos() - anchor));
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
        done = true;
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
        break;  // the loop's own keys
      default:
        DispatchMessage(&m);
        break;
    }
  }
  if (!wndp(h)) return;
  if (!keep) place(h, old);
  if (was)
    SetCapture(was);
  else
    ReleaseCapture();
}

}  // namespace win
