#pragma once

// A song's numbering and display settings, read from the settings store when
// the song is built.

#include <cstdint>
#include <string>

namespace qv {

class IConfig;

struct SongProperties {
  std::uint32_t startBarNumber = 0;     // number of the first bar
  std::uint32_t numberFromBar = 0;      // bar from which numbers are shown
  int barNumberType = 0;                // 0 None, 1 All, 2 First, 3 EveryN, 4 Custom
  std::uint32_t barNumberInterval = 0;  // for EveryN
  std::string customBarNumbers;         // the custom bar-number text
  int verseNumberType = 1;              // 0 None, 1 First, 2 All
  bool showLeftBarLine = false;         // always draw the bar line left of a system
  bool showRightBarLine = false;        // ... and right of it
  std::uint32_t staveFontSize = 0;
  std::uint32_t graceFontSize = 0;
  std::uint32_t startPageNumber = 0;

  friend bool operator==(const SongProperties&, const SongProperties&) = default;
};

// "None", "All", "First", "EveryN", "Custom" for 0 to 4; empty otherwise.
std::string BarNumberTypeName(int type);
// "None", "First", "All" for 0 to 2; empty otherwise.
std::string VerseNumberTypeName(int type);
// The index of the bar-number type name, compared as a whole without regard
// to ASCII case (the setting's default is written "all"); 0 (None) for any
// other text.
int BarNumberTypeFromName(const std::string& name);

namespace SongDefaults {

// The properties a new song starts with: Defaults.StartBarNumber (1),
// Defaults.NumberFromBar (1), Defaults.BarNumberType ("all"),
// Defaults.BarNumberInterval (1), Defaults.CustomBarNumbers (empty),
// Defaults.AlwaysShowLeftBarLine and Defaults.AlwaysShowRightBarLine (true),
// Display.StaveFontSize (199), Display.GraceFontSize (50),
// Display.StartPageNumber (1); verse numbering First.
SongProperties Read(const IConfig& config);

}  // namespace SongDefaults
}  // namespace qv
