/*
 * Translates between a pitch and the octave, note and accidental texts of the dialogs. A field
 * pair means either an absolute note or, when signed, an offset in semitones split into octaves
 * and a remainder; PitchToFields and PitchOffsetText produce the texts and ParsePitchFields reads
 * both forms. Shown octave numbers are one lower than those the step arithmetic uses, so each
 * direction has to apply that shift.
 */
#include "qvcore/dlg/pitch_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "qvcleancore/values/conversions.h"
#include "qvcleancore/values/note_names.h"
#include "qvcleancore/values/text_parsing.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

namespace pitch_fields {

// Marks a field that stands for several values; as the octave it makes ParsePitchFields return -1.
constexpr const char* kMultiple = "[multiple]";
// Octave numbers the pitch routines can spell without leaving 32 bits.
constexpr int kLowestOctave = -1000000;
constexpr int kHighestOctave = 1000000;

bool Signed(const std::string& text) { return !text.empty() && (text.front() == '+' || text.front() == '-'); }

bool IsNoteLetter(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  return letter >= 'A' && letter <= 'G';
}

// Rounds down where plain division would round towards zero: -1 gives -1, not 0.
int FloorDiv7(int value) { return value >= 0 ? value / 7 : -((-value + 6) / 7); }

}  // namespace pitch_fields

PitchFields PitchToFields(KeySigType key, int pitch) {
  const StepInOctave spelled = StepFromPitch(key, pitch);
  // The spelled step counted from C of octave -1; B sharp below MIDI 0 lies
  // before it, in octave -2.
  const int stepNumber = spelled.octave * 7 + spelled.step;
  // Step number 35 gives octave 5 and letter 0, shown as octave 4. Step number -1 gives octave -1
  // and letter 6, shown as octave -2.
  const int octave = pitch_fields::FloorDiv7(stepNumber);
  const int letter = stepNumber - octave * 7;
  PitchFields fields;
  fields.octave = std::to_string(octave - 1);
  fields.note = NoteLetterName(letter);
  fields.step = letter;
  fields.absolute = true;
  fields.accidental = static_cast<int>(spelled.accidental);
  return fields;
}

// Unsigned text is taken as an absolute pitch, signed text as an offset.
PitchFields PitchOffsetText(KeySigType key, const std::string& text) {
  if (!pitch_fields::Signed(text)) {
    return PitchToFields(key, ParseInt(text));
  }
  const int offset = ParseInt(text);
  PitchFields fields;
  // Quotient and remainder carry the same sign, so "-14" becomes "-1" and "-2", which
  // ParsePitchFields adds up to -14 again.
  fields.octave = fmt::format("{:+}", offset / 12);
  fields.note = fmt::format("{:+}", offset % 12);
  fields.step = 0;
  fields.absolute = false;
  fields.accidental = 1;
  return fields;
}

int ParsePitchFields(KeySigType key, const std::string& octave, const std::string& note, int accidental) {
  if (octave == pitch_fields::kMultiple) {
    return -1;
  }
  // A minus before the octave of a note letter belongs to the octave number: "-1" with "C" is an
  // absolute note, not an offset.
  const bool negativeOctaveOfALetter = !octave.empty() && octave.front() == '-' && pitch_fields::IsNoteLetter(note);
  if ((!pitch_fields::Signed(octave) && !pitch_fields::Signed(note)) || negativeOctaveOfALetter) {
    if (note == pitch_fields::kMultiple || octave.empty() || note.empty()) {
      return -1;
    }
    int octaveNumber = 0;
    try {
      octaveNumber = ParseIntOrMinusOne(octave);
    } catch (const std::exception&) {
      return -1;
    }
    // Checked before the octave enters the pitch arithmetic, to keep that within 32 bits.
    if (octaveNumber < pitch_fields::kLowestOctave || octaveNumber > pitch_fields::kHighestOctave) {
      return -1;
    }
    const int letter = NoteLetterToIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(note.front()))));
    // The + 1 undoes the shift made when the octave was shown.
    return PitchFromStep(key, octaveNumber + 1, letter, static_cast<Accidental>(accidental));
  }
  // Computed in 64 bits because twelve times a large octave can exceed an int; the sum is then
  // clamped to the int range.
  const std::int64_t offset = std::int64_t{ParseInt(note)} + 12 * std::int64_t{ParseInt(octave)};
  return static_cast<int>(
      std::clamp<std::int64_t>(offset, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace qv::dlg
