#pragma once

#include <string>
#include <string_view>

namespace qv {

// A position in time as bars, beats and ticks, as the user sees and types it.
// Turning it into a song tick needs the song's time signatures and is not
// done here.
struct BarBeatTick {
  int bar = 0;            // counted from 0
  int beat = 0;           // within the bar, counted from 0
  int tick = 0;           // ticks into the beat
  bool relative = false;  // an offset to add to a position; numbers may be negative
  int oneBased = 1;       // 1: bar and beat are shown counted from 1

  BarBeatTick() = default;
  BarBeatTick(int bar_, int beat_, int tick_, bool relative_, int oneBased_)
      : bar(bar_), beat(beat_), tick(tick_), relative(relative_), oneBased(oneBased_) {}

  // Field sums of bar, beat and tick (held at the int range rather than
  // overflowing); not relative; oneBased of a.
  static BarBeatTick Add(const BarBeatTick& a, const BarBeatTick& b);

  // Bar, beat and tick are all 0; the flags are not looked at.
  bool IsZero() const;

  // "bar:beat:tick", bar and beat shown one higher when oneBased is 1. The
  // relative flag is not shown.
  std::string ToString() const;

  // Reads "bar:beat:tick". A "+" or "-" anywhere makes the result relative
  // (numbers kept as typed); otherwise bar and beat are lowered by 1 when
  // oneBasedInput is 1 and held at 0, and a negative tick becomes 0. Empty
  // pieces count 0, pieces after the third are read but ignored, and an
  // empty text is the default position. Digits followed by "T" or "t" (and
  // no sign) are a plain tick count that keeps oneBasedInput as its oneBased;
  // every other result has oneBased 1.
  // Throws std::invalid_argument for a piece that does not begin with a
  // number and std::out_of_range for a number beyond 32 bits; both messages
  // quote the text.
  static BarBeatTick Parse(const std::string& text, int oneBasedInput);
  static BarBeatTick Parse(std::string_view text);

  friend bool operator==(const BarBeatTick&, const BarBeatTick&) = default;
};

}  // namespace qv
