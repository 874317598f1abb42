// Files dropped on a window: the shell library's drag-and-drop calls over Qt's drop events.
//
// The program reaches these calls the way it reaches any shell call, through
// LoadLibrary("shell.dll") and GetProcAddress: the platform's loader answers that name with
// a built-in module of its own whose exports are the functions below. A window that accepts
// files (DragAcceptFiles) receives WM_DROPFILES with a drop handle in wParam when local
// files are dropped on it or on a child that does not take them itself; the handle lists
// the names (Windows-1252, as every text of the program) until DragFinish frees it.
#pragma once

#include "win16/forward.h"

namespace win {

struct DropFiles;
using HDROP = DropFiles*;

inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x0010;

// Whether the window takes dropped files (its extended style WS_EX_ACCEPTFILES).
void DragAcceptFiles(HWND wnd, BOOL accept);
// With index 0xFFFFFFFF the number of files dropped. Otherwise the name of file `index`:
// with a null buffer its length; else it is copied, cut to the buffer, and the characters
// copied are returned. 0 for a stale handle or an index past the last file.
UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT size);
// Where the files were dropped, in the client coordinates of the window that received
// them; FALSE when the drop was outside its client area.
BOOL DragQueryPoint(HDROP drop, POINT* pt);
// Frees the drop handle; the program calls it once it has read the names.
void DragFinish(HDROP drop);

// The shell library's exports as GetProcAddress hands them out.
using DRAGACCEPTFILESPROC = void (*)(HWND, BOOL);
using DRAGQUERYFILEPROC = UINT (*)(HDROP, UINT, char*, UINT);
using DRAGQUERYPOINTPROC = BOOL (*)(HDROP, POINT*);
using DRAGFINISHPROC = void (*)(HDROP);

// The loader's side (module.cpp): the export of the built-in shell module by name, or null.
void* shellexport(const char* name);

}  // namespace win
