#include "qvcleancore/song/barbeat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/log.h"
#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {
namespace {

// Computations run in 64 bits, so that sums of ticks and bar lengths cannot
// overflow, and are held at the 32-bit range when they are handed back.
using Wide = std::int64_t;

int Narrow(Wide value) {
  return static_cast<int>(std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A numerator or denominator as the arithmetic uses it: 0 counts as 4, and
// so does a negative value, which no valid meter has.
int UsableMeterValue(int value, const char* what) {
  if (value == 0) {
    return 4;
  }
  if (value < 0) {
    QV_LOG_WARN("time signature {} {} is negative: counted as 4", what, value);
    return 4;
  }
  return value;
}

Wide BeatLength(int denominator, int crotchet) {
  const Wide beat = Wide{4} * crotchet / UsableMeterValue(denominator, "denominator");
  if (beat < 1) {
    // A bar of 0 ticks would divide by zero in every bar computation.
    QV_LOG_WARN("beat length of 1/{} with a crotchet of {} ticks is {}: held at 1 tick", denominator, crotchet, beat);
    return 1;
  }
  return std::min<Wide>(beat, std::numeric_limits<int>::max());
}

Wide BarLength(int numerator, int denominator, int crotchet) {
  const Wide bar = Wide{UsableMeterValue(numerator, "numerator")} * BeatLength(denominator, crotchet);
  return std::min<Wide>(bar, std::numeric_limits<int>::max());
}

Wide BarLengthOf(const TimeSig* timeSig, int crotchet, int defaultNumerator, int defaultDenominator) {
  return timeSig != nullptr ? BarLength(timeSig->GetNumerator(), timeSig->GetDenominator(), crotchet)
                            : BarLength(defaultNumerator, defaultDenominator, crotchet);
}

// A product of two 32-bit numbers divided by a divisor, rounded half away
// from zero; the product cannot overflow in 64 bits and the result is held at
// the 32-bit range.
int DividedRound(int a, int b, double divisor) {
  return Narrow(std::llround(static_cast<double>(Wide{a} * b) / divisor));
}

// The entry as a custom space that the filter accepts; empty otherwise.
std::shared_ptr<const CustomSpace> AcceptedCustomSpace(const ObjectList::value_type& entry,
                                                       const CustomSpaceFilter& filter) {
  std::shared_ptr<const CustomSpace> space = std::dynamic_pointer_cast<const CustomSpace>(entry.second);
  if (!space || (filter && !filter(space))) {
    return nullptr;
  }
  return space;
}

// The class number turns the other objects (tempo marks, mostly) away
// before the dearer cast: bar arithmetic walks whole globals lists.
const TimeSig* AsTimeSig(const ObjectList::value_type& entry) {
  const IPersistable* object = entry.second.get();
  if (object == nullptr || object->GetClassId() != TimeSig::kClassId) {
    return nullptr;
  }
  return dynamic_cast<const TimeSig*>(object);
}

// The whole bars from position up to t, rounded up: the span after which a
// time signature at t takes effect.
Wide SpanToBarLine(Wide t, Wide position, Wide barLength) {
  return ((t - position - 1 + barLength) / barLength) * barLength;
}

// List keys grow with the tick (tick x 200 + pitch + 300; pitches stay below
// 200, which the key itself relies on), so no entry at or before `tick` lies
// past this point: searches by tick stop here instead of walking the whole
// list. The keys of negative ticks wrap around and give the list's end.
bool HasUnwrappedKey(Tick tick) { return tick >= 0; }

ObjectList::const_iterator EndOfTicksUpTo(const ObjectList& list, Tick tick) {
  if (!HasUnwrappedKey(tick)) {
    return list.end();
  }
  return list.upper_bound(ScoreObjectKey(tick, 199));
}

// The first entry that may stand at the tick or later: keys start at tick x
// 200 (the lowest pitch a key allows is -300).
ObjectList::const_iterator StartOfTicksFrom(const ObjectList& list, Tick tick) {
  if (!HasUnwrappedKey(tick)) {
    return list.begin();
  }
  return list.lower_bound(ScoreObjectKey(tick, -300));
}

}  // namespace

std::shared_ptr<TimeSig> GetTimeSigAtTick(const ObjectList& list, Tick tick) {
  // The walk passes every tempo mark since the last time signature: each is
  // turned away by its class number, without a cast or a shared reference.
  for (auto it = std::make_reverse_iterator(EndOfTicksUpTo(list, tick)); it != list.rend(); ++it) {
    if (!it->second || it->second->GetClassId() != TimeSig::kClassId) {
      continue;
    }
    if (auto* timeSig = dynamic_cast<TimeSig*>(it->second.get()); timeSig != nullptr && timeSig->GetTick() <= tick) {
      return std::shared_ptr<TimeSig>(it->second, timeSig);
    }
  }
  return nullptr;
}

int GetBarLengthAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) {
  const std::shared_ptr<TimeSig> timeSig = GetTimeSigAtTick(list, tick);
  return Narrow(BarLengthOf(timeSig.get(), crotchet, defaultNumerator, defaultDenominator));
}

int GetBeatLengthAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultDenominator) {
  return BeatLengthOfTimeSig(GetTimeSigAtTick(list, tick).get(), crotchet, defaultDenominator);
}

