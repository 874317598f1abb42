// Packed DIBs: layout and checks.
#include "filters/dibfmt.h"

#include <cstring>

#include "filters/fltapi.h"

namespace flt {

namespace {

// Assembled byte by byte, low byte first, so the pointer needs no alignment and the host's byte
// order does not matter.
uint32_t rd32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void wr32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void wr16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

}  // namespace

uint32_t dibclr(const uint8_t* hdr, uint32_t hdrsiz) {
  uint16_t bits;
  if (hdrsiz == 40) {
    // This count comes back as stored, however large, so a caller has to bound it before sizing a
    // table with it, as dibchk does.
    if (uint32_t used = rd32(hdr + 32)) return used;
    bits = rd16(hdr + 14);
  } else {
    bits = rd16(hdr + 10);
  }
  switch (bits) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes. The 64-bit product keeps a large width from wrapping.
uint32_t dibrow(uint32_t wid, uint16_t bits) { return uint32_t(((uint64_t(wid) * bits + 31) / 32) * 4); }

uint64_t dibsiz(uint32_t wid, uint32_t hgt, uint16_t bits, uint32_t clrcnt) {
  if (!wid || !hgt || wid > DIBMAXPIX || hgt > DIBMAXPIX || clrcnt > 256) return 0;
  uint64_t s = 40 + uint64_t(clrcnt) * 4 + uint64_t(dibrow(wid, bits)) * hgt;
  return s > DIBMAXSIZ ? 0 : s;
}

void dibhdr(uint8_t* out, uint32_t wid, uint32_t hgt, uint16_t bits, uint32_t clrcnt) {
  std::memset(out, 0, 40);
  wr32(out, 40);
  wr32(out + 4, wid);
  wr32(out + 8, hgt);
  wr16(out + 12, 1);
  wr16(out + 14, bits);
  // A 32-bit product: the form should have passed dibsiz first, whose limits keep it from
  // wrapping.
  wr32(out + 20, dibrow(wid, bits) * hgt);
  wr32(out + 32, clrcnt);
}

uint16_t dibchk(const void* dib, size_t len, dibinf* out) {
  const auto* p = static_cast<const uint8_t*>(dib);
  // 12 bytes cover each field read from a core header; the longer header has its own length check
  // below.
  if (!p || len < 12) return FI_CORRUPT;
  dibinf d;
  d.hdrsiz = rd32(p);
  int64_t wid, hgt;
  if (d.hdrsiz == 12) {
    d.core = true;
    wid = rd16(p + 4);
    hgt = rd16(p + 6);
    if (rd16(p + 8) != 1) return FI_CORRUPT;
    d.bits = rd16(p + 10);
  } else if (d.hdrsiz == 40) {
    if (len < 40) return FI_CORRUPT;
    // Going through int32_t keeps the sign, so a negative height reaches the test below as
    // negative and not as a huge positive number.
    wid = int32_t(rd32(p + 4));
    hgt = int32_t(rd32(p + 8));
    if (rd16(p + 12) != 1) return FI_CORRUPT;
    d.bits = rd16(p + 14);
    if (rd32(p + 16) != 0) return FI_NOTSUPPORTED;  // compressed
  } else {
    return d.hdrsiz > 40 && d.hdrsiz <= 124 ? FI_NOTSUPPORTED : FI_CORRUPT;
  }
  if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24)
    return d.bits == 16 || d.bits == 32 ? FI_NOTSUPPORTED : FI_CORRUPT;
  // Top-down rows (a negative height) and empty pictures are not drawn.
  if (wid <= 0 || hgt <= 0) return FI_CORRUPT;
  if (wid > DIBMAXPIX || hgt > DIBMAXPIX) return FI_TOOBIG;
  d.wid = uint32_t(wid);
  d.hgt = uint32_t(hgt);
  d.clrcnt = dibclr(p, d.hdrsiz);
  // The shift is evaluated only for 8 bits or fewer: 4 bits allow 16 entries, so 17 are refused,
  // while a 24-bit DIB may carry up to 256.
  if (d.clrcnt > 256 || (d.bits <= 8 && d.clrcnt > (1u << d.bits))) return FI_CORRUPT;
  d.palsiz = d.clrcnt * (d.core ? 3 : 4);
  d.rowsiz = dibrow(d.wid, d.bits);
  d.siz = uint64_t(d.hdrsiz) + d.palsiz + uint64_t(d.rowsiz) * d.hgt;
  if (d.siz > DIBMAXSIZ) return FI_TOOBIG;
  if (d.siz > len) return FI_CORRUPT;
  // Written only on success; after a failure the caller's structure is unchanged.
  if (out) *out = d;
  return FI_OK;
}

uint16_t bmpchk(const uint8_t* p, size_t len) {
  if (!p || len < 2 || p[0] != 'B' || p[1] != 'M') return FI_NOTTYPE;
  if (len < 14 + 12) return FI_CORRUPT;
  uint32_t off = rd32(p + 10), hdr = rd32(p + 14);
  if (hdr != 12 && hdr != 40 && hdr != 52 && hdr != 56 && hdr != 108 && hdr != 124) return FI_CORRUPT;
  // From here the whole header lies in the file, so its fields can be read without further length
  // checks.
  if (14 + uint64_t(hdr) > len) return FI_CORRUPT;
  const uint8_t* h = p + 14;
  int64_t wid, hgt;
  uint16_t planes, bits;
  uint32_t cmp = 0, used = 0;
  if (hdr == 12) {
    wid = rd16(h + 4), hgt = rd16(h + 6), planes = rd16(h + 8), bits = rd16(h + 10);
  } else {
    wid = int32_t(rd32(h + 4)), hgt = int32_t(rd32(h + 8)), planes = rd16(h + 12), bits = rd16(h + 14);
    cmp = rd32(h + 16), used = rd32(h + 32);
  }
  if (planes != 1) return FI_CORRUPT;
  bool okbits = bits == 1 || bits == 4 || bits == 8 || bits == 24 || (hdr != 12 && (bits == 16 || bits == 32));
  if (!okbits) return FI_CORRUPT;
  if (cmp > 3) return FI_NOTSUPPORTED;
  if ((cmp == 1 && bits != 8) || (cmp == 2 && bits != 4) || (cmp == 3 && bits != 16 && bits != 32)) return FI_CORRUPT;
  // The 64-bit type lets even the lowest 32-bit height be negated without overflow.
  if (hgt < 0) hgt = -hgt;  // top-down rows
  if (wid <= 0 || hgt <= 0) return FI_CORRUPT;
  if (wid > DIBMAXPIX || hgt > DIBMAXPIX) return FI_TOOBIG;
  if (used > 256 || (bits <= 8 && used > (1u << bits))) return FI_CORRUPT;
  uint32_t clr = used ? used : bits <= 8 ? 1u << bits : 0;
  // Measured at 8 or 24 bits a pixel, not at the file's own depth: a 1-bit picture of 20000 by
  // 20000 has 50,000,000 bytes of rows but counts as 400,000,000, which is too big.
  if (!dibsiz(uint32_t(wid), uint32_t(hgt), bits <= 8 ? 8 : 24, bits <= 8 ? clr : 0)) return FI_TOOBIG;
  // With compression 3, a 40-byte header is followed by three 4-byte colour masks, so the rows of
  // such a file without a colour table start at 14 + 40 + 12 = 66 or later.
  uint64_t tbl = uint64_t(clr) * (hdr == 12 ? 3 : 4) + (cmp == 3 && hdr == 40 ? 12 : 0);
  if (off < 14 + hdr + tbl || off > len) return FI_CORRUPT;
  // Run-length rows have no length that follows from the header, so for them only a first byte
  // inside the file is required.
  if (cmp == 0 || cmp == 3) {
    if (off + uint64_t(dibrow(uint32_t(wid), bits)) * uint64_t(hgt) > len) return FI_CORRUPT;
  } else if (off >= len) {
    return FI_CORRUPT;
  }
  return FI_OK;
}

}  // namespace flt
