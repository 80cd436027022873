#pragma once

// A song's numbering and display settings, read from the settings store when
// the song is built, and the helpers with which the song finds where its
// music ends.

#include <cstdint>
#include <string>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class EndOfSong;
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

// The first end-of-song mark after a tick; all false and 0 when none.
struct EndOfSongInfo {
  bool found = false;
  bool justify = false;
  bool endsPart = false;  // its treatAsPart or its treatAsEnd is set
  Tick tick = 0;

  friend bool operator==(const EndOfSongInfo&, const EndOfSongInfo&) = default;
};

// The largest end tick of the list's score objects; 0 when there is none
// (end ticks below 0 never win). Other entries are skipped.
Tick GetLastEndTick(const ObjectList& list);
// The tick of the last end-of-song mark of the list (walking from the back)
// whose treatAsEnd is set; -1 when there is none.
Tick GetEndMarkTick(const ObjectList& list);
// The first end-of-song mark in list order whose tick is strictly greater
// than tick.
EndOfSongInfo FindEndOfSongAfter(const ObjectList& list, Tick tick);
// What FindEndOfSongAfter answers for the mark it found.
EndOfSongInfo EndOfSongInfoOf(const EndOfSong& mark);

}  // namespace qv
