#pragma once

// Plain values that the whole song model shares.

#include <cstdint>

namespace qv {

// A position or a length in time, counted in ticks; the song's crotchet
// duration gives the ticks per crotchet. Compared as a signed number.
using Tick = std::int32_t;

// A stave position in diatonic steps that grows upwards (35 is middle C):
// step = pitch mod 7, octave = pitch / 7.
using NotePitch = std::int32_t;

// A tick and the number of horizontal ruler units that the object there takes.
struct TickAndSpace {
  Tick tick = 0;
  int space = 1;

  friend bool operator==(const TickAndSpace&, const TickAndSpace&) = default;
};

}  // namespace qv
