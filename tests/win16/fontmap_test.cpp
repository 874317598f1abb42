// The face map: Windows faces resolve to their metric twins, the old faces without one to
// the Liberation face of their kind, and fonts measure without kerning.
#include "win16/fontmap.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include <cstring>

using namespace win;

namespace {

LOGFONT logfont(const char* face, BYTE pitchfamily = DEFAULT_PITCH | FF_DONTCARE) {
  LOGFONT lf{};
  lf.lfHeight = -200;
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = pitchfamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

TEST(FontMap, WindowsFacesResolveToMetricCompatibleFaces) {
  struct {
    const char* face;
    BYTE pf;
    const char* want;
  } cases[] = {
      {"Arial", 0, "Liberation Sans"},         {"Times New Roman", 0, "Liberation Serif"},
      {"Courier New", 0, "Liberation Mono"},   {"Helv", 0, "Liberation Sans"},
      {"MS Sans Serif", 0, "Liberation Sans"}, {"System", 0, "Liberation Sans"},
      {"Modern", 0, "Liberation Sans"},        {"Tms Rmn", 0, "Liberation Serif"},
      {"MS Serif", 0, "Liberation Serif"},     {"Courier", 0, "Liberation Mono"},
      {"", FF_ROMAN, "Liberation Serif"},      {"", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
      {"", FF_SWISS, "Liberation Sans"},
  };
  for (auto& c : cases)
    EXPECT_EQ(QFontInfo(qfontfor(logfont(c.face, c.pf), 200)).family().toStdString(), c.want) << '"' << c.face << '"';
}

TEST(FontMap, TextMeasuresAsTheSumOfAdvanceWidths) {
  QFontMetricsF fm(qfontfor(logfont("Arial"), 200));  // 10 points at 1440 units per inch
  EXPECT_NEAR(fm.horizontalAdvance("The quick brown fox"), 1789.59, 0.5);
  EXPECT_DOUBLE_EQ(fm.horizontalAdvance("AV"), fm.horizontalAdvance("A") + fm.horizontalAdvance("V"));
  // A cell height asks for less character height: Arial's cell is 2288/2048 ems.
  EXPECT_EQ(charheightforcell(logfont("Arial"), 230), 206);
}
