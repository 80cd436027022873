/*
 * Checks where the process-wide render mode and hardware switch get their values. The first two
 * tests set an environment variable, call the function that reads it, and compare both the
 * returned value and the logged warning. The other two work on the stored values through the
 * setters and the setting override. Those values outlive a test, so such tests save them first and
 * put them back at the end.
 */
#include "qvcleancore/rendermode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

namespace {

namespace RenderMode = qv::RenderMode;
using qv::test::LogCapture;
using qv::test::ScopedEnv;

constexpr const char* kModeWarning = "is not gdi, antialiased or native; painting in Antialiased";
constexpr const char* kSwitchWarning = "is not a true/false spelling; staying on the software target";

TEST(RenderModeTest, RenderModeVariableGivesItsModeOrAntialiasedWithAWarning) {
  struct Case {
    // No value means the variable is unset, which is silent; an empty string is a set but unusable
    // value and warns.
    std::optional<std::string> value;
    RenderMode::Mode mode;
    bool warns;
  };
  // Letter case is ignored but blanks are not trimmed, so "nAtIvE" is accepted while " native"
  // falls back to Antialiased.
  const Case cases[] = {
      {std::nullopt, RenderMode::Antialiased, false},
      {"gdi", RenderMode::Gdi, false},
      {"GDIPARITY", RenderMode::Gdi, false},
      {"AntiAliased", RenderMode::Antialiased, false},
      {"nAtIvE", RenderMode::Native, false},
      {" native", RenderMode::Antialiased, true},
      {"native ", RenderMode::Antialiased, true},
      {"", RenderMode::Antialiased, true},
      {"direct2d", RenderMode::Antialiased, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.value.value_or("(unset)");
    const ScopedEnv env("QV_RENDER_MODE", c.value);
    // Starts after the variable is set, so that the records counted below come from the reading
    // call.
    const LogCapture capture;
    EXPECT_EQ(RenderMode::detail::StartMode(), c.mode) << shown;
    if (c.warns) {
      const auto records = capture.Find(spdlog::level::warn, kModeWarning);
      ASSERT_EQ(records.size(), 1u) << shown;
      // The value is quoted as it was set, blanks included. Reading it is valid here because the
      // unset row does not warn.
      EXPECT_EQ(records[0].message, "QV_RENDER_MODE='" + *c.value + "' " + kModeWarning);
    } else {
      EXPECT_EQ(capture.Count(), 0u) << shown;
    }
  }
}

TEST(RenderModeTest, HardwareVariableGivesItsSwitchOrFalseWithAWarning) {
  struct Case {
    std::optional<std::string> value;
    bool on;
    bool warns;
  };
  // Numbers other than 0 and 1 are no spelling of a switch: "2" gives false, but unlike "0" it
  // also warns.
  const Case cases[] = {
      {std::nullopt, false, false}, {"YES", true, false},  {"On", true, false},    {"1", true, false},
      {"true", true, false},        {"off", false, false}, {"No", false, false},   {"0", false, false},
      {"FALSE", false, false},      {"2", false, true},    {" yes", false, true},  {"", false, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.value.value_or("(unset)");
    const ScopedEnv env("QV_WIN7_HARDWARE_RENDER", c.value);
    const LogCapture capture;
    EXPECT_EQ(RenderMode::detail::SeedHardwareRenderingFromEnvironment(), c.on) << shown;
    if (c.warns) {
      const auto records = capture.Find(spdlog::level::warn, kSwitchWarning);
      ASSERT_EQ(records.size(), 1u) << shown;
      EXPECT_EQ(records[0].message, "QV_WIN7_HARDWARE_RENDER='" + *c.value + "' " + kSwitchWarning);
    } else {
      EXPECT_EQ(capture.Count(), 0u) << shown;
    }
  }
}

TEST(RenderModeTest, SettersReplaceTheProcessWideValues) {
  // The checks below are EXPECT, not ASSERT, so a failing one does not leave the test before the
  // saved values are put back.
  const auto savedMode = RenderMode::GetStartMode();
  const bool savedSwitch = RenderMode::GetHardwareRendering();

  // Two different modes are set in turn, so at least one call has to change the stored value
  // whatever it was before.
  RenderMode::SetStartMode(RenderMode::Native);
  EXPECT_EQ(RenderMode::GetStartMode(), RenderMode::Native);
  RenderMode::SetStartMode(RenderMode::Gdi);
  EXPECT_EQ(RenderMode::GetStartMode(), RenderMode::Gdi);

  RenderMode::SetHardwareRendering(true);
  EXPECT_TRUE(RenderMode::GetHardwareRendering());
  RenderMode::SetHardwareRendering(false);
  EXPECT_FALSE(RenderMode::GetHardwareRendering());

  RenderMode::SetStartMode(savedMode);
  RenderMode::SetHardwareRendering(savedSwitch);
}

TEST(RenderModeTest, HardwareSettingOverridesTheEnvironmentOnlyWhenDetermined) {
  const bool savedSwitch = RenderMode::GetHardwareRendering();
  {
    // The environment said "on"; the setting file says "false".
    const ScopedEnv env("QV_WIN7_HARDWARE_RENDER", "on");
    // The seeding function only returns what the environment says; the setter has to store it
    // before the setting can override it.
    RenderMode::SetHardwareRendering(RenderMode::detail::SeedHardwareRenderingFromEnvironment());
    RenderMode::ApplyHardwareRenderingSetting(false);
    EXPECT_FALSE(RenderMode::GetHardwareRendering());
  }
  {
    // Missing or indeterminate setting: the environment's value stays.
    const ScopedEnv env("QV_WIN7_HARDWARE_RENDER", "on");
    RenderMode::SetHardwareRendering(RenderMode::detail::SeedHardwareRenderingFromEnvironment());
    RenderMode::ApplyHardwareRenderingSetting(std::nullopt);
    EXPECT_TRUE(RenderMode::GetHardwareRendering());
    // Cleared first, so that the true checked below can only come from the setting and not from
    // the seeded "on".
    RenderMode::SetHardwareRendering(false);
    RenderMode::ApplyHardwareRenderingSetting(true);
    EXPECT_TRUE(RenderMode::GetHardwareRendering());
  }
  RenderMode::SetHardwareRendering(savedSwitch);
}

}  // namespace
