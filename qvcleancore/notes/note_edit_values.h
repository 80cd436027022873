#pragma once

// The values of the note edit dialog for one note, as the note's edit
// operation takes them (the dialog's record adds its item lists around
// them). The edit-selected dialog's values are dlg::EditSelectedValues.

#include <cstdint>
#include <string>

namespace qv {

// The note edit dialog's values for one note.
struct NoteEditValues {
  std::string beat;               // "bar:beat:tick", bar and beat counted from 1
  std::int32_t playStartOffset = 0;
  std::int32_t durationOffset = 0;
  double horizontalOffset = 0.0;  // in the active display unit
  bool detachBeam = false;
  std::int32_t velocity = 0;
  std::string channel;            // "1" to "16" or "[Use Channel from Layer]"
  std::int32_t octave = 0;
  std::int32_t midiPitch = 0;
  // 0 None, 1 Sharp, 2 Flat, 3 Natural, 4 Double Sharp, 5 Double Flat.
  std::int32_t accidentalIndex = 0;
  bool selectAttached = false;
  bool stemDown = false;
  bool headFlipped = false;
  bool drumHead = false;
  bool graceNote = false;
  bool tripletNote = false;
  bool hideTail = false;
  std::string accent;      // accent name
  std::string afterTouch;  // "{:04X}:{:02X} " per sample
  std::string track;
  std::string stave;
  std::int32_t patch = 0;  // index in the patch list; 0xFFFF the track's patch
  std::string noteName;    // "C" to "B"
  std::string duration;    // a note-length name, a number of ticks or a relative change
  bool operator==(const NoteEditValues&) const = default;
};

}  // namespace qv
