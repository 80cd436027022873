#include "qvcleancore/objects/keydetails.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "qvcleancore/values/key_sig_names.h"

namespace qv {
namespace {

// The intervals of one octave above C; every other row repeats one of them
// an octave (seven steps) further on.
constexpr std::array<TranspositionRow, 12> kOctaveRows = {{
    {0, 0, KeySigType{8}, 0, KeySigType{8}},
    {1, 0, KeySigType{15}, 1, KeySigType{3}},
    {2, 1, KeySigType{10}, 1, KeySigType{0}},
    {3, 1, KeySigType{0}, 2, KeySigType{5}},
    {4, 2, KeySigType{12}, 2, KeySigType{0}},
    {5, 3, KeySigType{0}, 3, KeySigType{7}},
    {6, 3, KeySigType{14}, 4, KeySigType{2}},
    {7, 4, KeySigType{9}, 4, KeySigType{0}},
    {8, 4, KeySigType{0}, 5, KeySigType{4}},
    {9, 5, KeySigType{11}, 5, KeySigType{0}},
    {10, 5, KeySigType{0}, 6, KeySigType{6}},
    {11, 6, KeySigType{13}, 7, KeySigType{1}},
}};

std::vector<TranspositionRow> BuildTranspositionTable() {
  std::vector<TranspositionRow> table;
  for (int semitones = KeySigDetails::kLowestTableSemitones; semitones <= KeySigDetails::kHighestTableSemitones;
       ++semitones) {
    const int octave = semitones >= 0 ? semitones / 12 : -((-semitones + 11) / 12);
    TranspositionRow row = kOctaveRows[static_cast<std::size_t>(semitones - 12 * octave)];
    row.semitones = semitones;
    row.sharpSteps += 7 * octave;
    row.flatSteps += 7 * octave;
    table.push_back(row);
  }
  return table;
}

bool IsValidKey(KeySigType type) {
  const auto value = static_cast<std::int32_t>(type);
  return value >= 1 && value <= 15;
}

}  // namespace

const std::vector<TranspositionRow>& KeySigDetails::GetTranspositionTable() {
  static const std::vector<TranspositionRow> table = BuildTranspositionTable();
  return table;
}

const TranspositionRow& KeySigDetails::GetTranspositionRow(int semitones) {
  return GetTranspositionTable().at(static_cast<std::size_t>(std::int64_t{semitones} - kLowestTableSemitones));
}

void KeySigDetails::MoveTonic(int semitones, bool sharpSide) {
  // A type outside 1 to 15 has no tonic: the key tables must not be read for it.
  if (!IsValidKey(m_type)) {
    return;
  }
  // The remainder keeps the sign of the dividend, so the row lies in -11..11;
  // widened so that an extreme interval cannot overflow.
  const auto row = static_cast<int>((std::int64_t{TonicPitchClass(m_type)} + semitones) % 12);
  const TranspositionRow& entry = GetTranspositionRow(row);
  const KeySigType preferred = sharpSide ? entry.sharpKey : entry.flatKey;
  const KeySigType other = sharpSide ? entry.flatKey : entry.sharpKey;
  m_type = preferred != KeySigType::Invalid ? preferred : other;
}

void KeySigDetails::Transpose(int semitones) { MoveTonic(semitones, IsSharpKeySig(m_type)); }

KeySigDetails& KeySigDetails::TransposeBy(const DeltaKeySig& delta) {
  MoveTonic(delta.semitones, delta.sharps);
  return *this;
}

}  // namespace qv
