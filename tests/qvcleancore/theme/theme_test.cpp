/*
 * Checks how an applied theme and the system palette combine into the palette in force. The first
 * test passes themes and palettes to the selecting and overriding functions directly. The others
 * go through process-wide state: they set what the fixture's provider answers, apply or remove a
 * theme, and then read the resulting palette, the flags derived from it and the colour that
 * document black takes. The fixture resets that state around each test, so tests can change it
 * freely.
 */
#include "qvcleancore/theme/theme.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/qvcleancore/theme/theme_state_fixture.h"

namespace qv {
namespace {

using graphics::OutputDeviceType;

constexpr Colour kBlack{0xFF000000u};

// Sets a single role and leaves the others empty, so a test can tell the one override from colours
// that come from the palette beneath.
ThemeVariant Variant(std::optional<ThemeCanvas> canvas, ThemeRole role, Colour colour) {
  ThemeVariant variant;
  variant.name = "Test";
  variant.canvas = canvas;
  variant.roles[static_cast<std::size_t>(role)] = colour;
  return variant;
}

// A Theme is filled in the order name, light, dark, any.
Theme LightOnly(Colour surface) {
  return Theme{"Test", Variant(std::nullopt, ThemeRole::Surface, surface), std::nullopt, std::nullopt};
}

Theme DarkOnly(Colour surface) {
  return Theme{"Test", std::nullopt, Variant(std::nullopt, ThemeRole::Surface, surface), std::nullopt};
}

// The three variants set the same role to colours ending in 01, 02 and 03, so the result shows
// which one was chosen. Without a matching variant the choice falls to any, and without that to
// none; the opposite appearance is never used instead.
TEST(ThemeVariantTest, TheMatchingVariantWinsOverAnyAndOverridesOnlyItsRoles) {
  const ThemeVariant light = Variant(std::nullopt, ThemeRole::Text, Colour{0xFF000001u});
  const ThemeVariant dark = Variant(std::nullopt, ThemeRole::Text, Colour{0xFF000002u});
  const ThemeVariant any = Variant(std::nullopt, ThemeRole::Text, Colour{0xFF000003u});
  struct Case {
    Theme theme;
    bool dark;
    std::optional<ThemeVariant> expected;
  };
  const Case cases[] = {
      {{"T", light, dark, any}, false, light},
      {{"T", light, dark, any}, true, dark},
      {{"T", light, std::nullopt, any}, true, any},
      {{"T", std::nullopt, dark, any}, false, any},
      {{"T", light, std::nullopt, std::nullopt}, true, std::nullopt},
      {{"T", std::nullopt, std::nullopt, std::nullopt}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectThemeVariant(c.theme, c.dark), c.expected);
  }

  const ThemePalette system = MakeBuiltInPalette(true);
  ThemePalette expected = system;
  // Text is the only role that changes. The remaining colours and the dark flag have to equal the
  // system palette, since whole palettes are compared.
  expected.Set(ThemeRole::Text, Colour{0xFF000002u});
  EXPECT_EQ(ApplyRoleOverrides(dark, system), expected);
  EXPECT_EQ(ApplyThemeVariant(Theme{"T", light, dark, any}, true, system), expected);
  // The flag chooses the variant; the palette keeps its own dark flag.
  ThemePalette lightOnDark = system;
  lightOnDark.Set(ThemeRole::Text, Colour{0xFF000001u});
  EXPECT_EQ(ApplyThemeVariant(Theme{"T", light, dark, any}, false, system), lightOnDark);
  // The theme has no variant for dark, so the palette comes back unchanged.
  EXPECT_EQ(ApplyThemeVariant(LightOnly(Colour{0xFF000004u}), true, system), system);
}

// SetUp has put the light palette in place and removed any theme before a test body runs.
// Assigning to SystemPalette() is enough to switch the system, because the provider returns its
// current value whenever it is asked.
class ThemeInForceTest : public test::ThemeStateTest {};

TEST_F(ThemeInForceTest, WithoutAThemeThePaletteIsTheSystemOne) {
  EXPECT_EQ(GetThemePalette(), MakeBuiltInPalette(false));
  EXPECT_FALSE(IsDarkPalette());
  EXPECT_FALSE(UsesThemeColours());
  EXPECT_EQ(GetAppliedTheme(), std::nullopt);

  SystemPalette() = MakeBuiltInPalette(true);
  EXPECT_EQ(GetThemePalette(), MakeBuiltInPalette(true));
  EXPECT_TRUE(IsDarkPalette());
  EXPECT_TRUE(UsesThemeColours());
}

TEST_F(ThemeInForceTest, AnotherProviderDoesNotReplaceTheFirst) {
  // The fixture's provider is already registered, so this one is ignored. If it replaced the
  // first, later tests in the process would get a dark system they did not ask for.
  RegisterPaletteProvider([] { return MakeBuiltInPalette(true); });
  EXPECT_EQ(GetSystemPalette(), MakeBuiltInPalette(false));
}

TEST_F(ThemeInForceTest, TheAppliedThemeIsACopyUntilRemoved) {
  Theme theme = LightOnly(Colour{0xFF123456u});
  ApplyTheme(theme);
  // Changes the local theme after it was applied; the colour in force must still be the one from
  // before.
  theme.light->roles[0] = Colour{0xFF654321u};
  ASSERT_TRUE(GetAppliedTheme().has_value());
  EXPECT_EQ(GetAppliedTheme()->light->roles[0], Colour{0xFF123456u});
  EXPECT_EQ(GetThemePalette().Get(ThemeRole::Surface), Colour{0xFF123456u});

  ApplyTheme(std::nullopt);
  EXPECT_EQ(GetAppliedTheme(), std::nullopt);
  EXPECT_EQ(GetThemePalette(), MakeBuiltInPalette(false));
}

TEST_F(ThemeInForceTest, AThemeOnlyActsForAnAppearanceItHasAVariantFor) {
  // A light-only theme on a dark system changes nothing.
  SystemPalette() = MakeBuiltInPalette(true);
  ApplyTheme(LightOnly(Colour{0xFF123456u}));
  EXPECT_EQ(GetThemePalette(), MakeBuiltInPalette(true));
  // True because the system palette is dark, not because of the theme, which has no variant for
  // it.
  EXPECT_TRUE(UsesThemeColours());

  // On a light system it takes over its roles, and windows use the palette.
  SystemPalette() = MakeBuiltInPalette(false);
  ThemePalette expected = MakeBuiltInPalette(false);
  expected.Set(ThemeRole::Surface, Colour{0xFF123456u});
  EXPECT_EQ(GetThemePalette(), expected);
  EXPECT_TRUE(UsesThemeColours());
  EXPECT_FALSE(IsDarkPalette());

  // A dark-only theme on a light system leaves the system colours.
  ApplyTheme(DarkOnly(Colour{0xFF123456u}));
  EXPECT_EQ(GetThemePalette(), MakeBuiltInPalette(false));
  // The system is light and no variant applies, so neither reason for using the palette holds,
  // even though a theme is applied.
  EXPECT_FALSE(UsesThemeColours());

  // A variant for any appearance applies on the light system too, and overriding one role is
  // enough.
  const Theme anyOnly{"Test", std::nullopt, std::nullopt, Variant(std::nullopt, ThemeRole::Border, kBlack)};
  ApplyTheme(anyOnly);
  EXPECT_TRUE(UsesThemeColours());
}

TEST_F(ThemeInForceTest, TheVariantsCanvasDecidesWhetherThePageIsThemed) {
  struct Case {
    bool systemDark;
    std::optional<ThemeCanvas> canvas;
    bool themed;
  };
  // With no canvas given, the page follows the system: themed on dark, not on light. Themed and
  // Document each override that in both directions, so IsDarkPalette can be true on a light
  // system.
  const Case cases[] = {
      {false, std::nullopt, false},          {true, std::nullopt, true},
      {false, ThemeCanvas::Themed, true},    {true, ThemeCanvas::Themed, true},
      {false, ThemeCanvas::Document, false}, {true, ThemeCanvas::Document, false},
  };
  for (const Case& c : cases) {
    SystemPalette() = MakeBuiltInPalette(c.systemDark);
    const ThemeVariant variant = Variant(c.canvas, ThemeRole::CanvasInk, Colour{0xFF112233u});
    // The variant goes into the any place, so it applies to both systems. Each call replaces the
    // theme of the previous case.
    ApplyTheme(Theme{"Test", std::nullopt, std::nullopt, variant});
    EXPECT_EQ(IsDarkPalette(), c.themed) << c.systemDark << ' ' << c.canvas.has_value();
    const Colour screenBlack = ResolveDocumentColour(kBlack, OutputDeviceType::Screen);
    // The ink 0xFF112233 is in neither built-in palette, so seeing it proves that the colour came
    // from the variant.
    EXPECT_EQ(screenBlack, c.themed ? Colour{0xFF112233u} : kBlack);
  }
  // A canvas in a variant that does not apply is not read.
  SystemPalette() = MakeBuiltInPalette(true);
  // On a dark system this light variant is not selected. Its Document canvas would make the answer
  // false if it were read.
  ApplyTheme(Theme{"Test", Variant(ThemeCanvas::Document, ThemeRole::Text, kBlack), std::nullopt, std::nullopt});
  EXPECT_TRUE(IsDarkPalette());
}

TEST_F(ThemeInForceTest, OnlyOpaqueBlackOnTheScreenTakesTheInkColour) {
  SystemPalette() = MakeBuiltInPalette(true);
  struct Case {
    std::uint32_t colour;
    OutputDeviceType device;
    std::uint32_t expected;
  };
  // The match is on the full value 0xFF000000: black with less alpha, or a colour one step away
  // such as 0xFF000001, stays as it is. 0xFFE8E8E8 is the ink of the built-in dark palette.
  // Printer and metafile output keep black, so paper and exported pictures do not depend on the
  // theme.
  const Case cases[] = {
      {0xFF000000u, OutputDeviceType::Screen, 0xFFE8E8E8u},   {0xFF000000u, OutputDeviceType::Printer, 0xFF000000u},
      {0xFF000000u, OutputDeviceType::Metafile, 0xFF000000u}, {0x00000000u, OutputDeviceType::Screen, 0x00000000u},
      {0x80000000u, OutputDeviceType::Screen, 0x80000000u},   {0xFF000001u, OutputDeviceType::Screen, 0xFF000001u},
      {0xFFFF0000u, OutputDeviceType::Screen, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDocumentColour(Colour{c.colour}, c.device), Colour{c.expected})
        << std::hex << c.colour << ' ' << static_cast<int>(c.device);
  }

  // On the light system black stays black on the screen as well; the light palette's own ink has
  // the same value.
  SystemPalette() = MakeBuiltInPalette(false);
  EXPECT_EQ(ResolveDocumentColour(kBlack, OutputDeviceType::Screen), kBlack);
}

}  // namespace
}  // namespace qv
