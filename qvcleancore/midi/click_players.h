#pragma once

// What the editing tools and the dialogs need of the small players that
// sound MIDI outside playback; the platform makes them.

#include <cstdint>

namespace qv::play {

class INotePlayer {
 public:
  virtual ~INotePlayer() = default;
  // Plays one note and returns when it has ended, blocking the caller for
  // the duration. Only the low four bits of the channel count, and the low
  // seven of program, note and velocity. Leaves the device's volume as the
  // user set it.
  virtual void PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note, std::uint16_t velocity,
                        std::int64_t durationMs) = 0;
};

}  // namespace qv::play
