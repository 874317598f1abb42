// Number pictures: sections, placeholders, grouping, percent, literal text, decimal
// rounding, the machine form of the empty picture, and reading numbers back.
#include <cmath>
#include <string>

#include "ovtest.h"

using ovtest::fmt;

namespace {

class Ovnum : public ovtest::Pictures {};

TEST_F(Ovnum, FormatsWithPictures) {
  struct {
    double v;
    const char* pic;
    const char* want;
  } cases[] = {
      {12.5, "0", "13"},
      {-12.5, "0", "-13"},
      {1234.567, "0.00", "1234.57"},
      {0.125, "0.00", "0.13"},   // decimal rounding, half away from zero
      {2.675, "0.00", "2.68"},   // though the double is a hair below 2.675
      {-0.004, "0.00", "0.00"},  // no minus sign before a number shown as zero
      {1234567, "#,###", "1,234,567"},
      {0, "#,###", ""},
      {0, "#,##0", "0"},
      {999.5, "#,##0", "1,000"},
      {1234.5, "#,##0.00", "1,234.50"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {1234.5, "$#,##0", "$1,235"},
      {-1234.5, "$#,##0", "-$1,235"},
      {1234.5, "$#,##0;($#,##0)", "$1,235"},
      {-1234.5, "$#,##0;($#,##0)", "($1,235)"},
      {-1234.567, "$#,##0.00;($#,##0.00)", "($1,234.57)"},
      {0, "$#,##0.00;($#,##0.00)", "$0.00"},
      {0.5, "0%", "50%"},
      {0.12345, "0.00%", "12.35%"},
      {0, "0.00;(0.00);\"zero\"", "zero"},
      {-3, "0.00;(0.00);\"zero\"", "(3.00)"},
      {-5, "0;", ""},  // an empty negative section shows nothing
      {5, "0\" units\"", "5 units"},
      {5, "\\#0", "#5"},
      {0.5, "#.##", ".5"},
      {1.5, "0.0#", "1.5"},
      {1.257, "0.0#", "1.26"},
      {12, "000-00", "000-12"},
      {1e20, "#,##0", "100,000,000,000,000,000,000"},
      {7, "\"Total:\" 0;\"Owed:\" 0", "Total: 7"},
      {42, "abc", "abc"},  // a picture of literal text alone
      // Cut to 15 significant digits before the rounding to the picture's digits.
      {0.1 + 0.2, "0.00000000000000000", "0.30000000000000000"},
      {1234567890123456.0, "0", "1234567890123460"},
      {999999999999999.875, "0", "1000000000000000"},
      {0.00001234, "#.########", ".00001234"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.v, c.pic), c.want) << c.pic << " " << c.v;
}

TEST_F(Ovnum, EmptyPictureIsTheMachineForm) {
  struct {
    double v;
    const char* want;
  } cases[] = {
      {0, "0"},
      {12.5, "12.5"},
      {-0.25, "-0.25"},
      {0.1 + 0.2, "0.3"},
      {1234567, "1234567"},
      {1e20, "1E+20"},
      {1e-7, "1E-07"},
      {123456789012345.0, "123456789012345"},
      {-2.5e-300, "-2.5E-300"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},  // the least subnormal value
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.v, ""), c.want) << c.v;
  EXPECT_EQ(fmt(12.5, nullptr), "12.5");
}

// A value the picture cannot show is refused, not shown as other characters: one that is no
// number, or one beyond a double once multiplied by 100 for a percent sign.
TEST_F(Ovnum, ValuesBeyondADoubleAreRefused) {
  struct {
    double v;
    const char* pic;
  } cases[] = {{INFINITY, "0"}, {-INFINITY, "#,##0"}, {1e307, "0%"}, {-1e307, "0.00%"}, {1e305, "0%%"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ov::fmtdbl(c.v, c.pic), nullptr) << c.v << " " << c.pic;
    EXPECT_EQ(ov::getsts(), ov::OVS_RANGE);
  }
  std::string big = fmt(1e306, "0%");
  EXPECT_EQ(big, "1" + std::string(308, '0') + "%");
}

TEST_F(Ovnum, ReadsNumbersInThePicturesForm) {
  struct {
    const char* text;
    const char* pic;
    double want;
    int16_t sts;
  } cases[] = {
      {"1,234.50", "#,##0.00", 1234.5, ov::OVS_OK},
      {"($1,235)", "$#,##0;($#,##0)", -1235, ov::OVS_OK},
      {"-$1,235", "$#,##0", -1235, ov::OVS_OK},
      {"  -12.5 ", "", -12.5, ov::OVS_OK},
      {"1E+20", "", 1e20, ov::OVS_OK},
      {"12.5%", "0.00%", 0.125, ov::OVS_OK},
      {"zero", "0.00;(0.00);\"zero\"", 0, ov::OVS_OK},
      {"5 units", "0\" units\"", 5, ov::OVS_OK},
      {"5 UNITS", "0\" units\"", 5, ov::OVS_OK},
      {"   ", "0.00", 0, ov::OVS_NULL},
      {"abc", "", 0, ov::OVS_BADTXT},
      {"12abc", "0", 0, ov::OVS_BADTXT},
      {"(5", "0", 0, ov::OVS_BADTXT},
      {"1.2.3", "", 0, ov::OVS_BADTXT},
      {"--5", "", 0, ov::OVS_BADTXT},
      {"$", "$#,##0", 0, ov::OVS_BADTXT},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ov::reddbl(c.text, c.pic), c.want) << c.text << " " << c.pic;
    EXPECT_EQ(ov::getsts(), c.sts) << c.text << " " << c.pic;
  }
}

// What a picture shows reads back as the value to the digits shown.
TEST_F(Ovnum, FormattedTextReadsBack) {
  struct {
    const char* pic;
    double unit;  // the last digit shown
  } pics[] = {{"", 1e-12},
              {"0", 1},
              {"0.00", 0.01},
              {"#,###", 1},
              {"#,##0", 1},
              {"#,##0.00", 0.01},
              {"$#,##0", 1},
              {"$#,##0.00", 0.01},
              {"$#,##0;($#,##0)", 1},
              {"$#,##0.00;($#,##0.00)", 0.01},
              {"0%", 0.01},
              {"0.00%", 0.0001},
              {"GF", 0.01},
              {"GC", 0.01}};
  for (const auto& p : pics) {
    for (double v : {1234.5678, -98765.4321, 0.5, 1e9 + 0.25}) {
      std::string text = fmt(v, p.pic);
      double back = ov::reddbl(text.c_str(), p.pic);
      EXPECT_EQ(ov::getsts(), ov::OVS_OK) << p.pic << " " << text;
      EXPECT_LE(std::fabs(back - v), p.unit / 2 * (1 + 1e-9) + 1e-9 * std::fabs(v)) << p.pic << " " << text;
    }
  }
}

}  // namespace
