/*
 * Holds two process-wide settings, the start mode and the hardware rendering switch. Each is
 * seeded once from its environment variable, falling back to Antialiased and off, and is
 * afterwards read and replaced through the getters and setters. The parsers return an empty
 * optional for unknown text, which leaves the choice of default to their caller.
 */
#include "qvcleancore/rendermode.h"

#include <string>

#include "common/log.h"
#include "common/os.h"

namespace qv::RenderMode {

namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  // Only A to Z change, whatever the locale; other bytes, such as those of UTF-8 sequences, pass
  // through untouched.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// Function-local, so a reader in another unit's static initialiser still gets
// the seeded value whatever the link order.
Mode& CurrentMode() {
  static Mode mode = detail::StartMode();
  return mode;
}

bool& HardwareRendering() {
  static bool on = detail::SeedHardwareRenderingFromEnvironment();
  return on;
}

// Seeds both values (and logs their warnings) while static data is
// initialised, before the program's entry runs.
[[maybe_unused]] const bool g_seeded = (CurrentMode(), HardwareRendering(), true);

}  // namespace

Mode GetStartMode() { return CurrentMode(); }

// The accessor seeds the value before the assignment replaces it, so a later first read cannot
// bring the environment's value back.
void SetStartMode(Mode mode) { CurrentMode() = mode; }

bool GetHardwareRendering() { return HardwareRendering(); }

void SetHardwareRendering(bool on) { HardwareRendering() = on; }

void ApplyHardwareRenderingSetting(std::optional<bool> setting) {
  // An absent setting keeps the current value; a present one wins over the environment even when
  // it is false.
  if (setting.has_value()) {
    SetHardwareRendering(*setting);
  }
}

// "GDI" and "GdiParity" both give Gdi. Nothing is trimmed, so " gdi" gives no mode.
std::optional<Mode> ParseMode(std::string_view text) {
  const std::string lower = LowerAscii(text);
  if (lower == "gdi" || lower == "gdiparity") {
    return Gdi;
  }
  if (lower == "antialiased") {
    return Antialiased;
  }
  if (lower == "native") {
    return Native;
  }
  return std::nullopt;
}

std::optional<bool> ParseBoolSpelling(std::string_view text) {
  const std::string lower = LowerAscii(text);
  if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") {
    return true;
  }
  if (lower == "0" || lower == "false" || lower == "no" || lower == "off") {
    return false;
  }
  return std::nullopt;
}

namespace detail {

Mode StartMode() {
  std::string text;
  // An unset variable is the normal case and stays silent; only text that ParseMode rejects is
  // logged.
  if (!os::ReadEnvironment("QV_RENDER_MODE", text)) {
    return Antialiased;
  }
  if (const auto mode = ParseMode(text)) {
    return *mode;
  }
  QV_LOG_WARN("QV_RENDER_MODE='{}' is not gdi, antialiased or native; painting in Antialiased", text);
  return Antialiased;
}

bool SeedHardwareRenderingFromEnvironment() {
  std::string text;
  if (!os::ReadEnvironment("QV_WIN7_HARDWARE_RENDER", text)) {
    return false;
  }
  if (const auto on = ParseBoolSpelling(text)) {
    return *on;
  }
  QV_LOG_WARN("QV_WIN7_HARDWARE_RENDER='{}' is not a true/false spelling; staying on the software target", text);
  return false;
}

}  // namespace detail

}  // namespace qv::RenderMode
