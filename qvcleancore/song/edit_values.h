#pragma once

// The values of the selected objects from which the edit-selected dialog is
// prepared: nineteen ordered sets of distinct values, one per editable
// field, all empty when made. Each selected object adds its values through
// ISelectable::GatherEditValues (notes fill every set; other objects add
// nothing); a set holding exactly one value shows that all selected notes
// agree.

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace qv {

struct EditSelectedValues {
  // A spelled pitch: the step count (octave times 7 plus the letter index, C
  // 0 to B 6) and the accidental code (1 none, 2 flat, 3 sharp, 4 natural, 5
  // double flat, 6 double sharp).
  using SpelledStep = std::pair<std::int32_t, std::int32_t>;

  std::set<std::string> beats;                // 0: "bar:beat:tick"
  std::set<std::int32_t> velocities;          // 1
  std::set<std::int32_t> durations;           // 2: ticks
  std::set<std::string> patches;              // 3: patch names
  std::set<std::string> tracks;               // 4: track names
  std::set<std::string> staves;               // 5: stave names
  std::set<std::string> channels;             // 6: channel texts
  std::set<std::int32_t> midiPitches;         // 7
  std::set<SpelledStep> spelledPitches;       // 8
  std::set<std::int32_t> headFlipped;         // 9: 0 or 1
  std::set<std::int32_t> headTypes;           // 10: 2 is a drum head
  std::set<std::int32_t> triplets;            // 11: 0 or 1
  std::set<std::int32_t> graceTypes;          // 12: 1 is a grace note
  std::set<std::int32_t> orientations;        // 13: 0 is stem down
  std::set<std::int32_t> accents;             // 14
  std::set<std::string> horizontalOffsets;    // 15: texts with two decimals
  std::set<std::int32_t> playStartOffsets;    // 16
  std::set<std::int32_t> playDurationOffsets; // 17
  std::set<std::int32_t> keySigTypes;         // 18: key in force at the notes

  // The set union, field by field.
  void Merge(const EditSelectedValues& other);
};

}  // namespace qv
