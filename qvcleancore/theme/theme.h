#pragma once

// Colour themes and the palette in force. A theme file holds one variant of
// a theme (for the light case, the dark case or either); themes of the same
// name gather their variants. The palette in force is the system palette with
// the roles of the applied theme's variant for the system's appearance laid
// over it. The provider and the applied theme are plain process-wide globals
// of the user-interface thread (no locks); every answer is computed on call,
// so a change shows at the next paint.

#include <array>
#include <optional>
#include <string>

#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme_role.h"

namespace qv {

enum class ThemeAppearance : std::int32_t { Light, Dark };

// Themed: the page, its surround and its ink in theme colours; Document: the
// page in the document's own colours.
enum class ThemeCanvas : std::int32_t { Themed, Document };

// What one theme file holds.
struct ThemeVariant {
  std::string name;
  // Absent: any appearance.
  std::optional<ThemeAppearance> appearance;
  // Absent: the palette decides (see IsDarkPalette).
  std::optional<ThemeCanvas> canvas;
  // In role order; absent roles keep the palette's colour.
  std::array<std::optional<Colour>, kThemeRoleCount> roles{};

  friend bool operator==(const ThemeVariant&, const ThemeVariant&) = default;
};

struct Theme {
  std::string name;
  std::optional<ThemeVariant> light;
  std::optional<ThemeVariant> dark;
  std::optional<ThemeVariant> any;

  friend bool operator==(const Theme&, const Theme&) = default;
};

// The variant for that appearance: dark (when dark) or light (when not) if
// the theme has it, else the any variant, else none.
std::optional<ThemeVariant> SelectThemeVariant(const Theme& theme, bool dark);
// The palette with every role the variant sets replaced; the other roles and
// the dark flag stay.
ThemePalette ApplyRoleOverrides(const ThemeVariant& variant, ThemePalette palette);
// ApplyRoleOverrides with the selected variant; the palette unchanged when
// the theme has none for that appearance.
ThemePalette ApplyThemeVariant(const Theme& theme, bool dark, ThemePalette palette);

// The first registration wins; later ones (and empty functions) are ignored.
void RegisterPaletteProvider(PaletteProvider provider);
// The provider's palette, or the built-in light palette with no provider.
ThemePalette GetSystemPalette();

// Makes a copy of the theme the applied one; none removes the applied theme.
void ApplyTheme(const std::optional<Theme>& theme);
std::optional<Theme> GetAppliedTheme();

// The system palette with the applied theme's variant for its dark flag.
ThemePalette GetThemePalette();
// Whether the page canvas is drawn in theme colours: the variant's canvas
// when it sets one, else the system palette's dark flag.
bool IsDarkPalette();
// Whether windows paint with the palette: a dark system, or an applied theme
// with a light or an any variant.
bool UsesThemeColours();
// On the screen, opaque black on a themed canvas (IsDarkPalette) becomes the
// canvas-ink colour of the palette in force; every other colour, and every
// colour on printers and metafiles, comes back unchanged.
Colour ResolveDocumentColour(Colour colour, graphics::OutputDeviceType device);

}  // namespace qv
