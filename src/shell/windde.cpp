// The memory output block of the DDE server.
#include "shell/windde.h"

#include <cstring>

#include "core/appctx.h"
#include "win16/gmem.h"

namespace {

constexpr uint32_t MEMSTP = 4096;
// The block never grows beyond this: an automation reply or a clipboard text of 16 MB is
// far more than any report gives, and the bound keeps a runaway export from taking the
// machine's memory.
constexpr uint32_t MEMMAX = 16u << 20;

}  // namespace

win::HGLOBAL grwmemout(appctx* app) {
  memout& m = app->mem;
  if (!m.hdl) {
    m.hdl = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, MEMSTP);
    if (!m.hdl) return nullptr;
    m.siz = m.fre = win::GlobalSize(m.hdl);
    m.usd = 0;
    m.stp = 1;
    return m.hdl;
  }
  win::HGLOBAL h = m.siz + MEMSTP <= MEMMAX ? win::GlobalReAlloc(m.hdl, m.siz + MEMSTP, win::GMEM_MOVEABLE) : nullptr;
  if (!h) {
    frememout(app);
    return nullptr;
  }
  uint32_t now = win::GlobalSize(h);
  m.hdl = h;
  m.fre += now - m.siz;
  m.siz = now;
  ++m.stp;
  return h;
}

uint32_t wrtmemout(appctx* app, const void* data, uint32_t count) {
  memout& m = app->mem;
  while (!m.hdl || m.fre < count + 1) {
    if (!grwmemout(app)) {
      m.siz = m.fre = 0;
      return 0;
    }
  }
  auto* p = static_cast<char*>(win::GlobalLock(m.hdl));
  if (count) std::memcpy(p + m.usd, data, count);
  p[m.usd + count] = 0;
  win::GlobalUnlock(m.hdl);
  m.fre -= count;
  m.usd += count;
  return count;
}

void frememout(appctx* app) {
  memout& m = app->mem;
  if (m.hdl) win::GlobalFree(m.hdl);
  m = memout{};
}

win::HGLOBAL tkememout(appctx* app) {
  win::HGLOBAL h = app->mem.hdl;
  app->mem = memout{};
  return h;
}
