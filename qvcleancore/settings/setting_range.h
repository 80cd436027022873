#pragma once

// Whole-number settings held to the range that their dialogs enforce: a
// value typed into the settings file by hand, or left by an older version,
// must not reach the drawing or the timing unchecked.

#include <cmath>
#include <limits>
#include <string>

#include "common/log.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv {

// The setting under the key when it lies within lowest to highest; the
// default when the key is absent. Anything else is logged at warning and
// gives the default: a value outside the range ("setting {key} = {value} is
// outside {lowest} to {highest}; {default} is used", a number beyond 32 bits
// included), a fraction ("... is not a whole number; ..."), or text ("setting
// {key} = "{text}" is not a number; {default} is used").
inline int ReadSettingInRange(const IConfig& config, const std::string& key, int defaultValue, int lowest,
                              int highest) {
  const int value = config.GetInt(key, defaultValue);
  // The default comes back for an absent key and for what the store cannot
  // give as a 32-bit whole number; a second default tells them apart.
  const int otherDefault = defaultValue == std::numeric_limits<int>::max() ? defaultValue - 1 : defaultValue + 1;
  if (value == defaultValue && config.GetInt(key, otherDefault) == otherDefault) {
    const double number = config.GetDouble(key, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(number)) {
      if (const std::string text = config.GetString(key, ""); !text.empty()) {
        QV_LOG_WARN("setting {} = \"{}\" is not a number; {} is used", key, text, defaultValue);
      }
    } else if (number != std::trunc(number)) {
      QV_LOG_WARN("setting {} = {} is not a whole number; {} is used", key, number, defaultValue);
    } else {
      QV_LOG_WARN("setting {} = {:.0f} is outside {} to {}; {} is used", key, number, lowest, highest, defaultValue);
    }
    return defaultValue;
  }
  if (value < lowest || value > highest) {
    QV_LOG_WARN("setting {} = {} is outside {} to {}; {} is used", key, value, lowest, highest, defaultValue);
    return defaultValue;
  }
  return value;
}

}  // namespace qv
