// The macro engine: the calls the program makes into it, each with the ordinal the program
// imports it by, and the two calls the engine makes back (the print output and the dispatch
// of a built-in function), which the program hands over as function pointers.
//
// The language is Lua 5.4. A macro's source is a chunk of Windows-1252 bytes; an embedded
// macro's chunk defines a global function named like the macro, a macro file's chunk is the
// macro itself. One instance is one Lua state, so every chunk compiled in it shares its
// globals. The state is a sandbox: the base library without dofile, loadfile,
// collectgarbage and binary chunks in load; string (without dump), table, math, utf8,
// coroutine; os.time, os.clock, os.date and os.difftime. Nothing else is reachable (no io,
// require, package, debug, nor the rest of os). print goes to the print callback.
//
// A run stops with result TRX_USRER and the text "Macro stopped" at its current line when
// the step limit passes with no built-in call in between, or when Escape is pressed; the
// stop cannot be caught by the macro's own pcall.
//
// Values cross in 14-byte slots (mcrval): whole numbers as long (type 3) when they fit in
// 32 bits, else as double; other numbers as double (8); texts as string arguments (11) into
// the engine and string results (10) out of it; dates as Lua tables {day = d, sec = s}
// (type 9, days counted from 1899-12-30, seconds of the day). A function's result of any
// other Lua type is a run-time error.
//
// Handles are 16-bit and never reused while live; a stale or foreign handle is an error
// return, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win16/forward.h"

