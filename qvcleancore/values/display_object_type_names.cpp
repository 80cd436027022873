/*
 * Maps display object types to their names and kind codes, and kind codes back to types, all from
 * one constant table searched from the top. The two lookups by type go through FindType and turn
 * its null result into their own defaults. The reverse lookup searches the kind column directly.
 */
#include "qvcleancore/values/display_object_type_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace qv {
namespace {

struct TypeRow {
  std::int32_t type;
  std::int32_t kind;
  std::string_view name;
};

// Type and kind differ in just three rows: 136, 2011 and 2012. Neither column holds a number
// twice, which keeps both directions unambiguous; a new row must preserve that, and the array size
// has to grow with it.
constexpr std::array<TypeRow, 60> kRows = {{
    {0, 0, "Stave"},
    {2, 2, "StaveObject"},
    {10, 10, "Note"},
    {11, 11, "Ornament"},
    {12, 12, "PlayMarker"},
    {20, 20, "Tie"},
    {30, 30, "Beam"},
    {40, 40, "Slur"},
    {45, 45, "Triplet"},
    {50, 50, "Lyric"},
    {51, 51, "Text"},
    {60, 60, "TimeSig"},
    {61, 61, "KeySig"},
    {70, 70, "MidiEvent"},
    {80, 80, "GuitarTab"},
    {85, 85, "Symbol"},
    {90, 90, "Pad"},
    {100, 100, "Jump"},
    {110, 110, "Region"},
    {115, 115, "RegionStart"},
    {120, 120, "Tempo"},
    {130, 130, "CustomSpace"},
    {131, 131, "Clef"},
    {132, 132, "ChannelPressure"},
    {133, 133, "PitchWheel"},
    {134, 134, "SysEx"},
    {136, 135, "EndOfSong"},
    {900, 900, "HiddenObject"},
    {1010, 1010, "TieLeft"},
    {1011, 1011, "TieRight"},
    {1020, 1020, "BeamLeft"},
    {1021, 1021, "BeamRight"},
    {1030, 1030, "SlurLeft"},
    {1031, 1031, "SlurRight"},
    {1040, 1040, "PadEnd"},
    {1050, 1050, "StaveTitle"},
    {1051, 1051, "StaveShortTitle"},
    {1100, 1100, "NoteAccident"},
    {1140, 1140, "TripletLeft"},
    {1141, 1141, "TripletRight"},
    {2010, 2010, "SupRegion"},
    {2011, 1060, "RegionEnd"},
    {2012, 1080, "RegionTo"},
    {2020, 2020, "StaveClef"},
    {2021, 2021, "StaveBrace"},
    {2023, 2023, "StaveBar"},
    {2024, 2024, "BarNumber"},
    {2030, 2030, "NoteTail"},
    {2031, 2031, "NoteStem"},
    {2033, 2033, "NoteDot"},
    {2034, 2034, "NoteAccent"},
    {2035, 2035, "NoteLedgerLines"},
    {2040, 2040, "JumpExtra"},
    {2050, 2050, "TieExtra"},
    {2060, 2060, "SlurExtra"},
    {2070, 2070, "TripletExtra"},
    {2080, 2080, "BeamExtra"},
    {2090, 2090, "GuitarTabName"},
    {2100, 2100, "RegionThru"},
    {2110, 2110, "EndOfSongExtra"},
}};

// The pointer refers to the constant table, so it stays valid for the whole run; it is null when
// no row has the type.
const TypeRow* FindType(DisplayObjectType type) {
  const auto value = static_cast<std::int32_t>(type);
  const auto it = std::find_if(kRows.begin(), kRows.end(), [value](const TypeRow& row) { return row.type == value; });
  return it == kRows.end() ? nullptr : &*it;
}

}  // namespace

std::string DisplayObjectTypeName(DisplayObjectType type) {
  const TypeRow* row = FindType(type);
  return row ? std::string(row->name) : std::string("Invalid");
}

int DisplayKindCode(DisplayObjectType type) {
  const TypeRow* row = FindType(type);
  // The fallback 0 is also the kind code of Stave, so the result alone does not show whether the
  // type was known.
  return row ? row->kind : 0;
}

DisplayObjectType DisplayObjectTypeFromKindCode(int kindCode) {
  // Matching on kind rather than type is what makes 135 lead back to type 136, while 136 itself
  // finds no row and gives type 0.
  const auto it =
      std::find_if(kRows.begin(), kRows.end(), [kindCode](const TypeRow& row) { return row.kind == kindCode; });
  return it == kRows.end() ? DisplayObjectType{0} : DisplayObjectType{it->type};
}

}  // namespace qv
