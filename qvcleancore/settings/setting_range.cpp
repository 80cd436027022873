#include "qvcleancore/settings/setting_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/log.h"

namespace qv {

namespace {

// Why an entry that is present gives no number of the range: logged with
// the key, the entry as written and what is used instead.
template <typename T>
void WarnOutside(const std::string& key, const std::string& value, T lowest, T highest, T used) {
  QV_LOG_WARN("setting {} = {} is outside {} to {}; {} is used", key, value, lowest, highest, used);
}

template <typename T>
void WarnNotANumber(const std::string& key, const StoredSetting& stored, T used) {
  QV_LOG_WARN("setting {} = {} is not a number; {} is used", key, stored.text, used);
}

// A float that is finite and whole but too large for 64 bits is still a
// number out of range, not a fraction.
bool IsWholeFloat(const IConfig& config, const std::string& key) {
  const double number = config.GetDouble(key, std::numeric_limits<double>::quiet_NaN());
  return std::isfinite(number) && number == std::trunc(number);
}

std::int64_t ReadWhole(const IConfig& config, const std::string& key, std::int64_t defaultValue,
                       std::int64_t lowest, std::int64_t highest, bool clamped) {
  const std::optional<StoredSetting> stored = config.GetStored(key);
  if (!stored.has_value()) {
    return defaultValue;
  }
  if (!stored->whole.has_value()) {
    if (!stored->number) {
      WarnNotANumber(key, *stored, defaultValue);
    } else if (IsWholeFloat(config, key)) {
      WarnOutside(key, stored->text, lowest, highest, defaultValue);
    } else {
      QV_LOG_WARN("setting {} = {} is not a whole number; {} is used", key, stored->text, defaultValue);
    }
    return defaultValue;
  }
  const std::int64_t value = *stored->whole;
  if (value >= lowest && value <= highest) {
    return value;
  }
  const std::int64_t used = clamped ? std::clamp(value, lowest, highest) : defaultValue;
  WarnOutside(key, std::to_string(value), lowest, highest, used);
  return used;
}

}  // namespace

std::int64_t ReadWholeSetting(const IConfig& config, const std::string& key, std::int64_t defaultValue,
                              std::int64_t lowest, std::int64_t highest) {
  return ReadWhole(config, key, defaultValue, lowest, highest, false);
}

std::int64_t ReadSetting(const IConfig& config, const SettingRange& row) {
  return ReadWhole(config, row.key, row.defaultValue, row.lowest, row.highest, row.clamped);
}

double ReadRealSetting(const IConfig& config, const std::string& key, double defaultValue, double lowest,
                       double highest) {
  const std::optional<StoredSetting> stored = config.GetStored(key);
  if (!stored.has_value()) {
    return defaultValue;
  }
  if (!stored->number) {
    WarnNotANumber(key, *stored, defaultValue);
    return defaultValue;
  }
  // An integer beyond what a double holds exactly gives NaN here: it is far
  // outside every range a setting has.
  const double value = config.GetDouble(key, std::numeric_limits<double>::quiet_NaN());
  if (!(value >= lowest && value <= highest)) {
    WarnOutside(key, stored->text, lowest, highest, defaultValue);
    return defaultValue;
  }
  return value;
}

}  // namespace qv
