/*
 * Converts numbering types to and from their names, fills a song's starting settings from the
 * configuration, and searches object lists for where the music ends. Read gets its bar-number type
 * by passing the configured text through BarNumberTypeFromName, which searches the same table that
 * BarNumberTypeName indexes. The end searches walk the list they are given on each call and keep
 * no result between calls. FindEndOfSongAfter picks a mark and leaves filling the answer to
 * EndOfSongInfoOf.
 */
#include "qvcleancore/song/song_properties.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/song/fetch_object.h"

namespace qv {
namespace {

// A name's position is its type number, so reordering or inserting names changes what existing
// numbers mean.
constexpr std::array<std::string_view, 5> kBarNumberTypeNames{"None", "All", "First", "EveryN", "Custom"};
constexpr std::array<std::string_view, 3> kVerseNumberTypeNames{"None", "First", "All"};

}  // namespace

std::string BarNumberTypeName(int type) {
  return type >= 0 && type < static_cast<int>(kBarNumberTypeNames.size()) ? std::string(kBarNumberTypeNames[type])
                                                                          : std::string();
}

std::string VerseNumberTypeName(int type) {
  return type >= 0 && type < static_cast<int>(kVerseNumberTypeNames.size()) ? std::string(kVerseNumberTypeNames[type])
                                                                            : std::string();
}

// Both sides are lowered before comparing, so "EVERYN" gives 3. A result of 0 does not tell "None"
// from unknown text.
int BarNumberTypeFromName(const std::string& name) {
  const std::string wanted = AsciiLowerCase(name);
  for (std::size_t i = 0; i < kBarNumberTypeNames.size(); ++i) {
    if (AsciiLowerCase(kBarNumberTypeNames[i]) == wanted) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

namespace SongDefaults {

// verseNumberType is not read here and keeps the struct's initial 1.
SongProperties Read(const IConfig& config) {
  SongProperties properties;
  properties.startBarNumber = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Defaults.StartBarNumber")));
  properties.numberFromBar = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Defaults.NumberFromBar")));
  // An absent setting falls back to "all" and gives 1, while an unrecognised text gives 0.
  properties.barNumberType = BarNumberTypeFromName(config.GetString("Defaults.BarNumberType", "all"));
  properties.barNumberInterval = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Defaults.BarNumberInterval")));
  properties.customBarNumbers = config.GetString("Defaults.CustomBarNumbers", "");
  properties.showLeftBarLine = config.GetBool("Defaults.AlwaysShowLeftBarLine", true);
  properties.showRightBarLine = config.GetBool("Defaults.AlwaysShowRightBarLine", true);
  properties.staveFontSize = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Display.StaveFontSize")));
  properties.graceFontSize = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Display.GraceFontSize")));
  properties.startPageNumber = static_cast<std::uint32_t>(ReadSetting(config, SettingRow("Display.StartPageNumber")));
  return properties;
}

}  // namespace SongDefaults

Tick GetLastEndTick(const ObjectList& list) {
  // Every start of playback asks this of the whole note list, and the walk
  // waits on memory: an entry's object lies apart from its node.
  Tick last = 0;
  VisitFetchingAhead(list.begin(), list.end(), [&last](const std::shared_ptr<IPersistable>& object) {
    if (const MusicObjectBase* music = AsMusicObject(object.get()); music != nullptr) {
      last = std::max(last, music->GetEndTick());
    }
  });
  return last;
}

Tick GetEndMarkTick(const ObjectList& list) {
  // Going backwards lets the first hit win; marks with treatAsEnd clear are passed over.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (const auto* mark = dynamic_cast<const EndOfSong*>(it->second.get()); mark != nullptr && mark->GetTreatAsEnd()) {
      return mark->GetTick();
    }
  }
  return -1;
}

EndOfSongInfo FindEndOfSongAfter(const ObjectList& list, Tick tick) {
  for (const auto& [key, object] : list) {
    // The class id filters out other objects before the costlier dynamic_cast.
    if (object->GetClassId() != EndOfSong::kClassId) {
      continue;
    }
    const auto* mark = dynamic_cast<const EndOfSong*>(object.get());
    // A mark exactly at tick is skipped: with marks at 960 and 1920, asking after 960 gives 1920.
    if (mark == nullptr || mark->GetTick() <= tick) {
      continue;
    }
    return EndOfSongInfoOf(*mark);
  }
  return {};
}

EndOfSongInfo EndOfSongInfoOf(const EndOfSong& mark) {
  // The values are matched by position, so their order must follow the fields of EndOfSongInfo.
  return EndOfSongInfo{true, mark.GetJustify(), mark.GetTreatAsPart() || mark.GetTreatAsEnd(), mark.GetTick()};
}

}  // namespace qv
