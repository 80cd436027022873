#pragma once

#include <array>
#include <string>

#include "qvcleancore/values/accidental.h"
#include "qvcleancore/values/key_sig_type.h"

namespace qv {

// "C Major/A Minor" and the like; "Invalid" for a value outside 1 to 15.
std::string KeySigTypeName(KeySigType type);

// Exact, case-sensitive match of a long name, then a major short name
// ("FSharp Major"), then a minor short name ("FSharp Minor"), then "Invalid"
// (giving 0). Any other text gives C major.
KeySigType KeySigTypeFromName(const std::string& name);

// Sharps (positive) or flats (negative) of the key; 2147483647 for a value
// outside 1 to 15.
int SharpsInKeySig(KeySigType type);
int KeySigSharpsCount(KeySigType type);

// The sharps count is 0 or more: C major counts as a sharp key, and so does
// every invalid value.
bool IsSharpKeySig(KeySigType type);

// count + 8 for a count of -7 to 7. Any other count wraps round the fifteen
// keys, so the result is always a valid key.
KeySigType KeySigTypeFromSharps(int count);

// Pitch class (0 to 11) and letter (0 C to 6 B) of the major tonic.
int TonicPitchClass(KeySigType type);
int TonicLetter(KeySigType type);

// (letter - TonicLetter(type)) modulo 7, 0 to 6: the scale degree of the letter.
int ScaleDegreeOffset(KeySigType type, int letter);

// Accidental of the major tonic's name: -1 for types 1 to 6, 0 for 7 to 13,
// 1 for every other value.
int TonicAccidental(KeySigType type);

// C major, the sharp keys upward, then the flat keys upward: the order in
// which keys are offered for choosing.
const std::array<KeySigType, 15>& KeySigTypesSharpsFirst();

// 1 to 15 in order.
const std::array<KeySigType, 15>& AllKeySigTypes();

// The next value for 1 to 14; 1 for every other value.
KeySigType NextKeySigType(KeySigType type);

// The major key on the tonic (pitch class taken modulo 12, a negative one
// counted down from C), spelled on the Flat or Sharp side; 0 where that side
// has no such key or the accidental is neither Flat nor Sharp.
KeySigType MajorKeyForTonic(int pitchClass, Accidental side);

}  // namespace qv
