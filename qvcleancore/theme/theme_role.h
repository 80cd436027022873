#pragma once

// The fifteen colour roles of the interface. Their numbers order every
// palette; their names are the keys of a theme file's [roles] table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class ThemeRole : std::int32_t {
  Surface = 0,
  SurfaceRaised = 1,
  SurfaceSunken = 2,
  Border = 3,
  Text = 4,
  TextMuted = 5,
  Accent = 6,
  OnAccent = 7,
  Selection = 8,
  FocusRing = 9,
  CanvasSurround = 10,
  CanvasPaper = 11,
  CanvasInk = 12,
  Warning = 13,
  Error = 14,
};

inline constexpr std::size_t kThemeRoleCount = 15;

// The role with exactly this name (case counts); none for any other text.
std::optional<ThemeRole> ThemeRoleFromName(std::string_view name);
// "surface", "surface-raised", ...; empty for a number outside the table.
std::string ThemeRoleName(ThemeRole role);
// All fifteen names in role order, joined by ", ".
std::string ThemeRoleList();

}  // namespace qv
