/*
 * Checks how a play or merge filter is turned into configuration texts and back. Reading combines
 * two bit texts with a three-state override and falls back to defaults where a text is absent or
 * malformed. Writing stores both bit texts and derives the override from the controller bits, so
 * that a later read gives an equal filter.
 */
#include "qvcore/filter_settings.h"

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

const std::string kAllControllers(128, '1');

TEST(FilterSettingsTest, ReadingTheSettingsGivesTheFilterTheyDescribe) {
  struct Case {
    const char* what;
    std::optional<bool> override;
    std::optional<std::string> flags;
    std::optional<std::string> controls;
    std::string expectedFlags;
    std::string expectedControls;
  };
  // The text starts with the highest bit, so its final character belongs to controller 0, the one
  // blocked here.
  const std::string allButFirst = std::string(127, '1') + "0";
  // The flags hold 30 bits. A longer text is cut, so 32 ones give 30, and a shorter one fills from
  // bit 0, so "1" gives 29 zeros and a one. A text with any other character is dropped whole in
  // favour of the default. An override of false wins even over a text of all ones.
  const Case cases[] = {
      {"no keys", std::nullopt, std::nullopt, std::nullopt, "111111111111111111111111111100", kAllControllers},
      {"controller 0 blocked", std::nullopt, std::nullopt, allButFirst, "111111111111111111111111111100", allButFirst},
      {"override false", false, std::nullopt, kAllControllers, "111111111111111111111111111100",
       std::string(128, '0')},
      {"32 ones", std::nullopt, std::string(32, '1'), std::nullopt, std::string(30, '1'), kAllControllers},
      {"one character", std::nullopt, "1", std::nullopt, std::string(29, '0') + "1", kAllControllers},
      {"a bad character", std::nullopt, "10x1", std::nullopt, "111111111111111111111111111100", kAllControllers},
  };
  for (const Case& c : cases) {
    Config config;
    config.SetTriState("Filters.Play.OverrideControlChange", c.override);
    if (c.flags) {
      config.SetString("Filters.Play.Flags", *c.flags);
    }
    if (c.controls) {
      config.SetString("Filters.Play.ControlChanges", *c.controls);
    }
    const Filter filter = FilterSettings::Read(config, "Play");
    EXPECT_EQ(filter.GetFlags().to_string(), c.expectedFlags) << c.what;
    EXPECT_EQ(filter.GetControlChanges().to_string(), c.expectedControls) << c.what;
  }
}

TEST(FilterSettingsTest, ABadBitTextIsLoggedAndNeverStopsTheRead) {
  // The capture has to exist before the read, or the warning would be missed.
  LogCapture log;
  Config config;
  config.SetString("Filters.Merge.ControlChanges", "2");
  const Filter filter = FilterSettings::Read(config, "Merge");
  EXPECT_TRUE(filter.GetControlChanges().all());
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "Filters.Merge.ControlChanges"));
}

TEST(FilterSettingsTest, WritingRecordsTheOverrideOnlyForAllOrNone) {
  struct Case {
    Filter::ControlChanges controls;
    std::string override;
  };
  // With controller 0 off and 127 on, neither true nor false describes the set, so the override is
  // left undecided and the bit text alone carries the choice.
  Filter::ControlChanges some;
  some.set();
  some.reset(0);
  const Case cases[] = {{Filter::ControlChanges().set(), "true"}, {Filter::ControlChanges(), "false"},
                        {some, "indeterminate"}};
  for (const Case& c : cases) {
    Config config;
    const Filter filter(Filter().GetFlags(), c.controls);
    FilterSettings::Write(config, "Default", filter);
    EXPECT_EQ(config.GetString("Filters.Default.OverrideControlChange", ""), c.override);
    EXPECT_EQ(config.GetString("Filters.Default.Flags", ""), "111111111111111111111111111100");
    EXPECT_EQ(config.GetString("Filters.Default.ControlChanges", ""), c.controls.to_string());
    // The round trip holds only if the override and the bit text written together agree.
    EXPECT_EQ(FilterSettings::Read(config, "Default"), filter) << c.override;
  }
}

}  // namespace
}  // namespace qv::test
