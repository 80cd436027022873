/*
 * Turns the note enumerations into their text names. Each public function casts its value to an
 * integer and hands it, with its own table, to NameAt, which does the range check for all of them.
 */
#include "qvcleancore/notes/note_types.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace qv {
namespace {

template <std::size_t N>
std::string NameAt(const std::array<std::string_view, N>& names, std::int32_t value) {
  // The sign is tested first because the cast would turn a negative value into a huge index.
  if (value < 0 || static_cast<std::size_t>(value) >= N) {
    return {};
  }
  return std::string(names[static_cast<std::size_t>(value)]);
}

// Positions follow the enumerators' numeric values, so a changed enumeration needs the same change
// in its table: Crotchet is 4 and reads the fifth entry.
constexpr std::array<std::string_view, 9> kNoteTypeNames = {
    "HemiDemiSemiQuaver", "DemiSemiQuaver", "SemiQuaver", "Quaver", "Crotchet",
    "Minim",              "Semibreve",      "Breve",      "Invalid"};
constexpr std::array<std::string_view, 12> kHeadTypeNames = {
    "Invalid", "Normal", "Drum",   "Diamond",      "Triangle", "Slash",
    "Cross",   "CircleX", "Square", "TriangleDown", "Moon",     "Plus"};
constexpr std::array<std::string_view, 7> kAccentNames = {"Invalid",   "None",    "Staccato", "Staccatissimo",
                                                          "Martelato", "Marcato", "Tenuto"};
constexpr std::array<std::string_view, 2> kOrientationNames = {"Down", "Up"};

}  // namespace

std::string NoteTypeName(NoteType type) { return NameAt(kNoteTypeNames, static_cast<std::int32_t>(type)); }

std::string HeadTypeName(HeadType type) { return NameAt(kHeadTypeNames, static_cast<std::int32_t>(type)); }

std::string AccentName(Accent accent) { return NameAt(kAccentNames, static_cast<std::int32_t>(accent)); }

std::string OrientationName(Orientation orientation) {
  return NameAt(kOrientationNames, static_cast<std::int32_t>(orientation));
}

}  // namespace qv
