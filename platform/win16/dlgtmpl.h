// Writing dialog templates in the platform's binary layout (dialog.h), for the program's
// resources and for dialogs built in memory. Each writer puts its piece at `out` and
// returns the bytes it takes; with a null `out` it only counts them, so a caller can size
// its block first. Texts are Windows-1252, zero-terminated.
#pragma once

#include <cstddef>
#include <cstring>

#include "win16/types.h"

namespace win {

// Predefined control classes of an item.
inline constexpr BYTE DLGC_CLS_BUTTON = 0x80, DLGC_CLS_EDIT = 0x81, DLGC_CLS_STATIC = 0x82, DLGC_CLS_LISTBOX = 0x83,
                      DLGC_CLS_SCROLLBAR = 0x84, DLGC_CLS_COMBOBOX = 0x85;

namespace dlgtmpl {

inline size_t put(BYTE* out, size_t at, const void* p, size_t n) {
  if (out) std::memcpy(out + at, p, n);
  return n;
}
inline size_t word(BYTE* out, size_t at, int v) {
  BYTE b[2] = {BYTE(v & 0xFF), BYTE((v >> 8) & 0xFF)};
  return put(out, at, b, 2);
}
inline size_t dword(BYTE* out, size_t at, DWORD v) {
  BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
  return put(out, at, b, 4);
}
inline size_t sz(BYTE* out, size_t at, const char* s) { return put(out, at, s ? s : "", (s ? std::strlen(s) : 0) + 1); }

}  // namespace dlgtmpl

// The header: no menu, the dialog class (or `cls`), a caption; a font when `face` is given.
inline size_t writedlghdr(BYTE* out, DWORD style, int count, int x, int y, int cx, int cy, const char* caption,
                          int points = 0, const char* face = nullptr, const char* cls = nullptr) {
  using namespace dlgtmpl;
  if (face) style |= 0x40;  // DS_SETFONT
  size_t n = dword(out, 0, style);
  BYTE c = BYTE(count);
  n += put(out, n, &c, 1);
  n += word(out, n, x);
  n += word(out, n, y);
  n += word(out, n, cx);
  n += word(out, n, cy);
  n += sz(out, n, "");  // no menu
  n += sz(out, n, cls);
  n += sz(out, n, caption);
  if (face) {
    n += word(out, n, points);
    n += sz(out, n, face);
  }
  return n;
}

// An item of a predefined class (`cls` one of DLGC_CLS_xxx) or of a class by name
// (`cls` 0 and `clsname`); `ordinal` ≥ 0 gives the text as 0xFF and that number.
inline size_t writedlgitem(BYTE* out, int x, int y, int cx, int cy, int id, DWORD style, BYTE cls, const char* clsname,
                           const char* text, int ordinal = -1) {
  using namespace dlgtmpl;
  size_t n = word(out, 0, x);
  n += word(out, n, y);
  n += word(out, n, cx);
  n += word(out, n, cy);
  n += word(out, n, id);
  n += dword(out, n, style);
  if (cls)
    n += put(out, n, &cls, 1);
  else
    n += sz(out, n, clsname);
  if (ordinal >= 0) {
    BYTE ff = 0xFF;
    n += put(out, n, &ff, 1);
    n += word(out, n, ordinal);
  } else {
    n += sz(out, n, text);
  }
  BYTE extra = 0;
  n += put(out, n, &extra, 1);
  return n;
}

}  // namespace win