int BarLengthOfTimeSig(const TimeSig* timeSig, int crotchet, int defaultNumerator, int defaultDenominator) {
  return Narrow(BarLengthOf(timeSig, crotchet, defaultNumerator, defaultDenominator));
}

int BeatLengthOfTimeSig(const TimeSig* timeSig, int crotchet, int defaultDenominator) {
  return Narrow(BeatLength(timeSig != nullptr ? timeSig->GetDenominator() : defaultDenominator, crotchet));
}

int GetBarAtTick(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) {
  Wide count = 0;
  Wide position = 0;
  Wide barLength = GetBarLengthAtTick(list, 0, crotchet, defaultNumerator, defaultDenominator);
  // Past the last entry at or before the tick only the rest of the bar count
  // remains, which the step after the loop adds.
  const auto end = EndOfTicksUpTo(list, tick);
  for (auto it = list.begin(); it != end; ++it) {
    const auto& entry = *it;
    const TimeSig* timeSig = AsTimeSig(entry);
    if (timeSig == nullptr) {
      continue;
    }
    if (position >= tick) {
      return Narrow(count);
    }
    const Wide t = timeSig->GetTick();
    if (t > 0) {
      const Wide span = SpanToBarLine(t, position, barLength);
      const Wide start = position + span;
      count += start > tick ? (tick - position) / barLength : span / barLength;
      position = start;
    } else {
      position = t;
    }
    barLength = BarLengthOf(timeSig, crotchet, defaultNumerator, defaultDenominator);
  }
  if (position < tick) {
    count += (tick - position) / barLength;
  }
  return Narrow(count);
}

BarLookup::BarLookup(int crotchet, int defaultNumerator, int defaultDenominator)
    : m_crotchet(crotchet), m_defaultNumerator(defaultNumerator), m_defaultDenominator(defaultDenominator) {
  m_before.push_back(State{0, 0, BarLengthOf(nullptr, crotchet, defaultNumerator, defaultDenominator)});
  m_countAbove.push_back(0);
}

void BarLookup::Reset(const ObjectList& list) {
  m_keys.clear();
  m_stopAbove.clear();
  m_before.assign(1, State{0, 0, GetBarLengthAtTick(list, 0, m_crotchet, m_defaultNumerator, m_defaultDenominator)});
  m_countAbove.assign(1, 0);
  for (const auto& entry : list) {
    if (const TimeSig* timeSig = AsTimeSig(entry)) {
      Take(*timeSig, entry.first);
    }
  }
}

bool BarLookup::Append(const TimeSig& timeSig) {
  const std::uint64_t key = timeSig.hashValue();
  // One at or before tick 0 may change the meter the walk starts with.
  if ((!m_keys.empty() && key < m_keys.back()) || !HasUnwrappedKey(timeSig.GetTick()) ||
      key <= ScoreObjectKey(0, 199)) {
    return false;
  }
  Take(timeSig, key);
  return true;
}

