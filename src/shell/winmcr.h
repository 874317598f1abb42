// Macro files: a macro file is the source text of one macro (Lua), byte for byte, below
// 64 KB; read into a macro record of its own (the file-macro flag, no name) that is run
// whole, its top level being the macro.
#pragma once

struct appctx;
struct mcrdef;

// A macro record read from a macro file (null name: an empty new file); null, after the
// message that says why, when the file cannot be opened or read or is 64 KB or larger.
mcrdef* redmcrfil(appctx* app, const char* name);
