// Packed device-independent bitmaps: the layout the filters write and the checks every
// reader applies before it trusts one.
//
// A packed DIB is a BITMAPINFOHEADER (40 bytes) or BITMAPCOREHEADER (12 bytes), the colour
// table (4-byte entries after the first, 3-byte after the second) and the rows, bottom-up,
// each padded to 4 bytes. Only uncompressed DIBs of 1, 4, 8 or 24 bits are drawn. No field is
// believed before it is checked: the header's size, the planes, the bit count, the colour
// count (at most 2^bits and at most 256), the width and height (positive, at most 32767) and
// that header, table and rows lie inside the block; a DIB over 256 MiB is too big.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flt {

inline constexpr uint32_t DIBMAXPIX = 32767;                // widest and tallest picture
inline constexpr uint64_t DIBMAXSIZ = uint64_t(256) << 20;  // largest packed DIB, bytes

// What the checks found out about a DIB.
struct dibinf {
  bool core = false;    // a 12-byte core header
  uint32_t hdrsiz = 0;  // 12 or 40
  uint32_t wid = 0, hgt = 0;
  uint16_t bits = 0;    // 1, 4, 8 or 24
  uint32_t clrcnt = 0;  // colour-table entries
  uint32_t palsiz = 0;  // bytes of the colour table
  uint32_t rowsiz = 0;  // bytes of one row, padded
  uint64_t siz = 0;     // header, table and rows
};

// The colour count of a header: a 40-byte header's non-zero biClrUsed, else 2, 16 or 256
// for 1, 4 or 8 bits, 0 for any other bit count. Reads the first 40 (or 12) bytes only.
uint32_t dibclr(const uint8_t* hdr, uint32_t hdrsiz);

// FI_OK (fltapi.h) when the `len` bytes at `dib` are a whole DIB of a form that is drawn,
// with `out` filled; FI_CORRUPT when a field cannot be right or the block is too short,
// FI_NOTSUPPORTED for compression or bit counts that are not drawn, FI_TOOBIG past the
// limits.
uint16_t dibchk(const void* dib, size_t len, dibinf* out);

// The bytes of one row, and of a whole DIB of that form with a 40-byte header (0 when the
// form is past the limits).
uint32_t dibrow(uint32_t wid, uint16_t bits);
uint64_t dibsiz(uint32_t wid, uint32_t hgt, uint16_t bits, uint32_t clrcnt);
// Writes a 40-byte header of that form at `out`.
void dibhdr(uint8_t* out, uint32_t wid, uint32_t hgt, uint16_t bits, uint32_t clrcnt);

// The checks of a BMP file (a 14-byte file header, then a DIB whose rows may lie further
// on) before it is decoded: FI_OK when every field fits the file, the rows included unless
// they are run-length encoded; FI_NOTTYPE for a file that is no BMP; else as dibchk, with
// the header forms, bit counts and compressions that BMP files use.
uint16_t bmpchk(const uint8_t* dat, size_t len);

}  // namespace flt