void BarLookup::Take(const TimeSig& timeSig, std::uint64_t key) {
  const State before = m_before.back();
  const Wide t = timeSig.GetTick();
  State after = before;
  // GetBarAtTick stops at this time signature for every tick below `stop`:
  // when its walk already stands at or past the tick, or when the bar line
  // at which this meter begins lies past it.
  Wide stop = before.position + 1;
  if (t > 0) {
    const Wide span = SpanToBarLine(t, before.position, before.barLength);
    const Wide start = before.position + span;
    stop = std::max(stop, start);
    after.count = before.count + span / before.barLength;
    after.position = start;
  } else {
    after.position = t;
  }
  after.barLength = BarLengthOf(&timeSig, m_crotchet, m_defaultNumerator, m_defaultDenominator);
  m_keys.push_back(key);
  m_stopAbove.push_back(m_stopAbove.empty() ? stop : std::max(m_stopAbove.back(), stop));
  m_before.push_back(after);
  m_countAbove.push_back(std::max(m_countAbove.back(), after.count));
}

int BarLookup::BarAt(Tick tick) const {
  // The time signatures GetBarAtTick walks: those filed up to the tick.
  std::size_t walked = m_keys.size();
  if (HasUnwrappedKey(tick)) {
    walked = static_cast<std::size_t>(std::upper_bound(m_keys.begin(), m_keys.end(), ScoreObjectKey(tick, 199)) -
                                      m_keys.begin());
  }
  // The first at which the walk stops (the running maximum finds the first
  // whose own limit lies above the tick); else the state after the walk.
  const auto end = m_stopAbove.begin() + static_cast<std::ptrdiff_t>(walked);
  const auto stop = std::upper_bound(m_stopAbove.begin(), end, Wide{tick});
  const State& state = m_before[static_cast<std::size_t>(stop - m_stopAbove.begin())];
  if (state.position >= tick) {
    return Narrow(state.count);
  }
  return Narrow(state.count + (tick - state.position) / state.barLength);
}

Tick BarLookup::BarStart(int bar) const {
  // GetBarStartTick's walk answers at the first time signature before which
  // it has counted the bar; its state there is the one kept before it.
  const auto reached = std::lower_bound(m_countAbove.begin(), m_countAbove.end(), Wide{bar});
  if (reached == m_countAbove.end()) {
    const State& last = m_before.back();
    return Narrow(last.position + (bar - last.count) * last.barLength);
  }
  const std::size_t index = static_cast<std::size_t>(reached - m_countAbove.begin());
  const State& state = m_before[index];
  if (index == 0 || state.count == bar) {
    return Narrow(state.position);
  }
  // The meter before this time signature overshot the bar: back from its
  // bar line by the bars counted too many.
  return Narrow(state.position - (state.count - bar) * m_before[index - 1].barLength);
}

Tick GetBarStartTick(const ObjectList& list, int bar, int crotchet, int defaultNumerator, int defaultDenominator) {
  Wide result = 0;
  Wide bars = 0;
  Wide last = 0;
  Wide barLength = GetBarLengthAtTick(list, 0, crotchet, defaultNumerator, defaultDenominator);
  for (const auto& entry : list) {
    const TimeSig* timeSig = AsTimeSig(entry);
    if (timeSig == nullptr) {
      continue;
    }
    if (bars >= bar) {
      return Narrow(result);
    }
    const Wide t = timeSig->GetTick();
    result = t;
    if (t > 0) {
      const Wide span = SpanToBarLine(t, last, barLength);
      last += span;
      result = last;
      bars += span / barLength;
      if (bars > bar) {
        result -= (bars - bar) * barLength;
        last = result;
      }
    } else {
      last = t;
    }
    barLength = BarLengthOf(timeSig, crotchet, defaultNumerator, defaultDenominator);
  }
  if (bars < bar) {
    result += (bar - bars) * barLength;
  }
  return Narrow(result);
}

