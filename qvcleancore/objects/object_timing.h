#pragma once

// Time and key lookups that moving and editing a score object share: the
// default meter of the settings, the tick a shift by bars, beats and ticks
// or a typed position reaches, and the key in force on a stave.

#include <cstdint>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/key_sig_type.h"

namespace qv {

class IQVContext;
class ISong;
class IStave;

// The time signature counted where none is in force.
struct DefaultMeter {
  int numerator = 4;
  int denominator = 4;
};

// The settings' default time signature; 4/4 without a context.
DefaultMeter DefaultMeterOf(const IQVContext* context);

// Where a shift by whole bars, beats and ticks takes an object at the tick:
// the start of the bar that is bars away (never before bar 0), plus the
// tick's offset inside its own bar, plus beats counted in the beat length in
// force at the tick, plus ticks. Computed in 64 bits: it may lie before 0 or
// beyond the tick range; the callers decide.
std::int64_t ShiftedTick(const ISong& song, const IQVContext* context, Tick tick, int bars, int beats, Tick ticks);

// Where a position puts an object that stands at the tick: an absolute
// position names its tick; a relative one (typed with a sign) is added to the
// object's own bar, beat and tick, and the sum is read as a position, bars
// before the first counted in the first bar's length. Computed in 64 bits: a
// move to before the song's start lies below 0, one beyond the tick range
// above it; the callers decide.
std::int64_t PositionTick(const ISong& song, const IQVContext* context, Tick from, const BarBeatTick& position);

// A 64-bit tick held at the tick range.
Tick HoldToTick(std::int64_t tick);

// The key of the stave's key signature in force at the tick; C major when
// there is none (or the stave is not one of the song's staves).
KeySigType KeyInForce(const ISong& song, Tick tick, const IStave& stave);

}  // namespace qv
