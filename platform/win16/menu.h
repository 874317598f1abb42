// Menus: menu bars and pop-ups made in code or loaded from the program's resources, their
// items (commands, pop-ups, separators) with check marks and greyed states, the menu bar a
// top-level window shows under its caption, and each window's system menu.
//
// A menu is our own object; its handle is checked against the live menus, so a stale handle
// fails. A window's menu goes with the window; any other menu lives until DestroyMenu.
// Items are addressed by command (MF_BYCOMMAND, searched through the pop-ups too) or by
// position (MF_BYPOSITION). The menu loop runs when the user clicks the bar, types Alt and
// a mnemonic, presses F10 or opens the system menu: the owner gets WM_INITMENU and
// WM_INITMENUPOPUP first, WM_MENUSELECT while items are highlighted (item and flags in
// wParam, the menu in lParam; flags 0xFFFF and no menu when the menu closes), WM_ENTERIDLE
// (MSGF_MENU) when F1 is pressed in it, and at the end a posted WM_COMMAND (WM_SYSCOMMAND
// for the system menu) with the chosen item's id.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
                      MF_CHECKED = 0x0008, MF_STRING = 0x0000, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020,
                      MF_MENUBREAK = 0x0040, MF_HILITE = 0x0080, MF_SEPARATOR = 0x0800, MF_SYSMENU = 0x2000,
                      MF_HELP = 0x4000, MF_MOUSESELECT = 0x8000;
// Marks the last item of a level in a menu resource.
inline constexpr UINT MF_END = 0x0080;

// System commands of the system menu beside those of message.h.
inline constexpr UINT SC_NEXTWINDOW = 0xF040, SC_PREVWINDOW = 0xF050, SC_KEYMENU = 0xF100, SC_TASKLIST = 0xF130;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// A new menu made from the instance's menu resource of that name; null when there is none.
HMENU LoadMenu(HINSTANCE inst, const char* name);
// Destroys the menu with its pop-ups; FALSE for a handle that is not a live menu.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// The menu bar of a top-level window. SetMenu with null takes the bar away; the old menu is
// not destroyed. The frame and its client area change size with the bar.
HMENU GetMenu(HWND wnd);
BOOL SetMenu(HWND wnd, HMENU menu);
// Draws the bar again after its items changed.
BOOL DrawMenuBar(HWND wnd);

int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// The id of the item at that position; -1 (0xFFFFFFFF) for a pop-up or a bad position.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
// The item's flags (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, ...); a pop-up has its
// item count in the high byte; -1 (0xFFFFFFFF) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The item's text cut to the buffer; the characters copied.
int GetMenuString(HMENU menu, UINT item, char* buf, int size, UINT flags);

// `id` is the command, or the pop-up's handle with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char* text);
// Before the item `pos` (by command or position; a position past the end appends).
BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, uintptr_t id, const char* text);
BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, uintptr_t id, const char* text);
// DeleteMenu destroys a pop-up it removes; RemoveMenu does not.
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags);

// The previous state: MF_CHECKED or MF_UNCHECKED (MF_ENABLED, MF_GRAYED or MF_DISABLED),
// -1 when there is no such item.
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
int EnableMenuItem(HMENU menu, UINT item, UINT flags);

// The window's system menu (restore, move, size, minimise, maximise, close; an MDI child's
// closes with Ctrl+F4 and has "Next"); `revert` puts back the standard one.
HMENU GetSystemMenu(HWND wnd, BOOL revert);

// For tests: when set, the menu loop asks the hook instead of showing the pop-up; its
// result is the chosen item's id, 0 to dismiss the menu. `owner` is the window whose menu
// runs.
using MenuHook = UINT (*)(HWND owner, HMENU popup);
void setmenuhook(MenuHook hook);

}  // namespace win