BarBeatTick TickToBarPosition(const ObjectList& list, Tick tick, int crotchet, int defaultNumerator,
                              int defaultDenominator, int oneBased) {
  const int bar = GetBarAtTick(list, tick, crotchet, defaultNumerator, defaultDenominator);
  const Wide start = GetBarStartTick(list, bar, crotchet, defaultNumerator, defaultDenominator);
  const Wide beatLength = GetBeatLengthAtTick(list, tick, crotchet, defaultDenominator);
  const Wide offset = tick - start;
  return BarBeatTick(bar, Narrow(offset / beatLength), Narrow(offset % beatLength), false, oneBased);
}

Tick BarPositionToTick(const ObjectList& list, const BarBeatTick& position, int crotchet, int defaultNumerator,
                       int defaultDenominator) {
  const Tick start = GetBarStartTick(list, position.bar, crotchet, defaultNumerator, defaultDenominator);
  const Wide beatLength = GetBeatLengthAtTick(list, start, crotchet, defaultDenominator);
  return Narrow(Wide{start} + position.beat * beatLength + position.tick);
}

std::optional<TimeSigInfo> FindTimeSigAt(const ObjectList& list, Tick tick, int unit) {
  for (const auto& entry : list) {
    const TimeSig* timeSig = AsTimeSig(entry);
    if (timeSig != nullptr && timeSig->GetTick() > tick) {
      return TimeSigInfoOf(*timeSig, unit);
    }
  }
  return std::nullopt;
}

CustomSpaceInfo FindCustomSpaceAt(const ObjectList& list, Tick tick, int referenceWidth,
                                  const CustomSpaceFilter& filter) {
  for (const auto& entry : list) {
    const auto space = AcceptedCustomSpace(entry, filter);
    if (space && space->GetTick() > tick) {
      return CustomSpaceInfoOf(*space, referenceWidth);
    }
  }
  return {};
}

CustomSpaceInfo FindCustomSpaceBefore(const ObjectList& list, Tick tick, int referenceWidth,
                                      const CustomSpaceFilter& filter) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const auto space = AcceptedCustomSpace(*it, filter);
    if (space && space->GetTick() <= tick) {
      return CustomSpaceInfoOf(*space, referenceWidth);
    }
  }
  return {};
}

PadInfo FindPadAt(const ObjectList& list, Tick tick, int unit) {
  for (const auto& entry : list) {
    const auto* pad = dynamic_cast<const Pad*>(entry.second.get());
    if (pad != nullptr && pad->GetTick() > tick) {
      return PadInfoOf(*pad, unit);
    }
  }
  return {};
}

std::pair<ObjectList::const_iterator, ObjectList::const_iterator> ListRangeForTicks(const ObjectList& list, Tick first,
                                                                                    Tick last) {
  if (last < first) {
    return {list.end(), list.end()};
  }
  return {StartOfTicksFrom(list, first), EndOfTicksUpTo(list, last)};
}

TimeSigInfo TimeSigInfoOf(const TimeSig& timeSig, int unit) {
  const int numerator = timeSig.GetNumerator();
  const int denominator = timeSig.GetDenominator();
  const int width = std::max(numerator, denominator) < 10 ? 2 * unit : 4 * unit;
  return TimeSigInfo{timeSig.GetTick(), width, numerator, denominator, timeSig.IsCompound()};
}

CustomSpaceInfo CustomSpaceInfoOf(const CustomSpace& space, int referenceWidth) {
  const int width = space.GetIsRelative() ? DividedRound(referenceWidth, space.GetFactor(), 100.0) : space.GetFactor();
  return CustomSpaceInfo{true, space.GetAppliesTo(), width, space.GetTick()};
}

PadInfo PadInfoOf(const Pad& pad, int unit) {
  return PadInfo{true, DividedRound(unit, pad.GetPadSpace(), 2.0), pad.GetTick()};
}

}  // namespace qv
