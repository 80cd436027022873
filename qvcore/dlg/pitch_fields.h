#pragma once

// The octave and note-name fields of the pitch dialogs. A pitch is shown as
// an octave number (MIDI 60 spelled as C is octave 4) and a note letter,
// spelled in a key; a change relative to each note's own pitch is written
// with signs ("+1" octave and "+2" notes for 14 semitones up); "[multiple]"
// stands for values that differ between the edited notes.

#include <string>

#include "qvcleancore/values/key_sig_type.h"

namespace qv::dlg {

struct PitchFields {
  std::string octave;
  std::string note;
  // The letter, 0 to 6 for C to B.
  int step = 0;
  // false for a relative change.
  bool absolute = true;
  // The accidental code of the spelled note; 1 when none applies.
  int accidental = 1;
  friend bool operator==(const PitchFields&, const PitchFields&) = default;
};

// The MIDI pitch spelled in the key.
PitchFields PitchToFields(KeySigType key, int pitch);

// A text that begins with "+" or "-" is a change of that many semitones,
// written as a signed octave count and a signed remainder; any other text is
// a MIDI pitch.
PitchFields PitchOffsetText(KeySigType key, const std::string& text);

// The MIDI pitch of an octave text, a note text and an accidental code in
// the key; -1 for an octave "[multiple]" whatever the note, and for a note
// "[multiple]", an empty text or an octave beyond reason.
// When either text begins with a sign the answer is a change in semitones
// instead, except that a note letter after a negative octave ("-1" and "C")
// names the pitch of that octave. The caller tells the two apart by the
// signs of its texts.
int ParsePitchFields(KeySigType key, const std::string& octave, const std::string& note, int accidental);

}  // namespace qv::dlg
