// Accelerator tables over the instance's resources.
#include "win16/accel.h"

#include <map>

#include "win16/menu.h"
#include "win16/message.h"
#include "win16/resource.h"
#include "win16/window.h"

namespace win {

// A handle is the address of one of these records. It only points to the resource's entries, so
// the resource must outlive the table.
struct AccelTable {
  const AccelTableResource* res = nullptr;
};

namespace {
std::map<const AccelTableResource*, AccelTable*>& tables = *new std::map<const AccelTableResource*, AccelTable*>;

// Compares the pointer with the tables handed out without dereferencing it, so an unknown handle
// is turned away before its entries are read.
bool livetable(HACCEL h) {
  for (const auto& [r, t] : tables)
    if (t == h) return true;
  return false;
}
}  // namespace

HACCEL LoadAccelerators(HINSTANCE inst, const char* name) {
  const AccelTableResource* r = FindAccelResource(inst, name);
  if (!r) return nullptr;
  // The reference is the map's own slot, null on the first load, so the new table is stored there
  // and later loads return the same handle.
  AccelTable*& t = tables[r];
  if (!t) t = new AccelTable{r};
  return t;
}

BOOL TranslateAccelerator(HWND wnd, HACCEL accel, const MSG* msg) {
  if (!msg || !accel || !livetable(accel) || !IsWindow(wnd)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = (msg->lParam & (LPARAM(1) << 29)) || GetKeyState(VK_MENU) < 0;
  for (const AccelResource& a : accel->res->entries) {
    if (!(a.flags & FVIRTKEY) || a.key != msg->wParam) continue;
    // The modifiers must match exactly: with Ctrl+Shift held, an entry flagged only FCONTROL is
    // passed over.
    if (bool(a.flags & FSHIFT) != shift || bool(a.flags & FCONTROL) != ctrl || bool(a.flags & FALT) != alt) continue;
    // The window may bring its menu up to date first, as when the menu opens.
    HMENU menu = GetMenu(wnd);
    UINT st = menu ? GetMenuState(menu, a.cmd, MF_BYCOMMAND) : UINT(-1);
    if (st != UINT(-1) && !IsIconic(wnd)) {
      SendMessage(wnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
      // The WM_INITMENU handler may destroy the window; the key still counts as used.
      if (!IsWindow(wnd)) return TRUE;
      st = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
    }
    if (st != UINT(-1) && (st & (MF_GRAYED | MF_DISABLED))) return TRUE;  // used, but greyed
    SendMessage(wnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace win
