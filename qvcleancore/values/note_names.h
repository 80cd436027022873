#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qv {

// The seven note letters from C, and the twelve pitch classes from C.
inline constexpr std::array<std::string_view, 7> NoteLetterNames = {"C", "D", "E", "F", "G", "A", "B"};
inline constexpr std::array<std::string_view, 12> ChromaticNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                    "F#", "G",  "G#", "A",  "A#", "B"};

// Place of the name in NoteLetterNames (C 0 to B 6): whole text,
// case-sensitive; -1 for anything else, the empty text included.
int NoteLetterNameToIndex(const std::string& name);

// NoteLetterNameToIndex of the one-character text of `letter`.
int NoteLetterToIndex(char letter);

// Pitch class of the name in ChromaticNames (C 0 to B 11), -1 for anything else.
int ChromaticNameToIndex(const std::string& name);

// The entry at the index modulo 7 (or 12). The index is taken as an unsigned
// 64-bit number first, so a negative index gives an entry, not the one that
// counting down from C would.
std::string NoteLetterName(int index);
std::string ChromaticName(int index);

// The written note of a stave step as the user reads it, letter and octave:
// step 35 is "C4" (middle C), 34 "B3", 0 "C-1".
std::string StepName(int step);

}  // namespace qv
