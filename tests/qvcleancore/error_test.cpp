/*
 * Checks that errors carry a code, a message and the place they were made, and that results hold
 * either a value or an error.
 */
#include "common/error.h"

#include <gtest/gtest.h>

namespace {

qv::Expected<int> Half(int value) {
  if (value % 2 != 0) {
    return qv::Fail(qv::Error("odd"));
  }
  return value / 2;
}

TEST(ErrorTest, GeneralAndCodedErrorsCarryTheirNumbersAndWhereTheyWereMade) {
  const qv::Error general("No keysig found for tick 5");
  // An error made from a message alone gets code 14 and detail 1; a code passed first takes the
  // place of the 14.
  EXPECT_EQ(general.Code(), 14);
  EXPECT_EQ(general.Detail(), 1);
  ASSERT_TRUE(general.Location().has_value());
  EXPECT_NE(std::string(general.Location()->file_name()).find("error_test.cpp"), std::string::npos);

  const qv::Error coded(3, "coded");
  EXPECT_EQ(coded.Code(), 3);
  EXPECT_EQ(coded.Message(), "coded");
}

TEST(ErrorTest, ExpectedHoldsAValueOrAnError) {
  EXPECT_EQ(*Half(4), 2);
  const auto odd = Half(3);
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error().Message(), "odd");
  // With no value type, a default-made result already counts as success.
  const qv::Result<void, std::string> ok;
  EXPECT_TRUE(ok.has_value());
  const qv::Result<void, std::string> failed = qv::MakeUnexpected(std::string("bad"));
  EXPECT_EQ(failed.error(), "bad");
}

}  // namespace
