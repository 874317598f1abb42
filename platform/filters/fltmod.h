// What every filter module shares: the export marker, the reading of a whole picture file
// and the filling of the import record. Included by the module sources only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"

#define FLTAPI extern "C" __attribute__((visibility("default")))

namespace flt {

// The largest picture file a filter reads into memory.
inline constexpr long FILMAXSIZ = 1L << 30;

// The whole file; FI_OK, or FI_COULDNOTOPEN, FI_READERROR, FI_TOOBIG.
inline uint16_t rdfil(const char* path, std::vector<uint8_t>* out) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return FI_COULDNOTOPEN;
  uint16_t r = FI_OK;
  long n = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
  if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0)
    r = FI_READERROR;
  else if (n > FILMAXSIZ)
    r = FI_TOOBIG;
  if (r == FI_OK) {
    out->resize(size_t(n));
    if (n && std::fread(out->data(), 1, size_t(n), f) != size_t(n)) r = FI_READERROR;
  }
  std::fclose(f);
  return r;
}

// Puts the result into the record: the DIB goes in only when it passes the checks that
// the program applies too. 1 when the record holds a DIB.
inline int16_t putres(uint8_t* rec, uint16_t code, uint8_t* dib, uint32_t siz) {
  if (code == FI_OK) code = dibchk(dib, siz, nullptr);
  if (code != FI_OK) {
    std::free(dib);
    dib = nullptr, siz = 0;
  }
  putimpres(rec, code);
  putimpdib(rec, dib, siz);
  return code == FI_OK ? 1 : 0;
}

// ProcessImportFile: the record's file read whole and decoded into a DIB by `dec`.
using decfn = uint16_t (*)(const std::vector<uint8_t>& dat, uint8_t** dib, uint32_t* siz);
inline int16_t prcfil(uint8_t* rec, decfn dec) {
  if (!rec) return 0;
  std::vector<uint8_t> dat;
  uint16_t r = rdfil(getimpnam(rec), &dat);
  uint8_t* dib = nullptr;
  uint32_t siz = 0;
  if (r == FI_OK) r = dec(dat, &dib, &siz);
  return putres(rec, r, dib, siz);
}

}  // namespace flt

// The exports every module has besides its own CheckImportFile and ProcessImportFile.
#define FLT_COMMON_EXPORTS                                  \
  FLTAPI void SetMemoryDiscardMethod(uint16_t, uint16_t) {} \
  FLTAPI void ReleaseDIB(void* dib) { std::free(dib); }
