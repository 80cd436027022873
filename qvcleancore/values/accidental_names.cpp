/*
 * Answers the questions about accidentals from one table indexed by the enum value, so names,
 * indexes, semitones and neighbours stay together. Two further arrays hold the index order and the
 * order of choices. Values outside the enum are sent to row 0 rather than read past the table.
 */
#include "qvcleancore/values/accidental_names.h"

#include <cstdint>
#include <string_view>

namespace qv {
namespace {

struct AccidentalRow {
  std::string_view name;
  int index;
  int semitones;
  std::int32_t raised;
  std::int32_t lowered;
};

// Row 0 answers for 0 and every value outside 1 to 6; rows 1 to 6 are the
// accidentals of the same value.
constexpr std::array<AccidentalRow, 7> kAccidentalRows = {{
    {"None", 0, 0, 0, 0},
    {"None", 0, 0, 0, 0},
    {"Flat", 2, -1, 4, 5},
    {"Sharp", 1, 1, 6, 4},
    {"Natural", 3, 0, 3, 2},
    {"DoubleFlat", 5, -2, 2, 0},
    {"DoubleSharp", 4, 2, 0, 3},
}};

// The reverse of the index column above: Sharp has index 1 there and stands at position 1 here. A
// change to one needs the same change in the other.
constexpr std::array<Accidental, 6> kByIndex = {Accidental::None,    Accidental::Sharp,       Accidental::Flat,
                                                Accidental::Natural, Accidental::DoubleSharp, Accidental::DoubleFlat};

constexpr std::array<Accidental, 6> kChoices = {Accidental::None, Accidental::Sharp,      Accidental::DoubleSharp,
                                                Accidental::Flat, Accidental::DoubleFlat, Accidental::Natural};

const AccidentalRow& RowOf(Accidental accidental) {
  const auto value = static_cast<std::int32_t>(accidental);
  // The range is checked before the cast to an unsigned type, so 0, 7 and -1 all land on row 0.
  return value >= 1 && value <= 6 ? kAccidentalRows[static_cast<std::size_t>(value)] : kAccidentalRows[0];
}

}  // namespace

std::string AccidentalName(Accidental accidental) { return std::string(RowOf(accidental).name); }

Accidental AccidentalFromName(const std::string& name) {
  // Starts at 1 because row 0 is also called "None"; a match there would return the invalid value
  // 0 instead of Accidental::None.
  for (std::size_t value = 1; value < kAccidentalRows.size(); ++value) {
    if (kAccidentalRows[value].name == name) {
      return Accidental{static_cast<std::int32_t>(value)};
    }
  }
  return Accidental::None;
}

Accidental AccidentalFromIndex(int index) {
  return index >= 0 && index < static_cast<int>(kByIndex.size()) ? kByIndex[static_cast<std::size_t>(index)]
                                                                  : Accidental{0};
}

int AccidentalToIndex(Accidental accidental) { return RowOf(accidental).index; }

int AccidentalSemitones(Accidental accidental) { return RowOf(accidental).semitones; }

// Repeated raising runs from DoubleFlat through Flat, Natural, Sharp and DoubleSharp to 0, and 0
// then stays 0.
Accidental RaiseAccidental(Accidental accidental) { return Accidental{RowOf(accidental).raised}; }

Accidental LowerAccidental(Accidental accidental) { return Accidental{RowOf(accidental).lowered}; }

const std::array<Accidental, 6>& AccidentalChoices() { return kChoices; }

}  // namespace qv
