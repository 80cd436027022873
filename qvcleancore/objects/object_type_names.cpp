/*
 * Maps object type numbers to the names shown to users and to the identifiers of property lists,
 * and filters stored numbers before they become an ObjectType. Both name functions search one
 * table, while the filter has its own list of ranges. A new type therefore has to be entered in
 * both places.
 */
#include "qvcleancore/objects/object_type_names.h"

#include <string_view>

namespace qv {
namespace {

struct TypeNames {
  std::int32_t value;
  std::string_view display;   // empty: shown as "Stave"
  std::string_view property;  // the identifier of property lists
};

// Each number appears once, so 0 has a single row although two enumerators share it. The views
// point at string literals, which live as long as the program.
constexpr TypeNames kTypeNames[] = {
    {0, "", "Invalid"},
    {1, "Key Signature", "KeySig"},
    {2, "Time Signature", "TimeSig"},
    {3, "End Note", "EndNote"},
    {5, "Tempo", "Tempo"},
    {6, "Event", "Event"},
    {7, "Tie", "Tie"},
    {8, "Slur", "Slur"},
    {9, "Beam", "Beam"},
    {10, "Static", "Static"},
    {11, "Text", "Text"},
    {12, "Lyric", "Lyric"},
    {13, "Track", "Track"},
    {14, "Ornament", "Ornament"},
    {15, "Note", "Note"},
    {16, "PlayMarker", "PlayMarker"},
    {17, "Guitar Tab", "GuitarTab"},
    {18, "Channel Pressure", "ChannelPressure"},
    {19, "Pitch Wheel", "PitchWheel"},
    {20, "After Touch", "AfterTouch"},
    {21, "System Exclusive", "SysEx"},
    {22, "Triplet", "Triplet"},
    {30, "Jump", "Jump"},
    {31, "EndMark", "EndMark"},
    {32, "Repeat Start", "RepStart"},
    {33, "Repeat End", "RepEnd"},
    {34, "Double Line", "DoubleLine"},
    {40, "Region", "Region"},
    {41, "Pedal Region", "PedalRegion"},
    {42, "Crescendo", "Crescendo"},
    {43, "Decrescendo", "Decrescendo"},
    {44, "Low Octave", "LowOctave"},
    {45, "High Octave", "HighOctave"},
    {46, "Repeat Region", "RepeatRegion"},
    {47, "Repeat Continue", "RepeatContinue"},
    {48, "Pedal Up Region", "PedalUpRegion"},
    {50, "Pad", "Pad"},
    {51, "", "DebugNote"},
    {60, "Custom Space", "CustomSpace"},
    {70, "Symbol", "Symbol"},
    {71, "Clef", "Clef"},
    {72, "MultiBar Rest", "MultiBarRestRegion"},
    {73, "", "ConnectObject"},
    {74, "Rest", "Rest"},
    {75, "Ornament", "OrnamentExceptRest"},
    {76, "Song", "Song"},
};

const TypeNames* FindTypeNames(ObjectType type) {
  const auto value = static_cast<std::int32_t>(type);
  // Searched by value because the numbers have gaps: the row at index 4 holds type 5.
  for (const TypeNames& entry : kTypeNames) {
    if (entry.value == value) {
      return &entry;
    }
  }
  return nullptr;
}

// Not the same set as the table: 51 has a row there but is refused here, so a stored 51 becomes
// Invalid.
bool IsAcceptedType(std::int32_t value) {
  return (value >= 1 && value <= 3) || (value >= 5 && value <= 22) || (value >= 30 && value <= 34) ||
         (value >= 40 && value <= 48) || value == 50 || value == 60 || (value >= 70 && value <= 76);
}

}  // namespace

std::string ObjectTypeDisplayName(ObjectType type) {
  const TypeNames* names = FindTypeNames(type);
  // An unknown number and a row with an empty display text end alike, so 4 and 51 both read
  // "Stave". The null test must come first.
  if (names == nullptr || names->display.empty()) {
    return "Stave";
  }
  return std::string(names->display);
}

std::string ObjectTypePropertyName(ObjectType type) {
  const TypeNames* names = FindTypeNames(type);
  // Here the two cases stay apart: 51 gives "DebugNote" and 4 an empty string.
  return names == nullptr ? std::string() : std::string(names->property);
}

// Widening from unsigned keeps the value, so 65535 is tested as 65535 and not as -1.
ObjectType ObjectTypeFromShort(std::uint16_t value) { return ObjectTypeFromInt(value); }

ObjectType ObjectTypeFromInt(std::int32_t value) {
  return IsAcceptedType(value) ? static_cast<ObjectType>(value) : ObjectType::Invalid;
}

}  // namespace qv
