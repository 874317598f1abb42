// The named pictures under two [intl] settings: a United States machine (the values the
// library starts with) and a German one, each formatting and reading back.
#include <cmath>
#include <cstring>
#include <string>

#include "ovlib/ovpic.h"
#include "ovtest.h"

using ovtest::fmt;
using ovtest::tod;

namespace {

class Ovintl : public ovtest::Pictures {};

const double kwhen = double(ov::jdnymd(1994, 1, 5)) + tod(13, 7, 9);

struct named {
  double v;
  const char* pic;
  const char* us;
  const char* de;
};
const named kcodes[] = {
    {1234.5, "GF", "1,234.50", "1.234,50"},
    {-1234.5, "GF", "-1,234.50", "-1.234,50"},
    {0.5, "GF", ".50", "0,50"},  // iLZero
    {1234.5, "GC", "$1,234.50", "1.234,50 DM"},
    {-1234.5, "GC", "($1,234.50)", "-1.234,50 DM"},
    {0, "GC", "$.00", "0,00 DM"},
    {kwhen, "GD", "1/5/94", "05.01.1994"},
    {kwhen, "GL", "Wednesday, January 05, 1994", "Wednesday, 5. January 1994"},
    {kwhen, "GT", "1:07:09 PM", "13:07:09"},
    {kwhen - 0.5, "GT", "1:07:09 AM", "01:07:09"},
    {kwhen, "GDT", "1/5/94 1:07:09 PM", "05.01.1994 13:07:09"},
    {kwhen, "GLT", "Wednesday, January 05, 1994 1:07:09 PM", "Wednesday, 5. January 1994 13:07:09"},
    {1234.5, "#,##0.00", "1,234.50", "1.234,50"},  // user pictures show the machine's separators
};

TEST_F(Ovintl, NamedPicturesFollowTheMachine) {
  for (bool de : {false, true}) {
    ov::ovintl g = ovtest::german();
    ov::setintl(de ? &g : nullptr);
    for (const auto& c : kcodes) {
      const char* want = de ? c.de : c.us;
      EXPECT_EQ(fmt(c.v, c.pic), want) << c.pic << (de ? " de" : " us");
      double back = ov::reddbl(want, c.pic);
      EXPECT_EQ(ov::getsts(), ov::OVS_OK) << c.pic << " " << want;
      // What the picture shows of the value: a time alone, a date alone, or all of it.
      std::string pic = c.pic;
      double v = pic == "GT" ? c.v - std::floor(c.v) : pic == "GD" || pic == "GL" ? std::floor(c.v) : c.v;
      EXPECT_NEAR(back, v, 1e-8) << c.pic << " " << want;
    }
  }
}

TEST_F(Ovintl, OtherFormsOfTheMachine) {
  ov::ovintl v;
  ov::getintl(&v);
  EXPECT_STREQ(v.sShortDate, "M/d/yy");
  EXPECT_STREQ(v.s1159, "AM");
  struct {
    int16_t icur, ineg;
    const char* pos;
    const char* neg;
  } cur[] = {{1, 1, "5.00$", "-$5.00"},
             {2, 4, "$ 5.00", "(5.00$)"},
             {0, 9, "$5.00", "-$ 5.00"},
             {0, 15, "$5.00", "(5.00 $)"},
             {0, 99, "$5.00", "($5.00)"}};
  for (const auto& c : cur) {
    v.iCurrency = c.icur;
    v.iNegCurr = c.ineg;
    ov::setintl(&v);
    EXPECT_EQ(fmt(5, "GC"), c.pos) << c.icur;
    EXPECT_EQ(fmt(-5, "GC"), c.neg) << c.ineg;
    EXPECT_DOUBLE_EQ(ov::reddbl(c.neg, "GC"), -5);
  }
  ov::setintl(nullptr);
  ov::getintl(&v);
  std::strcpy(v.sShortDate, "yyyy'y' MM'm' dd");  // literal text in single quotes
  std::strcpy(v.sTime, ".");
  v.iTLZero = 1;
  v.iDigits = 0;
  std::strcpy(v.s2359, "pm");
  ov::setintl(&v);
  EXPECT_EQ(fmt(kwhen, "GD"), "1994y 01m 05");
  EXPECT_EQ(fmt(kwhen - 0.5, "GT"), "01.07.09 AM");
  EXPECT_EQ(fmt(kwhen, "GT"), "01.07.09 pm");
  EXPECT_EQ(fmt(0.4, "GF"), "0");
  EXPECT_EQ(fmt(kwhen, "gd"), "1994y 01m 05");  // the codes in any case
  v.iTime = 1;
  std::strcpy(v.s2359, "h");
  ov::setintl(&v);
  EXPECT_EQ(fmt(kwhen, "GT"), "13.07.09 h");
  EXPECT_NEAR(ov::reddbl("13.07.09 h", "GT"), tod(13, 7, 9), 1e-9);
}

}  // namespace
