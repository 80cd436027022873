#pragma once

// A palette: one colour for each of the fifteen roles, and whether it is a
// dark palette. The system palette (light or dark, after the user's system
// setting) comes from a provider that the platform layer registers once.

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/theme/theme_role.h"

namespace qv {

struct ThemePalette {
  bool dark = false;
  // In role order.
  std::array<Colour, kThemeRoleCount> colours{};

  // Both throw std::out_of_range for a number outside the role table.
  Colour Get(ThemeRole role) const;
  void Set(ThemeRole role, Colour colour);

  friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

// The program's own light (dark false) or dark palette.
ThemePalette MakeBuiltInPalette(bool dark);

// "#rrggbb" or "#rrggbbaa", the "#" optional, hexadecimal digits in either
// case; alpha is 255 when absent. Anything else (other lengths, a second
// "#", signs, blanks) gives none.
std::optional<Colour> ParseThemeColour(std::string_view text);

using PaletteProvider = std::function<ThemePalette()>;

// Holds the one palette provider: the first registration stays, later ones
// are ignored. An empty function is no registration.
class PaletteProviderRegistry {
 public:
  void Register(PaletteProvider provider);
  // The provider's palette; the built-in light palette while none is
  // registered.
  ThemePalette GetPalette() const;

 private:
  PaletteProvider m_provider;
};

}  // namespace qv
