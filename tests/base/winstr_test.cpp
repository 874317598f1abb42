// The string helpers: bounded copies and appends by a table of cases, comparisons,
// conversions, and the heap copies.
#include "base/winstr.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

#include "base/winutl3.h"
#include "support/testapp.h"

using kaldotest::TestApp;

// The size counts the whole buffer with its terminator. catstrn appends everything or nothing: 4 +
// 5 + 1 = 10 fits, 4 + 6 + 1 = 11 leaves "abcd" alone. catstrz and cpystrz cut the text to fit.
TEST(Strings, BoundedCopyAndAppend) {
  struct {
    const char* op;
    const char* dst;
    const char* src;
    uint16_t size;
    const char* want;
    // catstrz returns null when there is no room for even one character; seven and the terminator
    // already fill the 8. A refused catstrn still returns a pointer.
    bool nullresult;
  } cases[] = {
      {"catstrn", "abcd", "efghi", 10, "abcdefghi", false},
      {"catstrn", "abcd", "efghij", 10, "abcd", false},
      {"catstrn", "abcd", nullptr, 10, "abcd", false},
      {"catstrz", "abcd", "efghij", 8, "abcdefg", false},
      {"catstrz", "abcdefg", "x", 8, "abcdefg", true},
      {"cpystrz", "", "hello", 4, "hel", false},
      {"cpystrz", "", "hi", 4, "hi", false},
      {"cpystrz", "", "hello", 1, "", false},
  };
  for (const auto& c : cases) {
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    std::strcpy(buf, c.dst);
    char* r = nullptr;
    if (!std::strcmp(c.op, "catstrn")) r = catstrn(buf, c.src, c.size);
    if (!std::strcmp(c.op, "catstrz")) r = catstrz(buf, c.src, c.size);
    if (!std::strcmp(c.op, "cpystrz")) r = cpystrz(buf, c.src, c.size);
    EXPECT_STREQ(buf, c.want) << c.op << " " << c.dst;
    EXPECT_EQ(r == nullptr, c.nullresult) << c.op;
    // The first byte outside the size must still hold the fill from memset.
    EXPECT_EQ(buf[c.size], '#') << c.op << ": wrote past the size";
  }
  char n[6] = "xxxxx";
  // A source shorter than the count is padded with zeros up to it, as strncpy does.
  cpystrn(n, "abc", 5);
  EXPECT_EQ(std::memcmp(n, "abc\0\0", 5), 0);
  cpystrn(n, "abcdefg", 5);
  EXPECT_EQ(std::memcmp(n, "abcde", 5), 0);  // no terminator when the source is long
}

// A text reads as a number in decimals only: digits, a sign, a point and an exponent, up
// to the first character that cannot go on; the C library's other forms read as 0.
TEST(Strings, ATextReadsAsADecimalNumberOnly) {
  const struct {
    const char* text;
    double dbl;
  } cases[] = {
      {"0x1A", 0},
      {"nan", 0},
      {"-inf", 0},
      {"infinity", 0},
      {"+.5", 0.5},
      {"5.", 5},
      {"1e", 1},
      {"1e+", 1},
      {"2E-1x", 0.2},
      {"\t\n -7.25", -7.25},
      {"1,5", 1},
      {".", 0},
      {"-", 0},
      {". 5", 0},
      {"007.50", 7.5},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"0.1e-999", 0},
      {"12e00000000000000002", 1200},
  };
  for (const auto& c : cases) {
    double d = -9;
    // The result is 1 even for text that holds no number, so a caller cannot tell "nan" from "0"
    // by it. Too large a value becomes infinity with its sign, too small a one 0.
    EXPECT_EQ(cvtstrdbl(c.text, &d), 1);
    EXPECT_DOUBLE_EQ(d, c.dbl) << c.text;
  }
}

TEST(Strings, ComparisonsConversionsAndSearches) {
  EXPECT_EQ(cmpstr("abc", "abc"), 0);
  EXPECT_NE(cmpstr("abc", "ABC"), 0);
  EXPECT_EQ(cmpstri("abc", "ABC"), 0);
  // A null text compares as different, with 1, on whichever side it stands.
  EXPECT_EQ(cmpstr(nullptr, "a"), 1);
  EXPECT_EQ(cmpstri("a", nullptr), 1);
  struct {
    const char* text;
    int32_t lng;
    // cvtstrint keeps the low 16 bits: 70000 - 65536 = 4464. Both integer conversions stop at the
    // point, so "-2.5e2" gives -2 there but -250 as a double.
    int16_t in;
    double dbl;
  } nums[] = {
      {"  123abc", 123, 123, 123},
      {"70000", 70000, 4464, 70000},
      {"-2.5e2", -2, -2, -250},
      {"", 0, 0, 0},
      {"1234567890123456789012345", 2147483647, -1, 1.23456789012345678e20},  // 21 characters read
  };
  for (const auto& c : nums) {
    int32_t l = -9;
    int16_t i = -9;
    double d = -9;
    EXPECT_EQ(cvtstrlng(c.text, &l), 1);
    EXPECT_EQ(cvtstrint(c.text, &i), 1);
    EXPECT_EQ(cvtstrdbl(c.text, &d), 1);
    // For the overlong text just the double is compared; it comes from the first 21 characters,
    // 123456789012345678901.
    if (std::strlen(c.text) < 21) {
      EXPECT_EQ(l, c.lng) << c.text;
      EXPECT_EQ(i, c.in) << c.text;
    }
    EXPECT_DOUBLE_EQ(d, c.dbl) << c.text;
  }
  EXPECT_STREQ(fndstr("hello world", "o w"), "o world");
  EXPECT_EQ(fndstr("hello", "x"), nullptr);
  EXPECT_STREQ(fndchrlst("a.b.c", '.'), ".c");
  // The literal is split because the "e" after \xdf would otherwise be read as another hex digit.
  // The byte \xdf has no one-byte capital and stays as it is in both directions, while \xe0 and
  // \xc0 are a pair.
  char u[] =
      "Stra\xdf"
      "e \xe0 la";
  EXPECT_STREQ(uprstr(u),
               "STRA\xdf"
               "E \xc0 LA");
  EXPECT_STREQ(lwrstr(u),
               "stra\xdf"
               "e \xe0 la");
  char f[16];
  fmtstr(f, sizeof f, "%s=%d", "n", 5);
  EXPECT_STREQ(f, "n=5");
}

TEST(Strings, HeapCopies) {
  TestApp t;
  char* a = dupstr(t.app(), "abc");
  char* b = dupstrn(t.app(), "abcdef", 4);
  char* c = catdup(t.app(), "ab", "cd");
  EXPECT_STREQ(a, "abc");
  EXPECT_STREQ(b, "abcd");
  EXPECT_STREQ(c, "abcd");
  // A null text in catdup is an internal error and counts as empty.
  char* d = catdup(t.app(), nullptr, "x");
  EXPECT_STREQ(d, "x");
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_NE(t.boxes()[0].text.find("(winstr: 126 Invalid pointer passed to qlwstrlen.)"), std::string::npos);
  EXPECT_EQ(qlwstrlen("12345"), 5);
  // These copies come from the guarded heap, so they go back through fresiz.
  for (char* p : {a, b, c, d}) fresiz(t.app(), p);
}
