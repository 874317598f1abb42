// The picture calls as the program meets them: which pictures are dates and which numbers,
// integers through their own call, statuses and error texts of the last call, and pictures
// compiled anew when the [intl] values change.
#include <string>

#include "ovtest.h"

using ovtest::fmt;

namespace {

class Ovpic : public ovtest::Pictures {};

TEST_F(Ovpic, DatesAndNumbersApart) {
  const double day = 2449358;  // 5 January 1994
  struct {
    double v;
    const char* pic;
    const char* want;
  } cases[] = {
      {5, "0 \"days\"", "5 days"},    // quoted letters are text of a number picture
      {5, "0 Dollars", "5 Dollars"},  // so is any text beside a digit placeholder
      {day, "d", "5"},                // a date element alone is a date picture
      {day, "\"d\"", "d"},            // quoted, it is text
      {day, "yyyy", "1994"},
      {0.75, "AM/PM", "PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.v, c.pic), c.want) << c.pic;
}

TEST_F(Ovpic, IntegersFormatLikeDoubles) {
  struct {
    win::LONG v;
    const char* pic;
    const char* want;
  } cases[] = {
      {-1234567, "#,##0", "-1,234,567"},     {2147483647, "", "2147483647"},
      {-2147483647 - 1, "0", "-2147483648"}, {1, "T;F;F", "T"},
      {2449358, "yyyy-mm-dd", "1994-01-05"},
  };
  for (const auto& c : cases) {
    const char* s = ov::fmtlng(c.v, c.pic);
    ASSERT_NE(s, nullptr) << c.pic;
    EXPECT_STREQ(s, c.want);
    EXPECT_EQ(ov::getsts(), ov::OVS_OK);
  }
}

TEST_F(Ovpic, StatusAndErrorOfTheLastCall) {
  for (const char* bad : {"0.00\"", "0;0;0;0", "d \"x"}) {
    EXPECT_EQ(ov::fmtdbl(1, bad), nullptr) << bad;
    EXPECT_EQ(ov::getsts(), ov::OVS_BADPIC);
    ASSERT_NE(ov::geterr(), nullptr);
    EXPECT_NE(std::string(ov::geterr()).find(bad), std::string::npos) << ov::geterr();
    EXPECT_EQ(ov::reddbl("1", bad), 0.0);
    EXPECT_EQ(ov::getsts(), ov::OVS_BADPIC);
  }
  EXPECT_STREQ(ov::fmtdbl(1, "0"), "1");
  EXPECT_EQ(ov::getsts(), ov::OVS_OK);
  EXPECT_EQ(ov::geterr(), nullptr);
  EXPECT_EQ(ov::reddbl(nullptr, "0"), 0.0);
  EXPECT_EQ(ov::getsts(), ov::OVS_NULL);
  EXPECT_EQ(ov::geterr(), nullptr);
}

TEST_F(Ovpic, PicturesFollowChangedIntlValues) {
  EXPECT_EQ(fmt(1234.5, "#,##0.00"), "1,234.50");
  EXPECT_EQ(fmt(2449358, "GD"), "1/5/94");
  ov::ovintl g = ovtest::german();
  ov::setintl(&g);
  EXPECT_EQ(fmt(1234.5, "#,##0.00"), "1.234,50");
  EXPECT_EQ(fmt(2449358, "GD"), "05.01.1994");
  EXPECT_DOUBLE_EQ(ov::reddbl("1.234,5", "#,##0.00"), 1234.5);
  ov::setintl(nullptr);
  EXPECT_EQ(fmt(1234.5, "#,##0.00"), "1,234.50");
  // More pictures than are kept compiled, in turn.
  const char* const pi[12] = {"3",        "3.1",       "3.14",       "3.142",       "3.1416",       "3.14159",
                              "3.141593", "3.1415927", "3.14159265", "3.141592654", "3.1415926536", "3.14159265359"};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 12; ++i) {
      std::string pic = i ? "0." + std::string(size_t(i), '0') : "0";
      EXPECT_EQ(fmt(3.14159265358979, pic.c_str()), pi[i]) << pic;
    }
}

}  // namespace
