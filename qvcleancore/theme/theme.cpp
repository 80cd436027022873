/*
 * Combines the system palette with the applied theme and answers which colours are in force. Two
 * process-wide objects hold the state: the provider registry and the applied theme. Queries first
 * ask for the system palette, because its dark flag selects the theme variant, and then lay that
 * variant's roles over it.
 */
#include "qvcleancore/theme/theme.h"

#include <utility>

namespace qv {

namespace {

// Function-local statics, so that a palette question asked during another
// unit's static initialisation still finds them built.
PaletteProviderRegistry& Provider() {
  static PaletteProviderRegistry registry;
  return registry;
}

// Returned by reference, so ApplyTheme replaces the stored theme through it.
std::optional<Theme>& Applied() {
  static std::optional<Theme> theme;
  return theme;
}

}  // namespace

std::optional<ThemeVariant> SelectThemeVariant(const Theme& theme, bool dark) {
  const std::optional<ThemeVariant>& matching = dark ? theme.dark : theme.light;
  if (matching) {
    return matching;
  }
  // May be empty as well: a theme with only a dark variant gives none on a light system, and the
  // palette then stays as it is.
  return theme.any;
}

ThemePalette ApplyRoleOverrides(const ThemeVariant& variant, ThemePalette palette) {
  for (std::size_t i = 0; i < kThemeRoleCount; ++i) {
    if (variant.roles[i]) {
      palette.colours[i] = *variant.roles[i];
    }
  }
  return palette;
}

ThemePalette ApplyThemeVariant(const Theme& theme, bool dark, ThemePalette palette) {
  const std::optional<ThemeVariant> variant = SelectThemeVariant(theme, dark);
  if (!variant) {
    return palette;
  }
  return ApplyRoleOverrides(*variant, std::move(palette));
}

void RegisterPaletteProvider(PaletteProvider provider) { Provider().Register(std::move(provider)); }

ThemePalette GetSystemPalette() { return Provider().GetPalette(); }

void ApplyTheme(const std::optional<Theme>& theme) { Applied() = theme; }

std::optional<Theme> GetAppliedTheme() { return Applied(); }

ThemePalette GetThemePalette() {
  ThemePalette system = GetSystemPalette();
  const std::optional<Theme>& applied = Applied();
  if (!applied) {
    return system;
  }
  // Read before the palette is moved, so the value does not depend on the order in which the
  // arguments are evaluated.
  const bool dark = system.dark;
  return ApplyThemeVariant(*applied, dark, std::move(system));
}

bool IsDarkPalette() {
  const bool dark = GetSystemPalette().dark;
  const std::optional<Theme>& applied = Applied();
  if (applied) {
    const std::optional<ThemeVariant> variant = SelectThemeVariant(*applied, dark);
    if (variant && variant->canvas) {
      // The variant overrules the system both ways: Themed gives true on a light system, and
      // Document gives false on a dark one.
      return *variant->canvas == ThemeCanvas::Themed;
    }
  }
  return dark;
}

bool UsesThemeColours() {
  if (GetSystemPalette().dark) {
    return true;
  }
  const std::optional<Theme>& applied = Applied();
  // Reached only with a light system, where a dark variant would not be selected and so does not
  // count.
  return applied && (applied->light || applied->any);
}

Colour ResolveDocumentColour(Colour colour, graphics::OutputDeviceType device) {
  // The cheap tests come first, so palettes are queried only for opaque black on a screen. Black
  // with any other alpha is left alone.
  if (device != graphics::OutputDeviceType::Screen || colour != Colour{0xFF000000u} || !IsDarkPalette()) {
    return colour;
  }
  return GetThemePalette().Get(ThemeRole::CanvasInk);
}

}  // namespace qv
