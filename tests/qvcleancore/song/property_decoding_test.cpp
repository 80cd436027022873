/*
 * Checks how property text becomes a bool, an int or a tick. Accepted text decodes silently, while
 * other text gives false or 0 together with an error record that quotes it. The log is checked
 * beside the value because a fallback of false or 0 looks just like a proper result.
 */
#include "qvcleancore/song/property_decoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

namespace qv {
namespace {

TEST(PropertyDecodingTest, OnlyTheExactWordsTrueAndFalseDecodeAsBools) {
  test::LogCapture log;
  EXPECT_TRUE(DecodeBool("true"));
  EXPECT_FALSE(DecodeBool("false"));
  EXPECT_EQ(log.Count(), 0u);

  // "fals" and "falsey" catch a comparison by prefix or length, and the padded words show that
  // blanks are not trimmed.
  for (const std::string payload : {"True", "TRUE", " true", "true ", "1", "", "fals", "falsey"}) {
    log.Clear();
    EXPECT_FALSE(DecodeBool(payload)) << payload;
    const auto records = log.Find(spdlog::level::err, "property payload '" + payload + "' is not a bool");
    ASSERT_EQ(records.size(), 1u) << payload;
    EXPECT_NE(records[0].function.find("DecodeBool"), std::string::npos);
  }
}

TEST(PropertyDecodingTest, WholeDecimalIntegersDecodeExactlyUpToTheIntRange) {
  test::LogCapture log;
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  // The last row has more digits than the limit but the same value, so range cannot be judged by
  // length.
  const struct {
    const char* payload;
    std::int32_t value;
  } cases[] = {{"0", 0},
               {"-0", 0},
               {"42", 42},
               {"-42", -42},
               {"000012", 12},
               {"-2147483648", -2147483647 - 1},
               {"2147483647", 2147483647},
               {"-000002147483648", -2147483647 - 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeInt(c.payload), c.value) << c.payload;
    EXPECT_EQ(DecodeTick(c.payload), c.value) << c.payload;
  }
  EXPECT_EQ(log.Count(), 0u);
}

TEST(PropertyDecodingTest, AnythingButAWholeIntegerIsLoggedAndGivesZero) {
  test::LogCapture log;
  for (const std::string payload :
       {"2147483648", "-2147483649", "99999999999999999999", "+5", " 5", "5 ", "5a", "0x10", "-", "", "--5", "1.5"}) {
    log.Clear();
    EXPECT_EQ(DecodeInt(payload), 0) << payload;
    EXPECT_EQ(DecodeTick(payload), 0) << payload;
    const auto records = log.Find(spdlog::level::err, "property payload '" + payload + "' is not an int");
    // Both decoders log the same text, one record each in call order, so the function name is what
    // tells them apart.
    ASSERT_EQ(records.size(), 2u) << payload;
    EXPECT_NE(records[0].function.find("DecodeInt"), std::string::npos);
    EXPECT_NE(records[1].function.find("DecodeTick"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv
