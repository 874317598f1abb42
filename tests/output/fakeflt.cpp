// A filter module for the picture import's tests, built as BMP.DLL into a folder of its own:
// it accepts every file and hands back the DIB its file asks for by its first byte: 0 a
// whole 1 × 1 DIB, 1 one whose header claims more rows than the block holds, 2 none while it
// reports success. It counts the DIBs given back (FakeReleased).
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"

#define FLTAPI extern "C" __attribute__((visibility("default")))

namespace {
int released = 0;
}

FLTAPI void SetMemoryDiscardMethod(uint16_t, uint16_t) {}
FLTAPI int16_t CheckImportFile(const char*) { return 1; }
FLTAPI void ReleaseDIB(void* dib) {
  ++released;
  std::free(dib);
}
FLTAPI int FakeReleased() { return released; }

FLTAPI int16_t ProcessImportFile(uint8_t* rec) {
  int kind = 0;
  if (FILE* f = std::fopen(flt::getimpnam(rec), "rb")) {
    kind = std::fgetc(f);
    std::fclose(f);
  }
  uint32_t siz = uint32_t(flt::dibsiz(1, 1, 24, 0));
  auto* dib = static_cast<uint8_t*>(std::calloc(1, siz));
  flt::dibhdr(dib, 1, 1, 24, 0);
  if (kind == '1') {
    uint32_t h = 5000;  // rows far beyond the block
    std::memcpy(dib + 8, &h, 4);
  }
  if (kind == '2') {
    std::free(dib);
    dib = nullptr, siz = 0;
  }
  flt::putimpres(rec, flt::FI_OK);
  flt::putimpdib(rec, dib, siz);
  return 1;
}
