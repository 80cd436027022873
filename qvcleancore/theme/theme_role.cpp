/*
 * Maps theme roles to their names and back through one array whose positions are the role numbers.
 * A new role therefore needs its name at the matching position as well as a higher count.
 */
#include "qvcleancore/theme/theme_role.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<std::string_view, kThemeRoleCount> kRoleNames{
    "surface",   "surface-raised", "surface-sunken",  "border",       "text",       "text-muted", "accent", "on-accent",
    "selection", "focus-ring",     "canvas-surround", "canvas-paper", "canvas-ink", "warning",    "error",
};

}  // namespace

std::optional<ThemeRole> ThemeRoleFromName(std::string_view name) {
  for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
    if (kRoleNames[i] == name) {
      // The position found is the role itself: "canvas-ink" stands at 12, the number of CanvasInk.
      return static_cast<ThemeRole>(i);
    }
  }
  return std::nullopt;
}

std::string ThemeRoleName(ThemeRole role) {
  const auto number = static_cast<std::int32_t>(role);
  if (number < 0 || static_cast<std::size_t>(number) >= kRoleNames.size()) {
    return {};
  }
  return std::string(kRoleNames[static_cast<std::size_t>(number)]);
}

std::string ThemeRoleList() {
  std::string list;
  for (std::string_view name : kRoleNames) {
    // An empty list marks the first name, so separators appear only between names.
    if (!list.empty()) {
      list += ", ";
    }
    list += name;
  }
  return list;
}

}  // namespace qv
