#include "qvcleancore/objects/keydetails.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/key_sig_names.h"
#include "qvcleancore/values/pitch.h"

namespace qv {
namespace {

constexpr int kKeyCount = 15;
constexpr int kLetters = 7;

bool IsValidKey(KeySigType type) {
  const auto value = static_cast<std::int32_t>(type);
  return value >= 1 && value <= kKeyCount;
}

// Row of a key in the 15-row tables: count + 7, so C major is row 7. A type
// outside 1 to 15 reads the C major row.
std::size_t KeyRow(KeySigType type) {
  return IsValidKey(type) ? static_cast<std::size_t>(static_cast<std::int32_t>(type) - 1) : 7u;
}

// Floor division and a remainder 0..d-1, for the octave and letter of a
// number that may be negative.
constexpr std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }
constexpr int FloorMod(std::int64_t n, std::int64_t d) { return static_cast<int>(n - FloorDiv(n, d) * d); }

// The wrapped 32-bit value of a wider result (plain 32-bit arithmetic).
NotePitch Wrap32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

using ScaleRow = std::array<int, kLetters>;

// For each count -7..7, the semitone of each letter C..B above the octave's
// C for a note without an accidental of its own: C major with the first n
// letters of F C G D A E B raised (n sharps) or of B E A D G C F lowered.
constexpr std::array<ScaleRow, kKeyCount> BuildScaleTable() {
  constexpr ScaleRow kCMajor = {0, 2, 4, 5, 7, 9, 11};
  constexpr std::array<int, kLetters> kSharpOrder = {3, 0, 4, 1, 5, 2, 6};
  constexpr std::array<int, kLetters> kFlatOrder = {6, 2, 5, 1, 4, 0, 3};
  std::array<ScaleRow, kKeyCount> table{};
  for (int count = -7; count <= 7; ++count) {
    ScaleRow row = kCMajor;
    for (int i = 0; i < (count < 0 ? -count : count); ++i) {
      if (count > 0) {
        row[static_cast<std::size_t>(kSharpOrder[static_cast<std::size_t>(i)])] += 1;
      } else {
        row[static_cast<std::size_t>(kFlatOrder[static_cast<std::size_t>(i)])] -= 1;
      }
    }
    table[static_cast<std::size_t>(count + 7)] = row;
  }
  return table;
}

constexpr std::array<ScaleRow, kKeyCount> kScaleTable = BuildScaleTable();
static_assert(kScaleTable[0][0] == -1 && kScaleTable[14][6] == 12 && kScaleTable[7][3] == 5);

// Letter and accidental of the 24 spelling codes.
struct Spelling {
  int letter;
  Accidental accidental;
};

constexpr std::array<Spelling, 24> kSpellings = {{
    {0, Accidental::None},  {0, Accidental::Natural}, {0, Accidental::Sharp}, {1, Accidental::Flat},
    {1, Accidental::None},  {1, Accidental::Natural}, {1, Accidental::Sharp}, {2, Accidental::Flat},
    {2, Accidental::None},  {2, Accidental::Natural}, {3, Accidental::None},  {3, Accidental::Natural},
    {3, Accidental::Sharp}, {4, Accidental::Flat},    {4, Accidental::None},  {4, Accidental::Natural},
    {4, Accidental::Sharp}, {5, Accidental::Flat},    {5, Accidental::None},  {5, Accidental::Natural},
    {5, Accidental::Sharp}, {6, Accidental::Flat},    {6, Accidental::None},  {6, Accidental::Natural},
}};

// For each count -7..7 and pitch class 0..11, the spelling code the key
// writes: black keys as sharps in C major, as flats in the flat keys, the
// key's own accidentals as None and the letters it would alter as Natural.
constexpr std::array<std::array<int, 12>, kKeyCount> kSpellingTable = {{
    {1, 4, 5, 8, 10, 11, 14, 15, 18, 19, 22, 0},
    {1, 4, 5, 8, 9, 10, 14, 15, 18, 19, 22, 0},
    {0, 4, 5, 8, 9, 10, 14, 15, 18, 19, 22, 23},
    {0, 4, 5, 8, 9, 10, 13, 14, 18, 19, 22, 23},
    {0, 3, 4, 8, 9, 10, 13, 14, 18, 19, 22, 23},
    {0, 3, 4, 8, 9, 10, 13, 14, 17, 18, 22, 23},
    {0, 3, 4, 7, 8, 10, 13, 14, 17, 18, 22, 23},
    {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22},
    {0, 2, 4, 6, 8, 11, 10, 14, 16, 18, 20, 22},
    {1, 0, 4, 6, 8, 11, 10, 14, 16, 18, 20, 22},
    {1, 0, 4, 6, 8, 11, 10, 15, 14, 18, 20, 22},
    {1, 0, 5, 4, 8, 11, 10, 15, 14, 18, 20, 22},
    {1, 0, 5, 4, 8, 11, 10, 15, 14, 19, 18, 22},
    {1, 0, 5, 4, 9, 8, 10, 15, 14, 19, 18, 22},
    {22, 0, 5, 4, 9, 8, 10, 15, 14, 19, 18, 23},
}};

const Spelling& DecodeSpelling(int code) {
  return kSpellings[code >= 0 && code < static_cast<int>(kSpellings.size()) ? static_cast<std::size_t>(code) : 0u];
}

// For each key and scale degree counted from the tonic letter: what the
// signature gives that letter.
using DegreeRow = std::array<Accidental, kLetters>;

std::array<DegreeRow, kKeyCount> BuildKeyAccidentalTable() {
  std::array<DegreeRow, kKeyCount> table{};
  for (int value = 1; value <= kKeyCount; ++value) {
    const KeySigType type{value};
    const ScaleRow& scale = kScaleTable[KeyRow(type)];
    for (int degree = 0; degree < kLetters; ++degree) {
      const auto letter = static_cast<std::size_t>((TonicLetter(type) + degree) % kLetters);
      const int difference = scale[letter] - kScaleTable[7][letter];
      table[static_cast<std::size_t>(value - 1)][static_cast<std::size_t>(degree)] =
          difference > 0 ? Accidental::Sharp : (difference < 0 ? Accidental::Flat : Accidental::None);
    }
  }
  return table;
}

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
    const auto octave = static_cast<int>(FloorDiv(semitones, 12));
    TranspositionRow row = kOctaveRows[static_cast<std::size_t>(FloorMod(semitones, 12))];
    row.semitones = semitones;
    row.sharpSteps += 7 * octave;
    row.flatSteps += 7 * octave;
    table.push_back(row);
  }
  return table;
}

