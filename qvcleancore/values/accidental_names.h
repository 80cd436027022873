#pragma once

#include <array>
#include <string>

#include "qvcleancore/values/accidental.h"

namespace qv {

// "None", "Flat", "Sharp", "Natural", "DoubleFlat", "DoubleSharp"; "None" for
// 0 and every other value.
std::string AccidentalName(Accidental accidental);

// Exact, case-sensitive match of a name; any other text gives None.
Accidental AccidentalFromName(const std::string& name);

// The accidental at the index of the order None, Sharp, Flat, Natural,
// DoubleSharp, DoubleFlat (the note dialog's choice and the native format's
// numbering); 0 for any other index.
Accidental AccidentalFromIndex(int index);

// The inverse of AccidentalFromIndex; 0 for 0 and every other invalid value.
int AccidentalToIndex(Accidental accidental);

// Semitone change: Flat -1, Sharp +1, DoubleFlat -2, DoubleSharp +2, 0 otherwise.
int AccidentalSemitones(Accidental accidental);

// One semitone higher (lower) on the same letter; 0 where there is none
// (None, DoubleSharp when raising, DoubleFlat when lowering, invalid values).
Accidental RaiseAccidental(Accidental accidental);
Accidental LowerAccidental(Accidental accidental);

// None, Sharp, DoubleSharp, Flat, DoubleFlat, Natural: the order in which the
// current tool steps through accidentals.
const std::array<Accidental, 6>& AccidentalChoices();

}  // namespace qv
