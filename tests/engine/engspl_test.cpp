// Number spelling: the words of SpellNumber for a table of values, money with its cents, the
// limit of 10^21.
#include "engine/engspl.h"

#include <gtest/gtest.h>

#include <string>

#include "base/winutl3.h"
#include "core/strids.h"
#include "engfix.h"

namespace {

class Spl : public kaldotest::EngTest {
 protected:
  std::string spell(double v, bool money = false) {
    char* t = nullptr;
    int ok = money ? SpellMoney(ctx, v, &t) : SpellNumber(ctx, v, &t);
    std::string s = ok ? (t ? t : "") : "<fail>";
    fresiz(app(), t);
    return s;
  }
};

}  // namespace

TEST_F(Spl, WholeNumbersInWords) {
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {0, "zero "},
      {7, "seven "},
      {15, "fifteen "},
      {20, "twenty "},
      {21, "twenty one "},
      {100, "one hundred "},
      {110, "one hundred ten "},
      {1001, "one thousand one "},
      {1000000, "one million "},
      {-42, "minus forty two "},
      {12.999, "twelve "},  // the fraction is not spelled
      {0.5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(spell(c.v), c.want) << c.v;
  // Just below the limit the words start from the quintillion group.
  EXPECT_EQ(spell(1e21 - 1e6).rfind("nine hundred ninety nine quintillion nine hundred", 0), 0u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Spl, MoneyRoundsToCentsFirst) {
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {12.75, "twelve and 75/100"},
      {0, "zero and 00/100"},
      {-42.5, "minus forty two and 50/100"},
      {12.999, "thirteen and 00/100"},
      {0.5, "zero and 50/100"},
      {-0.25, "minus zero and 25/100"},
      {1234.005, "one thousand two hundred thirty four and 01/100"},
  };
  for (const auto& c : cases) EXPECT_EQ(spell(c.v, true), c.want) << c.v;
}

TEST_F(Spl, ValuesFromTenToTheTwentyFirstAreRefused) {
  EXPECT_EQ(spell(1e21), "<fail>");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].id, S_SPLMAX);
  // A negative value keeps what was written before the refusal.
  char* t = nullptr;
  EXPECT_EQ(SpellNumber(ctx, -1e22, &t), 0);
  EXPECT_STREQ(t, "minus ");
  fresiz(app(), t);
}
