/*
 * Checks the theme roles, the two built-in palettes, the reading of colour texts and the choice of
 * palette provider. Roles number the colours of a palette, and their names are the keys by which
 * other text refers to them. The registry test uses a registry of its own, so it leaves no
 * provider behind for other tests.
 */
#include "qvcleancore/theme/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "qvcleancore/theme/theme_role.h"

namespace qv {
namespace {

TEST(ThemeRoleTest, RoleNamesAndNumbersMatchBothWays) {
  const std::string expectedList =
      "surface, surface-raised, surface-sunken, border, text, text-muted, accent, on-accent, selection, "
      "focus-ring, canvas-surround, canvas-paper, canvas-ink, warning, error";
  EXPECT_EQ(ThemeRoleList(), expectedList);

  // The name is checked for being empty before it is looked up, so a role added to the count
  // without a name stops the test at its number.
  for (std::int32_t number = 0; number < static_cast<std::int32_t>(kThemeRoleCount); ++number) {
    const std::string name = ThemeRoleName(static_cast<ThemeRole>(number));
    ASSERT_FALSE(name.empty()) << number;
    EXPECT_EQ(ThemeRoleFromName(name), static_cast<ThemeRole>(number)) << name;
  }
  EXPECT_EQ(ThemeRoleName(ThemeRole::CanvasInk), "canvas-ink");
  // 15 is one past the last role. The -1 below needs a check of its own wherever the number is
  // compared as signed.
  EXPECT_EQ(ThemeRoleName(static_cast<ThemeRole>(15)), "");
  EXPECT_EQ(ThemeRoleName(static_cast<ThemeRole>(-1)), "");
  // Names are compared exactly.
  EXPECT_EQ(ThemeRoleFromName("Surface"), std::nullopt);
  EXPECT_EQ(ThemeRoleFromName("surface "), std::nullopt);
  EXPECT_EQ(ThemeRoleFromName(""), std::nullopt);
}

TEST(ThemePaletteTest, BuiltInPalettesHoldTheirRoleColours) {
  struct Case {
    ThemeRole role;
    std::uint32_t light;
    std::uint32_t dark;
  };
  const Case cases[] = {
      {ThemeRole::Surface, 0xFFF0F0F0u, 0xFF202020u},     {ThemeRole::SurfaceRaised, 0xFFC8C8D2u, 0xFF2B2B2Bu},
      {ThemeRole::TextMuted, 0xFF606060u, 0xFFA0A0A0u},   {ThemeRole::Accent, 0xFF4D6082u, 0xFF4D6082u},
      {ThemeRole::FocusRing, 0xFF0078D4u, 0xFF7AA2F7u},   {ThemeRole::CanvasSurround, 0xFFD4D4D4u, 0xFF171717u},
      {ThemeRole::CanvasPaper, 0xFFFFFFFFu, 0xFF1E1E1Eu}, {ThemeRole::CanvasInk, 0xFF000000u, 0xFFE8E8E8u},
      {ThemeRole::Error, 0xFF9E3030u, 0xFFE06060u},
  };
  const ThemePalette light = MakeBuiltInPalette(false);
  const ThemePalette dark = MakeBuiltInPalette(true);
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  for (const Case& c : cases) {
    EXPECT_EQ(light.Get(c.role), Colour{c.light}) << ThemeRoleName(c.role);
    EXPECT_EQ(dark.Get(c.role), Colour{c.dark}) << ThemeRoleName(c.role);
  }
  // Unlike ThemeRoleName, which answers an unknown role with an empty name, Get throws. The cast
  // to void marks the result as dropped on purpose.
  EXPECT_THROW((void)light.Get(static_cast<ThemeRole>(15)), std::out_of_range);
}

TEST(ThemeColourTest, ColourTextsAreReadAsRedGreenBlueAndOptionalAlpha) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> argb;
  };
  // Alpha comes last in the text but first in the value: "#1e1e2e80" gives 0x801E1E2E, and six
  // digits give alpha FF. "+1e1e2", " 1e1e2" and "0x1e1e2e" have an accepted length of 6 or 8, so
  // each character must be checked as a hex digit; a general number parser could take the sign,
  // space or prefix.
  const Case cases[] = {
      {"#1E1E2E", 0xFF1E1E2Eu},   {"1e1e2e", 0xFF1E1E2Eu},    {"#1e1e2e80", 0x801E1E2Eu}, {"#A0b1C2d3", 0xD3A0B1C2u},
      {"#00000000", 0x00000000u}, {"#1e1e2", std::nullopt},   {"#1e1e2e8", std::nullopt}, {"#1e1e2e800", std::nullopt},
      {"#1e1e2g", std::nullopt},  {"##1e1e2e", std::nullopt}, {"#+1e1e2", std::nullopt},  {"0x1e1e2e", std::nullopt},
      {" 1e1e2", std::nullopt},   {"1e1e2 ", std::nullopt},   {"#", std::nullopt},        {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Colour> colour = ParseThemeColour(c.text);
    // "#00000000" is a valid colour whose value is 0, so failure is told by the empty optional and
    // not by the value.
    if (c.argb) {
      ASSERT_TRUE(colour.has_value()) << c.text;
      EXPECT_EQ(colour->GetArgb(), *c.argb) << c.text;
    } else {
      EXPECT_EQ(colour, std::nullopt) << c.text;
    }
  }
}

TEST(PaletteProviderRegistryTest, TheFirstProviderStaysAndNoneGivesTheLightPalette) {
  PaletteProviderRegistry registry;
  EXPECT_EQ(registry.GetPalette(), MakeBuiltInPalette(false));

  // An empty provider does not take the place: the light palette stays, and the next provider can
  // still register.
  registry.Register(PaletteProvider{});
  EXPECT_EQ(registry.GetPalette(), MakeBuiltInPalette(false));

  registry.Register([] { return MakeBuiltInPalette(true); });
  EXPECT_EQ(registry.GetPalette(), MakeBuiltInPalette(true));

  // This palette differs from both built-in ones, so the comparison below would show if the later
  // provider were used.
  registry.Register([] {
    ThemePalette other = MakeBuiltInPalette(false);
    other.Set(ThemeRole::Text, Colour{0xFF123456u});
    return other;
  });
  EXPECT_EQ(registry.GetPalette(), MakeBuiltInPalette(true));
}

}  // namespace
}  // namespace qv
