// Fuzz target: arbitrary bytes to the picture readers of our own (its first byte picks the
// way in): 0 the PCX decoder, whose DIB must then pass the DIB checks; 1 the DIB checks and
// the drawing of whatever passes onto a memory context, as a filter's result is drawn; 2 the
// BMP file checks. Nothing may read outside its block.
#include <cstdint>
#include <cstdlib>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"
#include "filters/pcxdec.h"
#include "win16/dc.h"
#include "win16/dib.h"
#include "win16/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      uint8_t* dib = nullptr;
      uint32_t siz = 0;
      if (flt::pcxdib(p, n, &dib, &siz) == flt::FI_OK) {
        if (flt::dibchk(dib, siz, nullptr) != flt::FI_OK) std::abort();
        std::free(dib);
      }
      flt::pcxchk(p, n);
      break;
    }
    case 1: {
      flt::dibinf inf;
      if (flt::dibchk(p, n, &inf) == flt::FI_OK && inf.wid * uint64_t(inf.hgt) <= 1u << 20) {
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        win::HBITMAP bmp = win::CreateBitmap(8, 8, 1, 32, nullptr);
        win::HBITMAP old = win::SelectObject(dc, bmp);
        win::StretchDIBits(dc, 0, 0, 8, 8, 0, 0, int(inf.wid), int(inf.hgt), p, n, win::DIB_RGB_COLORS, win::SRCCOPY);
        win::SelectObject(dc, old);
        win::DeleteObject(bmp);
        win::DeleteDC(dc);
      }
      break;
    }
    default:
      flt::bmpchk(p, n);
      break;
  }
  return 0;
}
