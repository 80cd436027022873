// The eight display colours of the page and rulers, as Windows colour
// references in "Colors.{name}.red/.green/.blue".

#include <limits>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/setting_range.h"
#include "qvcore/qvcontext.h"

namespace qv {

namespace {

struct ColourSetting {
  const char* name;
  int red;
  int green;
  int blue;
};

// In the order of the context's colour table: page, margin, handle,
// highlight, ruler division, triplet, bar, marker.
constexpr std::array<ColourSetting, 8> kColourSettings{{
    {"PageColor", 255, 255, 255},
    {"MarginColor", 252, 252, 252},
    {"HandleColor", 255, 0, 0},
    {"HighlightColor", 0, 0, 255},
    {"RulerDivisionColor", 0, 0, 0},
    {"RulerTripletColor", 0, 255, 0},
    {"RulerBarColor", 255, 0, 0},
    {"RulerMarkerColor", 0, 0, 0},
}};

// A component as the settings hold it: any 32-bit number, of which the
// colour keeps the low eight bits; what is no such number is reported and
// its default used.
int ReadComponent(const IConfig& config, const std::string& key, int defaultValue) {
  return ReadSettingInRange(config, key, defaultValue, std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max());
}

}  // namespace

ColourRef QVContext::GetRGBFromIniFile(const std::string& name, int red, int green, int blue) const {
  const IConfig& config = Store();
  const std::string prefix = "Colors." + name;
  const int r = ReadComponent(config, prefix + ".red", red);
  const int g = ReadComponent(config, prefix + ".green", green);
  const int b = ReadComponent(config, prefix + ".blue", blue);
  const ColourRef value = (static_cast<ColourRef>(b & 255) << 16) | (static_cast<ColourRef>(g & 255) << 8) |
                          static_cast<ColourRef>(r & 255);
  QV_LOG_INFO("colour {} red {} green {} blue {} -> {:#010x}", name, r, g, b, value);
  return value;
}

void QVContext::SetColourInConfig(const std::string& name, ColourRef colour) {
  IConfig& config = Store();
  const std::string prefix = "Colors." + name;
  config.SetInt(prefix + ".red", static_cast<int>(colour & 255));
  config.SetInt(prefix + ".green", static_cast<int>((colour >> 8) & 255));
  config.SetInt(prefix + ".blue", static_cast<int>((colour >> 16) & 255));
}

void QVContext::LoadColours() {
  for (std::size_t i = 0; i < kColourSettings.size(); ++i) {
    const ColourSetting& setting = kColourSettings[i];
    m_colours[i] = GetRGBFromIniFile(setting.name, setting.red, setting.green, setting.blue);
  }
}

void QVContext::SaveColours() {
  for (std::size_t i = 0; i < kColourSettings.size(); ++i) {
    SetColourInConfig(kColourSettings[i].name, m_colours[i]);
  }
}

}  // namespace qv
