#pragma once

// The two small players that sound MIDI outside playback, as the portable
// code sees them: the note player plays one note on an output and waits for
// it to end (the editing tools and the metronome dialog's previews); the
// metronome player clicks every 500 ms until it is stopped, accenting the
// first click of each bar. The platform makes them (qvwin32/midi/noteplayer.h).

#include <cstdint>

namespace qv::play {

class INotePlayer {
 public:
  virtual ~INotePlayer() = default;
  // Plays one note and returns when it has ended, blocking the caller for
  // the duration (or until StopNotes). Only the low four bits of the channel
  // count, and the low seven of program, note and velocity. Leaves the
  // device's volume as the user set it.
  virtual void PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note, std::uint16_t velocity,
                        std::int64_t durationMs) = 0;
  // For an owner about to let the player go: the note that sounds now ends
  // at once, and so does every note played after this, each with its
  // note-off sent. Any thread.
  virtual void StopNotes() = 0;
};

struct ClickNote {
  std::uint16_t channel = 0;
  std::uint16_t program = 0;
  std::uint32_t note = 0;
  std::uint16_t velocity = 0;
  std::int64_t durationMs = 0;
};

struct MetronomeClicks {
  std::int32_t device = 0;
  ClickNote accented;
  ClickNote normal;
  // 0: every click is a normal one.
  std::int32_t beatsPerBar = 4;
};

class IMetronomePlayer {
 public:
  virtual ~IMetronomePlayer() = default;
  // 0 when running (also when it ran already: the first clicks stay), 1 when
  // an event could not be made, 2 when the timer queue could not be made, 3
  // when its timer could not be made.
  virtual int Start(const MetronomeClicks& clicks) = 0;
  // Always 0; when it returns no click plays and none will: a click that
  // sounds is cut short.
  virtual int Stop() = 0;
};

}  // namespace qv::play
