// The summary functions of crosstab values.
#include "designer/sumfnc.h"

#include "base/winstr.h"

namespace {

// The summary functions in the order of the crosstab dialog's function list.
constexpr struct {
  const char* nam;
  uint16_t cod;
} ksumfnc[] = {
    {"Average", 3}, {"Count", 1}, {"Max", 5}, {"Min", 4},  {"Stdev", 8},
    {"StdevP", 9},  {"Sum", 2},   {"Var", 6}, {"VarP", 7},
};

}  // namespace

void fmtsumfnc(appctx*, uint16_t cod, const char* fld, const char* col, char* out, uint16_t siz) {
  out[0] = 0;
  const char* c = col ? col : " ";
  for (const auto& f : ksumfnc) {
    if (f.cod != cod) continue;
    if (cod == 1)
      fmtstr(out, siz, "%s(%s)", f.nam, c);
    else
      fmtstr(out, siz, "%s(%s,%s)", f.nam, fld ? fld : "", c);
    return;
  }
}
