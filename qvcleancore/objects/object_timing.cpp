/*
 * Translates bar, beat and tick movements into absolute ticks, and finds the key that applies on a
 * stave. The time calculations take the default meter from the settings and pass it, with the
 * song's globals list, to the bar and beat lookups. ShiftedTick and PositionTick return unclamped
 * 64-bit results, which HoldToTick can narrow once the caller has dealt with values out of range.
 */
#include "qvcleancore/objects/object_timing.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"

namespace qv {

DefaultMeter DefaultMeterOf(const IQVContext* context) {
  if (context == nullptr) {
    return {};
  }
  const ControlFlags& flags = context->GetControlFlags();
  return {flags.defaultNumerator, flags.defaultDenominator};
}

std::int64_t ShiftedTick(const ISong& song, const IQVContext* context, Tick tick, int bars, int beats, Tick ticks) {
  const DefaultMeter meter = DefaultMeterOf(context);
  const ObjectList& globals = song.GetGlobalsList();
  const int crotchet = song.GetCrotchetDuration();
  const int bar = GetBarAtTick(globals, tick, crotchet, meter.numerator, meter.denominator);
  const Tick barStart = GetBarStartTick(globals, bar, crotchet, meter.numerator, meter.denominator);
  const int beat = GetBeatLengthAtTick(globals, tick, crotchet, meter.denominator);
  // Summed in 64 bits so that a huge bar count cannot overflow before the clamp.
  const std::int64_t wantedBar = static_cast<std::int64_t>(bar) + bars;
  const int newBar = static_cast<int>(std::clamp<std::int64_t>(wantedBar, 0, std::numeric_limits<int>::max()));
  // The offset inside the old bar is carried over unchanged, even if the new bar is shorter. In
  // steady 4/4 with 1920-tick bars, tick 2400 moved by one bar and one beat gives 480 + 480 + 3840
  // = 4800.
  return static_cast<std::int64_t>(ticks) + static_cast<std::int64_t>(beat) * beats +
         GetBarStartTick(globals, newBar, crotchet, meter.numerator, meter.denominator) +
         (static_cast<std::int64_t>(tick) - barStart);
}

std::int64_t PositionTick(const ISong& song, const IQVContext* context, Tick from, const BarBeatTick& position) {
  const DefaultMeter meter = DefaultMeterOf(context);
  const ObjectList& globals = song.GetGlobalsList();
  const int crotchet = song.GetCrotchetDuration();
  const BarBeatTick reached =
      position.relative
          ? BarBeatTick::Add(TickToBarPosition(globals, from, crotchet, meter.numerator, meter.denominator, 1),
                             position)
          : position;
  const Tick start = GetBarStartTick(globals, std::max(reached.bar, 0), crotchet, meter.numerator, meter.denominator);
  // Measured at the start of the bar reached, not at the object's old tick, so a meter change in
  // between is respected.
  const std::int64_t beat = GetBeatLengthAtTick(globals, start, crotchet, meter.denominator);
  std::int64_t tick = std::int64_t{start} + reached.beat * beat + reached.tick;
  // The start above was taken for bar 0, so negative bars are subtracted here: bar -2 with
  // 1920-tick bars lies 3840 ticks earlier.
  if (reached.bar < 0) {
    tick += std::int64_t{reached.bar} * GetBarLengthAtTick(globals, 0, crotchet, meter.numerator, meter.denominator);
  }
  return tick;
}

Tick HoldToTick(std::int64_t tick) {
  return static_cast<Tick>(
      std::clamp<std::int64_t>(tick, std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::max()));
}

KeySigType KeyInForce(const ISong& song, Tick tick, const IStave& stave) {
  // The key lookup takes a Stave, so another implementation of IStave gets the default key.
  const auto* concrete = dynamic_cast<const Stave*>(&stave);
  if (concrete == nullptr) {
    return KeySigType::CMajor;
  }
  const std::shared_ptr<KeySig> keySig = bl::KeySigUtils::KeySigForTick(song.GetKeySigList(), tick, concrete);
  return keySig ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor;
}

}  // namespace qv
