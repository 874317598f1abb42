// Libraries loaded at run time by file name (the picture-import filters and the other
// modules the program loads on demand), over the system's dynamic loader.
#pragma once

#include "win16/forward.h"

namespace win {

// The loaded library, or null when it cannot be loaded. Each load is one reference. A name
// with a drive or backslashes is a DOS name (dosname.h); a plain name is searched for,
// except the system libraries the platform provides itself ("shell.dll", drop.h).
HMODULE LoadLibrary(const char* file);
// Drops one reference; the library is unloaded with its last one.
void FreeLibrary(HMODULE lib);
// An export of the library by name, null when it has none.
void* GetProcAddress(HMODULE lib, const char* name);
// The program's own file (any instance or module handle names the program), in the
// program's DOS form: the path with backslashes. The characters copied, cut to the buffer.
int GetModuleFileName(HINSTANCE inst, char* buf, int size);

}  // namespace win