KeySigType PreferredOrOther(const TranspositionRow& row, bool sharpSide) {
  const KeySigType preferred = sharpSide ? row.sharpKey : row.flatKey;
  const KeySigType other = sharpSide ? row.flatKey : row.sharpKey;
  return preferred != KeySigType::Invalid ? preferred : other;
}

}  // namespace

DeltaKeySig::DeltaKeySig(KeySigType from, KeySigType to) {
  int difference = TonicPitchClass(to) - TonicPitchClass(from);
  if (difference > 6) {
    difference -= 12;
  } else if (difference < -6) {
    difference += 12;
  }
  semitones = difference;
}

KeySigDetails::KeySigDetails(int semitones, const Accidental& preference, KeySigMode mode) : m_mode(mode) {
  // Rows an octave apart hold the same keys, so an interval beyond the table
  // is read from the row of its octave.
  const bool inTable = semitones >= kLowestTableSemitones && semitones <= kHighestTableSemitones;
  const TranspositionRow& row = GetTranspositionRow(inTable ? semitones : FloorMod(semitones, 12));
  m_type = preference == Accidental::Sharp ? row.sharpKey : row.flatKey;
}

int KeySigDetails::GetMidiPitch(const SpelledPitch& pitch) const {
  const auto letter = static_cast<std::size_t>(FloorMod(pitch.step, kLetters));
  const std::int64_t octave = FloorDiv(pitch.step, kLetters);
  int semitone = 0;
  if (pitch.accidental == Accidental::None) {
    semitone = kScaleTable[KeyRow(m_type)][letter];
  } else {
    // An explicit accidental sounds the same in every key; Natural and codes
    // outside 1 to 6 add nothing.
    semitone = kScaleTable[7][letter] + AccidentalSemitones(pitch.accidental);
  }
  return Wrap32(std::int64_t{semitone} + 12 * octave);
}

SpelledPitch KeySigDetails::GetNotePitch(int midiPitch) const {
  const int pitchClass = FloorMod(midiPitch, 12);
  const Spelling& spelling = DecodeSpelling(kSpellingTable[KeyRow(m_type)][static_cast<std::size_t>(pitchClass)]);
  std::int64_t octave = FloorDiv(midiPitch, 12);
  // C flat belongs to the octave above its pitch class, B sharp to the one
  // below.
  if (spelling.letter == 0 && pitchClass == 11) {
    octave += 1;
  } else if (spelling.letter == 6 && pitchClass == 0) {
    octave -= 1;
  }
  return SpelledPitch{Wrap32(octave * kLetters + spelling.letter), spelling.accidental};
}

