#pragma once

// Small pure conversions and fixed tables shared by the file formats, the
// dialogs and the current tool: text-alignment names and stored codes, the
// time-signature codes of the older native records, the bytes of a MIDI
// time signature, a spelled pitch in a key and back, the checksum of a
// system-exclusive message and the cycle of note-head types.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/values/accidental.h"
#include "qvcleancore/values/key_sig_type.h"
#include "qvcleancore/values/text_alignment.h"

namespace qv {

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other
// character.
int HexDigitValue(char c);

// Exactly "Left" 0, "Centred" 1, "Right" 2; any other text (other case
// included) Left.
TextAlignment TextAlignmentFromName(std::string_view name);
// The stored code of the native format (the GDI text-alignment value): Left
// 0, Centred 6, Right 2, any other value 0.
int TextAlignmentToFileCode(TextAlignment alignment);
// 6 Centred, 2 Right, any other code Left.
TextAlignment TextAlignmentFromFileCode(int code);

// The time signature of a code of the older tempo and time-signature
// records: 0 4/4, 1 3/4, 2 2/4, 3 4/8, 4 3/8, 5 2/8. The codes 6 and 7 and
// every code outside 0 to 7 give 0.
int TimeSigCodeNumerator(int code);
int TimeSigCodeDenominator(int code);

// The first two bytes of a time-signature meta event.
struct MidiTimeSigBytes {
  std::uint8_t nn = 0;  // the numerator
  std::uint8_t dd = 0;  // the denominator as a power of two

  friend bool operator==(const MidiTimeSigBytes&, const MidiTimeSigBytes&) = default;
};

// nn is the numerator's low byte; dd the number of halvings that bring the
// denominator's low byte down to 1 (4 gives 2, 8 gives 3, 6 gives 2, 1 and 0
// give 0).
MidiTimeSigBytes TimeSigToMidi(int numerator, int denominator);
// The numerator of a meta event's bytes: nn's low byte.
int LowByte(int nn, int dd);
// The denominator of a meta event's bytes: 2 to the power dd in 8 bits; 0
// for dd of 8 or more (or below 0).
int PowerOfTwo(int nn, int dd);

// The MIDI pitch of the step octave x 7 + step with the accidental, in the
// major key of that type.
int PitchFromStep(KeySigType key, int octave, int step, Accidental accidental);

struct StepInOctave {
  Accidental accidental = Accidental::None;
  int step = 0;    // the spelled step mod 7
  int octave = 0;  // the spelled step / 7

  friend bool operator==(const StepInOctave&, const StepInOctave&) = default;
};

// The MIDI pitch spelled in the major key of that type. Plain integer
// division: a negative spelled step gives a negative step and octave.
StepInOctave StepFromPitch(KeySigType key, int midiPitch);

// The separators with which the system-exclusive dialog splits a message.
inline constexpr std::string_view kSysExSeparators = ", ;:\t";

// The checksum (0 to 127) of the hexadecimal bytes of a message text from the
// token at startIndex on: the 8-bit sum of the values, negated, & 0x7F. The
// text is split at each separator character, empty pieces dropped; each token
// is read as the C library's unsigned 32-bit base-16 conversion does (leading
// blanks, a sign and "0x" accepted, stopping at the first non-digit, no
// digits reading as 0, out of range as 0xFFFFFFFF). 0 when startIndex is
// negative or not below the number of tokens.
int SysExChecksum(std::string_view text, std::string_view separators, int startIndex);

// Normal, Drum, Diamond, Triangle, Slash, Cross, CircleX, Square,
// TriangleDown, Moon, Plus: the order in which the current tool steps head
// types.
const std::array<HeadType, 11>& AllNoteHeadTypes();

}  // namespace qv
