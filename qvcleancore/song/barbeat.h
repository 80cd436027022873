#pragma once

// Bar and beat arithmetic over a song's globals list (ordered by tick): the
// time signature in force at a tick, bar and beat lengths, the bar that
// holds a tick, where a bar starts, conversions between ticks and bar:beat:
// tick positions, and the next time signature, custom space and pad for the
// ruler.
//
// A time signature takes effect at the first bar line at or after its own
// tick, counted in the bars of the meter before it. Where none is in force,
// the default meter applies (the settings' "Defaults.TimeSig.Numerator" and
// "Defaults.TimeSig.Denominator", which callers pass).
//
// Lengths: a numerator or denominator of 0 counts as 4; beat length = 4 *
// crotchet / denominator (truncated), bar length = numerator * beat length.
// A negative numerator or denominator counts as 4 too, and a beat length
// that would be 0 (a crotchet of 0 ticks, or a denominator larger than four
// crotchets' ticks) is held at 1 tick; both are logged at warning level. So
// no length is ever below 1 and no computation divides by zero. Results
// beyond the 32-bit range are held at its ends.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/object_list.h"
#include "qvcleancore/values/bar_beat_tick.h"

namespace qv {

// What the ruler needs of the next time signature.
struct TimeSigInfo {
  Tick tick = 0;
  int width = 0;  // 2 units, 4 when the larger number has two digits
  int numerator = 0;
  int denominator = 0;
  bool compound = false;

  friend bool operator==(const TimeSigInfo&, const TimeSigInfo&) = default;
};

// What the ruler needs of a custom space; found false, appliesTo 0, space 1,
// tick 0 when there is none.
struct CustomSpaceInfo {
  bool found = false;
  int appliesTo = 0;  // the custom space's own value, as stored
  int space = 1;
  Tick tick = 0;

  friend bool operator==(const CustomSpaceInfo&, const CustomSpaceInfo&) = default;
};

// What the ruler needs of a pad; found false, space 1, tick 0 when there is
// none.
struct PadInfo {
  bool found = false;
  int space = 1;
  Tick tick = 0;

  friend bool operator==(const PadInfo&, const PadInfo&) = default;
};

// Which custom spaces a lookup may answer (the ruler passes one that looks
// at the stave). An empty filter accepts every custom space.
using CustomSpaceFilter = std::function<bool(const std::shared_ptr<const CustomSpace>&)>;

// The last time signature (searched from the end of the list) whose tick is
// not greater than the tick; empty when none.
std::shared_ptr<TimeSig> GetTimeSigAtTick(const ObjectList& list, Tick tick);

// Bar (beat) length of the time signature at or before the tick; the
// default meter where there is none.
int GetBarLengthAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator, int defaultDenominator);
int GetBeatLengthAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultDenominator);
// Bar (beat) length of the time signature, or of the default meter for
// none.
int BarLengthOfTimeSig(const TimeSig* timeSig, int crotchet, int defaultNumerator, int defaultDenominator);
int BeatLengthOfTimeSig(const TimeSig* timeSig, int crotchet, int defaultDenominator);

// The zero-based index of the bar that holds the tick.
int GetBarAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator, int defaultDenominator);
// GetBarAtTick for many ticks over a list that changes little: an O(n) set-up
// over the list's time signatures, then O(log n) a tick. Readers and writers
// that place thousands of notes ask it instead of walking the list each time.
// It answers exactly as GetBarAtTick over the list it was built from, with
// the time signatures appended since (Append) in list order.
class BarLookup {
 public:
  BarLookup(int crotchet, int defaultNumerator, int defaultDenominator);

  // Starts again from the time signatures of the list.
  void Reset(const ObjectList& list);
  // A time signature just filed in the list. Cheap when it comes after every
  // one known (list order); false when it does not, and then nothing changed
  // and the caller must Reset.
  bool Append(const TimeSig& timeSig);
  int BarAt(Tick tick) const;
  // GetBarStartTick of the same list, in O(log n).
  Tick BarStart(int bar) const;
  // True when built for this crotchet and default meter.
  bool BuiltFor(int crotchet, int defaultNumerator, int defaultDenominator) const {
    return crotchet == m_crotchet && defaultNumerator == m_defaultNumerator &&
           defaultDenominator == m_defaultDenominator;
  }

 private:
  // The state of GetBarAtTick's walk before a time signature is taken.
  struct State {
    std::int64_t count = 0;
    std::int64_t position = 0;
    std::int64_t barLength = 1;
  };
  void Take(const TimeSig& timeSig, std::uint64_t key);

  int m_crotchet;
  int m_defaultNumerator;
  int m_defaultDenominator;
  // By time signature in list order: its list key, the walk's
  // state before it (one more at the end: the state after the last), and
  // the running maximum of the first tick at which the walk stops there.
  std::vector<std::uint64_t> m_keys;
  std::vector<State> m_before;
  std::vector<std::int64_t> m_stopAbove;
  // By state of m_before: the running maximum of its bar count.
  std::vector<std::int64_t> m_countAbove;
};

// Where the zero-based bar starts.
Tick GetBarStartTick(const ObjectList& list, int bar, int crotchet, int defaultNumerator, int defaultDenominator);

// The position of the tick: its bar, the beat (with the beat length in force
// at the tick itself) and the ticks into the beat; not relative, with the
// caller's oneBased value.
BarBeatTick TickToBarPosition(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator,
                              int defaultDenominator, int oneBased);
// The tick of the position: the bar's start plus beat times the beat length
// in force at that start, plus the tick. Bar and beat are zero-based
// whatever the position's oneBased value says.
Tick BarPositionToTick(const ObjectList& list, const BarBeatTick& position, int crotchet, int defaultNumerator,
                       int defaultDenominator);

// The first time signature whose tick is greater than the tick (the ruler
// asks with its current tick minus 1); empty when none.
std::optional<TimeSigInfo> FindTimeSigAt(const ObjectList& list, Tick tick, int unit);

// The first accepted custom space whose tick is greater than the tick (the
// ruler asks with its current tick minus 1); the last accepted one whose tick
// is not greater than the tick. Its space is its factor, or, when it is
// relative, referenceWidth * factor / 100 rounded half away from zero.
CustomSpaceInfo FindCustomSpaceAt(const ObjectList& list, Tick tick, int referenceWidth,
                                  const CustomSpaceFilter& filter);
CustomSpaceInfo FindCustomSpaceBefore(const ObjectList& list, Tick tick, int referenceWidth,
                                      const CustomSpaceFilter& filter);

// The first pad whose tick is greater than the tick; its space is unit *
// padSpace / 2, rounded half away from zero.
PadInfo FindPadAt(const ObjectList& list, Tick tick, int unit);

// The entries of the list that may stand at ticks first to last: list keys
// grow with the tick, so no entry outside the range does (callers still test
// each entry's tick). The whole list where the keys of these ticks wrap
// around 32 bits.
std::pair<ObjectList::const_iterator, ObjectList::const_iterator> ListRangeForTicks(const ObjectList& list, Tick first,
                                                                                    Tick last);

// What the finders above answer for the object they found.
TimeSigInfo TimeSigInfoOf(const TimeSig& timeSig, int unit);
CustomSpaceInfo CustomSpaceInfoOf(const CustomSpace& space, int referenceWidth);
PadInfo PadInfoOf(const Pad& pad, int unit);

}  // namespace qv