SpelledPitch KeySigDetails::TransposeNotePitch(const SpelledPitch& pitch, int semitones) const {
  return GetNotePitch(Wrap32(std::int64_t{GetMidiPitch(pitch)} + semitones));
}

SpelledPitch KeySigDetails::ShiftSteps(const SpelledPitch& pitch, int steps) const {
  return SpelledPitch{AddPitchDelta(pitch.step, steps), pitch.accidental};
}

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
  m_type = PreferredOrOther(GetTranspositionRow(row), sharpSide);
}

void KeySigDetails::Transpose(int semitones) { MoveTonic(semitones, IsSharpKeySig(m_type)); }

KeySigDetails& KeySigDetails::TransposeBy(const DeltaKeySig& delta) {
  MoveTonic(delta.semitones, delta.sharps);
  return *this;
}

KeySigDetails KeySigDetails::TransposedBy(const DeltaKeySig& delta) const {
  KeySigDetails moved = *this;
  moved.TransposeBy(delta);
  return moved;
}

Accidental TransposeUtils::KeyAccidentalOfDegree(KeySigType type, int letter) {
  if (!IsValidKey(type)) {
    return Accidental{0};
  }
  static const std::array<DegreeRow, kKeyCount> table = BuildKeyAccidentalTable();
  const int degree = FloorMod(std::int64_t{letter} - TonicLetter(type), kLetters);
  return table[KeyRow(type)][static_cast<std::size_t>(degree)];
}

int TransposeUtils::StepsBetween(KeySigType from, KeySigType to) {
  int steps = TonicLetter(to) - TonicLetter(from);
  if (steps > 3) {
    steps -= 7;
  } else if (steps < -3) {
    steps += 7;
  }
  return steps;
}

SpelledPitch TransposeUtils::TransposeDiatonic(KeySigType from, KeySigType to, const SpelledPitch& pitch) {
  const int shift = StepsBetween(from, to);
  const NotePitch step = AddPitchDelta(pitch.step, shift);
  if (pitch.accidental == Accidental::None) {
    return SpelledPitch{step, Accidental::None};
  }
  const int letter = FloorMod(pitch.step, kLetters);
  const int target = FloorMod(letter + shift, kLetters);
  const int difference =
      AccidentalSemitones(KeyAccidentalOfDegree(to, target)) - AccidentalSemitones(KeyAccidentalOfDegree(from, letter));
  Accidental accidental = pitch.accidental;
  for (int i = 0; i < difference; ++i) {
    accidental = RaiseAccidental(accidental);
  }
  for (int i = 0; i > difference; --i) {
    accidental = LowerAccidental(accidental);
  }
  return SpelledPitch{step, accidental};
}

SpelledPitch TransposeUtils::TransposeNotePitch(const DeltaKeySig& delta, bool transposeKeys, TransposeType type,
                                                Tick tick, NotePitch pitch, Accidental accidental, const KeyAt& keyAt) {
  const SpelledPitch written{pitch, accidental};
  // Key signatures, clefs, events and the like carry -1: there is no
  // sounding pitch to move.
  if (pitch < 0) {
    return written;
  }
  switch (type) {
    case TransposeType::Chromatic: {
      const KeySigDetails old = keyAt(tick);
      if (!transposeKeys) {
        return old.TransposeNotePitch(written, delta.semitones);
      }
      const KeySigDetails moved = old.TransposedBy(delta);
      SpelledPitch result = TransposeDiatonic(old.GetType(), moved.GetType(), written);
      // The tonic letters are a shorter way apart than the interval may be:
      // put the note in the octave the interval reaches, the step count
      // nearest to 7/12 of a step per semitone.
      const int shift = StepsBetween(old.GetType(), moved.GetType());
      const std::int64_t rest = std::int64_t{7} * delta.semitones - std::int64_t{12} * shift;
      const std::int64_t octaves = FloorDiv(rest + 42, 84);
      result.step = Wrap32(std::int64_t{result.step} + 7 * octaves);
      return result;
    }
    case TransposeType::Scalar:
      return keyAt(tick).ShiftSteps(written, delta.semitones);
  }
  return written;
}

}  // namespace qv
