#pragma once

// The palette provider and the applied theme are process-wide. Tests that
// read the palette in force use ThemeStateTest: it registers, once per
// process, a provider that answers with the palette a test chooses (the
// built-in light one, the same as having no provider, unless a test says
// otherwise), and after each test it removes the applied theme and goes back
// to the light palette.

#include <gtest/gtest.h>

#include "qvcleancore/theme/theme.h"

namespace qv::test {

class ThemeStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      RegisterPaletteProvider([] { return SystemPalette(); });
      return true;
    }();
    (void)registered;
    SystemPalette() = MakeBuiltInPalette(false);
    ApplyTheme(std::nullopt);
  }

  void TearDown() override {
    ApplyTheme(std::nullopt);
    SystemPalette() = MakeBuiltInPalette(false);
  }

  // What the registered provider answers.
  static ThemePalette& SystemPalette() {
    static ThemePalette palette = MakeBuiltInPalette(false);
    return palette;
  }
};

}  // namespace qv::test
