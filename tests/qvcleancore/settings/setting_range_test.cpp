// Whole-number settings held to their range: every row of the table keeps
// what lies within its range and gives its default, with a warning naming
// its key, for anything else.

#include "qvcleancore/settings/setting_range.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

// The store with the one entry, written as TOML ("Key.Name = value": a
// dotted key names the nested tables).
void LoadEntry(Config& config, const std::string& key, const std::string& value) {
  // The key goes in bare and the value is TOML source rather than plain text, so a string case
  // must bring its own quotes: "12" in quotes is a string, 12 without them a number.
  std::istringstream in(key + " = " + value + "\n");
  // ASSERT_TRUE returns from this helper alone: after text that does not parse, the calling test
  // is marked as failed but still runs on.
  ASSERT_TRUE(config.Load(in).has_value()) << key << " = " << value;
}

// Each case runs through a store of its own, so no value or warning carries over from the one
// before.
TEST(SettingRanges, EveryKeyKeepsItsRangeAndGivesItsDefaultWithAWarningNamingItForAnythingElse) {
  for (const SettingRange& row : kSettingRanges) {
    SCOPED_TRACE(row.key);
    // The cases below expect the default as the fallback, which makes sense only if it lies within
    // the row's own range. A row that breaks this ends the whole test, leaving later rows
    // unchecked.
    ASSERT_GE(row.defaultValue, row.lowest);
    ASSERT_LE(row.defaultValue, row.highest);
    struct Case {
      std::string value;
      std::int64_t expected;
      bool warns;
    };
    const std::int64_t outside = row.defaultValue;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. It is still a TOML
    // integer, so a clamped row takes its highest value for it, while 1e300 is a TOML float and
    // gives the default even there. With a lowest value of 1, the fraction case reads 1.5: inside
    // the range by size, yet refused.
    const Case cases[] = {
        // The ends of the range are kept.
        {std::to_string(row.lowest), row.lowest, false},
        {std::to_string(row.highest), row.highest, false},
        // Beyond them the default, or the nearer end for a clamped row.
        {std::to_string(row.lowest - 1), row.clamped ? row.lowest : outside, true},
        {std::to_string(row.highest + 1), row.clamped ? row.highest : outside, true},
        {"9007199254740993", row.clamped ? row.highest : outside, true},
        {"1e300", outside, true},
        // Of another kind: the default.
        {"\"\"", outside, true},
        {"\"12\"", outside, true},
        {"[]", outside, true},
        {"[3]", outside, true},
        {"{}", outside, true},
        {"{ x = 3 }", outside, true},
        {std::to_string(row.lowest) + ".5", outside, true},
        {"nan", outside, true},
        {"1979-05-27", outside, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      Config config;
      LoadEntry(config, row.key, c.value);
      // Made after the entry is loaded, so that the warnings counted come from reading the
      // setting.
      test::LogCapture log;
      EXPECT_EQ(ReadSetting(config, row), c.expected);
      const auto warnings = log.Find(spdlog::level::warn, "");
      if (!c.warns) {
        EXPECT_TRUE(warnings.empty()) << warnings.front().message;
      } else {
        // Must stop the test here if there is no warning, as front() on an empty vector is
        // undefined.
        ASSERT_EQ(warnings.size(), 1U);
        EXPECT_NE(warnings.front().message.find(std::string("setting ") + row.key + " = "), std::string::npos)
            << warnings.front().message;
      }
    }
    // Absent: the default, quietly.
    Config empty;
    test::LogCapture log;
    EXPECT_EQ(ReadSetting(empty, row), row.defaultValue);
    EXPECT_EQ(log.Count(), 0U);
  }
}

TEST(SettingRanges, AWarningSaysWhyTheValueIsNotUsedAndWhatIs) {
  constexpr SettingRange kPages = SettingRow("Limits.MaxNoOfPages");
  // The value is quoted back as it was written, down to the last digit of 2^53 + 1, which a detour
  // through a double would change. A table with entries is shortened to {...}.
  const std::pair<const char*, const char*> cases[] = {
      {"2147483647", "setting Limits.MaxNoOfPages = 2147483647 is outside 1 to 10000; 199 is used"},
      {"0", "setting Limits.MaxNoOfPages = 0 is outside 1 to 10000; 199 is used"},
      {"9007199254740993", "setting Limits.MaxNoOfPages = 9007199254740993 is outside 1 to 10000; 199 is used"},
      {"2.5", "setting Limits.MaxNoOfPages = 2.5 is not a whole number; 199 is used"},
      {"\"\"", "setting Limits.MaxNoOfPages = \"\" is not a number; 199 is used"},
      {"[]", "setting Limits.MaxNoOfPages = [] is not a number; 199 is used"},
      {"{ a = 1 }", "setting Limits.MaxNoOfPages = {...} is not a number; 199 is used"},
  };
  for (const auto& [value, warning] : cases) {
    Config config;
    LoadEntry(config, kPages.key, value);
    test::LogCapture log;
    EXPECT_EQ(ReadSetting(config, kPages), 199);
    EXPECT_TRUE(log.Contains(spdlog::level::warn, warning)) << value;
  }
  // A clamped row says which end it took.
  Config config;
  // 25 lies above 10, so this clamped row gives 10 and the warning names that end instead of the
  // default.
  LoadEntry(config, "Preferences.FileListSize", "25");
  test::LogCapture log;
  EXPECT_EQ(ReadSetting(config, SettingRow("Preferences.FileListSize")), 10);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "setting Preferences.FileListSize = 25 is outside 0 to 10; 10 is used"));
}

TEST(SettingRanges, ARealSettingIsHeldToItsRangeAndToNumbers) {
  const std::pair<const char*, double> cases[] = {
      {"1270", 1270.0}, {"17.63889", 17.63889}, {"0", 50.0},  {"-3.5", 50.0}, {"inf", 50.0},
      {"nan", 50.0},    {"\"\"", 50.0},         {"[]", 50.0}, {"true", 50.0}, {"9007199254740993", 50.0},
  };
  for (const auto& [value, expected] : cases) {
    Config config;
    LoadEntry(config, "Preferences.Units", value);
    test::LogCapture log;
    // Exact comparison works because the accepted values are parsed from the same decimal text as
    // the expected literals.
    EXPECT_EQ(ReadRealSetting(config, "Preferences.Units", 50.0, 1.0, 100000.0), expected) << value;
    // The expected 50.0 doubles as the mark of a refused value. An accepted case of 50 would
    // therefore wrongly be expected to warn.
    EXPECT_EQ(log.Find(spdlog::level::warn, "setting Preferences.Units = ").size(), expected == 50.0 ? 1U : 0U)
        << value;
  }
}

}  // namespace
}  // namespace qv
