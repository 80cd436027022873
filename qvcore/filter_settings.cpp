/*
 * Stores a Filter under "Filters." plus its name as two texts of 0 and 1 and a three-way override,
 * and reads it back. Both directions use the bit order of std::bitset::to_string, highest bit
 * first.
 */
#include "qvcore/filter_settings.h"

#include <optional>
#include <string_view>

#include "common/log.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv::FilterSettings {

namespace {

// The bits of the text, last character bit 0; none when a character is not
// "0" or "1".
template <std::size_t N>
std::optional<std::bitset<N>> ParseBits(std::string_view text) {
  // The check covers the full text, including characters that the trimming below drops.
  for (const char c : text) {
    if (c != '0' && c != '1') {
      return std::nullopt;
    }
  }
  // Only the last N characters count, and missing high bits stay 0: for N = 4, "110101" reads as
  // 0101 and "11" as 0011. An empty text gives all zeros, not the default.
  if (text.size() > N) {
    text.remove_prefix(text.size() - N);
  }
  std::bitset<N> bits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bits[i] = text[text.size() - 1 - i] == '1';
  }
  return bits;
}

template <std::size_t N>
std::bitset<N> ReadBits(const IConfig& config, const std::string& key, const std::bitset<N>& defaults) {
  const std::string text = config.GetString(key, defaults.to_string());
  if (auto bits = ParseBits<N>(text)) {
    return *bits;
  }
  QV_LOG_WARN("setting {} = \"{}\" is not a string of 0 and 1 (invalid bitset char); the default is used", key,
              text);
  return defaults;
}

}  // namespace

Filter Read(const IConfig& config, const std::string& name) {
  const std::string prefix = "Filters." + name;
  const std::optional<bool> override = config.GetTriState(prefix + ".OverrideControlChange", std::nullopt);
  const Filter defaults;
  const Filter::Flags flags = ReadBits(config, prefix + ".Flags", defaults.GetFlags());
  Filter::ControlChanges controls = ReadBits(config, prefix + ".ControlChanges", defaults.GetControlChanges());
  // A stored override wins over the ControlChanges text, whatever that holds.
  if (override.has_value()) {
    if (*override) {
      controls.set();
    } else {
      controls.reset();
    }
  }
  return Filter(flags, controls);
}

void Write(IConfig& config, const std::string& name, const Filter& filter) {
  const std::string prefix = "Filters." + name;
  const Filter::ControlChanges& controls = filter.GetControlChanges();
  // This stays empty for a mixed set, so that Read takes the bits from the text.
  std::optional<bool> override;
  if (controls.all()) {
    override = true;
  } else if (controls.none()) {
    override = false;
  }
  config.SetTriState(prefix + ".OverrideControlChange", override);
  config.SetString(prefix + ".Flags", filter.GetFlags().to_string());
  config.SetString(prefix + ".ControlChanges", controls.to_string());
}

}  // namespace qv::FilterSettings
