#pragma once

// The metronome as the player sees it: a source of clicks merged into the
// stream of MIDI events during playback and recording.

#include <cstdint>
#include <optional>

#include "qvcleancore/objects/model_values.h"

namespace qv {

// One click, a plain value: taking it touches no song, list or bus, so the
// player can take clicks on its timer thread.
struct MetronomeClick {
  Tick tick = 0;
  // The first beat of a bar (the down-beat sound) or another beat.
  bool downBeat = false;
  std::int32_t pitch = 0;
  std::int32_t velocity = 0;
  // In ticks.
  std::int32_t duration = 0;
  std::int32_t channel = 0;
  std::int32_t patch = 0;

  friend bool operator==(const MetronomeClick&, const MetronomeClick&) = default;
};

class IMetronome {
 public:
  virtual ~IMetronome() = default;
  // The next click without taking it: repeated calls give the same click
  // until GetNextClick takes it. Empty when there is none.
  virtual std::optional<MetronomeClick> GetCurrentClick(Tick from, Tick to) = 0;
  // Takes the next click. `from` is where the first request of a run starts
  // the clicks; when `to` is greater than `from`, no click after `to` is
  // given. Empty when there is none.
  virtual std::optional<MetronomeClick> GetNextClick(Tick from, Tick to) = 0;
};

}  // namespace qv
