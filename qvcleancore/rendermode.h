#pragma once

// How the page is painted on the screen, and whether hardware rendering is
// wanted: two process-wide values, seeded from QV_RENDER_MODE and
// QV_WIN7_HARDWARE_RENDER while static data is initialised, then changed by
// their setters. Read and written on the user-interface thread only.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::RenderMode {

enum Mode : std::int32_t {
  Gdi = 0,
  Antialiased = 1,
  Native = 2,
};

Mode GetStartMode();
void SetStartMode(Mode mode);

// False unless the environment or the settings asked for it.
bool GetHardwareRendering();
void SetHardwareRendering(bool on);

// The settings' word on hardware rendering (a tri-state): true or false
// replaces the switch, so the setting overrides the environment; an empty
// optional (indeterminate) leaves it as it is.
void ApplyHardwareRenderingSetting(std::optional<bool> setting);

// "gdi" and "gdiparity" give Gdi, "antialiased" Antialiased, "native" Native,
// compared after lowering ASCII capitals and otherwise exactly (no trimming).
// Empty for any other text.
std::optional<Mode> ParseMode(std::string_view text);

// "1", "true", "yes", "on" give true; "0", "false", "no", "off" give false;
// compared like ParseMode. Empty for any other text.
std::optional<bool> ParseBoolSpelling(std::string_view text);

namespace detail {

// The values the process starts with, read from the environment. Unset
// variables give Antialiased and false; texts that are not spellings give
// the same with a warning on the default logger.
Mode StartMode();
bool SeedHardwareRenderingFromEnvironment();

}  // namespace detail

}  // namespace qv::RenderMode
