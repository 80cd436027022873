#pragma once

// What the ruler construction asks of a song's globals and key-signature
// lists, collected in one pass over each list: the time signatures, pads,
// custom spaces and end-of-song marks of the globals, the clefs and key
// signatures of the staves shown on one output device, each in tick order.
// Every lookup is then a binary search, so laying out a song costs the same
// for each system wherever it lies, however many tempo marks or key changes
// the song holds. Each answers as the list function of the same name
// (barbeat.h, song_properties.h, keysigutils.h) over lists in tick order,
// with the ruler's filters: custom spaces of the one shown stave or of none,
// clefs and key signatures of a shown stave.
//
// The lookups point into the song's objects: they serve while the song does
// not change, which holds for the layout of a page or of a walk through the
// pages (laying out never edits the song). Used on the user-interface thread.

#include <optional>
#include <unordered_map>
#include <vector>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/song_properties.h"

namespace qv {

class Clef;
class CustomSpace;
class EndOfSong;
class ISong;
class IStave;
class KeySig;
class Pad;
class TimeSig;

class RulerLookups {
 public:
  // onlyStave: the one stave the song shows on the device, or null.
  RulerLookups(const ISong& song, graphics::OutputDeviceType device, const IStave* onlyStave);

  // Whether these lookups were collected with the same song, device and
  // stave.
  bool Serves(const ISong& song, graphics::OutputDeviceType device, const IStave* onlyStave) const;

  Tick GetEndMarkTick() const { return m_endMarkTick; }
  int GetBarLengthAtTick(Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) const;
  int GetBeatLengthAtTick(Tick tick, int crotchet, int defaultDenominator) const;
  std::optional<TimeSigInfo> FindTimeSigAt(Tick tick, int unit) const;
  CustomSpaceInfo FindCustomSpaceAt(Tick tick, int referenceWidth) const;
  CustomSpaceInfo FindCustomSpaceBefore(Tick tick, int referenceWidth) const;
  PadInfo FindPadAt(Tick tick, int unit) const;
  EndOfSongInfo FindEndOfSongAfter(Tick tick) const;
  // The tick of the first shown clef at or after the tick.
  std::optional<Tick> FindClefAtOrAfter(Tick tick) const;
  // The size of the shown key signatures in force at the tick (at or
  // before it), or of the next ones at or after it.
  std::optional<TickAndSpace> GetSizeOfKeySigForTick(Tick tick, bool cancel) const;
  std::optional<TickAndSpace> GetSizeOfNextKeySigForTick(Tick tick, bool cancel) const;

 private:
  std::optional<TickAndSpace> SizeOfKeySigsAt(Tick tick, bool cancel) const;
  const TimeSig* TimeSigAtTick(Tick tick) const;

  const ISong* m_song;
  graphics::OutputDeviceType m_device;
  const IStave* m_onlyStave;
  Tick m_endMarkTick = -1;
  std::vector<const TimeSig*> m_timeSigs;
  std::vector<const Pad*> m_pads;
  std::vector<const CustomSpace*> m_customSpaces;
  std::vector<const EndOfSong*> m_endMarks;
  std::vector<const Clef*> m_clefs;
  std::vector<const KeySig*> m_keySigs;
  // Every key signature of each stave, shown or not: the one a key
  // signature replaces.
  std::unordered_map<const IStave*, std::vector<const KeySig*>> m_keySigsOfStave;
};

}  // namespace qv
