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
// not change. Serves tells whether that still holds, at the cost of a look
// at the song's staves: the lists carry generations that change with every
// insertion and erasure, and a score object moved in place changes the
// placement generation; the rest (a time signature's meter, a key
// signature's key, an end mark's flags) is read from the objects whenever a
// lookup is answered. So the layout keeps one set of lookups for as long as
// the song stays as it was, and a page laid out again late in a long song
// costs what one early in it costs. Used on the user-interface thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/error.h"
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
  // stave, and the song's lists, the places of its objects and the staves
  // it shows on the device are still as they were then.
  bool Serves(const ISong& song, graphics::OutputDeviceType device, const IStave* onlyStave) const;
  // The same for any device and stave: for the lookups that do not depend
  // on them (bars, and the clefs and key signatures of one stave).
  bool ServesSong(const ISong& song) const;

  Tick GetEndMarkTick() const;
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

  // As bl::KeySigUtils::ClefForTick and KeySigForTick of the stave, shown or
  // not, with the same errors.
  Expected<std::shared_ptr<Clef>> ClefForTick(Tick tick, const IStave* stave) const;
  std::shared_ptr<KeySig> KeySigForTick(Tick tick, const IStave* stave) const;
  // As GetBarAtTick over the globals.
  int GetBarAtTick(Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) const;

 private:
  struct Generations {
    std::uint64_t globals = 0;
    std::uint64_t keySigs = 0;
    std::uint64_t placement = 0;
    bool operator==(const Generations&) const = default;
  };
  static Generations GenerationsOf(const ISong& song);
  static std::vector<const IStave*> ShownStaves(const ISong& song, graphics::OutputDeviceType device);

  std::optional<TickAndSpace> SizeOfKeySigsAt(Tick tick, bool cancel) const;
  const TimeSig* TimeSigAtTick(Tick tick) const;

  const ISong* m_song;
  graphics::OutputDeviceType m_device;
  const IStave* m_onlyStave;
  Generations m_generations;
  std::vector<const IStave*> m_shown;
  std::vector<const TimeSig*> m_timeSigs;
  std::vector<const Pad*> m_pads;
  std::vector<const CustomSpace*> m_customSpaces;
  std::vector<const EndOfSong*> m_endMarks;
  std::vector<const Clef*> m_clefs;
  std::vector<const KeySig*> m_keySigs;
  // Every key signature of each stave, shown or not: the one a key
  // signature replaces.
  std::unordered_map<const IStave*, std::vector<const KeySig*>> m_keySigsOfStave;
  // Every clef of each stave, shown or not.
  std::unordered_map<const IStave*, std::vector<const Clef*>> m_clefsOfStave;
  // Bars counted through the time signatures, made at the first count and
  // again when asked with other lengths.
  struct Bars {
    int crotchet = 0;
    int defaultNumerator = 0;
    int defaultDenominator = 0;
    std::unique_ptr<BarLookup> lookup;
  };
  mutable Bars m_bars;
};

}  // namespace qv
