#pragma once

// The record of the edit-selected dialog: the values to apply to every
// selected note (EditSelectedValues) followed by the contents of the
// dialog's fifteen combo boxes. A text value equal to kMultiple, and an
// optional flag left empty, mean that the notes keep their own values.

#include <optional>
#include <string>
#include <string_view>

#include "qvcleancore/dialogdata/combo_items.h"

namespace qv::dlg {

inline constexpr std::string_view kMultiple = "[multiple]";
inline constexpr std::string_view kUsePatchFromLayer = "[Use Patch from Layer]";
inline constexpr std::string_view kUseChannelFromLayer = "[Use Channel from Layer]";

struct EditSelectedValues {
  std::string beatValue;  // "bar:beat:tick", absolute or relative
  bool detachBeam = false;
  std::string velocity;  // absolute or relative
  std::string channel;   // "1" to "16" or kUseChannelFromLayer
  std::string octave;    // octave number, or a relative number of octaves
  std::string midiPitch = "60";
  // 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat.
  int accidentIndex = 0;
  bool selectAttached = false;
  std::optional<bool> isStemDown;
  std::optional<bool> isHeadFlipped;
  bool isAccent = false;  // not shown by the dialog
  std::optional<bool> isDrumNote;
  std::optional<bool> isTriplet;
  std::optional<bool> isGraceNote;
  std::string track;
  bool trackHasChanged = false;
  std::string stave;
  bool staveHasChanged = false;
  std::string patch;  // patch name or kUsePatchFromLayer
  std::string pitch;  // note letter, or a relative number of semitones
  std::string type;   // note duration name
  std::string accent;
  std::string horizontalOffset;  // decimal number
  std::string playStartOffset;   // ticks
  std::string durationOffset;    // ticks
};

struct EditSelectedArgs : EditSelectedValues {
  ComboItems durations;
  ComboItems patches;
  ComboItems tracks;
  ComboItems staves;
  ComboItems drums;
  ComboItems accents;
  ComboItems channels;
  ComboItems beatValues;
  ComboItems velocities;
  ComboItems octaves;
  ComboItems midiPitches;
  ComboItems notes;
  ComboItems horizontalOffsets;
  ComboItems playStartOffsets;
  ComboItems durationOffsets;
};

}  // namespace qv::dlg
