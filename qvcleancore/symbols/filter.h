#pragma once

// The event filter applied when files are read or written, and when the song
// is merged, pasted, played and recorded: thirty event-kind flags (their
// meanings belong to the filter's users) and one bit per MIDI control change.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace qv {

// The flags that readers and writers test, with the names the filter dialogs
// give them where they have one. Track content is allowed by flag 0 or 2,
// stave content by flag 1 or 3.
enum FilterFlag : std::size_t {
  kFilterUseCurrentTrack = 0,
  kFilterUseCurrentStave = 1,
  kFilterTracks = 2,
  kFilterStaves = 3,
  kFilterTimeSignatures = 5,
  kFilterKeySignatures = 6,
  kFilterTempo = 7,
  kFilterTrackName = 8,
  kFilterInstrumentName = 9,
  kFilterLyrics = 10,
  // The song's descriptive texts in a native document.
  kFilterSongTexts = 12,
  kFilterSystemExclusive = 13,
  // Symbols and guitar tabs.
  kFilterSymbols = 14,
  kFilterOrnaments = 15,
  // The patch-and-channel texts among a standard MIDI file's text events.
  kFilterPatchTexts = 17,
  kFilterTexts = 18,
  kFilterCopyright = 19,
  kFilterMarkers = 20,
  kFilterCuePoints = 21,
  kFilterNoteOnOff = 25,
  kFilterPatch = 26,
  kFilterPitchBend = 27,
  kFilterAfterTouch = 28,
  kFilterChannelPressure = 29,
};

class Filter {
 public:
  using Flags = std::bitset<30>;
  using ControlChanges = std::bitset<128>;

  // Flags 2 to 29 set, 0 and 1 clear; every control change set.
  Filter();
  Filter(const Filter& other) = default;
  Filter(Flags flags, ControlChanges controlChanges);
  Filter& operator=(const Filter& other) = default;

  void Assign(const Filter& other);
  void Swap(Filter& other);

  const Flags& GetFlags() const { return m_flags; }
  const ControlChanges& GetControlChanges() const { return m_controlChanges; }
  // False for a flag beyond the set.
  bool Has(std::size_t flag) const { return flag < m_flags.size() && m_flags.test(flag); }
  bool AllowsTrackContent() const { return Has(kFilterUseCurrentTrack) || Has(kFilterTracks); }
  bool AllowsStaveContent() const { return Has(kFilterUseCurrentStave) || Has(kFilterStaves); }

  bool operator==(const Filter&) const = default;

  // Not debug: "{} {} {}": the state of the control changes (1 all set, 0 none
  // set, 2 otherwise), the 30 flags and the 128 control changes, each as "0"
  // and "1" with the highest bit first.
  // Debug: "m_flags {} m_controlChanges {}" with the two bit strings.
  std::string ToText(bool debug) const;

  // Reads the non-debug text form. A first part of exactly "1" sets every
  // control change and exactly "0" clears them; anything else keeps the 128
  // bits read. Errors: "Missing first delimiter ' '", "Missing second
  // delimiter ' '", "Flags bitset size mismatch", "ControlChanges bitset size
  // mismatch". A bit string holding another character than "0" or "1" throws
  // std::invalid_argument.
  static Result<Filter, std::string> FromText(std::string_view text);

 private:
  Flags m_flags;
  ControlChanges m_controlChanges;
};

}  // namespace qv
