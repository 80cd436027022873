#pragma once

// Numbers read from the settings, held to a range: a value typed into the
// settings file by hand, or left by an older version, must not reach the
// drawing, the timing or the size of a table unchecked.

#include <cstdint>
#include <string>

#include "qvcleancore/settings/iconfig.h"

namespace qv {

// How one whole-number setting is read: its key, its default and the range
// of its values. A clamped setting brings a number outside the range to the
// nearer end instead of giving the default.
struct SettingRange {
  const char* key;
  std::int64_t defaultValue;
  std::int64_t lowest;
  std::int64_t highest;
  bool clamped = false;
};

// The whole number under the key when it lies within lowest to highest; the
// default when the key is absent. Anything else is logged at warning, naming
// the key, and gives the default: a number outside the range ("setting {key}
// = {value} is outside {lowest} to {highest}; {default} is used", however
// large), a fraction ("setting {key} = {value} is not a whole number;
// {default} is used"), or what is no number at all, text, an empty text, an
// array or a table ("setting {key} = {as written} is not a number; {default}
// is used"). A boolean counts as 0 or 1.
std::int64_t ReadWholeSetting(const IConfig& config, const std::string& key, std::int64_t defaultValue,
                              std::int64_t lowest, std::int64_t highest);

// The row's setting as ReadWholeSetting reads it; a clamped row's number
// outside the range gives the nearer end ("setting {key} = {value} is outside
// {lowest} to {highest}; {end} is used").
std::int64_t ReadSetting(const IConfig& config, const SettingRange& row);

// The same for a row whose range lies within 32 bits.
inline int ReadIntSetting(const IConfig& config, const SettingRange& row) {
  return static_cast<int>(ReadSetting(config, row));
}

inline int ReadSettingInRange(const IConfig& config, const std::string& key, int defaultValue, int lowest,
                              int highest) {
  return static_cast<int>(ReadWholeSetting(config, key, defaultValue, lowest, highest));
}

// The number under the key (an integer or a float) when it lies within
// lowest to highest; the default when the key is absent. Anything else, a
// number outside the range or not finite, or what is no number, is logged at
// warning as ReadWholeSetting does and gives the default.
double ReadRealSetting(const IConfig& config, const std::string& key, double defaultValue, double lowest,
                       double highest);

}  // namespace qv
