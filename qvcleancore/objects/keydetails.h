#pragma once

// The key of a key signature, the written pitch, and the moving of pitches
// and keys by an interval.
//
// A key (KeySigDetails) is a signature type, 1 (seven flats) to 15 (seven
// sharps), and a mode; the mode never changes a pitch. A written pitch
// (SpelledPitch) is a diatonic step (35 is the C of MIDI note 60) and an
// accidental; None lets the key signature decide. An interval (DeltaKeySig)
// is a number of semitones and the side (sharps or flats) on which the key it
// reaches is to be written.
//
// Every function here is total: a key type outside 1 to 15 reads as C major
// wherever a key table would be read, and an interval outside the
// transposition table is reduced to the octave it repeats. The constant
// tables are built once, on first use, and read-only afterwards.

#include <compare>
#include <cstdint>
#include <functional>
#include <vector>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/accidental.h"
#include "qvcleancore/values/key_sig_type.h"

namespace qv {

enum class KeySigMode : std::int32_t {
  Major = 0,
  Minor = 1,
};

enum class TransposeType : std::int32_t {
  Chromatic = 0,  // move by semitones
  Scalar = 1,     // move by steps along the stave
};

// A written pitch: a diatonic step and its accidental. Ordered by step, then
// by accidental code.
struct SpelledPitch {
  NotePitch step = 0;
  Accidental accidental = Accidental::None;

  NotePitch GetStep() const { return step; }
  void SetStep(NotePitch value) { step = value; }
  Accidental GetAccidental() const { return accidental; }
  void SetAccidental(Accidental value) { accidental = value; }

  friend bool operator==(const SpelledPitch&, const SpelledPitch&) = default;
  friend bool operator<(const SpelledPitch& a, const SpelledPitch& b) {
    if (a.step != b.step) {
      return a.step < b.step;
    }
    return static_cast<std::int32_t>(a.accidental) < static_cast<std::int32_t>(b.accidental);
  }
};

// An interval of a transposition.
struct DeltaKeySig {
  DeltaKeySig() = default;
  DeltaKeySig(int semitones_, KeySigMode mode_, bool sharps_) : semitones(semitones_), mode(mode_), sharps(sharps_) {}
  // The interval between the tonics of two keys, folded into -6..+6 (both
  // +6 and -6 stay as they are). Only the semitones are set.
  DeltaKeySig(KeySigType from, KeySigType to);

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
  // The key that C major reaches by the interval, written on the sharp side
  // when the preference is Sharp and on the flat side otherwise; 0 when that
  // side has no key. An interval outside -12..+24 is taken an octave at a
  // time back into the table (the keys repeat every octave).
  KeySigDetails(int semitones, const Accidental& preference, KeySigMode mode);

  KeySigType GetType() const { return m_type; }
  void SetType(KeySigType type) { m_type = type; }
  KeySigMode GetMode() const { return m_mode; }
  void SetMode(KeySigMode mode) { m_mode = mode; }

  // The MIDI note number of a written pitch. With accidental None the key
  // decides (C major for a type outside 1 to 15); any other accidental is
  // applied to the plain letter whatever the key (Natural and invalid codes
  // add nothing). A step below 0 counts its octave downwards. Not clamped:
  // C flat at step 0 gives -1.
  int GetMidiPitch(const SpelledPitch& pitch) const;
  // The spelling this key prefers for a MIDI note number; GetMidiPitch of
  // the result gives the number back. A negative number counts its octave
  // downwards.
  SpelledPitch GetNotePitch(int midiPitch) const;
  // The pitch moved by the semitones and spelled again in this key.
  SpelledPitch TransposeNotePitch(const SpelledPitch& pitch, int semitones) const;
  // The step moved, the accidental kept; the key is not consulted.
  SpelledPitch ShiftSteps(const SpelledPitch& pitch, int steps) const;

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
  // The same on a copy.
  KeySigDetails TransposedBy(const DeltaKeySig& delta) const;

  static bool IsMinorMode(KeySigMode mode) { return mode == KeySigMode::Minor; }
  // Minor for 1, Major for every other byte (the mode byte of a MIDI
  // key-signature event).
  static KeySigMode ModeFromMidiByte(int mi) { return mi == 1 ? KeySigMode::Minor : KeySigMode::Major; }

  // Rows for -12 to +24 semitones, in that order (37 rows).
  static const std::vector<TranspositionRow>& GetTranspositionTable();
  // The row of the interval; semitones must lie in -12 to +24
  // (std::out_of_range otherwise).
  static const TranspositionRow& GetTranspositionRow(int semitones);

  friend bool operator==(const KeySigDetails&, const KeySigDetails&) = default;

 private:
  // The key whose tonic lies the interval above this key's tonic.
  void MoveTonic(int semitones, bool sharpSide);

  KeySigType m_type = KeySigType::CMajor;
  KeySigMode m_mode = KeySigMode::Major;
};

// The per-object rules of a transposition.
class TransposeUtils {
 public:
  // The key in force at a tick on the object's stave ({8, 0} where none is).
  using KeyAt = std::function<KeySigDetails(Tick)>;

  // The new pitch and accidental of one object:
  // - Chromatic with the keys moved: the note keeps its degree in the scale
  //   and follows the key moved by the interval, in the octave the interval
  //   reaches (up a fifth goes up, not down a fourth; an octave and a tone
  //   goes up eight steps);
  // - Chromatic with the keys kept: the note moved by the semitones and
  //   spelled again in the key in force;
  // - Scalar: the step moved by the interval's number, the accidental kept.
  // An object without a sounding pitch (pitch below 0) and a type outside
  // the two come back unchanged; keyAt is not asked then.
  static SpelledPitch TransposeNotePitch(const DeltaKeySig& delta, bool transposeKeys, TransposeType type, Tick tick,
                                         NotePitch pitch, Accidental accidental, const KeyAt& keyAt);
  // The pitch moved from one key to the other the shorter way (-3..3 steps)
  // along the scale; an explicit accidental is adjusted by the difference of
  // what the two keys give the old and the new letter (0 when that goes past
  // a double accidental); None stays None.
  static SpelledPitch TransposeDiatonic(KeySigType from, KeySigType to, const SpelledPitch& pitch);
  // What the key signature gives the letter (0 C .. 6 B; any other number
  // taken modulo 7): Sharp, Flat or None. 0 for a type outside 1 to 15.
  static Accidental KeyAccidentalOfDegree(KeySigType type, int letter);
  // The distance of the tonic letters, folded into -3..3.
  static int StepsBetween(KeySigType from, KeySigType to);
};

}  // namespace qv
