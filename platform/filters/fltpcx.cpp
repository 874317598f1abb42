// PCX.DLL: PCX pictures through the decoder of our own (pcxdec).
#include "filters/fltmod.h"
#include "filters/pcxdec.h"

FLT_COMMON_EXPORTS

FLTAPI int16_t CheckImportFile(const char* path) {
  std::vector<uint8_t> dat;
  if (flt::rdfil(path, &dat) != flt::FI_OK) return 0;
  return flt::pcxchk(dat.data(), dat.size()) == flt::FI_OK ? 1 : 0;
}

FLTAPI int16_t ProcessImportFile(uint8_t* rec) {
  return flt::prcfil(rec, [](const std::vector<uint8_t>& dat, uint8_t** dib, uint32_t* siz) {
    return flt::pcxdib(dat.data(), dat.size(), dib, siz);
  });
}
