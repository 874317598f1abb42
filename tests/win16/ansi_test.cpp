// The Windows-1252 character set: case rules, classes, collation and UTF-8 conversion.
#include "win16/ansi.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Ansi, CaseMappingByCodePage) {
  struct {
    char lower, upper;
  } pairs[] = {{'a', 'A'},       {'z', 'Z'},       {'\xe9', '\xc9'}, {'\xfe', '\xde'},
               {'\x9a', '\x8a'}, {'\x9c', '\x8c'}, {'\xff', '\x9f'}};
  for (auto p : pairs) {
    EXPECT_EQ(AnsiUpperChar(p.lower), p.upper);
    EXPECT_EQ(AnsiLowerChar(p.upper), p.lower);
    EXPECT_TRUE(IsCharLower(p.lower));
    EXPECT_TRUE(IsCharUpper(p.upper));
    EXPECT_TRUE(IsCharAlpha(p.lower));
  }
  // Not letters, or letters without a partner.
  EXPECT_EQ(AnsiUpperChar('\xf7'), '\xf7');  // division sign
  EXPECT_EQ(AnsiLowerChar('\xd7'), '\xd7');  // multiplication sign
  EXPECT_FALSE(IsCharAlpha('\xd7'));
  EXPECT_TRUE(IsCharAlpha('\xdf'));
  EXPECT_EQ(AnsiUpperChar('\xdf'), '\xdf');
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  char s[] = "Caf\xe9 au lait";
  EXPECT_STREQ(AnsiUpper(s), "CAF\xc9 AU LAIT");
}

TEST(Ansi, CollationOrdersLikeADictionary) {
  // Each text sorts before the next.
  const char* order[] = {"", " ", "-", "1", "9", "a", "A", "\xe1", "ab", "Ab", "b", "co", "c\xf4te", "Zoo"};
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_LT(lstrcmp(order[i], order[i + 1]), 0) << i;
    EXPECT_GT(lstrcmp(order[i + 1], order[i]), 0) << i;
  }
  EXPECT_EQ(lstrcmp("abc", "abc"), 0);
  EXPECT_EQ(lstrcmpi("abc", "ABC"), 0);
  EXPECT_NE(lstrcmpi("abc",
                     "\xe1"
                     "bc"),
            0);
  EXPECT_LT(lstrcmpi("apple", "Banana"), 0);
}

TEST(Ansi, Utf8RoundTripAndReplacement) {
  std::string cp = "Caf\xe9 \x80 \x93x\x94";
  std::string u = toutf8(cp);
  EXPECT_EQ(u, "Caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d");
  EXPECT_EQ(fromutf8(u), cp);
  // ASCII alone, the empty text and a NUL come back as they are.
  for (std::string a : {std::string(), std::string("SALE_ID 42"), std::string("a\0b", 3)}) EXPECT_EQ(fromutf8(a), a);
  static int replaced = 0;
  setconvtracehook([](std::string_view, int n) { replaced = n; });
  EXPECT_EQ(fromutf8("\xe4\xb8\xad-\xf0\x9f\x98\x80"), "?-?");  // no 1252 form
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(fromutf8("a\xff"
                     "b"),
            "a?b");  // broken UTF-8
  setconvtracehook(nullptr);
}
