#pragma once

// The key of a key signature and the moving of keys by an interval.
//
// A key (KeySigDetails) is a signature type, 1 (seven flats) to 15 (seven
// sharps), and a mode. An interval (DeltaKeySig) is a number of semitones and
// the side (sharps or flats) on which the key it reaches is to be written.
// The transposition table gives, for every interval of -12 to +24 semitones
// above C, the key that C major reaches on either side and the diatonic steps
// of the interval so written; it is built once, on first use, and read-only
// afterwards.

#include <cstdint>
#include <vector>

#include "qvcleancore/values/key_sig_type.h"

namespace qv {

enum class KeySigMode : std::int32_t {
  Major = 0,
  Minor = 1,
};

// An interval of a transposition.
struct DeltaKeySig {
  DeltaKeySig() = default;
  DeltaKeySig(int semitones_, KeySigMode mode_, bool sharps_) : semitones(semitones_), mode(mode_), sharps(sharps_) {}

  int semitones = 0;                    // the interval in semitones
  KeySigMode mode = KeySigMode::Major;  // mode of the target key; no rule reads it
  bool sharps = true;                   // take the sharp-side key of the reached tonic
};

// One interval above C: the key C major reaches when the new tonic is
// written on the sharp side (sharpKey) or on the flat side (flatKey), 0 when
// that side needs more than seven accidentals, and the diatonic steps of the
// interval so written.
struct TranspositionRow {
  int semitones = 0;
  int sharpSteps = 0;
  KeySigType sharpKey = KeySigType::Invalid;
  int flatSteps = 0;
  KeySigType flatKey = KeySigType::Invalid;

  friend bool operator==(const TranspositionRow&, const TranspositionRow&) = default;
};

class KeySigDetails {
 public:
  static constexpr int kLowestTableSemitones = -12;
  static constexpr int kHighestTableSemitones = 24;

  // C major.
  KeySigDetails() = default;
  KeySigDetails(KeySigType type, KeySigMode mode) : m_type(type), m_mode(mode) {}

  KeySigType GetType() const { return m_type; }
  void SetType(KeySigType type) { m_type = type; }
  KeySigMode GetMode() const { return m_mode; }
  void SetMode(KeySigMode mode) { m_mode = mode; }

  // Moves the key by a chromatic interval and keeps its side: the tonic
  // moved by the semitones, written on the sharp side when the key is a
  // sharp key (C major counts as one), otherwise on the flat side; where
  // that side has no key, the other side's. The mode stays. A multiple of 12
  // leaves every key as it was. A type outside 1 to 15 is left unchanged.
  void Transpose(int semitones);

  // Moves the key by the interval, writing the reached tonic on the side the
  // interval asks for (the other side where that one has no key). The mode
  // stays. A type outside 1 to 15 is left unchanged. Returns this key.
  KeySigDetails& TransposeBy(const DeltaKeySig& delta);

  // Rows for -12 to +24 semitones, in that order (37 rows).
  static const std::vector<TranspositionRow>& GetTranspositionTable();
  // The row of the interval; semitones must lie in -12 to +24.
  static const TranspositionRow& GetTranspositionRow(int semitones);

  friend bool operator==(const KeySigDetails&, const KeySigDetails&) = default;

 private:
  // The key whose tonic lies the interval above this key's tonic.
  void MoveTonic(int semitones, bool sharpSide);

  KeySigType m_type = KeySigType::CMajor;
  KeySigMode m_mode = KeySigMode::Major;
};

}  // namespace qv
