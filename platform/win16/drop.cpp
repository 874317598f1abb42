// Dropped files: the drop handles, the built-in shell module's exports, and the Qt side
// that turns a drop of local files on a window into WM_DROPFILES. A drop handle lives from
// the drop until DragFinish; a stale one is refused by every call.
#include "win16/drop.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "win16/ansi.h"
#include "win16/wndobj.h"

namespace win {

struct DropFiles {
  std::vector<std::string> names;  // Windows-1252
  POINT pt{};
  bool inclient = false;
};

namespace {

std::set<DropFiles*>& livedrops() {
  static std::set<DropFiles*> drops;
  return drops;
}

DropFiles* dropp(HDROP h) { return h && livedrops().count(h) ? h : nullptr; }

// The local files of a drop that the program can name exactly: a name with a character
// that Windows-1252 lacks would name another file, so it is left out.
std::vector<std::string> localnames(const QMimeData* md) {
  std::vector<std::string> out;
  if (!md || !md->hasUrls()) return out;
  for (const QUrl& u : md->urls()) {
    if (!u.isLocalFile()) continue;
    std::string utf8 = u.toLocalFile().toStdString();
    std::string ansi = fromutf8(utf8);
    if (utf8.empty() || toutf8(ansi) != utf8) continue;
    out.push_back(ansi);
  }
  return out;
}

}  // namespace

void DragAcceptFiles(HWND wnd, BOOL accept) {
  Window* w = wndp(wnd);
  if (!w) return;
  if (accept)
    w->exstyle |= WS_EX_ACCEPTFILES;
  else
    w->exstyle &= ~WS_EX_ACCEPTFILES;
  if (w->widget) w->widget->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT size) {
  DropFiles* d = dropp(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFFu) return UINT(d->names.size());
  if (index >= d->names.size()) return 0;
  const std::string& n = d->names[index];
  if (!buf) return UINT(n.size());
  if (size == 0) return 0;
  size_t k = std::min<size_t>(n.size(), size - 1);
  std::memcpy(buf, n.data(), k);
  buf[k] = 0;
  return UINT(k);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  DropFiles* d = dropp(drop);
  if (!d) return FALSE;
  if (pt) *pt = d->pt;
  return d->inclient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
  if (!dropp(drop)) return;
  livedrops().erase(drop);
  delete drop;
}

void* shellexport(const char* name) {
  struct exp {
    const char* name;
    void* fn;
  };
  static const exp exps[] = {
      {"DragAcceptFiles", reinterpret_cast<void*>(&DragAcceptFiles)},
      {"DragQueryFile", reinterpret_cast<void*>(&DragQueryFile)},
      {"DragQueryPoint", reinterpret_cast<void*>(&DragQueryPoint)},
      {"DragFinish", reinterpret_cast<void*>(&DragFinish)},
  };
  for (const exp& e : exps)
    if (name && std::strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

bool dropaccepts(const Window* w, const QMimeData* md) {
  return w && (w->exstyle & WS_EX_ACCEPTFILES) && inputallowed(w) && !localnames(md).empty();
}

bool droppost(Window* w, const QMimeData* md, QPoint at) {
  if (!dropaccepts(w, md)) return false;
  auto* d = new DropFiles;
  d->names = localnames(md);
  QPoint c = at - clientorigin(w);
  QSize cs = clientsize(w);
  d->pt = {c.x(), c.y()};
  d->inclient = c.x() >= 0 && c.y() >= 0 && c.x() < cs.width() && c.y() < cs.height();
  livedrops().insert(d);
  postinput(w, WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0);
  return true;
}

}  // namespace win
