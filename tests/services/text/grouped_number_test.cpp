#include "services/text/grouped_number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A comma before each group of three from the right, and none at the front.
TEST(GroupedNumber, CommasBetweenGroupsOfThree) {
  const struct {
    std::uint64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {6292023, "6,292,023"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text);
}

}  // namespace
