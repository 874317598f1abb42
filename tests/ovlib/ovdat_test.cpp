// Date pictures: the calendar's day numbers, every date element and its letter case, the
// rounding of times, the range, reading dates back, and text -> date -> text round trips.
#include <cmath>

#include "ovlib/ovpic.h"
#include "ovtest.h"

using ovtest::fmt;
using ovtest::tod;

namespace {

class Ovdat : public ovtest::Pictures {};

const char* const ksqlpic = "\"[d'\"yyyy-mm-dd hh:mm:ss.ssssss\"']\"";

// Wednesday, 5 January 1994, 13:07:09.
const double kday = double(ov::jdnymd(1994, 1, 5));
const double kwhen = kday + tod(13, 7, 9);

TEST_F(Ovdat, DayNumbersFollowTheGregorianCalendar) {
  EXPECT_EQ(ov::jdnymd(1, 1, 1), 1721426);
  EXPECT_EQ(ov::jdnymd(1582, 10, 15), 2299161);
  EXPECT_EQ(ov::jdnymd(2000, 1, 1), 2451545);
  EXPECT_EQ(ov::jdnymd(9999, 12, 31), 5373484);
  EXPECT_EQ(ov::jdnymd(2000, 3, 1) - ov::jdnymd(2000, 2, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(ov::jdnymd(1900, 3, 1) - ov::jdnymd(1900, 2, 28), 1);  // 1900 is not
  for (int64_t j = 1721426; j < 5373485; j += 997) {
    int64_t y;
    int m, d;
    ov::ymdjdn(j, &y, &m, &d);
    ASSERT_EQ(ov::jdnymd(y, m, d), j) << y << "-" << m << "-" << d;
    ASSERT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= 31);
  }
}

// Every date picture the program offers or uses, with the text of kwhen: formatting gives
// the text, and reading the text and formatting again gives it back.
struct datcase {
  const char* pic;
  const char* text;
};
const datcase kdates[] = {
    {"m/d/yy", "1/5/94"},
    {"mm/dd/yyyy", "01/05/1994"},
    {"d-Mmm-yy", "5-Jan-94"},
    {"dd-MMM-yy", "05-JAN-94"},
    {"Dddd d-Mmmm-yyyy", "Wednesday 5-January-1994"},
    {"Dddd, Mmmm dd, yyyy", "Wednesday, January 05, 1994"},
    {"Dddd, Mmmm dd, yyyy hh:mm:ss", "Wednesday, January 05, 1994 13:07:09"},
    {"h:mm AM/PM", "1:07 PM"},
    {"h:mm:ss.ssss AM/PM", "1:07:09.0000 PM"},
    {"yyyy-mm-dd", "1994-01-05"},
    {"d", "5"},
    {"m", "1"},
    {"yyyy", "1994"},
    {ksqlpic, "[d'1994-01-05 13:07:09.000000']"},
    {"mm/dd/yyyy hh:mm", "01/05/1994 13:07"},
    {"M/d/yy hh:mm AM/PM", "1/5/94 01:07 PM"},
    {"h:mm am/pm", "1:07 pm"},
    {"\"Day\" d \"of\" Mmmm", "Day 5 of January"},
    {"GD", "1/5/94"},
    {"GL", "Wednesday, January 05, 1994"},
    {"GT", "1:07:09 PM"},
    {"GDT", "1/5/94 1:07:09 PM"},
    {"GLT", "Wednesday, January 05, 1994 1:07:09 PM"},
};

TEST_F(Ovdat, FormatsEveryElement) {
  for (const auto& c : kdates) EXPECT_EQ(fmt(kwhen, c.pic), c.text) << c.pic;
  // Pictures that show too little of a date to read it back.
  const datcase partial[] = {
      {"ddd mmm", "wed jan"}, {"DDD MMMM", "WED JANUARY"}, {"Ddd yy", "Wed 94"}, {"hh\\h mm", "13h 07"}, {"s", "9"},
      {"yy", "94"},
  };
  for (const auto& c : partial) EXPECT_EQ(fmt(kwhen, c.pic), c.text) << c.pic;
}

TEST_F(Ovdat, TextDateTextRoundTrips) {
  for (const auto& c : kdates) {
    double d = ov::reddbl(c.text, c.pic);
    EXPECT_EQ(ov::getsts(), ov::OVS_OK) << c.pic;
    EXPECT_EQ(fmt(d, c.pic), c.text) << c.pic;
  }
  // A picture with the whole date and time reads the very value.
  EXPECT_NEAR(ov::reddbl("[d'1994-01-05 13:07:09.000000']", ksqlpic), kwhen, 1e-8);
  EXPECT_NEAR(ov::reddbl("1/5/94 1:07:09 PM", "GDT"), kwhen, 1e-8);
}

TEST_F(Ovdat, TimesRoundToWhatThePictureShows) {
  EXPECT_EQ(fmt(0.5 - 1e-12, "h:mm:ss AM/PM"), "12:00:00 PM");
  EXPECT_EQ(fmt(0.5, "h:mm AM/PM"), "12:00 PM");
  EXPECT_EQ(fmt(tod(0, 30, 0), "h:mm am/pm"), "12:30 am");
  EXPECT_EQ(fmt(tod(13, 7, 9.1234), "hh:mm:ss.ssss"), "13:07:09.1234");
  EXPECT_EQ(fmt(tod(13, 7, 9.1234), "hh:mm:ss.ss"), "13:07:09.12");
  EXPECT_EQ(fmt(kday + tod(23, 59, 59.6), "yyyy-mm-dd hh:mm:ss"), "1994-01-06 00:00:00");
  EXPECT_EQ(fmt(kday + tod(23, 59, 59.6), "yyyy-mm-dd hh:mm:ss.s"), "1994-01-05 23:59:59.6");
}

TEST_F(Ovdat, RangeOfDates) {
  EXPECT_EQ(fmt(1721426, "yyyy-mm-dd"), "0001-01-01");
  EXPECT_EQ(fmt(5373484.5, "yyyy-mm-dd hh:mm"), "9999-12-31 12:00");
  EXPECT_NE(fmt(0.5, "GD"), "<null>");  // a time of day alone formats with a date picture
  for (double bad : {-1.0, double(NAN), double(INFINITY)}) {
    EXPECT_EQ(ov::fmtdbl(bad, "m/d/yy"), nullptr);
    EXPECT_EQ(ov::getsts(), ov::OVS_RANGE);
    EXPECT_NE(ov::geterr(), nullptr);
  }
}

TEST_F(Ovdat, ReadsDatesAsPeopleTypeThem) {
  struct {
    const char* text;
    const char* pic;
    double want;
  } cases[] = {
      {"1/5/1994", "m/d/yy", kday},      // a full year where the picture has two digits
      {" 1 / 5 / 94 ", "m/d/yy", kday},  // blanks around the parts
      {"01/05/94", "GD", kday},
      {"5-january-94", "d-Mmm-yy", kday},  // either length of name, any case
      {"wed, JAN 5, 1994", "Dddd, Mmmm dd, yyyy", kday},
      {"1994- 1-01", "yyyy-mm-dd", double(ov::jdnymd(1994, 1, 1))},  // blank-padded numbers
      {"   5- 1-01", "yyyy-mm-dd", double(ov::jdnymd(5, 1, 1))},
      {"1/5/94", "m/d/yy h:mm", kday},           // the text ends before its time
      {"1:07 PM", "h:mm AM/PM", tod(13, 7, 0)},  // a time alone
      {"12:30 am", "h:mm AM/PM", tod(0, 30, 0)},
      {"13:07", "h:mm AM/PM", tod(13, 7, 0)},  // the half of the day may be left out
      {"1:07:09", "GT", tod(1, 7, 9)},
      {"[d'1994-01-05 13:07:09.5']", ksqlpic, kday + tod(13, 7, 9.5)},
      {"19940105", "yyyymmdd", kday},
      {"1/5/10", "m/d/yy", double(ov::jdnymd(2010, 1, 5))},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ov::reddbl(c.text, c.pic), c.want, 1e-8) << c.text << " " << c.pic;
    EXPECT_EQ(ov::getsts(), ov::OVS_OK) << c.text << " " << c.pic;
  }
}

TEST_F(Ovdat, RefusesTextsThatAreNoDate) {
  struct {
    const char* text;
    const char* pic;
    int16_t sts;
  } cases[] = {
      {"2/30/94", "m/d/yy", ov::OVS_RANGE},       {"13/1/94", "m/d/yy", ov::OVS_RANGE},
      {"0/1/94", "m/d/yy", ov::OVS_RANGE},        {"2/29/1900", "m/d/yyyy", ov::OVS_RANGE},
      {"25:00", "h:mm", ov::OVS_RANGE},           {"1/1/0", "m/d/yyyy", ov::OVS_RANGE},
      {"1/5", "m/d/yy", ov::OVS_BADTXT},          {"x/5/94", "m/d/yy", ov::OVS_BADTXT},
      {"1/5/94 extra", "m/d/yy", ov::OVS_BADTXT}, {"1-5-94", "m/d/yy", ov::OVS_BADTXT},
      {"5-Jnu-94", "d-Mmm-yy", ov::OVS_BADTXT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ov::reddbl(c.text, c.pic), 0.0) << c.text;
    EXPECT_EQ(ov::getsts(), c.sts) << c.text << " " << c.pic;
    ASSERT_NE(ov::geterr(), nullptr);
    EXPECT_NE(std::string(ov::geterr()).find(c.text), std::string::npos) << ov::geterr();
  }
  EXPECT_EQ(ov::reddbl(" ", "m/d/yy"), 0.0);
  EXPECT_EQ(ov::getsts(), ov::OVS_NULL);
}

}  // namespace