namespace trl {

using HTRL = uint16_t;  // engine instance; 0 = none
using HMCR = uint16_t;  // compiled chunk of an instance; 0 = none

// A value slot: 14 bytes, packed. Bytes 0-7 data (a char, short, long, unsigned char,
// unsigned short, unsigned long, float or double; a date's long day count in bytes 0-3 and
// long seconds in bytes 4-7; a text's pointer), byte 8 the type, bytes 9-10 the length of a
// string argument, byte 13 set when a string result was allocated by the engine's string
// allocator (alcstr) for this result.
struct mcrval {
  uint8_t b[14];
};
static_assert(sizeof(mcrval) == 14);
static_assert(sizeof(const char*) <= 8, "a text pointer fits into the slot's data bytes");

// Value types (byte 8).
enum : uint8_t {
  MVT_NONE = 0,
  MVT_CHAR = 1,
  MVT_SHORT = 2,
  MVT_LONG = 3,
  MVT_UCHAR = 4,
  MVT_USHORT = 5,
  MVT_ULONG = 6,
  MVT_FLOAT = 7,
  MVT_DOUBLE = 8,
  MVT_DATE = 9,
  MVT_STRRES = 10,  // a string result: NUL-terminated
  MVT_STRARG = 11,  // a string argument: pointer and 16-bit length
};

inline uint8_t mvtyp(const mcrval& v) { return v.b[8]; }
inline int32_t mvlng(const mcrval& v) {
  int32_t x;
  std::memcpy(&x, v.b, 4);
  return x;
}
inline int32_t mvsec(const mcrval& v) {
  int32_t x;
  std::memcpy(&x, v.b + 4, 4);
  return x;
}
inline double mvdbl(const mcrval& v) {
  double x;
  std::memcpy(&x, v.b, 8);
  return x;
}
inline float mvflt(const mcrval& v) {
  float x;
  std::memcpy(&x, v.b, 4);
  return x;
}
inline const char* mvstr(const mcrval& v) {
  const char* p;
  std::memcpy(&p, v.b, sizeof p);
  return p;
}
inline uint16_t mvlen(const mcrval& v) { return uint16_t(v.b[9] | (v.b[10] << 8)); }
inline bool mvown(const mcrval& v) { return v.b[13] == 1; }

inline void setmvlng(mcrval& v, int32_t x) {
  v = {};
  std::memcpy(v.b, &x, 4);
  v.b[8] = MVT_LONG;
}
inline void setmvdbl(mcrval& v, double x) {
  v = {};
  std::memcpy(v.b, &x, 8);
  v.b[8] = MVT_DOUBLE;
}
inline void setmvdat(mcrval& v, int32_t day, int32_t sec) {
  v = {};
  std::memcpy(v.b, &day, 4);
  std::memcpy(v.b + 4, &sec, 4);
  v.b[8] = MVT_DATE;
}
// A string argument (11, with its length, cut to 65535) or a string result (10; `own` when
// the text comes from alcstr).
inline void setmvstr(mcrval& v, uint8_t typ, const char* p, size_t len, bool own = false) {
  v = {};
  std::memcpy(v.b, &p, sizeof p);
  v.b[8] = typ;
  if (len > 0xFFFF) len = 0xFFFF;
  v.b[9] = uint8_t(len);
  v.b[10] = uint8_t(len >> 8);
  v.b[13] = own ? 1 : 0;
}

// The error record of the last failed call: the line (from 1; 0 when no line applies) and
// the message, valid until the next call that compiles or runs in the instance.
struct trlerr {
  uint8_t rsv[4];
  uint16_t lin;
  uint8_t rsv2[2];
  const char* txt;
};

// Results of the run calls.
enum : int {
  TRX_OK = 0,
  TRX_EOF = 1,
  TRX_USRER = 2,  // a run-time error: the error record tells line and text
  TRX_BP = 3,     // no such instance or chunk, or nothing to run
  TRX_STOP = 5,
};

// Results of the check of a compiled handle (ordinal 17).
enum : int {
  TCK_BADHDL = 0,  // no chunk of this instance has the handle
  TCK_OK = 1,
  TCK_SYNTAX = 2,  // the source did not compile: the error record tells line and text
  TCK_NOMEM = 3,
};

// The print callback (export 2): the text print wrote, with its final line feed. Its
// result is not used.
using TRLPRNTPROC = int (*)(HTRL ins, const char* text);
// The dispatch callback (export 1): a built-in called by its index (1 up to the library's
// count) with `cnt` argument slots, the first lowest, lying `fur` further slots below `top`
// (which points just past the last slot); `res` is the result slot of a function (null for
// a procedure). Null for success, or a text from alcstr holding the failure message, which
// the engine raises as a run-time error and releases.
using TRELMDISPATCHPROC = char* (*)(HTRL ins, mcrval* top, uint16_t idx, uint16_t cnt, uint16_t fur, mcrval* res);

// Ordinal 29: a new instance for the owner window; mode 1 is the only mode. 0 on failure.
HTRL opneng(win::HWND owner, int mode);
// Ordinal 46: the print callback of the instance.
void setprt(HTRL ins, TRLPRNTPROC proc);
// Ordinal 30: installs a library of built-ins from its table (little-endian, packed):
//   count (16-bit), then per entry: name (NUL-terminated), kind (byte: 1 procedure,
//   0 function), index (16-bit), 16-bit reserved, argument count (16-bit), 16-bit reserved,
//   prototype (NUL-terminated);
//   constant count (16-bit), then per constant: type (byte: 3 long with 4 bytes, 8 double
//   with 8 bytes, 10 text with a 16-bit length and its characters), the value, the name
//   (NUL-terminated).
// Each entry becomes a global function that calls `proc` with its index, each constant a
// global. 0 when installed; 1 for a table that does not follow the layout within `size`
// bytes, 2 for an unknown instance.
int inslib(HTRL ins, const char* name, const void* table, size_t size, TRELMDISPATCHPROC proc);
// Ordinal 13: compiles the source under the name (null: no name); the chunk replaces an
// earlier one of the same name (ignoring case), whose handle is no longer valid. A source
// that does not compile still gets a handle, which ordinal 17 reports. 0 only for an
// unknown instance or when memory runs out.
HMCR cmpmcr(HTRL ins, const char* name, const char* src);
// Ordinal 17: TCK_OK when the handle names a compiled chunk of the instance, which becomes
// the chunk ordinal 20 runs; otherwise TCK_BADHDL, TCK_SYNTAX or TCK_NOMEM.
int chkmcr(HTRL ins, HMCR mcr);
// Ordinal 20: runs the top level of the chunk last checked (mode 1); a TRX_ result.
int runtop(HTRL ins, int mode);
// Ordinals 21 (procedure) and 99 (function): calls the global function whose name equals
// the name ignoring case with the `cnt` values of `args`. A function's result goes into
// `res`; a procedure's result is dropped. Mode 1 and flags 0 are the only ones. A TRX_
// result; no such function is a run-time error on line 0.
int runprc(HTRL ins, const char* name, int mode, const mcrval* args, uint16_t cnt, int flags, mcrval* res);
int runfnc(HTRL ins, const char* name, int mode, const mcrval* args, uint16_t cnt, int flags, mcrval* res);
// Ordinal 19: the error record of the last failed compile or run; null for an unknown
// instance.
const trlerr* geterr(HTRL ins);
// Ordinal 15: ends a run: the step count and the stop are reset.
void endrun(HTRL ins);
// Ordinal 51: a text buffer of `size` bytes (zero-filled) owned by the engine; null when
// the instance is unknown or memory runs out.
char* alcstr(HTRL ins, size_t size);
// Ordinal 53: releases a text alcstr gave; any other pointer is ignored.
void relstr(HTRL ins, char* text);
// Ordinal 61: closes the instance and releases everything it holds.
void clseng(HTRL ins);

// Not an ordinal: how many Lua instructions a run may take with no built-in call in
// between (0: no limit). A new instance takes TRLSTEPS.
inline constexpr uint32_t TRLSTEPS = 100000000;
void setlim(HTRL ins, uint32_t steps);

}  // namespace trl
