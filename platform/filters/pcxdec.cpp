// The PCX decoder.
#include "filters/pcxdec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"

namespace flt {

namespace {

// Turns a PCX file held in memory into a packed DIB. Both entry points go through rdhdr, which
// fills a pcxhdr or refuses the file; pcxchk stops there, while pcxdib goes on to choose depth and
// palette, allocate the block and loop over the rows. For each row the rle decoder fills one
// buffer with the planes one after another, and the loop rearranges them into DIB pixels.
constexpr size_t PCXHDR = 128;

struct pcxhdr {
  uint16_t bpp = 0, planes = 0, bpl = 0;
  uint32_t wid = 0, hgt = 0;
  const uint8_t* pal16 = nullptr;  // the header's 16 colours
};

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint16_t rdhdr(const uint8_t* d, size_t len, pcxhdr* h) {
  if (!d || len < PCXHDR || d[0] != 0x0A || d[1] > 5 || d[2] != 1) return FI_NOTTYPE;
  h->bpp = d[3];
  h->planes = d[65];
  h->bpl = rd16(d + 66);
  uint16_t x0 = rd16(d + 4), y0 = rd16(d + 6), x1 = rd16(d + 8), y1 = rd16(d + 10);
  if (x1 < x0 || y1 < y0) return FI_CORRUPT;
  // Both corners belong to the picture, so x0 = 0 and x1 = 639 make a width of 640.
  h->wid = uint32_t(x1 - x0) + 1;
  h->hgt = uint32_t(y1 - y0) + 1;
  h->pal16 = d + 16;
  bool known = (h->planes == 1 && (h->bpp == 1 || h->bpp == 8)) || (h->planes == 4 && h->bpp == 1) ||
               (h->planes == 3 && h->bpp == 8);
  if (!known) return FI_NOTSUPPORTED;
  if (h->wid > DIBMAXPIX || h->hgt > DIBMAXPIX) return FI_TOOBIG;
  // Each plane's line holds the whole width.
  if (uint64_t(h->bpl) * 8 < uint64_t(h->wid) * h->bpp) return FI_CORRUPT;
  return FI_OK;
}

// The run-length decoder over the bytes after the header: fills one line of planes at a
// time; false when the data ends first.
struct rle {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t val = 0;
  // What is left of a run stays here between calls of line, so a run may cross from one plane or
  // row into the next.
  uint32_t run = 0;
  bool line(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n;) {
      if (run) {
        size_t k = run < n - i ? run : n - i;
        std::memset(out + i, val, k);
        i += k;
        run -= uint32_t(k);
        continue;
      }
      if (p >= end) return false;
      uint8_t b = *p++;
      // Two top bits set mark a run, its length in the low six: 0xC5 0x07 gives five bytes of 7. A
      // length of 0 adds nothing.
      if ((b & 0xC0) == 0xC0) {
        if (p >= end) return false;
        run = b & 0x3F;
        val = *p++;
      } else {
        out[i++] = b;
      }
    }
    return true;
  }
};

}  // namespace

uint16_t pcxchk(const uint8_t* dat, size_t len) {
  pcxhdr h;
  uint16_t r = rdhdr(dat, len, &h);
  return r == FI_TOOBIG ? uint16_t(FI_OK) : r;  // a file of the kind, refused when it is read
}

uint16_t pcxdib(const uint8_t* dat, size_t len, uint8_t** dib, uint32_t* siz) {
  pcxhdr h;
  if (uint16_t r = rdhdr(dat, len, &h); r != FI_OK) return r;
  uint16_t bits;
  uint32_t clr;
  const uint8_t* pal = nullptr;  // RGB triples
  if (h.planes == 1 && h.bpp == 1) {
    bits = 1, clr = 2;
  } else if (h.planes == 4) {
    bits = 4, clr = 16, pal = h.pal16;
  } else if (h.planes == 1) {
    // 256 colours: a 0x0C byte and 768 palette bytes end the file.
    if (len < PCXHDR + 769 || dat[len - 769] != 0x0C) return FI_CORRUPT;
    bits = 8, clr = 256, pal = dat + len - 768;
  } else {
    bits = 24, clr = 0;
  }
  uint64_t total = dibsiz(h.wid, h.hgt, bits, clr);
  if (!total) return FI_TOOBIG;
  auto* out = static_cast<uint8_t*>(std::malloc(size_t(total)));
  if (!out) return FI_MEMERROR;
  dibhdr(out, h.wid, h.hgt, bits, clr);
  uint8_t* tbl = out + 40;
  for (uint32_t i = 0; i < clr; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    if (pal)
      r = pal[3 * i], g = pal[3 * i + 1], b = pal[3 * i + 2];
    else if (i == 1)
      r = g = b = 255;  // black and white
    tbl[4 * i] = b, tbl[4 * i + 1] = g, tbl[4 * i + 2] = r, tbl[4 * i + 3] = 0;
  }
  uint8_t* rows = tbl + 4 * clr;
  uint32_t rowsiz = dibrow(h.wid, bits);
  std::vector<uint8_t> line(size_t(h.bpl) * h.planes);
  // With 256 colours the data stops before the 769 palette bytes, so a picture cut short fails
  // instead of taking palette bytes for pixels.
  rle src{dat + PCXHDR, dat + len - (bits == 8 ? 769 : 0)};
  for (uint32_t y = 0; y < h.hgt; ++y) {
    if (!src.line(line.data(), line.size())) {
      std::free(out);
      return FI_CORRUPT;
    }
    uint8_t* row = rows + size_t(h.hgt - 1 - y) * rowsiz;  // DIB rows run bottom-up
    std::memset(row, 0, rowsiz);
    if (bits == 1 || bits == 8) {
      std::memcpy(row, line.data(), (size_t(h.wid) * bits + 7) / 8);
      // Clears the bits past the width: at 10 pixels, 0xFF00 >> 2 has the low byte 0xC0, which
      // keeps two bits of the second byte.
      if (bits == 1 && (h.wid & 7)) row[h.wid / 8] &= uint8_t(0xFF00 >> (h.wid & 7));
    } else if (bits == 4) {
      for (uint32_t x = 0; x < h.wid; ++x) {
        uint8_t v = 0;
        // Plane 0 gives bit 0 of the index. Pixel 9 is bit 0x40 of byte 1 in each plane; set in
        // planes 0 and 2, it makes index 5.
        for (int pl = 0; pl < 4; ++pl)
          if (line[size_t(pl) * h.bpl + x / 8] & (0x80 >> (x & 7))) v |= uint8_t(1 << pl);
        row[x / 2] |= x & 1 ? v : uint8_t(v << 4);
      }
    } else {
      for (uint32_t x = 0; x < h.wid; ++x) {
        // The planes come as red, green, blue, while a DIB pixel starts with blue.
        row[3 * x] = line[2 * size_t(h.bpl) + x];
        row[3 * x + 1] = line[h.bpl + x];
        row[3 * x + 2] = line[x];
      }
    }
  }
  *dib = out;
  *siz = uint32_t(total);
  return FI_OK;
}

}  // namespace flt
