#pragma once

// One MIDI event filter as three settings: "Filters.{name}.Flags" (30
// characters "0"/"1", bit 29 first), "Filters.{name}.ControlChanges" (128
// characters, controller 127 first) and "Filters.{name}.OverrideControlChange"
// (true: every controller passes, false: none, no value: the list decides).

#include <string>

#include "qvcleancore/symbols/filter.h"

namespace qv {

class IConfig;

namespace FilterSettings {

// A text longer than the set has its extra leading characters checked and
// ignored; a shorter one leaves the high bits clear. A text holding another
// character than "0" or "1" is logged as a warning and the default (flags 2
// to 29 set, every controller passing) is taken for that setting, so a
// damaged settings file never stops the start.
Filter Read(const IConfig& config, const std::string& name);
void Write(IConfig& config, const std::string& name, const Filter& filter);

}  // namespace FilterSettings

}  // namespace qv
