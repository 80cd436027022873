#include "qvcleancore/context/display_ini.h"

#include <stdexcept>

#include "qvcleancore/context/display_setting_ranges.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/setting_range.h"

namespace qv {

DisplayIni DisplayIni::Read(const IConfig* config) {
  DisplayIni ini;
  if (config == nullptr) {
    return ini;
  }
  // A hand-edited number outside its range would paint the page black or
  // leave it empty: it gives its default, with a warning.
  for (const DisplaySettingRange& range : kDisplaySettingRanges) {
    ini.*range.setting = ReadSettingInRange(*config, range.key, ini.*range.setting, range.lowest, range.highest);
  }
  ini.useOldFonts = config->GetBool("Display.UseOldFonts", false);
  ini.showTabBodies = config->GetTriState("Display.ShowTabBodies", std::nullopt);
  return ini;
}

const DisplaySettingRange& DisplaySettingRangeOf(int DisplayIni::*setting) {
  for (const DisplaySettingRange& range : kDisplaySettingRanges) {
    if (range.setting == setting) {
      return range;
    }
  }
  throw std::logic_error("a display setting without a range");
}

}  // namespace qv
